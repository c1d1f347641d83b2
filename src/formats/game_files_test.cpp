/*
 * Unit tests of GameFiles and the name rules, each on a fresh table. They check that lookups
 * ignore case while stored names come back upper-cased and sorted, that a shared buffer outlives
 * its replacement, that a missing file's error keeps the caller's spelling, and that
 * missingRequired reports in kRequiredFiles order.
 */
#include "formats/game_files.h"

#include <gtest/gtest.h>

namespace icx::formats {
namespace {

// The bytes of a string, used as recognizable file contents.
Bytes bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(GameFiles, NamesAreCaseInsensitive) {
  GameFiles t;
  t.registerFile("fightr0.af", bytes("robot"));
  EXPECT_TRUE(t.has("FIGHTR0.AF"));
  EXPECT_TRUE(t.has("Fightr0.Af"));
  auto v = t.get("fightr0.af");
  EXPECT_EQ(std::string(v.begin(), v.end()), "robot");
  EXPECT_EQ(t.list(), std::vector<std::string>{"FIGHTR0.AF"});
}

TEST(GameFiles, RegisterReplaces) {
  GameFiles t;
  t.registerFile("MAIN.BK", bytes("old"));
  // kept shares ownership of the old buffer, so replacing the entry below must not free it.
  auto kept = t.getShared("MAIN.BK");
  t.registerFile("main.bk", bytes("new"));
  auto v = t.get("MAIN.BK");
  EXPECT_EQ(std::string(v.begin(), v.end()), "new");
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "old");  // a kept copy survives replacement
  EXPECT_EQ(t.size(), 1u);
}

TEST(GameFiles, ListIsSortedAndFiltersBySuffix) {
  GameFiles t;
  for (auto n : {"world.trn", "ARENA0.BK", "NORTH_AM.TRN", "katushai.trn", "ENGLISH.DAT", "ATRN", "A.TRNX"})
    t.registerFile(n, bytes(n));
  // "ATRN" and "A.TRNX" show that only names ending exactly in the suffix match.
  EXPECT_EQ(t.list(".trn"), (std::vector<std::string>{"KATUSHAI.TRN", "NORTH_AM.TRN", "WORLD.TRN"}));
  EXPECT_EQ(t.list(".TRN"), t.list(".trn"));
  // Without a suffix every name is listed in byte order: "A.TRNX" comes before "ARENA0.BK" because
  // '.' sorts before 'R'.
  EXPECT_EQ(t.list(), (std::vector<std::string>{"A.TRNX", "ARENA0.BK", "ATRN", "ENGLISH.DAT", "KATUSHAI.TRN",
                                                "NORTH_AM.TRN", "WORLD.TRN"}));
  EXPECT_TRUE(t.list(".PSM").empty());
}

TEST(GameFiles, GetOfAMissingFileNamesItAsGiven) {
  GameFiles t;
  try {
    t.get("arena9.bk");
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "Game file not loaded: arena9.bk");
  }
  // A failed get adds nothing to the table.
  EXPECT_FALSE(t.has("ARENA9.BK"));
}

TEST(GameFiles, RegisterAllAndMissingRequired) {
  GameFiles t;
  FileMap m;
  m["SOUNDS.DAT"] = bytes("s");
  m["main.bk"] = bytes("m");
  t.registerAll(std::move(m));
  EXPECT_TRUE(t.has("MAIN.BK"));
  auto missing = missingRequired([&](std::string_view n) { return t.has(n); });
  // FIGHTR0.AF and ENGLISH.DAT are reported in kRequiredFiles order; "main.bk" counts because
  // registerFile upper-cases it.
  EXPECT_EQ(missing, (std::vector<std::string>{"FIGHTR0.AF", "ENGLISH.DAT"}));
}

TEST(GameFiles, GameFilePattern) {
  for (auto n : {"FIGHTR0.AF", "arena0.bk", "Menu.Psm", "x.pic", "WORLD.TRN", "ALTPALS.DAT", "charsmal.dat",
                 "GRAPHCHR.DAT", "ENGLISH.DAT", "german.dat", "SOUNDS.DAT", ".AF"})
    EXPECT_TRUE(isGameFileName(n)) << n;
  // "FIGHTR0.AFX" fails because the suffix must end the name, and "XENGLISH.DAT" because .DAT
  // names must match exactly.
  for (auto n : {"SETUP.DAT", "FIGHTR0.AFX", "ICX21.EXE", "readme.txt", "AF", "XENGLISH.DAT", ""})
    EXPECT_FALSE(isGameFileName(n)) << n;
  EXPECT_EQ(baseName("a/b\\c.af"), "c.af");
  EXPECT_EQ(baseName("a\\b/c.af"), "c.af");
  EXPECT_EQ(baseName("plain"), "plain");
  // A trailing separator leaves an empty base name.
  EXPECT_EQ(baseName("dir/"), "");
}

TEST(GameFiles, FindAndRemove) {
  GameFiles o;
  EXPECT_EQ(o.find("FIGHTR11.AF"), nullptr);
  o.registerFile("fightr11.af", bytes("mod robot"));
  EXPECT_TRUE(o.has("FIGHTR11.AF"));
  auto v = o.find("Fightr11.AF");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v->begin(), v->end()), "mod robot");
  o.registerFile("ARENA5.WID", bytes("w"));
  // Names with any suffix can be stored; list returns them upper-cased and sorted.
  EXPECT_EQ(o.list(), (std::vector<std::string>{"ARENA5.WID", "FIGHTR11.AF"}));
  EXPECT_TRUE(o.remove("fightr11.af"));
  EXPECT_FALSE(o.has("FIGHTR11.AF"));
  EXPECT_FALSE(o.remove("NOTHERE"));
  EXPECT_EQ(o.list().size(), 1u);
}

}  // namespace
}  // namespace icx::formats
