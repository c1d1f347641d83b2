/*
 * Draws scenes in double precision and turns them into palette-indexed pixels. Most Image shapes
 * end in plot, which blends a colour into the pixel and raises that pixel's coverage. quantize
 * then dithers the finished Image with the Bayer threshold and maps each covered pixel to its
 * nearest allowed palette entry, caching the result by 6-bit colour. Shade is a second canvas that
 * stores a ramp and a level per pixel, and toPixels dithers each level into one entry of that
 * ramp. The signed distances, bevelLight, hash and noise functions give callers per-pixel shape
 * tests, light levels and seeded texture for either canvas.
 */
#include "scene_paint.h"

#include <algorithm>
#include <cmath>

namespace icx::datagen::paint {

// Unpacks 0xRRGGBB into channels of 0 … 255, so 0xFF8000 gives (255, 128, 0).
Rgb hex(uint32_t v) { return {double(v >> 16 & 255), double(v >> 8 & 255), double(v & 255)}; }
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }
Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Hermite ease: 0 at or below e0, 1 at or above e1, with zero slope at both ends.
double smoothstep(double e0, double e1, double x) {
  double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
double luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Mixes the lattice point and seed into 32 bits, then keeps the low 24 bits divided by 2^24, so
// the result lies in [0, 1).
double hash2(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return double(h & 0xFFFFFF) / double(0x1000000);
}

// Bilinear blend of the four lattice hashes around (x, y), with each fraction eased as in
// smoothstep so the value has no creases at lattice lines. floor rather than a cast keeps negative
// coordinates on the correct cell.
double noise(double x, double y, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
  double c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
  double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

// Each octave raises the frequency by 2.03, halves the amplitude and shifts the seed by 101.
// Dividing by the summed amplitudes keeps the result in the 0 … 1 range of noise; with 3 octaves
// the weights are 0.5, 0.25 and 0.125 over 0.875.
double fbm(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * noise(x, y, seed + uint32_t(i) * 101u);
    norm += amp;
    x *= 2.03, y *= 2.03, amp *= 0.5;
  }
  return sum / norm;
}

double bayer(int x, int y) {
  static constexpr int m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  // The index wraps every 8 pixels. The +0.5 centres each of the 64 steps, so thresholds run from
  // 1/128 to 127/128.
  return (m[y & 7][x & 7] + 0.5) / 64.0;
}

// --- Image ---

Image::Image(int w, int h, Rgb fill, double alpha)
    : w_(w), h_(h), c_(size_t(w) * size_t(h), fill), a_(size_t(w) * size_t(h), alpha) {}

// A pixel with no coverage takes c outright, so the blank fill never tints the first paint.
// Coverage composites as "over": 0.5 painted with alpha 0.5 becomes 0.75, and any alpha of 1 pins
// it to exactly 1.
void Image::plot(int x, int y, Rgb c, double alpha) {
  if (!inside(x, y) || alpha <= 0) return;
  alpha = std::min(alpha, 1.0);
  size_t i = idx(x, y);
  c_[i] = mix(c_[i], c, a_[i] <= 0 ? 1.0 : alpha);
  a_[i] = a_[i] + (1 - a_[i]) * alpha;
  if (alpha >= 1) a_[i] = 1;
}

// Overwrites colour and coverage without blending.
void Image::set(int x, int y, Rgb c, double alpha) {
  if (!inside(x, y)) return;
  c_[idx(x, y)] = c;
  a_[idx(x, y)] = alpha;
}

// Channels may rise above 255 here; quantize's clamp to 0 … 63 bounds them later.
void Image::addLight(int x, int y, Rgb c, double amount) {
  if (!inside(x, y) || amount <= 0) return;
  c_[idx(x, y)] = add(c_[idx(x, y)], scale(c, amount));
}

// Covers the pixels whose index lies in [floor(x), floor(x + w)), clipped to the canvas, so a
// width of 2.5 starting at 1.0 fills x = 1 and 2.
void Image::rect(double x, double y, double w, double h, Rgb c, double alpha) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y)), x1 = int(std::floor(x + w)), y1 = int(std::floor(y + h));
  for (int yy = std::max(0, y0); yy < std::min(h_, y1); ++yy)
    for (int xx = std::max(0, x0); xx < std::min(w_, x1); ++xx) plot(xx, yy, c, alpha);
}

