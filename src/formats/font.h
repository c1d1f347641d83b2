#pragma once
// The two bitmap fonts, CHARSMAL.DAT (6 × 6) and GRAPHCHR.DAT (8 × 8): 224 glyphs for the codes
// 32 … 255 (code page 437), one byte per row, bit (size − 1 − x) is pixel x.
#include <cstdint>
#include <span>
#include <vector>

#include "formats/byte_reader.h"

namespace icx::formats {

inline constexpr int kSmallFontSize = 6;
inline constexpr int kBigFontSize = 8;

struct Font {
  static constexpr int kFirstCode = 32;
  static constexpr int kGlyphCount = 224;

  int size = 0;
  std::vector<uint8_t> pixels;  // kGlyphCount glyphs of size × size values 0 or 1, row by row

  // The size × size pixels of a code 32 … 255; empty for other codes.
  std::span<const uint8_t> glyph(int code) const;
  bool pixel(int code, int x, int y) const;
  bool operator==(const Font&) const = default;
};

// `size` 1 … 8 (std::invalid_argument otherwise). A file shorter than 224 × size bytes fails with
// the reader's range error; bytes beyond are ignored.
Font readFont(ByteView data, int size);
std::vector<uint8_t> writeFont(const Font& font);

struct Fonts {
  Font small;  // CHARSMAL.DAT
  Font big;    // GRAPHCHR.DAT
};
// Both fonts from the bytes of CHARSMAL.DAT and GRAPHCHR.DAT.
Fonts readFonts(ByteView small, ByteView big);

}  // namespace icx::formats
