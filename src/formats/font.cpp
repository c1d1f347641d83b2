/*
 * Converts between the font files, one byte per glyph row, and Font's unpacked pixels, one byte 0
 * or 1 per pixel. readFont spreads the low size bits of each row into pixels, highest bit first.
 * writeFont checks the pixel count and packs the pixels back the same way. glyph and pixel index
 * into the unpacked form.
 */
#include "formats/font.h"

#include <stdexcept>

#include "formats/byte_writer.h"

namespace icx::formats {

std::span<const uint8_t> Font::glyph(int code) const {
  size_t n = size_t(size) * size_t(size);
  // Returns empty for codes outside 32 … 255, and when pixels is too short for all 224 glyphs, so
  // pixel() then returns false rather than reading past the vector.
  if (code < kFirstCode || code >= kFirstCode + kGlyphCount || pixels.size() < n * kGlyphCount) return {};
  return std::span<const uint8_t>(pixels).subspan(size_t(code - kFirstCode) * n, n);
}

bool Font::pixel(int code, int x, int y) const {
  auto g = glyph(code);
  if (g.empty() || x < 0 || y < 0 || x >= size || y >= size) return false;
  return g[size_t(y) * size_t(size) + size_t(x)] != 0;
}

Font readFont(ByteView data, int size) {
  if (size < 1 || size > 8) throw std::invalid_argument("font size must be 1 to 8");
  ByteReader r(data);
  // A single read of 224 × size bytes, so a shorter file throws the reader's range error and any
  // later bytes are ignored.
  ByteView rows = r.bytes(size_t(Font::kGlyphCount) * size_t(size));
  Font f;
  f.size = size;
  f.pixels.resize(size_t(Font::kGlyphCount) * size_t(size) * size_t(size));
  size_t p = 0;
  for (uint8_t row : rows)
    for (int x = 0; x < size; ++x) f.pixels[p++] = uint8_t((row >> (size - 1 - x)) & 1);
  return f;
}

std::vector<uint8_t> writeFont(const Font& font) {
  if (font.size < 1 || font.size > 8) throw std::invalid_argument("font size must be 1 to 8");
  size_t rows = size_t(Font::kGlyphCount) * size_t(font.size);
  // The count is checked first because the packing loop indexes pixels directly.
  if (font.pixels.size() != rows * size_t(font.size))
    throw FormatError("font pixels do not match 224 glyphs of " + std::to_string(font.size) + " x " +
                      std::to_string(font.size));
  std::vector<uint8_t> out(rows, 0);
  for (size_t r = 0; r < rows; ++r)
    for (int x = 0; x < font.size; ++x)
      if (font.pixels[r * size_t(font.size) + size_t(x)]) out[r] = uint8_t(out[r] | (1 << (font.size - 1 - x)));
  return out;
}

Fonts readFonts(ByteView small, ByteView big) {
  return Fonts{readFont(small, kSmallFontSize), readFont(big, kBigFontSize)};
}

}  // namespace icx::formats
