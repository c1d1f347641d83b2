/*
 * Tests for the game-file import: loose files are keyed by the upper-case base name of their path,
 * and zips or self-extracting installers are unpacked. The tests cover the errors for missing or
 * absent game files, the status and translation hooks, and the size threshold above which an
 * archive is opened. They also check how deep nested archives are searched, when a nested result
 * replaces an incomplete top level, and how many folder levels a dropped folder contributes.
 * Archives are built in memory with the fixtures, so expected contents can be regenerated with the
 * same sampleData arguments.
 */
#include "formats/import.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"
#include "formats/zip.h"

namespace icx::formats {
namespace {

using testing::Bytes;
using testing::ZipItem;

Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// Holds the four game files under `folder`, plus a README and a bare folder entry, neither of
// which may appear in the result; withFighter=false leaves out FIGHTR0.AF to make an incomplete
// set.
std::vector<ZipItem> gameItems(const std::string& folder, bool withFighter = true) {
  std::vector<ZipItem> items;
  if (withFighter) items.push_back({folder + "fightr0.af", testing::sampleData(3000, 2, 1), 8});
  items.push_back({folder + "MAIN.BK", testing::sampleData(5000, 2, 2), 8});
  items.push_back({folder + "SOUNDS.DAT", testing::sampleData(4000, 1, 3), 0});
  items.push_back({folder + "ENGLISH.DAT", testing::sampleData(2000, 0, 4), 8});
  items.push_back({folder + "README.TXT", text("not a game file"), 0});
  items.push_back({folder, {}, 0});
  return items;
}

// Random filler that keeps an archive above the 100,000-byte import threshold.
ZipItem padding() { return {"PADDING.BIN", testing::sampleData(110000, 1, 99), 0}; }

// An installer-like file of at least 1,000,000 bytes holding `zip`.
Bytes installer(const Bytes& zip) { return testing::makeSelfExtracting(1000000, zip); }

// Returns the ImportError message, or the marker text when the import succeeds, so that an
// unexpected success shows up as a readable mismatch rather than a crash.
std::string importError(std::span<const ImportFile> files, const Translate& tr = {}) {
  try {
    importFiles(files, {}, tr);
  } catch (const ImportError& e) {
    return e.what();
  }
  return "(no ImportError)";
}

// Both slash kinds count as separators and names are compared case-blind, so "C:\\ICX\\Main.bk"
// lands under MAIN.BK; notes.txt is dropped, which leaves 4 keys.
TEST(Import, SingleFilesByUpperCaseBaseName) {
  Bytes a = text("a"), b = text("b"), c = text("c"), d = text("d"), d2 = text("d2"), junk = text("junk");
  std::vector<ImportFile> files = {{"game/fightr0.af", a}, {"C:\\ICX\\Main.bk", b}, {"SOUNDS.DAT", c},
                                   {"english.dat", d},     {"notes.txt", junk},      {"again/ENGLISH.DAT", d2}};
  FileMap m = importFiles(files);
  EXPECT_EQ(m.size(), 4u);
  EXPECT_EQ(m["FIGHTR0.AF"], a);
  EXPECT_EQ(m["MAIN.BK"], b);
  EXPECT_EQ(m["ENGLISH.DAT"], d2);  // a later file of the same name replaces an earlier one
}

TEST(Import, MissingFilesAreListedInRequiredOrder) {
  Bytes s = text("s");
  std::vector<ImportFile> files = {{"SOUNDS.DAT", s}};
  // The list follows the required order FIGHTR0.AF, MAIN.BK, SOUNDS.DAT, ENGLISH.DAT and leaves
  // out SOUNDS.DAT because it was given.
  EXPECT_EQ(importError(files), "Some game files are missing: FIGHTR0.AF, MAIN.BK, ENGLISH.DAT.");
}

TEST(Import, NoGameFiles) {
  testing::PngSource grey;
  grey.colorType = 0;
  grey.samples = {7};
  Bytes t = text("hello"), png = testing::makePng(grey);
  std::vector<ImportFile> files = {{"readme.txt", t}, {"picture.png", png}};
  EXPECT_EQ(importError(files),
            "No Ironclash 3870 files were found there. Use ICX21.EXE, a zip of the game, or its installed folder.");
  // An empty selection gets the same message as a selection with no game files in it.
  EXPECT_EQ(importError({}), importError(files));
}

TEST(Import, TextsPassThroughTheTranslationBeforeTheValues) {
  Bytes s = text("s");
  std::vector<ImportFile> files = {{"SOUNDS.DAT", s}};
  // The translated template still holds {missing}, so the test shows that translation happens
  // first and the file list is substituted afterwards.
  Translate tr = [](std::string_view t) {
    return t == importText::kSomeMissing ? std::string("Es fehlen: {missing}.") : std::string(t);
  };
  EXPECT_EQ(importError(files, tr), "Es fehlen: FIGHTR0.AF, MAIN.BK, ENGLISH.DAT.");
  EXPECT_EQ(unpackingText("icx21.exe"), "Unpacking icx21.exe\u2026");
  EXPECT_EQ(foundText(52), "Found 52 game files. Saving them in this browser\u2026");
  EXPECT_EQ(couldNotReadText("disk gone"), "Could not read the files: disk gone");
}

TEST(Import, PlainZipWithFoldersAndBackslashes) {
  auto items = gameItems("ICX\\GAME\\");
  items.push_back(padding());
  Bytes zip = testing::makeZip(items);
  ASSERT_GT(zip.size(), 100000u);
  std::vector<std::string> status;
  std::vector<ImportFile> files = {{"Downloads/icx-game.zip", zip}};
  // The callback receives exactly one "Unpacking" line for the one archive, named by the path as
  // given.
  FileMap m = importFiles(files, [&](const std::string& s) { status.push_back(s); });
  EXPECT_EQ(status, std::vector<std::string>{"Unpacking Downloads/icx-game.zip\u2026"});
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m["FIGHTR0.AF"], testing::sampleData(3000, 2, 1));
  EXPECT_EQ(m["SOUNDS.DAT"], testing::sampleData(4000, 1, 3));
}

TEST(Import, SelfExtractingInstaller) {
  Bytes zip = testing::makeZip(gameItems(""));
  // No padding: the 120,000-byte installer alone is above the threshold.
  Bytes exe = testing::makeSelfExtracting(120000, zip);
  std::vector<ImportFile> files = {{"ICX21.EXE", exe}};
  FileMap m = importFiles(files);
  EXPECT_EQ(m.size(), 4u);
  EXPECT_EQ(m["MAIN.BK"], testing::sampleData(5000, 2, 2));
}

TEST(Import, SmallArchivesAreIgnored) {
  Bytes zip = testing::makeZip(gameItems(""));
  // The installer is padded to exactly 100,000 bytes, which is ignored; one byte more (100,001) is
  // unpacked, so the size must exceed 100,000.
  Bytes exe = testing::makeSelfExtracting(100000 - zip.size(), zip);
  ASSERT_EQ(exe.size(), 100000u);
  std::vector<ImportFile> files = {{"ICX21.EXE", exe}};
  EXPECT_EQ(importError(files),
            "No Ironclash 3870 files were found there. Use ICX21.EXE, a zip of the game, or its installed folder.");
  Bytes bigger = testing::makeSelfExtracting(100001 - zip.size(), zip);
  files = {{"ICX21.EXE", bigger}};
  EXPECT_EQ(importFiles(files).size(), 4u);
}

TEST(Import, ArchiveErrorsBecomeImportErrors) {
  auto items = gameItems("");
  items.push_back(padding());
  Bytes zip = testing::makeZip(items);
  auto l = testing::zipLayout(zip);
  // Sets the 16-bit file-name-length field of the first central-directory entry to 65000; the
  // ArchiveError this causes reaches the caller as an ImportError.
  testing::put16(zip, l.directoryEntries[0] + 28, 65000);
  std::vector<ImportFile> files = {{"game.zip", zip}};
  EXPECT_EQ(importError(files), "The archive is damaged.");
}

TEST(Import, NestedArchivesAreSearchedTwoLevelsDeep) {
  Bytes level2 = installer(testing::makeZip(gameItems("")));  // holds the game
  Bytes level1 = installer(testing::makeZip({{"INNER/ICX21.EXE", level2, 8}}));
  Bytes level0 = testing::makeZip({{"disk/level1.zip", level1, 8}, padding()});
  std::vector<ImportFile> files = {{"backup.zip", level0}};
  // level0 is depth 0, level1 depth 1, level2 depth 2: found.
  EXPECT_EQ(importFiles(files).size(), 4u);
  // unpackArchive starts at depth 0, the same depth as a file handed to importFiles.
  EXPECT_EQ(unpackArchive(level0).size(), 4u);

  Bytes level3 = testing::makeZip({{"deeper.zip", level0, 8}, padding()});
  files = {{"backup.zip", level3}};
  // Now the game lies at depth 3: not searched.
  EXPECT_EQ(importError(files),
            "No Ironclash 3870 files were found there. Use ICX21.EXE, a zip of the game, or its installed folder.");
  EXPECT_TRUE(unpackArchive(level3).empty());
  // The same archive handed over one level down is found again.
  EXPECT_EQ(unpackArchive(level1, 1).size(), 4u);
  EXPECT_TRUE(unpackArchive(level1, 2).empty());
}

TEST(Import, NestedResultReplacesAnIncompleteTopLevel) {
  Bytes inner = installer(testing::makeZip(gameItems("")));
  // The inner zip holds the whole game, but SMALL.ZIP is under 1,000,000 bytes, so it is never
  // opened.
  Bytes small = testing::makeZip({{"SMALL.ZIP", testing::makeZip(gameItems("")), 0}});  // under 1,000,000
  // The top level lacks FIGHTR0.AF, which triggers the nested search.
  auto items = gameItems("top/", /*withFighter=*/false);
  items.push_back({"first.zip", small, 0});  // searched first, but too small to be searched at all
  items.push_back({"ICX21.EXE", inner, 8});
  items.push_back({"late.exe", installer(testing::makeZip({{"FIGHTR0.AF", text("other"), 0}})), 8});
  items.push_back(padding());
  // The nested ICX21.EXE result replaces the top-level files entirely, so README.TXT and the top/
  // copies are gone, and late.exe's FIGHTR0.AF is not used.
  FileMap m = unpackArchive(testing::makeZip(items));
  EXPECT_EQ(m["FIGHTR0.AF"], testing::sampleData(3000, 2, 1));  // the first nested result with FIGHTR0.AF
  EXPECT_EQ(m.count("README.TXT"), 0u);
  EXPECT_EQ(m.size(), 4u);
}

TEST(Import, NestedSearchOnlyWithoutFighter) {
  // The top level is complete, so OTHER.EXE is not searched and its FIGHTR0.AF cannot win.
  auto items = gameItems("");
  items.push_back({"OTHER.EXE", installer(testing::makeZip({{"FIGHTR0.AF", text("other"), 0}})), 8});
  FileMap m = unpackArchive(testing::makeZip(items));
  EXPECT_EQ(m["FIGHTR0.AF"], testing::sampleData(3000, 2, 1));
}

TEST(Import, NoDirectoryIsAnEmptyResult) {
  // Random bytes hold no zip directory: an empty result, not an error, so a loose FIGHTR0.AF
  // beside it still counts.
  Bytes noise = testing::sampleData(200000, 1, 5);
  EXPECT_TRUE(unpackArchive(noise).empty());
  Bytes fighter = text("f");
  std::vector<ImportFile> files = {{"noise.zip", noise}, {"FIGHTR0.AF", fighter}};
  EXPECT_EQ(importError(files), "Some game files are missing: MAIN.BK, SOUNDS.DAT, ENGLISH.DAT.");
}

TEST(Import, DeclaredSizesAreBoundedBeforeExtracting) {
  Bytes zip = testing::makeZip({{"A.AF", text("a"), 0}, {"B.BK", text("b"), 0}, padding()});
  auto l = testing::zipLayout(zip);
  // The uncompressed-size field (offset 24) of two entries is set to 300 MiB each; unpackArchive
  // must refuse from the declared sizes alone and throws ArchiveError itself.
  testing::put32(zip, l.directoryEntries[0] + 24, 300u << 20);
  testing::put32(zip, l.directoryEntries[1] + 24, 300u << 20);
  try {
    unpackArchive(zip);
    FAIL();
  } catch (const ArchiveError& e) {
    EXPECT_STREQ(e.what(), "The archive is too big to open.");
  }
}

TEST(Import, DroppedFolderDepth) {
  EXPECT_TRUE(droppedFileIncluded("FIGHTR0.AF"));              // a dropped file
  EXPECT_TRUE(droppedFileIncluded("ICX/FIGHTR0.AF"));          // in the dropped folder
  EXPECT_TRUE(droppedFileIncluded("ICX/a/b/c/FIGHTR0.AF"));    // in a sub-folder of depth 3
  // Up to three sub-folder levels below the dropped folder are entered; four are not.
  EXPECT_FALSE(droppedFileIncluded("ICX/a/b/c/d/FIGHTR0.AF")); // depth 4 is not entered
  Bytes a = text("a"), b = text("b"), c = text("c"), d = text("d"), deep = text("deep");
  std::vector<ImportFile> files = {{"ICX/GAME/FIGHTR0.AF", a}, {"ICX/MAIN.BK", b},
                                   {"ICX/x/y/z/SOUNDS.DAT", c}, {"ICX/ENGLISH.DAT", d},
                                   {"ICX/x/y/z/w/FIGHTR0.AF", deep}};
  // The shallow FIGHTR0.AF is kept even though the deeper one comes later in the list, because the
  // deeper one is filtered out first.
  FileMap m = importDropped(files);
  EXPECT_EQ(m["FIGHTR0.AF"], a);
  EXPECT_EQ(m.size(), 4u);
}

}  // namespace
}  // namespace icx::formats
