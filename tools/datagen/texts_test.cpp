/*
 * Tests the ENGLISH.DAT and GERMAN.DAT the datagen tool wrote. It reads their bytes directly and
 * through the game's AssetStore, and compares them with the catalogue parsed again from content.
 * Its fixture takes both files from the shared written set and registers them in a fresh store for
 * each test. Further tests feed small inline catalogues to the parser to check groups, multi-line
 * wordings, cross-file duplicates and the file:line prefix of each error. One test also checks
 * that the catalogue's robot names match the roster.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "assets/asset_store.h"
#include "datagen.h"
#include "roster.h"
#include "formats/text_table.h"
#include "platform/log.h"
#include "testing/written_set.h"

namespace icx::datagen {
namespace {

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  // Little-endian: bytes 01 00 00 00 read as 1. The caller must keep at + 4 within the vector.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Directory entries before the one pointing at the end of the file, which must be there.
size_t entriesBeforeTerminator(const std::vector<uint8_t>& b) {
  size_t n = 0;
  while ((n + 1) * formats::kTextEntrySize <= b.size() && u32At(b, n * formats::kTextEntrySize) < b.size()) ++n;
  EXPECT_EQ(u32At(b, n * formats::kTextEntrySize), b.size()) << "terminating entry";
  return n;
}

// The positions that read back empty from any full German table: the reader's own alignment.
std::set<int> germanGaps() {
  // Every entry is a non-empty "x", so any position that parses back empty can only come from the
  // reader's own alignment, whatever the catalogue holds.
  std::vector<std::string> marked;
  for (size_t i = 0; i < formats::kGermanTextCount; ++i) marked.push_back("x");
  auto aligned = formats::parseTextTable(formats::writeTextTable(marked));
  std::set<int> gaps;
  for (size_t i = 0; i < aligned.size(); ++i)
    if (aligned[i].empty()) gaps.insert(int(i));
  return gaps;
}

class TextTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files come from the set the fixture wrote once per program, while the catalogue is
    // parsed from content again for each test.
    files_ = testing::writtenFiles([](std::string_view name) { return name == "ENGLISH.DAT" || name == "GERMAN.DAT"; });
    catalogue_ = textCatalogue();
    for (const auto& f : files_) assets_.registerFile(assets::Layer::BUILT_IN, f.name, f.bytes);
  }
  platform::MemoryLogger logger_;
  // Declared after logger_ because members are built in declaration order, so the logger exists
  // before the store that takes it.
  assets::AssetStore assets_{logger_};  // the game's own reading of the tables
  std::vector<DataFile> files_;
  std::vector<CatalogueText> catalogue_;
};

TEST_F(TextTables, FilesHaveTheirEntryCountsAndTerminators) {
  ASSERT_EQ(files_.size(), 2u);
  const auto& en = fileNamed(files_, "ENGLISH.DAT");
  const auto& de = fileNamed(files_, "GERMAN.DAT");
  EXPECT_EQ(entriesBeforeTerminator(en.bytes), formats::kEnglishTextCount);
  // GERMAN.DAT holds fewer entries than ENGLISH.DAT, because the gap positions are left out of the
  // file.
  EXPECT_EQ(entriesBeforeTerminator(de.bytes), formats::kGermanTextCount);
  // Both read back as 1,013 numbered texts (German through the alignment).
  EXPECT_EQ(formats::parseTextTable(en.bytes).size(), formats::kEnglishTextCount);
  // After the reader's alignment, German indices are English text numbers again.
  EXPECT_EQ(formats::parseTextTable(de.bytes).size(), formats::kEnglishTextCount);
  // The directory names each catalogued entry.
  for (const auto& t : catalogue_) {
    // Each directory entry holds a 4-byte offset followed by the description. The description is
    // read as a C string up to its closing 0.
    size_t at = size_t(t.number) * formats::kTextEntrySize + 4;
    std::string desc(reinterpret_cast<const char*>(en.bytes.data() + at));
    EXPECT_EQ(desc, t.description) << t.number;
  }
}

TEST_F(TextTables, PlayersSeeEveryCataloguedTextInBothLanguages) {
  const auto gaps = germanGaps();
  // The reader's gaps must match, by count, the insertion list textTables used, or German texts
  // would land on the wrong numbers.
  ASSERT_EQ(gaps.size(), formats::kGermanInsertions.size());
  assets_.buildTextTable("en", nullptr);
  for (const auto& t : catalogue_) {
    EXPECT_EQ(assets_.texts().text(t.number), t.english) << t.number;
    EXPECT_FALSE(assets_.texts().text(t.number).empty()) << t.number;
  }
  assets_.buildTextTable("de", nullptr);
  for (const auto& t : catalogue_) {
    // GERMAN.DAT cannot hold a text where the alignment inserts an empty one: the game shows the
    // English text there.
    const std::string& seen = gaps.count(t.number) ? t.english : t.german;
    EXPECT_EQ(assets_.texts().text(t.number), seen) << t.number;
    EXPECT_FALSE(assets_.texts().text(t.number).empty()) << t.number;
  }
}

TEST_F(TextTables, NumbersNobodyReadsStayEmpty) {
  // German is parsed through the alignment, so both tables are indexed by the same English numbers
  // here.
  std::set<int> catalogued;
  for (const auto& t : catalogue_) catalogued.insert(t.number);
  auto en = formats::parseTextTable(fileNamed(files_, "ENGLISH.DAT").bytes);
  auto de = formats::parseTextTable(fileNamed(files_, "GERMAN.DAT").bytes);
  for (int n = 0; n < int(formats::kEnglishTextCount); ++n) {
    if (catalogued.count(n)) continue;
    EXPECT_EQ(en[size_t(n)], "") << n;
    EXPECT_EQ(de[size_t(n)], "") << n;
  }
}

// The numbers the game reads, as its screens compute them; each must be in the catalogue.
TEST_F(TextTables, CatalogueCoversEveryNumberTheGameReads) {
  std::set<int> catalogued;
  for (const auto& t : catalogue_) catalogued.insert(t.number);
  struct Range {
    int first, last;
    const char* what;
  };
  // Each range is inclusive. For example, 749 … 869 spans 869 − 749 + 1 = 121 = 11 × 11 numbers.
  const Range reads[] = {
      {20, 30, "pilot names 20 + pilot"},
      {31, 45, "robot names 31 + robot"},
      {66, 70, "arena descriptions 66 + arena"},
      {76, 79, "challenge dialog, challenger and champion news"},
      {81, 86, "news pronouns 81/83/85 + sex"},
      {87, 134, "news 87 + n + screen"},
      {135, 144, "biographies 135 + pilot"},
      {157, 159, "mechlab popups"},
      {186, 187, "selection titles"},
      {192, 192, "new pilot prompt"},
      {213, 213, "continue dialog"},
      {216, 218, "stat labels"},
      {223, 229, "mechlab list console, titles and trade buttons"},
      {276, 283, "advanced options help"},
      {345, 345, "difficulty in the too-easy dialog"},
      {444, 447, "tournament difficulty buttons"},
      {461, 461, "trade list"},
      {486, 486, "tournament choice title"},
      {488, 488, "no trades"},
      {492, 502, "move lists 492 + robot"},
      {512, 514, "training labels"},
      {518, 520, "trade texts"},
      {533, 568, "training, main console and upgrade hints"},
      {587, 605, "mechanic's comments 587 + comment"},
      {622, 623, "arm and leg words"},
      {747, 748, "final boss taunt and too-easy dialog"},
      {749, 869, "player 1's taunts 749 + 11 x pilot + personality"},
      {870, 990, "player 2's taunts 870 + 11 x pilot + personality"},
      {992, 1012, "endings 992, 993 + pilot, 1003 + pilot"},
  };
  for (const auto& r : reads)
    for (int n = r.first; n <= r.last; ++n) EXPECT_TRUE(catalogued.count(n)) << n << ": " << r.what;
}

// Texts the game fills printf-style must carry exactly the conversions it passes, in both
// languages, and the news pronouns must survive the cut to 8 characters.
TEST_F(TextTables, FormattedTextsCarryTheArgumentsTheGamePasses) {
  std::map<int, const CatalogueText*> byNumber;
  for (const auto& t : catalogue_) byNumber[t.number] = &t;
  const std::map<int, std::string> conversions = {
      {224, "%s"},       {461, "%s"},  {518, "%s%s%s"}, {519, "%s%s%s"}, {520, "%s%s"}, {537, "%s"},
      {553, "%s"},       {554, "%s"},  {555, "%s"},     {556, "%s"},     {557, "%s"},   {558, "%s"},
      {559, "%s"},       {560, "%s"},  {605, "%s"},     {748, "%s%s"},
  };
  // Joins conversions without spaces, unlike the parser's "args:" form: "to %s and %s" gives
  // "%s%s". "%%" is skipped, and a '%' as the last character is ignored.
  auto conversionsOf = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); ++i)
      if (s[i] == '%') {
        if (s[i + 1] != '%') out += s.substr(i, 2);
        ++i;
      }
    return out;
  };
  for (const auto& t : catalogue_) {
    auto it = conversions.find(t.number);
    // A text missing from the map must contain no conversion at all.
    std::string want = it == conversions.end() ? "" : it->second;
    EXPECT_EQ(conversionsOf(t.english), want) << t.number;
    EXPECT_EQ(conversionsOf(t.german), want) << t.number;
  }
  for (int n = 81; n <= 86; ++n) {
    // size() counts bytes, so a multi-byte UTF-8 letter uses more than one of the 8.
    EXPECT_LE(byNumber.at(n)->english.size(), 8u) << n;
    EXPECT_LE(byNumber.at(n)->german.size(), 8u) << n;
  }
}

TEST(TextCatalogue, ParsesBlocksGroupsAndLongTexts) {
  // @20 inherits the "names" group's note and its max of 9, and "Dedarod" has 7 letters. "==
  // endings" resets the limits, so @992 carries only its own note.
  const char* text =
      "# a comment\n"
      "== names\n"
      "used: shared note\n"
      "max: 9\n"
      "\n"
      "@20 first\n"
      "en: Dedarod\n"
      "de: Dedarod\n"
      "== endings\n"
      "@992 ending\n"
      "used: own note\n"
      "en:\n"
      "| Line one\n"
      "|\n"
      "| Line three\n"
      "de: Zeile\n";
  // The result is sorted by number, so c[0] is text 20.
  auto c = parseTextCatalogue({{"texts/a.txt", text}});
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].number, 20);
  EXPECT_EQ(c[0].description, "first");
  EXPECT_EQ(c[0].usedBy, "shared note");
  EXPECT_EQ(c[1].usedBy, "own note");
  EXPECT_EQ(c[1].english, "Line one\n\nLine three");
  EXPECT_EQ(c[1].german, "Zeile");
}

TEST(TextCatalogue, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each expected message is matched as a substring, so it only needs to be a prefix of the full
  // error. The ones without an explicit line, such as the empty "en:" followed by "de: y", report
  // the line being read (4).
  const Case cases[] = {
      {"@5 a\nused: u\nen: x\nde: y\n@5 b\nused: u\nen: x\nde: y\n",
       "texts/bad.txt:5: text number 5 given twice (first at texts/bad.txt:1)"},
      {"@1013 a\nused: u\nen: x\nde: y\n", "texts/bad.txt:1: text number 1013 is out of range"},
      {"@7 a\nused: u\nen: x\n", "texts/bad.txt:1: text 7 lacks its German wording"},
      {"@7 a\nused: u\nde: y\n", "texts/bad.txt:1: text 7 lacks its English wording"},
      {"@7 a\nen: x\nde: y\n", "texts/bad.txt:1: text 7 has no \"used:\" note"},
      {"@7\nused: u\nen: x\nde: y\n", "texts/bad.txt:1: text 7 needs a description"},
      {"@7 a description that is much longer than the field\nused: u\nen: x\nde: y\n",
       "texts/bad.txt:1: the description of text 7 must be at most 31"},
      {"@7 a\nused: u\nen: x\nde: 5 \xE2\x82\xAC\n", "texts/bad.txt:4: text 7 (German) has characters outside code page 437"},
      {"@7 a\nused: u\nmax: 3\nen: four\nde: ok\n", "texts/bad.txt:4: text 7 (English) has a line of 4 characters; at most 3"},
      {"== group\nused: u\nmax: 3\n@7 a\nen: four\nde: ok\n",
       "texts/bad.txt:5: text 7 (English) has a line of 4 characters; at most 3"},
      {"@7 a\nused: u\nfit: 5x1\nen: ok\nde: zu lang\n",
       "texts/bad.txt:5: text 7 (German) needs 2 rows of 5 characters; its box holds 1"},
      {"@7 a\nused: u\nen: 50%\nde: 50%\n", "texts/bad.txt:3: text 7 (English) has '%', but no \"args:\""},
      {"@7 a\nused: u\nargs: %s\nen: to %s\nde: nach %d\n",
       "texts/bad.txt:5: text 7 (German) must hold the conversions \"%s\" in this order; it holds \"%d\""},
      {"@7 a\nused: u\nen: ~1 won\nde: ~2 gewann\n", "texts/bad.txt:4: text 7: English and German must use the same name markers"},
      {"@7 a\nused: u\nen: ~12 won\nde: x\n", "texts/bad.txt:3: text 7 (English) has a '~' that is not a marker"},
      {"@7 a\nused: u\nsize: 3\n", "texts/bad.txt:3: unknown key \"size\""},
      {"@7 a\nused: u\nfit: 0x3\n", "texts/bad.txt:3: \"fit:\" needs a whole number above 0, not \"0\""},
      {"en: x\n", "texts/bad.txt:1: \"en:\" outside a text block"},
      {"| x\n", "texts/bad.txt:1: a '|' line belongs under"},
      {"@7 a\nused: u\nen:\nde: y\n", "texts/bad.txt:4: expected '| ' lines holding the text"},
      {"@7 a\nused: u\nen: x\nen: y\n", "texts/bad.txt:4: \"en:\" given twice for text 7"},
      {"just words\n", "texts/bad.txt:1: expected \"@NUMBER description\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseTextCatalogue({{"texts/bad.txt", c.text}});
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// seen_ is shared across files, so the second file's block 9 fails and names the first file's
// place.
TEST(TextCatalogue, DuplicatesAreFoundAcrossFiles) {
  const char* block = "@9 a\nused: u\nen: x\nde: y\n";
  try {
    parseTextCatalogue({{"texts/one.txt", block}, {"texts/two.txt", block}});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "texts/two.txt:1: text number 9 given twice (first at texts/one.txt:1)");
  }
}

// The robots' names in both languages are the roster's, written as the game registers a name: the
// first letter kept, the rest in lower case.
TEST(TextCatalogue, RobotNamesAreTheRosters) {
  std::map<int, CatalogueText> byNumber;
  // operator[] on a missing number yields an empty text, so a gap fails the comparison instead of
  // throwing.
  for (auto& t : textCatalogue()) byNumber[t.number] = t;
  for (int id = 0; id < kRobotCount; ++id) {
    std::string name = kRobotNames[id];
    // The cast to uint8_t keeps tolower's argument non-negative for bytes above 127.
    for (size_t i = 1; i < name.size(); ++i) name[i] = char(std::tolower(uint8_t(name[i])));
    const CatalogueText& t = byNumber[formats::kRobotNameText + id];
    EXPECT_EQ(t.english, name) << id;
    EXPECT_EQ(t.german, name) << id;
  }
}

}  // namespace
}  // namespace icx::datagen
