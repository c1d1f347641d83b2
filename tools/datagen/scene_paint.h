#pragma once
// Drawing helpers for the scene and arena pictures: a true-colour canvas with coverage (gradients,
// shapes, glows, text), a "shade" canvas that paints palette ramps by level (robot bands, interface
// ramps), ordered dithering into a palette, and value noise. Everything is plain arithmetic on
// doubles (core/content_math.h for the rest), so every machine draws the same bytes.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/font.h"
#include "formats/palette.h"

namespace icx::datagen::paint {

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0 … 255
};
Rgb hex(uint32_t rrggbb);
Rgb mix(Rgb a, Rgb b, double t);
Rgb scale(Rgb c, double f);
Rgb add(Rgb a, Rgb b);
double clamp01(double v);
double smoothstep(double e0, double e1, double x);
double luma(Rgb c);

// Value noise in 0 … 1 (smooth between integer lattice points) and its fractal sum.
double hash2(int x, int y, uint32_t seed);
double noise(double x, double y, uint32_t seed);
double fbm(double x, double y, uint32_t seed, int octaves);
// The 8 × 8 ordered-dither threshold at (x, y), in [0, 1).
double bayer(int x, int y);

// Light comes from the upper left, a little towards the viewer (normalised).
inline constexpr double kLightX = -0.55, kLightY = -0.65, kLightZ = 0.52;

using Points = std::vector<std::pair<double, double>>;

// A true-colour picture with coverage (alpha 0 = nothing painted).
class Image {
 public:
  Image(int w, int h, Rgb fill = {}, double alpha = 0);
  int w() const { return w_; }
  int h() const { return h_; }
  Rgb at(int x, int y) const { return c_[idx(x, y)]; }
  double alphaAt(int x, int y) const { return a_[idx(x, y)]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

  // Paints colour c over the pixel with opacity `alpha` (0 … 1).
  void plot(int x, int y, Rgb c, double alpha = 1);
  void set(int x, int y, Rgb c, double alpha = 1);
  void addLight(int x, int y, Rgb c, double amount);  // additive, keeps coverage
  void rect(double x, double y, double w, double h, Rgb c, double alpha = 1);
  void vgrad(double x, double y, double w, double h, Rgb top, Rgb bottom, double alpha = 1);
  void ellipse(double cx, double cy, double rx, double ry, Rgb c, double alpha = 1);
  void polygon(const Points& pts, Rgb c, double alpha = 1);
  void line(double x0, double y0, double x1, double y1, double width, Rgb c, double alpha = 1);
  // A soft additive light: amount × (1 − d / r)² inside radius r.
  void glow(double cx, double cy, double r, Rgb c, double amount);
  // A riveted plate: body colour, a bevel lit from the upper left, rivets in the corners, wear.
  void plate(double x, double y, double w, double h, Rgb body, uint32_t seed, bool rivets = true);
  // Text in a game font, `scale` pixels per font pixel, with an optional drop shadow.
  void text(const formats::Font& f, std::string_view s, int x, int y, int scale, Rgb ink, double alpha = 1);
  void textShadowed(const formats::Font& f, std::string_view s, int x, int y, int scale, Rgb ink, Rgb shadow);
  // Every pixel through f(x, y, colour, alpha) → colour (coverage kept).
  template <typename F>
  void each(F f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) c_[idx(x, y)] = f(x, y, c_[idx(x, y)], a_[idx(x, y)]);
  }
  // Draws another image on this one at (x, y) using its coverage.
  void blit(const Image& src, int x, int y);
  // Box-filtered copy of the given size (thumbnails, downscaled scenes).
  Image scaled(int w, int h) const;

 private:
  size_t idx(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }
  int w_, h_;
  std::vector<Rgb> c_;
  std::vector<double> a_;
};

// Index pixels of a sprite or background: 0 is transparent in sprites.
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> idx;
  Pixels() = default;
  Pixels(int w_, int h_, uint8_t v = 0) : w(w_), h(h_), idx(size_t(w_) * size_t(h_), v) {}
  uint8_t at(int x, int y) const { return idx[size_t(y) * size_t(w) + size_t(x)]; }
  void set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < w && y < h) idx[size_t(y) * size_t(w) + size_t(x)] = v;
  }
  // The same picture mirrored left to right.
  Pixels mirrored() const;
};

// Nearest palette entry among `allowed` for each pixel (ordered dither of ± dither / 2 per channel
// added first); pixels with coverage below 0.5 become 0.
Pixels quantize(const Image& img, const formats::Palette& pal, const std::vector<int>& allowed, double dither = 14);

// A ramp: palette entries from dark to bright.
using Ramp = std::vector<int>;
Ramp rampOf(int first, int count);

// A canvas painted in ramps and levels (0 dark … 1 bright); ramp −1 is transparent.
class Shade {
 public:
  Shade(int w, int h);
  int w() const { return w_; }
  int h() const { return h_; }
  void set(int x, int y, int ramp, double level);
  int rampAt(int x, int y) const { return inside(x, y) ? ramp_[idx(x, y)] : -1; }
  double levelAt(int x, int y) const { return inside(x, y) ? level_[idx(x, y)] : 0; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  void rect(double x, double y, double w, double h, int ramp, double level);
  void ellipse(double cx, double cy, double rx, double ry, int ramp, double level);
  void text(const formats::Font& f, std::string_view s, int x, int y, int scale, int ramp, double level);
  // Ordered dither of each level into its ramp's entries.
  Pixels toPixels(const std::vector<Ramp>& ramps) const;

 private:
  size_t idx(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }
  int w_, h_;
  std::vector<int16_t> ramp_;
  std::vector<float> level_;
};

// Shading of a bevelled solid whose outline is the zero set of a signed distance d (negative
// inside): the normal leans outwards within `bevel` pixels of the edge; the result is a light
// level lit from the upper left with a small highlight.
double bevelLight(double d, double gx, double gy, double bevel, double shine = 0.35);

// Signed distances for shapes.
double sdBox(double px, double py, double cx, double cy, double hw, double hh, double round = 0);
double sdEllipse(double px, double py, double cx, double cy, double rx, double ry);
double sdCapsule(double px, double py, double ax, double ay, double bx, double by, double r);
double sdPolygon(double px, double py, const Points& pts);

// Width of a text in a font (pixels at scale 1).
int textWidth(const formats::Font& f, std::string_view s);

}  // namespace icx::datagen::paint
