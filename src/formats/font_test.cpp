/*
 * Tests the font reader and writer on generated fonts. It covers the bit order within a row, the
 * glyph bounds and a byte-exact round trip through writeFont. It also checks the range error for a
 * file one byte short, the writer's refusal of a wrong pixel count, and reading both fonts
 * together.
 */
#include "formats/font.h"

#include <gtest/gtest.h>

#include "formats/game_files.h"

namespace icx::formats {
namespace {

// Fills 224 × size rows from a linear congruential sequence. Only the low size bits of each top
// byte are kept, so every row is one that writeFont can reproduce exactly.
std::vector<uint8_t> fontBytes(int size, uint32_t seed) {
  std::vector<uint8_t> b(size_t(Font::kGlyphCount) * size_t(size));
  uint32_t x = seed;
  for (auto& v : b) {
    x = x * 1664525u + 1013904223u;
    v = uint8_t((x >> 24) & ((1u << size) - 1));
  }
  return b;
}

TEST(Font, RowBitsAreMirroredIntoPixels) {
  for (int size : {kSmallFontSize, kBigFontSize}) {
    auto bytes = std::vector<uint8_t>(size_t(Font::kGlyphCount) * size_t(size), 0);
    size_t a = size_t('A' - Font::kFirstCode) * size_t(size);
    bytes[a] = uint8_t(1 << (size - 1));      // leftmost pixel of the top row
    bytes[a + 1] = 1;                         // rightmost pixel of the second row
    bytes[a + 2] = 0xC0;                      // bits above the font's width are not pixels of a 6-pixel font
    bytes.back() = uint8_t((1 << size) - 1);  // bottom row of code 255 full
    Font f = readFont(bytes, size);
    ASSERT_EQ(f.pixels.size(), size_t(224 * size * size));
    EXPECT_TRUE(f.pixel('A', 0, 0));
    EXPECT_FALSE(f.pixel('A', 1, 0));
    EXPECT_TRUE(f.pixel('A', size - 1, 1));
    EXPECT_FALSE(f.pixel('A', 0, 1));
    // 0xC0 sets bits 7 and 6. In an 8-pixel font these are pixels 0 and 1; in a 6-pixel font they
    // lie beyond the width.
    EXPECT_EQ(f.pixel('A', 0, 2), size == 8);
    EXPECT_EQ(f.pixel('A', 1, 2), size == 8);
    for (int x = 0; x < size; ++x) EXPECT_TRUE(f.pixel(255, x, size - 1));
    EXPECT_TRUE(f.glyph(31).empty());
    EXPECT_TRUE(f.glyph(256).empty());
  }
}

TEST(Font, WriterRoundTripsAndShortFilesFail) {
  for (int size : {kSmallFontSize, kBigFontSize}) {
    auto bytes = fontBytes(size, uint32_t(size));
    // 224 × 6 = 1344 and 224 × 8 = 1792.
    EXPECT_EQ(bytes.size(), size == 6 ? 1344u : 1792u);
    EXPECT_EQ(writeFont(readFont(bytes, size)), bytes);
    bytes.pop_back();
    try {
      readFont(bytes, size);
      ADD_FAILURE() << "short font read";
    } catch (const RangeError& e) {
      // The reader asks for all 224 × size bytes at position 0 in one read, so the requested count
      // is one more than the length.
      EXPECT_EQ(std::string(e.what()), "Read of " + std::to_string(bytes.size() + 1) + " bytes at 0 past end of data (" +
                                           std::to_string(bytes.size()) + ")");
    }
  }
  Font bad;
  bad.size = 6;
  bad.pixels.resize(10);
  EXPECT_THROW(writeFont(bad), FormatError);
}

TEST(Font, BothFontsFromTheirFiles) {
  Fonts f = readFonts(fontBytes(6, 1), fontBytes(8, 2));
  EXPECT_EQ(f.small, readFont(fontBytes(6, 1), 6));
  EXPECT_EQ(f.big, readFont(fontBytes(8, 2), 8));
  // The 6-pixel data is 1344 bytes, short of the 1792 that size 8 needs.
  EXPECT_THROW(readFonts(fontBytes(6, 1), fontBytes(6, 2)), RangeError);  // GRAPHCHR.DAT too short
}

}  // namespace
}  // namespace icx::formats
