#pragma once
// The true-colour picture every preview (datagen --preview) is drawn into and written from as PNG.
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/font.h"

namespace icx::datagen {

class PreviewImage {
 public:
  PreviewImage(int w, int h, uint32_t background = 0);
  int w() const { return w_; }
  int h() const { return h_; }
  // Colours are 0xRRGGBB; what falls outside the picture is left out.
  void set(int x, int y, uint32_t rgb) { fill(x, y, 1, 1, rgb); }
  void fill(int x0, int y0, int fw, int fh, uint32_t rgb);
  void glyph(const formats::Font& f, int code, int x0, int y0, int scale, uint32_t ink);
  // `bytes` in code page 437, one glyph each.
  void text(const formats::Font& f, std::string_view bytes, int x0, int y0, int scale, uint32_t ink);
  std::vector<uint8_t> png() const;

 private:
  int w_, h_;
  std::vector<uint16_t> rgb_;  // the PNG's samples, three per pixel
};

}  // namespace icx::datagen