void Image::vgrad(double x, double y, double w, double h, Rgb top, Rgb bottom, double alpha) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y)), x1 = int(std::floor(x + w)), y1 = int(std::floor(y + h));
  for (int yy = std::max(0, y0); yy < std::min(h_, y1); ++yy) {
    // The blend runs from top at row y to bottom at row y + h − 1. A height of 1 or less uses top
    // only, which also avoids dividing by zero.
    Rgb c = mix(top, bottom, h <= 1 ? 0 : (yy - y) / (h - 1));
    for (int xx = std::max(0, x0); xx < std::min(w_, x1); ++xx) plot(xx, yy, c, alpha);
  }
}

// A pixel is filled when its centre lies inside the normalised ellipse. The bounding box is
// rounded outwards and then clipped.
void Image::ellipse(double cx, double cy, double rx, double ry, Rgb c, double alpha) {
  int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx)), y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
  for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1) plot(x, y, c, alpha);
    }
}

void Image::polygon(const Points& pts, Rgb c, double alpha) {
  if (pts.size() < 3) return;
  double minY = pts[0].second, maxY = pts[0].second;
  for (auto& p : pts) minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
  // Scanline fill sampled at pixel centres. The half-open crossing test counts a vertex shared by
  // two edges once and skips horizontal edges, so the division never sees a zero height. Sorted
  // crossings pair up as inside spans under the even-odd rule.
  for (int y = std::max(0, int(std::floor(minY))); y <= std::min(h_ - 1, int(std::ceil(maxY))); ++y) {
    double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      auto a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.second <= sy && b.second > sy) || (b.second <= sy && a.second > sy))
        xs.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
    }
    std::sort(xs.begin(), xs.end());
    // A span from 2.3 to 5.6 fills x = ceil(1.8) = 2 through floor(5.1) = 5, which are the pixels
    // whose centres 2.5 … 5.5 fall within it.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = std::max(0, int(std::ceil(xs[i] - 0.5))); x <= std::min(w_ - 1, int(std::floor(xs[i + 1] - 0.5))); ++x)
        plot(x, y, c, alpha);
  }
}

// Each pixel in the padded bounding box is tested against the capsule around the segment. The
// radius floor of 0.5 keeps hairlines at least one pixel wide.
void Image::line(double x0, double y0, double x1, double y1, double width, Rgb c, double alpha) {
  double r = width / 2;
  int bx0 = int(std::floor(std::min(x0, x1) - r)), bx1 = int(std::ceil(std::max(x0, x1) + r));
  int by0 = int(std::floor(std::min(y0, y1) - r)), by1 = int(std::ceil(std::max(y0, y1) + r));
  for (int y = std::max(0, by0); y <= std::min(h_ - 1, by1); ++y)
    for (int x = std::max(0, bx0); x <= std::min(w_ - 1, bx1); ++x)
      if (sdCapsule(x + 0.5, y + 0.5, x0, y0, x1, y1, std::max(r, 0.5)) <= 0) plot(x, y, c, alpha);
}

// Falls off as (1 − d)² with distance d in radii, so the light is full at the centre and zero at
// r. It adds through addLight and leaves coverage unchanged.
void Image::glow(double cx, double cy, double r, Rgb c, double amount) {
  for (int y = std::max(0, int(cy - r)); y <= std::min(h_ - 1, int(cy + r)); ++y)
    for (int x = std::max(0, int(cx - r)); x <= std::min(w_ - 1, int(cx + r)); ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double d = std::sqrt(dx * dx + dy * dy) / r;
      if (d < 1) addLight(x, y, c, amount * (1 - d) * (1 - d));
    }
}

