#include "datagen.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <tuple>

#include "formats/testing/fixtures.h"
#include "testing/written_set.h"

namespace icx::datagen {
namespace {

using testing::writtenSet;

// One run in the datagen tool (the written set), one here.
TEST(DataGen, TwoRunsGiveTheSameSet) {
  const auto& a = writtenSet();
  auto b = generateDataSet();
  EXPECT_EQ(setDigest(a), setDigest(b));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].bytes, b[i].bytes) << a[i].name;
}

// The recorded digest is what makes "the same bytes on every machine and every build" checkable: a
// change of content updates it on purpose (`datagen --digest > tools/datagen/set.digest`); a change
// of compiler, library or machine must not.
TEST(DataGen, SetMatchesTheRecordedDigest) {
  std::ifstream in(ICX_DATAGEN_DIGEST_FILE);
  std::string recorded;
  std::getline(in, recorded);
  EXPECT_EQ(setDigest(writtenSet()), recorded)
      << "the generated set changed; if the change is intended run: datagen --digest > tools/datagen/set.digest";
}

TEST(DataGen, ManifestListsEveryOtherFileWithItsSize) {
  const auto& set = writtenSet();
  ASSERT_EQ(set.back().name, kManifestName);
  auto j = nlohmann::json::parse(set.back().bytes);
  ASSERT_EQ(j["files"].size(), set.size() - 1);
  for (size_t i = 0; i + 1 < set.size(); ++i) {
    EXPECT_EQ(j["files"][i]["name"], set[i].name);
    EXPECT_EQ(j["files"][i]["size"], set[i].bytes.size());
  }
}

TEST(DataGen, EveryFileReadsBackThroughTheGame) {
  const auto& set = writtenSet();
  struct Case {
    const char* name;
    int size;
    size_t bytes;
  };
  for (auto [name, size, bytes] : {Case{"CHARSMAL.DAT", 6, 1344}, Case{"GRAPHCHR.DAT", 8, 1792}}) {
    const auto& f = fileNamed(set, name);
    EXPECT_EQ(f.bytes.size(), bytes) << name;
    formats::Font font = formats::readFont(f.bytes, size);
    EXPECT_EQ(font.pixels.size(), size_t(formats::Font::kGlyphCount) * size_t(size) * size_t(size)) << name;
    EXPECT_EQ(formats::writeFont(font), f.bytes) << name;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) EXPECT_TRUE(font.pixel(0x7F, x, y)) << name << " cursor block " << x << "," << y;
    // Only the spaces are blank, and no two glyphs of letters and digits look alike.
    std::set<std::vector<uint8_t>> shapes;
    for (int code = 32; code < 256; ++code) {
      auto g = font.glyph(code);
      bool blank = std::all_of(g.begin(), g.end(), [](uint8_t p) { return p == 0; });
      EXPECT_EQ(blank, code == 32 || code == 255) << name << " code " << code;
      bool alnum = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
      if (alnum) {
        EXPECT_TRUE(shapes.insert({g.begin(), g.end()}).second) << name << " code " << code;
      }
    }
  }
  const auto& alt = fileNamed(set, "ALTPALS.DAT");
  EXPECT_EQ(alt.bytes.size(), 8448u);
  auto pals = formats::readAltPalettes(alt.bytes);
  ASSERT_EQ(pals.size(), size_t(formats::kAltPaletteCount));
  EXPECT_EQ(pals, altPalettes());
  EXPECT_EQ(writeAltPalettes(pals), alt.bytes);
}

TEST(DataGen, RobotRampsAreDistinctAndRiseInBrightness) {
  auto p = altPalettes()[0];
  std::set<std::tuple<int, int, int>> middles;
  for (int n = 0; n < 16; ++n) {
    int prev = -1;
    for (int i = 0; i < 16; ++i) {
      int e = n * 16 + i;
      int level = std::max({p.r(e), p.g(e), p.b(e)});
      EXPECT_GE(level, prev) << "ramp " << n << " step " << i;
      prev = level;
    }
    EXPECT_GT(prev, 150) << "ramp " << n << " has a bright end";
    middles.insert({p.r(n * 16 + 10), p.g(n * 16 + 10), p.b(n * 16 + 10)});
  }
  EXPECT_EQ(middles.size(), 16u);
}

TEST(DataGen, MalformedFontTextNamesTheLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"@41 A\n######\n", "f.txt:3: expected a row of 6 pixels"},
      {"; note\nX\n", "f.txt:2: expected \"@XX\" starting a glyph"},
      {"@4G\n", "f.txt:1: bad hexadecimal code"},
      {"@41\n#####x\n", "f.txt:2: pixels are '#' or '.'"},
      {"@10\n", "f.txt:1: code below 0x20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formats::testing::errorOf([&] { fontFromText(c.text, "f.txt", 6); }), c.message) << c.text;
  // A font with only a few glyphs drawn names the base letters it lacks for composing.
  EXPECT_EQ(formats::testing::errorOf([&] { fontFromText("", "f.txt", 6); }), "font text lacks the base glyph 67");
}

TEST(DataGen, AccentedLettersAreComposedFromTheirBase) {
  for (const auto& font : {smallFont(), bigFont()}) {
    int s = font.size;
    // Lower case keeps the base below the mark; a capital moves down one row under its mark.
    for (int y = 2; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        EXPECT_EQ(font.pixel(0x84, x, y), font.pixel('a', x, y)) << s;
        EXPECT_EQ(font.pixel(0x8E, x, y), font.pixel('A', x, y - 1)) << s;
      }
    EXPECT_FALSE(font.glyph(0x8B).empty());
  }
}

}  // namespace
}  // namespace icx::datagen
