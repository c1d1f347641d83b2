// CHARSMAL.DAT and GRAPHCHR.DAT bitmap fonts (recognised by their sizes).
#include <string>

#include "format.h"
#include "formats/font.h"

using namespace icx::formats;

namespace {

// The glyph size is derived from the byte count, which must equal kGlyphCount × size; any other
// length throws. The literals in sniffFont and in the error message must agree with these
// constants.
int sizeOf(icxtool::Data d) {
  if (d.size() == size_t(Font::kGlyphCount) * kSmallFontSize) return kSmallFontSize;
  if (d.size() == size_t(Font::kGlyphCount) * kBigFontSize) return kBigFontSize;
  throw FormatError("a font holds 1344 or 1792 bytes, not " + std::to_string(d.size()));
}

bool sniffFont(icxtool::Data d) { return d.size() == 1344 || d.size() == 1792; }

// A glyph counts as blank when every byte glyph(c) returns is zero. Codes run from kFirstCode
// through kGlyphCount consecutive codes.
std::string checkFont(icxtool::Data d) {
  int size = sizeOf(d);
  Font f = readFont(d, size);
  int blank = 0;
  for (int c = Font::kFirstCode; c < Font::kFirstCode + Font::kGlyphCount; ++c) {
    bool any = false;
    for (uint8_t p : f.glyph(c)) any = any || p;
    blank += !any;
  }
  return "font " + std::to_string(size) + "x" + std::to_string(size) + ", 224 glyphs (" + std::to_string(blank) + " blank)";
}

nlohmann::ordered_json dumpFont(icxtool::Data d) {
  int size = sizeOf(d);
  Font f = readFont(d, size);
  nlohmann::ordered_json j;
  j["format"] = "font";
  j["size"] = size;
  // Glyphs are keyed by their decimal code as text. Each glyph is a list of rows, with '#' for a
  // set pixel and '.' for a clear one.
  auto& glyphs = j["glyphs"] = nlohmann::ordered_json::object();
  for (int c = Font::kFirstCode; c < Font::kFirstCode + Font::kGlyphCount; ++c) {
    auto rows = nlohmann::ordered_json::array();
    for (int y = 0; y < size; ++y) {
      std::string row;
      for (int x = 0; x < size; ++x) row += f.pixel(c, x, y) ? '#' : '.';
      rows.push_back(row);
    }
    glyphs[std::to_string(c)] = rows;
  }
  return j;
}

}  // namespace

// There is no extension, so fonts are chosen only by size through sniffFont.
ICXTOOL_FORMAT(font, {"font", "bitmap font (CHARSMAL.DAT, GRAPHCHR.DAT; recognised by its size)", {}, sniffFont,
                      checkFont, dumpFont});