// Unlike rect, the bounds truncate with int() instead of floor.
void Image::plate(double x, double y, double w, double h, Rgb body, uint32_t seed, bool rivets) {
  int x0 = int(x), y0 = int(y), x1 = int(x + w), y1 = int(y + h);
  for (int yy = std::max(0, y0); yy < std::min(h_, y1); ++yy)
    for (int xx = std::max(0, x0); xx < std::min(w_, x1); ++xx) {
      double f = 1.0;
      int dl = xx - x0, dt = yy - y0, dr = x1 - 1 - xx, db = y1 - 1 - yy;
      // Bevel rows: the outer left and top edges brighten by 1.35 and the outer right and bottom
      // edges darken by 0.55, then the second rows in by 1.12 and 0.8. Left and top are checked
      // first, so the bottom-left and top-right corner pixels come out bright.
      if (dl == 0 || dt == 0) f = 1.35;
      else if (dr == 0 || db == 0) f = 0.55;
      else if (dl == 1 || dt == 1) f = 1.12;
      else if (dr == 1 || db == 1) f = 0.8;
      double wear = fbm(xx * 0.21, yy * 0.21, seed, 3);
      // Wear scales the bevel factor by 0.86 … 1.08.
      f *= 0.86 + 0.22 * wear;
      if (hash2(xx, yy, seed + 7) > 0.985) f *= 0.75;  // pits and scratches
      plot(xx, yy, scale(body, f));
    }
  // Plates narrower or shorter than 10 pixels get no rivets.
  if (!rivets || w < 10 || h < 10) return;
  for (int k = 0; k < 4; ++k) {
    // Bit 0 of k picks the right side and bit 1 picks the bottom. Each rivet is a 2 × 2 block with
    // a bright top-left, a dark bottom-right and mid tones between, sitting 3 pixels in from the
    // left and top edges and 4 pixels in from the right and bottom.
    int rx = k & 1 ? x1 - 4 : x0 + 3, ry = k & 2 ? y1 - 4 : y0 + 3;
    plot(rx, ry, scale(body, 1.45));
    plot(rx + 1, ry + 1, scale(body, 0.45));
    plot(rx + 1, ry, scale(body, 0.9));
    plot(rx, ry + 1, scale(body, 0.9));
  }
}

// Character i starts i × f.size font pixels to the right, and each lit font pixel becomes a
// scaleBy × scaleBy rect, matching textWidth times scaleBy.
void Image::text(const formats::Font& f, std::string_view s, int x, int y, int scaleBy, Rgb ink, double alpha) {
  for (size_t i = 0; i < s.size(); ++i)
    for (int gy = 0; gy < f.size; ++gy)
      for (int gx = 0; gx < f.size; ++gx)
        if (f.pixel(uint8_t(s[i]), gx, gy))
          rect(x + (int(i) * f.size + gx) * scaleBy, y + gy * scaleBy, scaleBy, scaleBy, ink, alpha);
}

void Image::textShadowed(const formats::Font& f, std::string_view s, int x, int y, int scaleBy, Rgb ink, Rgb shadow) {
  // The shadow is drawn first, one font pixel down and right, so the ink lies over it.
  text(f, s, x + scaleBy, y + scaleBy, scaleBy, shadow);
  text(f, s, x, y, scaleBy, ink);
}

// Pixels the source never covered have alpha 0, and plot ignores them.
void Image::blit(const Image& src, int x, int y) {
  for (int yy = 0; yy < src.h(); ++yy)
    for (int xx = 0; xx < src.w(); ++xx) plot(x + xx, y + yy, src.at(xx, yy), src.alphaAt(xx, yy));
}

// Each output pixel averages the source block it maps to. When upscaling, the block is widened to
// at least one pixel. Colour is weighted by coverage and coverage is the plain mean, so halving 4
// × 4 gives 2 × 2 blocks, and an all-empty block stays empty.
Image Image::scaled(int w, int h) const {
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx0 = x * w_ / w, sx1 = std::max(sx0 + 1, (x + 1) * w_ / w);
      int sy0 = y * h_ / h, sy1 = std::max(sy0 + 1, (y + 1) * h_ / h);
      Rgb sum;
      double alpha = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          sum = add(sum, scale(at(sx, sy), alphaAt(sx, sy)));
          alpha += alphaAt(sx, sy);
          n += 1;
        }
      if (alpha > 0) out.set(x, y, scale(sum, 1 / alpha), alpha / n);
    }
  return out;
}

