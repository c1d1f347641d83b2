// Preview sheets, for people to look at what the generator draws.
#include "preview.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "datagen.h"
#include "formats/testing/fixtures.h"

namespace icx::datagen {

// Sizes the buffer at three samples per pixel, then paints the whole picture with the background,
// so a newly made picture never shows unset samples.
PreviewImage::PreviewImage(int w, int h, uint32_t background) : w_(w), h_(h), rgb_(size_t(w) * size_t(h) * 3) {
  fill(0, 0, w, h, background);
}

// Clips the rectangle to the picture and writes only the overlap. For example, fill(-2, -2, 5, 5)
// paints the 3 × 3 corner at the origin. A zero or negative width or height paints nothing.
void PreviewImage::fill(int x0, int y0, int fw, int fh, uint32_t c) {
  for (int y = std::max(0, y0); y < std::min(h_, y0 + fh); ++y)
    for (int x = std::max(0, x0); x < std::min(w_, x0 + fw); ++x) {
      size_t p = (size_t(y) * size_t(w_) + size_t(x)) * 3;
      rgb_[p] = uint16_t(c >> 16 & 255), rgb_[p + 1] = uint16_t(c >> 8 & 255), rgb_[p + 2] = uint16_t(c & 255);
    }
}

// Each lit font pixel becomes a scale × scale square, so a glyph covers f.size × scale pixels on
// each side.
void PreviewImage::glyph(const formats::Font& f, int code, int x0, int y0, int scale, uint32_t ink) {
  for (int y = 0; y < f.size; ++y)
    for (int x = 0; x < f.size; ++x)
      if (f.pixel(code, x, y)) fill(x0 + x * scale, y0 + y * scale, scale, scale, ink);
}

// Uses a fixed advance of f.size × scale per byte and never wraps. The uint8_t cast keeps codes
// 128 to 255 from turning negative.
void PreviewImage::text(const formats::Font& f, std::string_view bytes, int x0, int y0, int scale, uint32_t ink) {
  for (size_t i = 0; i < bytes.size(); ++i) glyph(f, uint8_t(bytes[i]), x0 + int(i) * f.size * scale, y0, scale, ink);
}

// Colour type 2 at 8 bits is plain RGB truecolour, which matches the three samples stored per
// pixel.
std::vector<uint8_t> PreviewImage::png() const {
  formats::testing::PngSource image;
  image.width = uint32_t(w_), image.height = uint32_t(h_), image.colorType = 2, image.bitDepth = 8;
  image.samples = rgb_;
  return formats::testing::makePng(image);
}

namespace {

// kScale enlarges the glyph grid, while the sample lines use a fixed scale of 3.
constexpr uint32_t kBackground = 0x202428, kCell = 0x33393f, kInk = 0xf2f2e8, kLabel = 0x9aa4ad;
constexpr int kScale = 4, kGap = 6, kMargin = 12;

// Sample lines in code page 437 bytes: words, accents, symbols and a small box.
constexpr std::string_view kSamples[] = {
    "The quick brown fox jumps over the lazy dog.",
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0123456789",
    "\x8e\x99\x9a \x84\x94\x81 \x82\x8a\x88 \xa4\xa5 \x87\x80 \xe1 \x9c\x9d \xa8Qu\xe9? \xad\xab \xf8 \xf1 \xe3",
    "\xc9\xcd\xcd\xcb\xcd\xcd\xbb \xda\xc4\xc4\xc2\xc4\xc4\xbf \xb0\xb1\xb2\xdb \x7f\x7f",
    "\xc8\xcd\xcd\xca\xcd\xcd\xbc \xc0\xc4\xc4\xc1\xc4\xc4\xd9 \xdc\xdf\xdd\xde\xfe",
};

// This must match the layout in drawSection: 14 rows of 16 cells, a gap, one line per sample at
// scale 3 with 4 pixels between lines, then a margin.
int sectionHeight(const formats::Font& f) {
  int cell = f.size * kScale + kGap;
  return 14 * cell + kGap + int(std::size(kSamples)) * (f.size * 3 + 4) + kMargin;
}

// Draws code i in column i % 16 and row i / 16, counted from kFirstCode. Each cell's backing
// square reaches 2 pixels past the glyph on every side.
void drawSection(PreviewImage& c, const formats::Font& f, int top) {
  int cell = f.size * kScale + kGap;
  for (int code = formats::Font::kFirstCode; code < 256; ++code) {
    int i = code - formats::Font::kFirstCode;
    int x = kMargin + (i % 16) * cell, y = top + (i / 16) * cell;
    c.fill(x - 2, y - 2, f.size * kScale + 4, f.size * kScale + 4, kCell);
    c.glyph(f, code, x, y, kScale, kInk);
  }
  int y = top + 14 * cell + kGap;
  for (auto line : kSamples) {
    c.text(f, line, kMargin, y, 3, kLabel);
    y += f.size * 3 + 4;
  }
}

}  // namespace

// The width is the larger of the big font's grid and the longest sample line at scale 3. For
// example, a big font of size 8 gives a grid of 2·12 + 16·(32 + 6) = 632.
std::vector<uint8_t> fontSheetPng(const formats::Font& small, const formats::Font& big) {
  int width = 2 * kMargin + 16 * (big.size * kScale + kGap);
  int widest = 0;
  for (auto line : kSamples) widest = std::max(widest, int(line.size()));
  width = std::max(width, 2 * kMargin + widest * big.size * 3);
  PreviewImage c(width, kMargin + sectionHeight(small) + sectionHeight(big), kBackground);
  drawSection(c, small, kMargin);
  drawSection(c, big, kMargin + sectionHeight(small));
  return c.png();
}

std::vector<uint8_t> paletteSheetPng(const std::vector<formats::Palette>& palettes) {
  constexpr int kSwatch = 10, kGrid = 16 * kSwatch;
  // Lays out four palettes per row and rounds the row count up, so 5 palettes take 2 rows.
  int cols = 4, rows = (int(palettes.size()) + cols - 1) / cols;
  PreviewImage c(kMargin + cols * (kGrid + kMargin), kMargin + rows * (kGrid + kMargin), kBackground);
  for (size_t n = 0; n < palettes.size(); ++n) {
    // Each palette occupies a 16 × 16 grid of 10-pixel swatches, with a margin after it
    // horizontally and vertically.
    int x0 = kMargin + int(n % size_t(cols)) * (kGrid + kMargin), y0 = kMargin + int(n / size_t(cols)) * (kGrid + kMargin);
    // One ramp per row, so palette 0 shows the 16 robot colours from shadow to highlight.
    for (int i = 0; i < 256; ++i) {
      const auto& p = palettes[n];
      c.fill(x0 + (i % 16) * kSwatch, y0 + (i / 16) * kSwatch, kSwatch, kSwatch,
             uint32_t(p.r(i)) << 16 | uint32_t(p.g(i)) << 8 | p.b(i));
    }
  }
  return c.png();
}

}  // namespace icx::datagen
