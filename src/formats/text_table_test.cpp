#include "formats/text_table.h"

#include <gtest/gtest.h>

#include <set>

#include "formats/game_files.h"
#include "formats/log.h"

namespace icx::formats {
namespace {

using namespace std::string_literals;

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A table from raw (unscrambled) entry bodies, scrambled here by the file's rule, byte k XOR
// (L + k) mod 256, independently of the library's writer. `terminator` adds the closing entry.
Bytes rawTable(const std::vector<std::string>& bodies, bool terminator = true) {
  size_t dir = kTextEntrySize * (bodies.size() + (terminator ? 1 : 0));
  Bytes b(dir, 0);
  size_t at = dir;
  for (size_t i = 0; i < bodies.size(); ++i) {
    put32(b, i * kTextEntrySize, uint32_t(at));
    size_t len = bodies[i].size();
    for (size_t k = 0; k < len; ++k) b.push_back(uint8_t(uint8_t(bodies[i][k]) ^ uint8_t((len + k) & 255)));
    at += len;
  }
  if (terminator) put32(b, bodies.size() * kTextEntrySize, uint32_t(b.size()));
  return b;
}

TEST(TextTable, DescramblesCutsAtZeroConvertsAndDropsOneNewline) {
  std::string longBody(300, 'x');  // key starts at 300 mod 256 and wraps past 255
  longBody[299] = 'y';
  Bytes b = rawTable({"HELLO\n", "", "CUT\0HIDDEN"s, "TWO\n\n", "M\x81NCHEN", "\r\n", longBody});
  auto t = parseTextTable(b);
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0], "HELLO");
  EXPECT_EQ(t[1], "");
  EXPECT_EQ(t[2], "CUT");
  EXPECT_EQ(t[3], "TWO\n");
  EXPECT_EQ(t[4], "M\u00FCNCHEN");
  EXPECT_EQ(t[5], "\r");
  EXPECT_EQ(t[6], std::string(299, 'x') + "y");
}

TEST(TextTable, DirectoryEndsAtAnOffsetPastTheFileOrAShortTail) {
  // Without a terminator the third entry is "read" from the first text's bytes; with a huge offset
  // there the directory ends.
  Bytes b = rawTable({"AB", "CD"}, false);
  EXPECT_EQ(parseTextTable(b).size(), 2u);  // fewer than 36 bytes remain after two entries
  Bytes c = rawTable({"AB", "CD"});
  c.resize(c.size() + 40, 0);  // the terminator's offset is now inside the file: a third entry
  put32(c, 2 * kTextEntrySize, uint32_t(c.size()));
  EXPECT_EQ(parseTextTable(c).size(), 2u);
  put32(c, 2 * kTextEntrySize, uint32_t(c.size() - 1));
  EXPECT_EQ(parseTextTable(c).size(), 3u);
  EXPECT_TRUE(parseTextTable(Bytes(35, 0)).empty());
  EXPECT_TRUE(parseTextTable({}).empty());
}

TEST(TextTable, BackwardOffsetsGiveEmptyTextsAndOverlapIsBounded) {
  Bytes b = rawTable({"FIRST", "SECOND", "THIRD"});
  put32(b, kTextEntrySize, 40);  // entry 0 now ends (at 40) before it starts
  auto t = parseTextTable(b);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "");  // its next offset (40) lies before its own
  EXPECT_EQ(t[2], "THIRD");

  // Entries alternating between two offsets all decode the same long span: refused, not gigabytes.
  const size_t entries = 2000;
  Bytes bomb(kTextEntrySize * entries + 4000, 0x55);
  for (size_t i = 0; i < entries; ++i) put32(bomb, i * kTextEntrySize, uint32_t(i % 2 ? bomb.size() - 1 : 100));
  EXPECT_THROW(
      {
        try {
          parseTextTable(bomb);
        } catch (const FormatError& e) {
          EXPECT_STREQ(e.what(), "Text table is damaged (its entries overlap)");
          throw;
        }
      },
      FormatError);
}

TEST(TextTable, GermanTableIsAlignedInInsertionOrder) {
  std::vector<std::string> german;
  for (size_t i = 0; i < kGermanTextCount; ++i) german.push_back("g" + std::to_string(i));
  auto t = parseTextTable(writeTextTable(german));
  ASSERT_EQ(t.size(), kEnglishTextCount);
  // Inserting 173 … 185 after 200 pushes that empty text to 213; the others land where listed.
  std::set<size_t> empties = {149, 150, 213, 267, 269, 270, 271, 284, 295, 305};
  for (size_t i = 173; i <= 185; ++i) empties.insert(i);
  size_t next = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (empties.count(i)) {
      EXPECT_EQ(t[i], "") << i;
    } else {
      EXPECT_EQ(t[i], "g" + std::to_string(next)) << i;
      ++next;
    }
  }
  EXPECT_EQ(next, kGermanTextCount);
  // Any other size is left as it is.
  german.pop_back();
  EXPECT_EQ(parseTextTable(writeTextTable(german)).size(), kGermanTextCount - 1);
}