// --- Pixels and quantising ---

Pixels Pixels::mirrored() const {
  Pixels out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set(w - 1 - x, y, at(x, y));
  return out;
}

// Pixels under half coverage keep index 0.
Pixels quantize(const Image& img, const formats::Palette& pal, const std::vector<int>& allowed, double dither) {
  Pixels out(img.w(), img.h());
  // Nearest-entry cache on 6-bit channels (the palette's own precision).
  std::vector<int16_t> cache(size_t(1) << 18, -1);
  for (int y = 0; y < img.h(); ++y)
    for (int x = 0; x < img.w(); ++x) {
      if (img.alphaAt(x, y) < 0.5) continue;
      Rgb c = img.at(x, y);
      // Shifts every channel by the same threshold, within ± dither / 2, before reducing it to 6
      // bits. For example, 130 with no shift gives 32.
      double t = (bayer(x, y) - 0.5) * dither;
      int r = std::clamp(int(std::floor((c.r + t) / 4)), 0, 63), g = std::clamp(int(std::floor((c.g + t) / 4)), 0, 63),
          b = std::clamp(int(std::floor((c.b + t) / 4)), 0, 63);
      size_t key = size_t(r) << 12 | size_t(g) << 6 | size_t(b);
      if (cache[key] < 0) {
        int best = allowed.empty() ? 0 : allowed[0];
        long bestD = -1;
        // Matching uses the centre of the 6-bit cell, so 32 compares as 130. An empty allowed list
        // maps everything to entry 0.
        int cr = r * 4 + 2, cg = g * 4 + 2, cb = b * 4 + 2;
        for (int e : allowed) {
          long dr = cr - pal.r(e), dg = cg - pal.g(e), db = cb - pal.b(e);
          // Green weighs most and blue least, as the eye does.
          long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
          if (bestD < 0 || d < bestD) bestD = d, best = e;
        }
        cache[key] = int16_t(best);
      }
      out.set(x, y, uint8_t(cache[key]));
    }
  return out;
}

// Consecutive entries first … first + count − 1. A count of zero or less gives an empty ramp.
Ramp rampOf(int first, int count) {
  Ramp r;
  for (int i = 0; i < count; ++i) r.push_back(first + i);
  return r;
}

// --- Shade ---

Shade::Shade(int w, int h) : w_(w), h_(h), ramp_(size_t(w) * size_t(h), -1), level_(size_t(w) * size_t(h), 0) {}

// Overwrites both ramp and level, so later shapes replace earlier ones.
void Shade::set(int x, int y, int ramp, double level) {
  if (!inside(x, y)) return;
  ramp_[idx(x, y)] = int16_t(ramp);
  level_[idx(x, y)] = float(level);
}

void Shade::rect(double x, double y, double w, double h, int ramp, double level) {
  for (int yy = std::max(0, int(std::floor(y))); yy < std::min(h_, int(std::floor(y + h))); ++yy)
    for (int xx = std::max(0, int(std::floor(x))); xx < std::min(w_, int(std::floor(x + w))); ++xx) set(xx, yy, ramp, level);
}

void Shade::ellipse(double cx, double cy, double rx, double ry, int ramp, double level) {
  // Bounds are padded by one pixel before clipping; the centre test decides which pixels are
  // filled.
  for (int y = std::max(0, int(cy - ry - 1)); y <= std::min(h_ - 1, int(cy + ry + 1)); ++y)
    for (int x = std::max(0, int(cx - rx - 1)); x <= std::min(w_ - 1, int(cx + rx + 1)); ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1) set(x, y, ramp, level);
    }
}

void Shade::text(const formats::Font& f, std::string_view s, int x, int y, int scaleBy, int ramp, double level) {
  for (size_t i = 0; i < s.size(); ++i)
    for (int gy = 0; gy < f.size; ++gy)
      for (int gx = 0; gx < f.size; ++gx)
        if (f.pixel(uint8_t(s[i]), gx, gy)) rect(x + (int(i) * f.size + gx) * scaleBy, y + gy * scaleBy, scaleBy, scaleBy, ramp, level);
}

