#include "formats/trn.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

#include <cstring>
#include <map>

#include "formats/game_files.h"
#include "formats/scramble.h"
#include "formats/testing/text_fixtures.h"

namespace icx::formats {
namespace {

using testing::sampleTournament;
using Bytes = std::vector<uint8_t>;

uint32_t get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

using testing::errorOf;

TEST(Trn, WriterRoundTripsAtTheFileLayout) {
  Tournament t = sampleTournament(3, 7);
  Bytes b = writeTrn(t);
  Tournament back = readTrn(b, "SAMPLE.TRN");
  EXPECT_EQ(back, t);
  EXPECT_EQ(writeTrn(back), b);

  // The header and the offset table where the file has them.
  EXPECT_EQ(b[0] | b[1] << 8, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "katushai.bk");
  float mult;
  std::memcpy(&mult, &b[22], 4);
  EXPECT_EQ(mult, 1.25f);
  EXPECT_EQ(get32(b, 30), 2000u);
  EXPECT_EQ(get32(b, 38), 2u);
  // The first enemy record, scrambled with key 200, begins with unknownA.
  size_t first = get32(b, 300);
  EXPECT_EQ(first, 300u + 4 * 4);
  Bytes head(b.begin() + ptrdiff_t(first), b.begin() + ptrdiff_t(first + 4));
  descramble(head, 200);
  EXPECT_EQ(get32(head, 0), t.enemies[0].unknownA);
  // The victory-text offset points at the first end text: "END 0.0" as a padded string.
  size_t victory = get32(b, 4);
  EXPECT_EQ(b[victory], 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[victory + 2])), "END 0.0");

  // Locale 0 and 1 texts, markup and the enemies' quotes survive in code page 437.
  EXPECT_EQ(back.locales[1].strippedDescription, "Gr\u00FC\u00DFe aus M\u00FCnchen.");
  EXPECT_EQ(back.enemies[2].quotes[5], t.enemies[2].quotes[5]);
  EXPECT_EQ(back.palette.r(167), t.palette.r(167));

  // The smallest tournament the writer makes is still a valid file.
  Tournament small = sampleTournament(1, 1);
  small.enemies[0].quotes = {};
  for (auto& l : small.locales) l = TrnLocale{};
  EXPECT_GE(writeTrn(small).size(), kTrnMinSize);
  small.filename = "X";
  EXPECT_EQ(readTrn(writeTrn(small), "X"), small);
}

TEST(Trn, DamagedFilesFailWithTheirTexts) {
  const Bytes good = writeTrn(sampleTournament(2, 3));
  const size_t locale = get32(good, 308);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string error;
  };
  const Case cases[] = {
      {"1581 bytes", [](Bytes& b) { b.assign(1581, 1); }, "TRN: file too small"},
      {"no enemies", [](Bytes& b) { b[0] = 0; }, "TRN: bad enemy count"},
      {"256 enemies", [](Bytes& b) { b[0] = 0, b[1] = 1; }, "TRN: bad enemy count"},
      {"victory offset off by one", [](Bytes& b) { put32(b, 4, get32(b, 4) + 1); }, "TRN: victory text offset mismatch"},
      {"negative victory offset", [](Bytes& b) { put32(b, 4, 0xFFFFFFF0); }, "TRN: victory text offset mismatch"},
      {"enemy offset outside", [](Bytes& b) { put32(b, 304, 0x7FFFFFFF); },
       "Read of 428 bytes at 2147483647 past end of data (" + std::to_string(good.size()) + ")"},
      {"negative locale offset", [](Bytes& b) { put32(b, 308, 0xFFFFFFFF); },
       "Read of 2 bytes at 4294967295 past end of data (" + std::to_string(good.size()) + ")"},
      {"end texts cut", [](Bytes& b) { b.resize(b.size() - 1); },
       "Read of 2 bytes at " + std::to_string(good.size() - 2) + " past end of data (" + std::to_string(good.size() - 1) + ")"},
      {"picture name runs past the end", [&](Bytes& b) {
         size_t n = locale;
         for (int i = 0; i < 10; ++i) n += 12 + size_t(b[n] | b[n + 1] << 8);
         n += 120;
         b[n] = 0xFF, b[n + 1] = 0xFF;
       }, "Read of 65535 bytes at "},
  };
  for (const auto& c : cases) {
    Bytes b = good;
    c.damage(b);
    std::string e = errorOf([&] { readTrn(b, "X.TRN"); });
    EXPECT_EQ(e.substr(0, c.error.size()), c.error) << c.what;
  }
}

