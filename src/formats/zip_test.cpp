/*
 * Tests the ZIP reader on archives built by the shared fixtures: stored, deflated and folder
 * entries, UTF-8 and Latin-1 names, the end-record search window, the self-extracting stub shift,
 * unzipAll's folder skipping and backslash conversion, and damaged directories, entries and size
 * caps. Damage is made by patching fields at the positions zipLayout reports, and each failure is
 * compared against the exact ArchiveError text.
 */
#include "formats/zip.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

namespace icx::formats {
namespace {

using testing::Bytes;
using testing::ZipItem;

Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// Only ArchiveError is caught. A call that returns normally yields a text that no expectation
// matches, and any other exception escapes and fails the test.
template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const ArchiveError& e) {
    return e.what();
  }
  return "(no ArchiveError)";
}

TEST(Zip, ListsAndExtractsStoredAndDeflatedEntries) {
  Bytes big = testing::sampleData(200000, 0);
  Bytes zip = testing::makeZip({{"GAME/FIGHTR0.AF", big, 8}, {"README.TXT", text("hello"), 0}, {"GAME/", {}, 0}},
                               "archive comment");
  auto entries = listZip(zip);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  const ZipEntry& e = (*entries)[0];
  EXPECT_EQ(e.name, "GAME/FIGHTR0.AF");
  EXPECT_EQ(e.method, 8);
  EXPECT_EQ(e.size, 200000u);
  EXPECT_LT(e.compressedSize, 200000u);
  // The first entry's local header is at byte 0 because no stub precedes the archive.
  EXPECT_EQ(e.localOffset, 0);
  EXPECT_EQ(extractZipEntry(zip, e), big);
  EXPECT_EQ((*entries)[1].method, 0);
  EXPECT_EQ(extractZipEntry(zip, (*entries)[1]), text("hello"));
  // A folder entry has no data and extracts to zero bytes.
  EXPECT_EQ(extractZipEntry(zip, (*entries)[2]), Bytes{});
}

TEST(Zip, NamesInUtf8AndLatin1) {
  Bytes zip = testing::makeZip({{"Pil\xC3\xB6t.AF", text("u"), 0, true}, {"Pil\xF6t.BK", text("l"), 0, false},
                                {"bad\xF6.AF", text("x"), 0, true}});
  auto entries = listZip(zip);
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0].name, "Pil\xC3\xB6t.AF");
  EXPECT_EQ((*entries)[0].flags & 0x0800, 0x0800);
  EXPECT_EQ((*entries)[1].name, "Pil\xC3\xB6t.BK");  // Latin-1 0xF6 is ö
  EXPECT_EQ((*entries)[2].name, "bad\xEF\xBF\xBD.AF");  // invalid UTF-8 is replaced, never passed on
}

TEST(Zip, NotAZip) {
  EXPECT_FALSE(listZip(Bytes{}));
  EXPECT_FALSE(listZip(text("PK but nothing else, certainly no end record here")));
  Bytes zeros(100000, 0);
  // 100000 zero bytes exceed the search window and hold no signature, so the scan ends at its
  // limit.
  EXPECT_FALSE(listZip(zeros));
  EXPECT_EQ(errorOf([&] { unzipAll(zeros); }), "This is not a zip archive.");
}

TEST(Zip, EndRecordSearchWindow) {
  Bytes zip = testing::makeZip({{"A.AF", text("a"), 0}}, std::string(65535, 'c'));
  EXPECT_TRUE(listZip(zip));  // the longest comment: the record sits 65,557 bytes before the end
  Bytes longer = zip;
  longer.push_back(0);  // one byte further back than the search goes
  EXPECT_FALSE(listZip(longer));
  Bytes empty = testing::makeZip({});
  // An archive without entries is just the 22-byte end record.
  ASSERT_EQ(empty.size(), 22u);
  auto entries = listZip(empty);
  ASSERT_TRUE(entries);
  EXPECT_TRUE(entries->empty());
}

TEST(Zip, SelfExtractingStubShiftsEveryOffset) {
  Bytes data = testing::sampleData(5000, 2);
  Bytes zip = testing::makeZip({{"FIGHTR0.AF", data, 8}, {"MAIN.BK", text("main"), 0}});
  // 150000 bytes are placed before the archive, so every offset the directory records is short by
  // that much.
  Bytes sfx = testing::makeSelfExtracting(150000, zip);
  auto dir = readZipDirectory(sfx);
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->stubLength, 150000);
  EXPECT_EQ(dir->entries[0].localOffset, 150000);
  EXPECT_EQ(extractZipEntry(sfx, dir->entries[0]), data);
  EXPECT_EQ(extractZipEntry(sfx, dir->entries[1]), text("main"));
}

TEST(Zip, UnzipAllSkipsFoldersAndTurnsBackslashes) {
  Bytes zip = testing::makeZip({{"robots\\one\\robot.json", text("{}"), 8}, {"robots/", {}, 0},
                                {"robots\\two\\", {}, 0}, {"manifest.json", text("[]"), 0}});
  auto files = unzipAll(zip);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files["robots/one/robot.json"], text("{}"));
  EXPECT_EQ(files["manifest.json"], text("[]"));
}

