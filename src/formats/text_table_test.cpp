#include "formats/text_table.h"

#include <gtest/gtest.h>

#include <set>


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

}  // namespace
}  // namespace icx::formats