TEST(Trn, DescriptionMarkup) {
  struct Case {
    std::string description;
    int width, center, vmove, size, color;
    std::string visible;
  };
  const Case cases[] = {
      {"{WIDTH 308}\n{VMOVE 50}{SIZE 6}{COLOR 167}If you think you can win", 308, 0, 50, 6, 167, "If you think you can win"},
      {"Plain text", 320, 0, 0, -1, -1, "Plain text"},
      {"Before {b}after", 320, 0, 0, -1, -1, "Before "},
      {"{WIDTH abc}{CENTER -1}Text{X}", 320, -1, 0, -1, -1, "Text"},
      {"{COLOR 5}A{SIZE 8}B", 320, 0, 0, 8, 5, "B"},            // the visible text follows the last marker
      {"{SIZE 6}{SIZE 9}Text", 320, 0, 0, 6, -1, ""},           // a word counts by its first occurrence
      {"{WIDTH 99999999999}x", INT32_MAX, 0, 0, -1, -1, "x"},   // saturated
      {"{VMOVE 5", 320, 0, 0, -1, -1, ""},                      // incomplete: no marker, visible up to '{'
  };
  for (const auto& c : cases) {
    TrnLocale l;
    l.description = c.description;
    l.descWidth = 1, l.descSize = 2;  // reset to the defaults first
    parseMarkup(l);
    EXPECT_EQ(l.descWidth, c.width) << c.description;
    EXPECT_EQ(l.descCenter, c.center) << c.description;
    EXPECT_EQ(l.descVmove, c.vmove) << c.description;
    EXPECT_EQ(l.descSize, c.size) << c.description;
    EXPECT_EQ(l.descColor, c.color) << c.description;
    EXPECT_EQ(l.strippedDescription, c.visible) << c.description;
  }
}

TEST(Trn, LocalizedTournamentTranslatesAndRereadsMarkup) {
  Tournament t = sampleTournament(1, 2);
  const TrnLocale& en = t.locales[0];
  // A German-like rule: German when given and different, else a table, else English.
  std::map<std::string, std::string> table = {
      {en.endTexts[0][1], "tabelle 0.1"},
      {en.description, "{WIDTH 200}{COLOR 9}Neu"},
  };
  auto trnText = [&](const std::string& e, const std::string& g) {
    if (!g.empty() && g != e) return g;
    auto it = table.find(e);
    return it != table.end() ? it->second : e;
  };
  TrnLocale l = localizedTournament(t, trnText);
  EXPECT_EQ(l.title, "KATUSHAI-HERAUSFORDERUNG");
  EXPECT_EQ(l.endTexts[0][0], "ENDE 0.0");
  EXPECT_EQ(l.endTexts[0][1], "tabelle 0.1");  // the German text is empty
  EXPECT_EQ(l.endTexts[0][3], "END 0.3");
  EXPECT_EQ(l.logo, en.logo);
  // German description changed: its markup is read (all fields from their defaults).
  EXPECT_EQ(l.descWidth, 300);
  EXPECT_EQ(l.descCenter, 1);
  EXPECT_EQ(l.descVmove, 0);
  EXPECT_EQ(l.strippedDescription, "Gr\u00FC\u00DFe aus M\u00FCnchen.");

  // Unchanged: locale 0's markup stays.
  TrnLocale same = localizedTournament(t, [](const std::string& e, const std::string&) { return e; });
  EXPECT_EQ(same, en);
  // Changed without markup: visible whole, the markup fields of locale 0 kept.
  TrnLocale plain = localizedTournament(t, [](const std::string& e, const std::string&) { return "x{y} " + e.substr(0, 0); });
  EXPECT_EQ(plain.strippedDescription, "x{y} ");
  EXPECT_EQ(plain.descVmove, 50);
}

}  // namespace
}  // namespace icx::formats