TEST(Zip, DamagedDirectories) {
  Bytes zip = testing::makeZip({{"FIGHTR0.AF", text("robot data"), 0, false, "xx", "a comment"}});
  auto l = testing::zipLayout(zip);
  const std::string damaged = "The archive is damaged.";
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
  };
  std::vector<Case> cases = {
      {"name past the end of the file", [&](Bytes& z) { testing::put16(z, l.directoryEntries[0] + 28, 60000); }},
      {"extra field past the end", [&](Bytes& z) { testing::put16(z, l.directoryEntries[0] + 30, 60000); }},
      {"comment past the end", [&](Bytes& z) { testing::put16(z, l.directoryEntries[0] + 32, 60000); }},
      {"bad directory signature", [&](Bytes& z) { z[l.directoryEntries[0]] = 'X'; }},
      {"more entries than the directory holds", [&](Bytes& z) { testing::put16(z, l.endRecord + 10, 2); }},
      {"directory size beyond the record", [&](Bytes& z) { testing::put32(z, l.endRecord + 12, 0x7FFFFFFF); }},
  };
  // Each case patches a fresh copy. A count of 2 makes the second entry read from the end record,
  // whose signature differs. A huge directory size makes the derived stub so negative that the
  // first entry lies before the data.
  for (auto& c : cases) {
    Bytes z = zip;
    c.change(z);
    EXPECT_EQ(errorOf([&] { listZip(z); }), damaged) << c.what;
  }
  // A directory offset that puts the stub before the file start: the directory is still found (it
  // ends at the record), but every local header would lie before the data.
  Bytes z = zip;
  // dirOffset + stubLength still equals the record position minus dirSize, so the directory is
  // found, but localOffset becomes 0 plus that negative stub.
  testing::put32(z, l.endRecord + 16, 0xFFFFFF00);
  auto entries = listZip(z);
  ASSERT_TRUE(entries);
  EXPECT_LT((*entries)[0].localOffset, 0);
  EXPECT_EQ(errorOf([&] { extractZipEntry(z, (*entries)[0]); }), damaged);
}

TEST(Zip, DirectoryClaimingANamePastTheEndOfTheFile) {
  // The case: the last entry's name length runs past the end of the whole file.
  Bytes zip = testing::makeZip({{"MAIN.BK", text("m"), 0}});
  auto l = testing::zipLayout(zip);
  // The name length equals the distance from the entry's start to the file end, so header plus
  // name overruns it by the 46 header bytes.
  testing::put16(zip, l.directoryEntries[0] + 28, uint16_t(zip.size() - l.directoryEntries[0]));
  EXPECT_EQ(errorOf([&] { listZip(zip); }), "The archive is damaged.");
  EXPECT_EQ(errorOf([&] { unzipAll(zip); }), "The archive is damaged.");
}

TEST(Zip, DamagedEntries) {
  Bytes data = testing::sampleData(4000, 0);
  Bytes zip = testing::makeZip({{"A.AF", data, 8}, {"B.BK", text("stored!"), 0}});
  auto l = testing::zipLayout(zip);
  auto entries = *listZip(zip);
  const std::string damaged = "The archive is damaged.";
  ZipEntry e = entries[0];
  // Ten bytes before the end leave no room for a 30-byte local header.
  e.localOffset = int64_t(zip.size()) - 10;
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), damaged) << "local header outside";
  e = entries[0];
  e.localOffset = -5;
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), damaged) << "negative offset";
  e = entries[0];
  // Offset 1 lies inside the data, but the local signature starts at 0, so the check fails.
  e.localOffset = 1;
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), damaged) << "no local signature";
  e = entries[0];
  e.compressedSize = uint32_t(zip.size());
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), damaged) << "data past the end";
  e = entries[0];
  // Inflation yields the real 4000 bytes, so both a larger and a smaller declared size count as
  // damage.
  e.size += 1;
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), damaged) << "inflates to less than declared";
  e = entries[0];
  e.size -= 1;
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), damaged) << "inflates to more than declared";
  e = entries[1];
  e.size = 3;
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), damaged) << "stored sizes differ";
  Bytes z = zip;
  testing::put16(z, l.localHeaders[0] + 26, 65000);  // local name length pushes the data out
  EXPECT_EQ(errorOf([&] { extractZipEntry(z, entries[0]); }), damaged);
  z = zip;
  // The deflate stream starts at 34: a 30-byte local header plus the 4-byte name "A.AF".
  for (size_t i = 0; i < 40; ++i) z[l.localHeaders[0] + 34 + i] ^= 0x55;  // garbled deflate data
  EXPECT_EQ(errorOf([&] { extractZipEntry(z, entries[0]); }), damaged);
}

TEST(Zip, SizesAndMethods) {
  Bytes zip = testing::makeZip({{"A.AF", text("abc"), 8}});
  ZipEntry e = (*listZip(zip))[0];
  e.size = 0x40000001;  // above 1 GiB
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), "The archive is too big to open.");
  e.size = 256u * 1024 * 1024 + 1;  // above our 256 MiB cap for one entry
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), "The archive is too big to open.");
  e = (*listZip(zip))[0];
  // Only methods 0 and 8 are handled; 12 reaches the unsupported-compression text.
  e.method = 12;
  EXPECT_EQ(errorOf([&] { extractZipEntry(zip, e); }), "Unsupported compression in the archive (method 12).");
  // unzipAll adds the declared sizes first.
  Bytes z = zip;
  auto l = testing::zipLayout(z);
  // Offset 24 of a directory entry is the uncompressed size; 0xFFFFFFFF makes the total too big
  // before anything is extracted.
  testing::put32(z, l.directoryEntries[0] + 24, 0xFFFFFFFF);
  EXPECT_EQ(errorOf([&] { unzipAll(z); }), "The archive is too big to open.");
}

}  // namespace
}  // namespace icx::formats
