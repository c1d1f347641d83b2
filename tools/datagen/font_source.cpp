// Fonts: the base alphabet, digits, punctuation and symbols are drawn by hand in fonts/*.txt; the
// accented letters, box drawing, shades and blocks are composed here from those and from rules, so
// every font shares one look for them.
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content.h"
#include "datagen.h"

namespace icx::datagen {

namespace {

using formats::Font;

// A square bitmap whose pixels are 0 or 1.
struct Glyph {
  int size = 0;
  std::vector<uint8_t> px;  // size × size, row by row
  explicit Glyph(int s) : size(s), px(size_t(s) * size_t(s), 0) {}
  uint8_t& at(int x, int y) { return px[size_t(y) * size_t(size) + size_t(x)]; }
  uint8_t get(int x, int y) const {
    // Reads outside the box give 0. This lets shifted, turned and mirrored copy from any offset
    // without bounds checks.
    return x < 0 || y < 0 || x >= size || y >= size ? 0 : px[size_t(y) * size_t(size) + size_t(x)];
  }
  // Patterns shorter than the glyph leave the remaining columns as they are; extra characters are
  // ignored.
  void row(int y, std::string_view pattern) {
    for (int x = 0; x < size && x < int(pattern.size()); ++x) at(x, y) = pattern[size_t(x)] == '#';
  }
  // Moved by (dx, dy); what leaves the box is lost.
  Glyph shifted(int dx, int dy) const {
    // shifted(0, 1) moves every row down one, drops the bottom row and leaves row 0 empty.
    Glyph g(size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) g.at(x, y) = get(x - dx, y - dy);
    return g;
  }
  Glyph turned() const {  // 180 degrees, back against the left edge
    Glyph g(size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) g.at(x, y) = get(size - 1 - x, size - 1 - y);
    // For size 6, source column 4 ends up in column 0 after the turn and the shift. Source column
    // 5 is dropped, and the last column is left empty.
    return g.shifted(-1, 0);
  }
  Glyph mirrored() const {
    Glyph g(size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) g.at(x, y) = get(size - 1 - x, y);
    return g.shifted(-1, 0);
  }
};

using Glyphs = std::array<std::optional<Glyph>, 256>;

// Blocks of "@XX" (the code in hexadecimal) and `size` rows of '#' (ink) and '.'; ';' starts a remark.
Glyphs parseDrawn(ContentReader& in, int size) {
  Glyphs out;
  // next skips blank and ';' lines, so l is never empty and l[0] can be read.
  while (in.next()) {
    std::string_view l = in.line().body;
    // Only the first three characters are read, so text after "@XX" (as in "@41 A") is ignored.
    if (in.line().indent > 0 || l[0] != '@' || l.size() < 3) in.fail("expected \"@XX\" starting a glyph");
    int code = 0;
    for (size_t k = 1; k < 3; ++k) {
      char c = l[k];
      // One hex digit, in either case; "@4G" fails on the 'G'.
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) in.fail("bad hexadecimal code");
      code = code * 16 + d;
    }
    if (code < Font::kFirstCode) in.fail("code below 0x20");
    // A code that appears a second time is refused rather than overwriting the first drawing.
    if (out[size_t(code)]) in.fail("code drawn twice");
    Glyph g(size);
    for (int y = 0; y < size; ++y) {
      std::string row = "expected a row of " + std::to_string(size) + " pixels";
      // nextLine is used here, so blank and remark lines cannot sit between rows; they fail the
      // length check. At the end of the text, the error names the line after the last.
      if (!in.nextLine()) in.fail(in.line().number + 1, row);
      std::string_view r = in.line().body;
      if (in.line().indent > 0 || r.size() != size_t(size)) in.fail(row);
      for (int x = 0; x < size; ++x) {
        if (r[size_t(x)] != '#' && r[size_t(x)] != '.') in.fail("pixels are '#' or '.'");
        g.at(x, y) = r[size_t(x)] == '#';
      }
    }
    // The glyph is stored only after all `size` rows have been checked.
    out[size_t(code)] = g;
  }
  return out;
}

// Accent marks: two rows over a lower-case letter (its rows 0 and 1 are cleared first, which also
// takes the dot off an i), one row over a capital (moved down a row to make room).
struct Mark {
  // For lower case, high holds the rows written at 0 and 1; for capitals, cap is the single row
  // written at 0.
  std::string_view high[2];
  std::string_view cap;
};
enum MarkId { kAcute, kGrave, kCircumflex, kDiaeresis, kRing, kTilde };
// Indexed by MarkId, so the order must match the enum. Each pattern is exactly 8 wide, matching
// the glyph's row width.
constexpr Mark kMarks8[] = {
    {{"....#...", "...#...."}, "....#..."}, {{"..#.....", "...#...."}, "..#....."},
    {{"...#....", "..#.#..."}, "..###..."}, {{".#...#..", "........"}, ".#...#.."},
    {{"..###...", "..#.#..."}, "...#...."}, {{"..##.#..", ".#..#..."}, ".#####.."},
};
constexpr Mark kMarks6[] = {
    {{"...#..", "..#..."}, "...#.."}, {{".#....", "..#..."}, ".#...."}, {{"..#...", ".#.#.."}, ".###.."},
    {{".#.#..", "......"}, ".#.#.."}, {{".##...", ".##..."}, "..#..."}, {{".#.#..", "#.#..."}, "####.."},
};

struct Accented {
  int code;
  char base;
  // Used as an index into kMarks8 or kMarks6, except for -1.
  int mark;  // MarkId, or -1 for a cedilla under the letter
};
// Codes not listed here and not composed below must be drawn in the font text, or fontFromText
// reports them.
constexpr Accented kAccented[] = {
    {0x80, 'C', -1},         {0x81, 'u', kDiaeresis}, {0x82, 'e', kAcute},      {0x83, 'a', kCircumflex},
    {0x84, 'a', kDiaeresis}, {0x85, 'a', kGrave},     {0x86, 'a', kRing},       {0x87, 'c', -1},
    {0x88, 'e', kCircumflex}, {0x89, 'e', kDiaeresis}, {0x8A, 'e', kGrave},     {0x8B, 'i', kDiaeresis},
    {0x8C, 'i', kCircumflex}, {0x8D, 'i', kGrave},    {0x8E, 'A', kDiaeresis},  {0x8F, 'A', kRing},
    {0x90, 'E', kAcute},     {0x93, 'o', kCircumflex}, {0x94, 'o', kDiaeresis}, {0x95, 'o', kGrave},
    {0x96, 'u', kCircumflex}, {0x97, 'u', kGrave},    {0x98, 'y', kDiaeresis},  {0x99, 'O', kDiaeresis},
    {0x9A, 'U', kDiaeresis}, {0xA0, 'a', kAcute},     {0xA1, 'i', kAcute},      {0xA2, 'o', kAcute},
    {0xA3, 'u', kAcute},     {0xA4, 'n', kTilde},     {0xA5, 'N', kTilde},
};

// Box drawing from line rules: the line type (0 none, 1 single, 2 double) going up, down, left and
// right from the centre, for 0xB3 … 0xDA in order.
constexpr uint8_t kBoxRules[][4] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
    {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
    {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

// Worked example for size 8 (c = 3) with rule {1, 0, 2, 0}. The up stroke is column 3 from row 0
// to hBottom = 4. The double left stroke is rows 2 and 4, from column 0 to vRight = 3.
Glyph boxGlyph(int size, const uint8_t rule[4]) {
  Glyph g(size);
  int c = size / 2 - 1;  // centre column and row: 2 for 6 pixels, 3 for 8
  int up = rule[0], down = rule[1], left = rule[2], right = rule[3];
  int hWide = std::max(left, right), vWide = std::max(up, down);
  // Vertical strokes stop at the far side of the horizontal ones (and the reverse), so joins close.
  auto vline = [&](int x, int y0, int y1) { for (int y = y0; y <= y1; ++y) g.at(x, y) = 1; };
  auto hline = [&](int y, int x0, int x1) { for (int x = x0; x <= x1; ++x) g.at(x, y) = 1; };
  // A double line is two strokes at c − 1 and c + 1; a single line is one stroke at c.
  auto columns = [&](int type) { return type == 2 ? std::vector<int>{c - 1, c + 1} : std::vector<int>{c}; };
  int hTop = hWide == 2 ? c - 1 : c, hBottom = hWide == 2 ? c + 1 : c;
  int vLeft = vWide == 2 ? c - 1 : c, vRight = vWide == 2 ? c + 1 : c;
  if (up)
    for (int x : columns(up)) vline(x, 0, hWide ? hBottom : c);
  if (down)
    for (int x : columns(down)) vline(x, hWide ? hTop : c, size - 1);
  if (left)
    for (int y : columns(left)) hline(y, 0, vWide ? vRight : c);
  if (right)
    for (int y : columns(right)) hline(y, vWide ? vLeft : c, size - 1);
  return g;
}

// ink(x, y) decides each pixel; the result is 1 where it returns true.
Glyph pattern(int size, auto ink) {
  Glyph g(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) g.at(x, y) = ink(x, y) ? 1 : 0;
  return g;
}

void compose(Glyphs& gl, int size) {
  // The first base glyph found missing throws. With an empty text that is 'C' (67), the base of
  // the first kAccented entry.
  auto need = [&](int code) -> const Glyph& {
    if (!gl[size_t(code)]) throw std::runtime_error("font text lacks the base glyph " + std::to_string(code));
    return *gl[size_t(code)];
  };
  auto put = [&](int code, Glyph g) {
    // Only empty codes are filled, so a glyph drawn in the text always takes precedence over a
    // composed one.
    if (!gl[size_t(code)]) gl[size_t(code)] = std::move(g);
  };
  // fontFromText admits only sizes 6 and 8, so one of these two tables always matches.
  const Mark* marks = size == 8 ? kMarks8 : kMarks6;
  std::string_view cedilla = size == 8 ? "...##..." : "..##..";
  for (const auto& a : kAccented) {
    Glyph g = need(a.base);
    bool capital = a.base >= 'A' && a.base <= 'Z';
    if (a.mark < 0) {
      // The cedilla overwrites the base's bottom row.
      g.row(size - 1, cedilla);
    } else if (capital) {
      // The capital loses its bottom row to make room for the mark in row 0.
      g = g.shifted(0, 1);
      g.row(0, marks[a.mark].cap);
    } else {
      g.row(0, marks[a.mark].high[0]);
      g.row(1, marks[a.mark].high[1]);
    }
    put(a.code, g);
  }
  put(0xA8, need('?').turned());
  put(0xAD, need('!').turned());
  // Needs 0xAA drawn in the text; need throws otherwise.
  put(0xA9, need(0xAA).mirrored());
  for (int i = 0; i < int(std::size(kBoxRules)); ++i) put(0xB3 + i, boxGlyph(size, kBoxRules[i]));
  int h = size / 2;
  put(0x7F, pattern(size, [](int, int) { return true; }));
  // One pixel in four: in row 0, ink falls at x = 0 and 4. 0xB1 is a checkerboard, and 0xB2 is the
  // complement of 0xB0.
  put(0xB0, pattern(size, [](int x, int y) { return (x + 2 * y) % 4 == 0; }));
  put(0xB1, pattern(size, [](int x, int y) { return (x + y) % 2 == 0; }));
  put(0xB2, pattern(size, [](int x, int y) { return (x + 2 * y) % 4 != 0; }));
  put(0xDB, pattern(size, [](int, int) { return true; }));
  // h is 3 for 6 pixels and 4 for 8, so each half block covers exactly half the glyph.
  put(0xDC, pattern(size, [h](int, int y) { return y >= h; }));
  put(0xDD, pattern(size, [h](int x, int) { return x < h; }));
  put(0xDE, pattern(size, [h](int x, int) { return x >= h; }));
  put(0xDF, pattern(size, [h](int, int y) { return y < h; }));
  // The centred square spans pixels 2…5 for 8 and 1…3 for 6.
  int lo = size == 8 ? 2 : 1, hi = size == 8 ? 5 : 3;
  put(0xFE, pattern(size, [lo, hi](int x, int y) { return x >= lo && x <= hi && y >= lo && y <= hi; }));
  put(0xFF, Glyph(size));  // no-break space
}

}  // namespace

Font fontFromText(std::string_view text, std::string_view file, int size) {
  // The size is checked before parsing, so the 6- and 8-pixel tables in compose always apply.
  if (size != formats::kSmallFontSize && size != formats::kBigFontSize)
    throw std::invalid_argument("fonts are 6 or 8 pixels");
  // ';' marks remarks here because '#' is ink in pixel rows.
  ContentReader in(file, text, ';');
  Glyphs gl = parseDrawn(in, size);
  compose(gl, size);
  Font f;
  f.size = size;
  std::string missing;
  // Glyphs are concatenated in code order, each size × size bytes. All missing codes are gathered
  // into one message, such as "font has no glyph for the codes 145 146".
  for (int code = Font::kFirstCode; code < 256; ++code) {
    if (!gl[size_t(code)]) {
      missing += (missing.empty() ? "" : " ") + std::to_string(code);
      continue;
    }
    f.pixels.insert(f.pixels.end(), gl[size_t(code)]->px.begin(), gl[size_t(code)]->px.end());
  }
  if (!missing.empty()) throw std::runtime_error("font has no glyph for the codes " + missing);
  return f;
}

// Each call parses and composes the font again from its content text.
Font smallFont() { return fontFromText(contentFile("fonts/small6x6.txt"), "fonts/small6x6.txt", formats::kSmallFontSize); }
Font bigFont() { return fontFromText(contentFile("fonts/big8x8.txt"), "fonts/big8x8.txt", formats::kBigFontSize); }

}  // namespace icx::datagen
