/*
 * Edits 8-bit indexed surfaces in place. Point, fill and blit operations clip to the surface, but
 * lines clamp their points onto its edge. Index rewrites pass each pixel through a rule, and most
 * rules leave values outside their range unchanged. Each write keeps only the low byte of the
 * value. setPixel raises the version only when it writes; the other operations raise it once per
 * call, even when nothing lands on the surface.
 */
#include "render/surface_ops.h"

#include <algorithm>
#include <cstdlib>

namespace icx::render {

namespace {
// Unchecked: every caller checks or clamps x and y first.
uint8_t& at(Surface& s, int x, int y) { return s.pixels[size_t(y) * size_t(s.width) + size_t(x)]; }
bool inside(const Surface& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }
// Keeps the low 8 bits: 260 → 4, −1 → 255.
uint8_t byte(int v) { return uint8_t(v & 0xFF); }
// The operations on every pixel whose value passes `pick`.
template <typename Fn>
void mapPixels(Surface& s, Fn fn) {
  // Every pixel goes through the rule, and the version rises once for the whole surface.
  for (auto& p : s.pixels) p = byte(fn(int(p)));
  ++s.version;
}
}  // namespace

std::shared_ptr<Surface> cloneSurface(const Surface& s) { return std::make_shared<Surface>(s); }

void setPixel(Surface& s, int x, int y, int v) {
  if (!inside(s, x, y)) return;
  at(s, x, y) = byte(v);
  // The version rises only when a pixel was written.
  ++s.version;
}

int getPixel(const Surface& s, int x, int y) { return inside(s, x, y) ? s.at(x, y) : 0; }

void clearSurface(Surface& s, int v) {
  std::fill(s.pixels.begin(), s.pixels.end(), byte(v));
  ++s.version;
}

void fillRect(Surface& s, int x, int y, int w, int h, int v) {
  // The rectangle is clipped on all four sides; a negative or zero size leaves the loops empty but
  // still raises the version.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, s.width), y1 = std::min(y + h, s.height);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) at(s, xx, yy) = byte(v);
  ++s.version;
}

void drawLine(Surface& s, int x0, int y0, int x1, int y1, int v) {
  // An empty surface is left untouched, because the clamp below needs width − 1 and height − 1 to
  // be at least 0.
  if (s.width <= 0 || s.height <= 0) return;
  // Bresenham's algorithm with dy negative and err = dx + dy; both end points are drawn.
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    // Points are clamped, not clipped, so off-surface points pile onto the edge: (−2, 1) to (1, 1)
    // on a 4-wide surface writes column 0 three times, then column 1.
    at(s, std::clamp(x0, 0, s.width - 1), std::clamp(y0, 0, s.height - 1)) = byte(v);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  ++s.version;
}

void drawRect(Surface& s, int x, int y, int w, int h, int v) { drawRectBevel(s, x, y, w, h, v, v, v, v); }

void drawRectBevel(Surface& s, int x, int y, int w, int h, int top, int right, int bottom, int left) {
  // Sides end at x + w and y + h, so the outline covers w + 1 by h + 1. The sides are drawn top,
  // bottom, right, left, so the right side overwrites the right corners and the left side
  // overwrites the left corners.
  drawLine(s, x, y, x + w, y, top);
  drawLine(s, x, y + h, x + w, y + h, bottom);
  drawLine(s, x + w, y, x + w, y + h, right);
  drawLine(s, x, y, x, y + h, left);
}

void blit(Surface& dst, const Surface& src, int x, int y, int sx, int sy, int w, int h, bool mirror) {
  // A negative w or h means the whole source. Mirroring reads the source window from its right
  // end.
  if (w < 0) w = src.width;
  if (h < 0) h = src.height;
  for (int j = 0; j < h; ++j) {
    int syy = sy + j, dy = y + j;
    if (syy < 0 || syy >= src.height || dy < 0 || dy >= dst.height) continue;
    for (int i = 0; i < w; ++i) {
      int sxx = mirror ? sx + w - 1 - i : sx + i, dx = x + i;
      // Each pixel is checked against both source and destination; transparent values are copied
      // like any other.
      if (sxx < 0 || sxx >= src.width || dx < 0 || dx >= dst.width) continue;
      at(dst, dx, dy) = src.at(sxx, syy);
    }
  }
  ++dst.version;
}

void flattenToMask(Surface& s, int v) {
  // Pixels equal to the transparent index stay; every other pixel becomes v.
  mapPixels(s, [&](int p) { return p == s.transparentIndex ? p : v; });
}

void convertHarToGrayscale(Surface& s, int levels) {
  // Non-transparent indices below 96 map to 208 plus their low nibble scaled by levels/15.
  mapPixels(s, [&](int p) { return p != s.transparentIndex && p < 96 ? 208 + (p % 16) * levels / 15 : p; });
}

void compressIndexBlocks(Surface& s, int from, int to, int block, int drop) {
  if (block <= 0) return;
  mapPixels(s, [&](int p) {
    // Inside [from, to), a pixel at offset k in its block moves down by min(k, drop) steps, so the
    // lowest drop + 1 steps of each block merge.
    if (p < from || p >= to) return p;
    int k = (p - from) % block;
    return p - k + std::max(0, k - drop);
  });
}

void compressRemap(Surface& s, int from, int to, int base, int shift) {
  // Inside [from, to) the value becomes base minus the distance of its offset from `shift`,
  // peaking at base when the offset equals shift.
  mapPixels(s, [&](int p) { return p >= from && p < to ? base - std::abs((p - from) - shift) : p; });
}

void multiplyDecal(Surface& s, const Surface& decal, int x, int y) {
  for (int j = 0; j < decal.height; ++j) {
    for (int i = 0; i < decal.width; ++i) {
      int dx = x + i, dy = y + j;
      if (!inside(s, dx, dy)) continue;
      int p = at(s, dx, dy), d = decal.at(i, j);
      // A zero on either side is skipped. Otherwise the high nibble is kept and the low nibble is
      // scaled by d/16, capped at 15.
      if (p == 0 || d == 0) continue;
      at(s, dx, dy) = byte((p & 0xF0) | std::min(15, ((p & 0x0F) * d) >> 4));
    }
  }
  ++s.version;
}

}  // namespace icx::render
