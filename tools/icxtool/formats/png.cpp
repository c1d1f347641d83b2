// PNG images.
#include <cstring>
#include <string>

#include "format.h"
#include "formats/png.h"

using namespace icx::formats;

namespace {

// Colour type and bit depth are reported as the reader gives them. The palette entry count is
// added only for paletted images.
std::string checkPng(icxtool::Data d) {
  PngImage img = readPng(d);
  std::string s = "PNG " + std::to_string(img.width) + "x" + std::to_string(img.height) + ", colour type " +
                  std::to_string(img.colorType) + ", " + std::to_string(img.bitDepth) + "-bit";
  if (img.paletted) s += ", " + std::to_string(img.paletteSize) + " palette entries";
  return s;
}

nlohmann::ordered_json dumpPng(icxtool::Data d) {
  PngImage img = readPng(d);
  nlohmann::ordered_json j;
  j["format"] = "png";
  j["width"] = img.width;
  j["height"] = img.height;
  j["bitDepth"] = img.bitDepth;
  j["colorType"] = img.colorType;
  // Scans every fourth byte starting at index 3, which is the alpha of each RGBA pixel. Alpha 0
  // counts as transparent, 1–254 as translucent, and 255 as neither.
  size_t transparent = 0, translucent = 0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) {
    if (img.rgba[i] == 0) ++transparent;
    else if (img.rgba[i] != 255) ++translucent;
  }
  j["transparentPixels"] = transparent;
  j["translucentPixels"] = translucent;
  if (img.paletted) {
    auto& pal = j["palette"] = nlohmann::ordered_json::array();
    // Each entry takes r, g, b from the palette at 3 bytes per entry, plus the matching alpha[i].
    for (unsigned i = 0; i < img.paletteSize; ++i)
      pal.push_back({img.palette[3 * i], img.palette[3 * i + 1], img.palette[3 * i + 2], img.alpha[i]});
  }
  // The first row as RGBA, enough to see colours and alpha without printing the whole image.
  auto& row = j["firstRow"] = nlohmann::ordered_json::array();
  // Dumps at most 64 pixels of row 0. x indexes straight into rgba, which assumes the rows are
  // packed at 4 bytes per pixel from the start of the buffer.
  for (uint32_t x = 0; x < img.width && x < 64; ++x)
    row.push_back({img.rgba[4 * x], img.rgba[4 * x + 1], img.rgba[4 * x + 2], img.rgba[4 * x + 3]});
  return j;
}

// Compares the standard 8-byte PNG signature, so data shorter than 8 bytes never matches.
bool sniffPng(icxtool::Data d) { return d.size() >= 8 && std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }

}  // namespace

// A .png extension or a matching signature found by the sniff both lead to this format.
ICXTOOL_FORMAT(png, {"png", "PNG image", {".png"}, sniffPng, checkPng, dumpPng});