TEST(TextTable, WriterRoundTrips) {
  std::vector<std::string> texts = {"", "MENU", "{SIZE 8}{COLOR:YELLOW}HELP\nPAGE", "\u00C4RGER \u00DF",
                                    std::string(700, 'Q'), "ends with newline\n", "euro \u20AC"};
  for (int i = 0; i < 300; ++i) texts.push_back("text " + std::to_string(i));
  Bytes file = writeTextTable(texts, {"main menu", "help"});
  auto back = parseTextTable(file);
  auto expected = texts;
  expected[6] = "euro ?";  // the euro sign is not in the code page
  EXPECT_EQ(back, expected);
  // The description field holds the given text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 4 + kTextEntrySize), "help");
  EXPECT_EQ(writeTextTable(back, {"main menu", "help"}), file);
}

class ActiveTextTable : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    gameData().clear();
    clearRobotNames();
    setTextTable({});
  }
  static std::vector<std::string> numbered(const std::string& prefix, size_t n) {
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
    return v;
  }
};

TEST_F(ActiveTextTable, BuildsEachLanguageWithEnglishFallback) {
  auto english = numbered("en", kEnglishTextCount);
  english[42] = "";  // robots 11 … 14 without names in the data
  english[44] = "";
  auto german = numbered("de", kGermanTextCount);
  german[0] = "";
  german[42] = german[44] = "";
  std::vector<std::string> translated(10);
  translated[1] = "tr1\n";
  translated[3] = "tr3";

  struct Case {
    const char* code;
    bool withGermanFile;
    const std::vector<std::string>* translated;
    std::vector<std::string> first4;
  };
  const Case cases[] = {
      {"en", true, &translated, {"en0", "en1", "en2", "en3"}},  // English takes no translation
      {"de", true, nullptr, {"en0", "de1", "de2", "de3"}},      // an empty German entry shows English
      {"de", true, &translated, {"en0", "tr1", "de2", "tr3"}},  // translated entries replace German ones
      {"de", false, &translated, {"en0", "tr1", "en2", "tr3"}},  // no GERMAN.DAT: translations, then English
      {"ru", true, &translated, {"en0", "tr1", "en2", "tr3"}},
      {"ru", true, nullptr, {"en0", "en1", "en2", "en3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.withGermanFile ? " with" : " without") + " GERMAN.DAT");
    gameData().clear();
    gameData().registerFile("ENGLISH.DAT", writeTextTable(english));
    if (c.withGermanFile) gameData().registerFile("GERMAN.DAT", writeTextTable(german));
    buildTextTable(c.code, c.translated);
    EXPECT_EQ(textCount(), kEnglishTextCount);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(text(i), c.first4[size_t(i)]);
    EXPECT_EQ(text(42), "Glacier");
    EXPECT_EQ(text(44), "Helix");
  }
  // German alignment applies: German text 149 moved to 151, and 149 shows English.
  gameData().registerFile("GERMAN.DAT", writeTextTable(german));
  buildTextTable("de", nullptr);
  EXPECT_EQ(text(149), "en149");
  EXPECT_EQ(text(151), "de149");
  EXPECT_EQ(text(-1), "");
  EXPECT_EQ(text(int(kEnglishTextCount)), "");
}

TEST_F(ActiveTextTable, RobotNames) {
  gameData().registerFile("ENGLISH.DAT", writeTextTable(numbered("t", 100)));
  buildTextTable("en", nullptr);
  EXPECT_EQ(robotName(0), "t31");
  EXPECT_EQ(robotName(11), "t42");  // the data's own name wins over the default
  EXPECT_EQ(robotName(24), "t55");
  EXPECT_EQ(robotName(25), "");  // text 56 is not a robot name
  EXPECT_EQ(robotName(-1), "");

  setRobotName(15, "THUNDERBOLT");
  setRobotName(16, "\u041C\u041E\u041B\u041E\u0422");  // first letter kept, the rest lower case
  setRobotName(30, "FAR");
  EXPECT_EQ(text(46), "Thunderbolt");
  EXPECT_EQ(robotName(16), "\u041C\u043E\u043B\u043E\u0442");
  EXPECT_EQ(robotName(30), "Far");
  EXPECT_EQ(text(61), "t61");  // 31 + 30 > 55: not written into the table
  // A rebuild (language change) keeps registered names.
  buildTextTable("de", nullptr);
  EXPECT_EQ(text(46), "Thunderbolt");
  // A damaged ENGLISH.DAT counts as missing (and is logged) rather than failing the change.
  Bytes bomb(kTextEntrySize * 2000 + 4000, 0x55);
  for (size_t i = 0; i < 2000; ++i) put32(bomb, i * kTextEntrySize, uint32_t(i % 2 ? bomb.size() - 1 : 100));
  gameData().registerFile("ENGLISH.DAT", bomb);
  std::string logged;
  LogSink previous = setLogSink([&](std::string_view line) { logged = line; });
  buildTextTable("en", nullptr);
  setLogSink(previous);
  EXPECT_EQ(logged, "[engine] ENGLISH.DAT: Text table is damaged (its entries overlap)");
  EXPECT_EQ(text(31), "");
  EXPECT_EQ(text(46), "Thunderbolt");
  // Without ENGLISH.DAT the table still carries the names.
  gameData().clear();
  buildTextTable("fr", nullptr);
  EXPECT_EQ(text(45), "Spectre");
  EXPECT_EQ(robotName(15), "Thunderbolt");
}

}  // namespace
}  // namespace icx::formats