// Pixels with ramp −1, an unknown ramp or an empty ramp keep index 0.
Pixels Shade::toPixels(const std::vector<Ramp>& ramps) const {
  Pixels out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      int r = ramp_[idx(x, y)];
      if (r < 0 || size_t(r) >= ramps.size() || ramps[size_t(r)].empty()) continue;
      const Ramp& ramp = ramps[size_t(r)];
      // The threshold offset falls between −0.5 and +0.5, so with five entries a level of 0.6 (pos
      // 2.4) picks entry 2 where bayer < 0.6 and entry 3 elsewhere, about 60/40 across the
      // pattern.
      double pos = clamp01(level_[idx(x, y)]) * double(ramp.size() - 1) + bayer(x, y) - 0.5;
      int i = std::clamp(int(std::floor(pos + 0.5)), 0, int(ramp.size()) - 1);
      out.set(x, y, uint8_t(ramp[size_t(i)]));
    }
  return out;
}

// --- Shapes ---

double bevelLight(double d, double gx, double gy, double bevel, double shine) {
  // t is 0 on and outside the edge and 1 at a depth of one bevel. The normal tilts along (gx, gy)
  // by sqrt(1 − t²) and is flat beyond the bevel.
  double t = clamp01(-d / bevel);
  double side = std::sqrt(std::max(0.0, 1 - t * t));  // outward lean near the edge
  double nx = gx * side, ny = gy * side, nz = t;
  double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Only on the edge with a zero gradient.
  if (len <= 0) return 0.5;
  nx /= len, ny /= len, nz /= len;
  double diffuse = std::max(0.0, nx * kLightX + ny * kLightY + nz * kLightZ);
  // Half vector between the light and the viewer (0, 0, 1).
  double hx = kLightX, hy = kLightY, hz = kLightZ + 1;
  double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  double specular = std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl);
  // Four squarings raise the highlight to the 16th power, which narrows it to a small spot.
  specular *= specular, specular *= specular, specular *= specular, specular *= specular;  // ^16
  return clamp01(0.16 + 0.78 * diffuse + shine * specular);
}

// Rounded-box distance: the box shrinks by round and is then inflated by round. The result is
// positive outside, negative inside, and the max term supplies the inside depth.
double sdBox(double px, double py, double cx, double cy, double hw, double hh, double round) {
  double dx = std::fabs(px - cx) - (hw - round), dy = std::fabs(py - cy) - (hh - round);
  double ox = std::max(dx, 0.0), oy = std::max(dy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0) - round;
}

double sdEllipse(double px, double py, double cx, double cy, double rx, double ry) {
  // Scaled-circle approximation: exact on the axes, close enough for shading.
  double dx = (px - cx) / rx, dy = (py - cy) / ry;
  double k = std::sqrt(dx * dx + dy * dy);
  return (k - 1) * std::min(rx, ry);
}

// Distance to the nearest point of segment a–b, minus r. A zero-length segment is treated as a
// point.
double sdCapsule(double px, double py, double ax, double ay, double bx, double by, double r) {
  double pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  double len2 = bax * bax + bay * bay;
  double h = len2 > 0 ? clamp01((pax * bax + pay * bay) / len2) : 0;
  double dx = pax - bax * h, dy = pay - bay * h;
  return std::sqrt(dx * dx + dy * dy) - r;
}

double sdPolygon(double px, double py, const Points& v) {
  double d = 1e18;
  bool in = false;
  // j trails i around the closed outline. Each edge updates the smallest squared distance, and the
  // crossing test flips inside on every edge a ray from the point crosses. The even-odd result
  // sets the sign.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    double ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
    double wx = px - v[i].first, wy = py - v[i].second;
    double len2 = ex * ex + ey * ey;
    double h = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0;
    double bx = wx - ex * h, by = wy - ey * h;
    d = std::min(d, bx * bx + by * by);
    bool c1 = py >= v[i].second, c2 = py < v[j].second, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) in = !in;
  }
  return (in ? -1 : 1) * std::sqrt(d);
}

int textWidth(const formats::Font& f, std::string_view s) { return int(s.size()) * f.size; }

}  // namespace icx::datagen::paint
