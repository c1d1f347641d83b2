/*
 * Paints scenery pieces into a true-colour Image, each a free function that reads and writes only
 * the image it is given, so a scene layers them back to front. The noise-driven pieces (floor,
 * crowd, stars, skyline, mountains) hash pixel or building coordinates with a seed, so the same
 * seed always repaints the same picture. haze, vignette and beam blend into pixels already
 * painted, so they belong after the shapes they tint.
 */
#include "scene_scenery.h"

#include <algorithm>
#include <cmath>

namespace icx::datagen::scenery {

void floor(Image& img, int y0, int y1, double vx, double vy, Rgb dark, Rgb light, uint32_t seed) {
  for (int y = std::max(0, y0); y < std::min(img.h(), y1); ++y) {
    // Depth runs from 0 at the vanishing row vy to 1 at y1; with vy 40 and y1 200, row 120 gets
    // 0.5 and row = 12, while the near edge gets row = 6. Rows far away therefore cross more plate
    // seams per pixel.
    double depth = (y - vy) / double(y1 - vy);  // 0 far … 1 near
    // Seams across: rows of plates, closer together far away.
    double row = 6.0 / std::max(0.05, depth);
    // The seam's share of each plate row grows with depth: 0.23 of the row at depth 1, 0.086 at
    // depth 0.2.
    bool seamRow = std::fmod(row, 1.0) < 0.18 * depth + 0.05;
    for (int x = 0; x < img.w(); ++x) {
      // Dividing by depth spreads columns apart near the viewer and converges them on vx far away;
      // at depth 1 a plate is 40 pixels wide.
      double u = (x - vx) / std::max(0.05, depth) / 40.0;  // plates along the floor
      // A column seam is within a threshold of a whole u; the depth floor of 0.2 caps that
      // threshold at 0.15.
      bool seamCol = std::fabs(u - std::floor(u + 0.5)) < 0.03 / std::max(0.2, depth);
      double n = paint::fbm(u * 3, row * 0.7, seed, 3);
      Rgb c = paint::mix(dark, light, 0.25 + 0.5 * depth * depth + 0.25 * n);
      // Light from the upper left: the far left brighter.
      c = paint::scale(c, 0.85 + 0.25 * (1 - double(x) / img.w()) * depth);
      if (seamRow || seamCol) c = paint::scale(c, 0.55);
      double ru = u - std::floor(u), rr = row - std::floor(row);
      // Rivets appear only on the nearer plates, at the left and right plate edges and in a thin
      // band of each row.
      if (depth > 0.45 && (ru < 0.06 || ru > 0.94) && (rr > 0.3 && rr < 0.36)) c = paint::scale(light, 1.1);  // rivets
      img.plot(x, y, c);
    }
  }
}

void cylinder(Image& img, double x0, double y0, double x1, double y1, double r, Rgb base) {
  double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  // A zero-length segment has no direction, so nothing is drawn.
  if (len <= 0) return;
  double nx = -dy / len, ny = dx / len;  // across the cylinder
  int bx0 = int(std::min(x0, x1) - r - 1), bx1 = int(std::max(x0, x1) + r + 1);
  int by0 = int(std::min(y0, y1) - r - 1), by1 = int(std::max(y0, y1) + r + 1);
  for (int y = std::max(0, by0); y <= std::min(img.h() - 1, by1); ++y)
    for (int x = std::max(0, bx0); x <= std::min(img.w() - 1, bx1); ++x) {
      double px = x + 0.5 - x0, py = y + 0.5 - y0;
      double along = (px * dx + py * dy) / len;
      // Pixels past either end are skipped, so the cylinder has flat ends.
      if (along < 0 || along > len) continue;
      double across = (px * nx + py * ny) / r;
      if (std::fabs(across) > 1) continue;
      // The cross-section is treated as a circle: across 0 faces the viewer (nz 1), ±1 grazes the
      // edge; (lx, ly, nz) stays unit length because (nx, ny) is.
      double nz = std::sqrt(1 - across * across);
      double lx = across * nx, ly = across * ny;
      double d = std::max(0.0, lx * paint::kLightX + ly * paint::kLightY + nz * paint::kLightZ);
      // The glint starts at d 0.93; at d 1 it is 0.56, adding about 67 to each channel.
      double glint = d > 0.93 ? (d - 0.93) * 8 : 0;
      img.plot(x, y, paint::add(paint::scale(base, 0.3 + 0.85 * d), {glint * 120, glint * 120, glint * 120}));
    }
}

void girder(Image& img, double x, double y, double w, double h, Rgb c, bool horizontal) {
  double t = horizontal ? h : w;
  // Rails take 18% of the girder's thickness, never under one pixel.
  double rail = std::max(1.0, t * 0.18);
  if (horizontal) {
    img.rect(x, y, w, rail, paint::scale(c, 1.2));
    img.rect(x, y + h - rail, w, rail, paint::scale(c, 0.7));
    // One zigzag spans h pixels; the last one may run past the box's far end.
    for (double s = x; s < x + w; s += h) {
      img.line(s, y + rail, s + h / 2, y + h - rail, 1.2, c);
      img.line(s + h / 2, y + h - rail, s + h, y + rail, 1.2, paint::scale(c, 0.8));
    }
  } else {
    img.rect(x, y, rail, h, paint::scale(c, 1.2));
    img.rect(x + w - rail, y, rail, h, paint::scale(c, 0.7));
    for (double s = y; s < y + h; s += w) {
      img.line(x + rail, s, x + w - rail, s + w / 2, 1.2, c);
      img.line(x + w - rail, s + w / 2, x + rail, s + w, 1.2, paint::scale(c, 0.8));
    }
  }
}

void crowd(Image& img, int x0, int y0, int w, int h, uint32_t seed, const std::vector<Rgb>& shirts, Rgb dark, Rgb flash) {
  img.rect(x0, y0, w, h, dark);
  int rowH = 6;
  for (int row = 0; row * rowH < h; ++row) {
    int y = y0 + row * rowH;
    // Rows brighten downward: with h 60 there are 10 rows, so row 5 gets 0.725.
    double shade = 0.45 + 0.55 * double(row) / std::max(1, h / rowH);
    img.rect(x0, y + rowH - 1, w, 1, paint::scale(dark, 1.6));  // the step of the stand
    // Odd rows are shifted by 2 pixels so seats stagger.
    for (int x = x0 + (row % 2) * 2; x < x0 + w; x += 4) {
      double r = paint::hash2(x, y, seed);
      if (r < 0.12) continue;  // empty seat
      // Only r from 0.12 up reaches here; r × 97 wrapped by the list size picks the shirt.
      Rgb shirt = paint::scale(shirts[size_t(r * 97) % shirts.size()], shade);
      img.rect(x, y + 3, 3, 2, shirt);
      img.rect(x + 1, y + 1, 1, 2, paint::scale(paint::hex(0xc89a78), shade * 0.8));
      if (paint::hash2(x, y, seed + 1) > 0.985) img.glow(x + 1.5, y + 2, 3, flash, 1.2);  // a camera flash
    }
  }
}

void haze(Image& img, int y0, int y1, Rgb c, double amount) {
  img.each([&](int, int y, Rgb px, double) {
    if (y < y0 || y >= y1) return px;
    // A tent weight: 1 on the middle row, falling to 0 at y0 and y1.
    double t = 1 - std::fabs((y - (y0 + y1) / 2.0) / ((y1 - y0) / 2.0));
    return paint::mix(px, c, amount * t);
  });
}

void beam(Image& img, double x0, double y0, double x1, double y1, double w0, double w1, Rgb c, double amount) {
  double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  for (int y = 0; y < img.h(); ++y)
    for (int x = 0; x < img.w(); ++x) {
      double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // along is the projection scaled to 0 at the start and 1 at the end; across is the
      // perpendicular distance from the cross product.
      double along = (px * dx + py * dy) / (len * len);
      if (along < 0 || along > 1) continue;
      double across = std::fabs(px * dy - py * dx) / len;
      double half = (w0 + (w1 - w0) * along) / 2;
      if (across > half) continue;
      // Light fades toward the cone's edges and down to 30% at the far end.
      double f = (1 - across / half) * (1 - along * 0.7);
      img.addLight(x, y, c, amount * f);
    }
}

void stars(Image& img, int y1, uint32_t seed, Rgb c) {
  for (int y = 0; y < y1; ++y)
    for (int x = 0; x < img.w(); ++x) {
      double r = paint::hash2(x, y, seed);
      // About 0.4% of pixels become stars, brightness 0.5 to just under 1.
      if (r > 0.996) img.plot(x, y, paint::scale(c, 0.5 + (r - 0.996) * 120));
    }
}

void skyline(Image& img, int baseY, int maxH, uint32_t seed, Rgb body, Rgb window, double windowChance) {
  // The first block starts up to 9 pixels left of the edge.
  int x = -int(paint::hash2(0, 0, seed) * 10);
  int n = 0;
  while (x < img.w()) {
    int bw = 8 + int(paint::hash2(n, 1, seed) * 18);
    // Each block is 30% to 100% of maxH tall.
    int bh = int(maxH * (0.3 + 0.7 * paint::hash2(n, 2, seed)));
    int top = baseY - bh;
    img.rect(x, top, bw, bh, paint::scale(body, 0.8 + 0.3 * paint::hash2(n, 3, seed)));
    if (paint::hash2(n, 4, seed) > 0.7) img.rect(x + bw / 2, top - 6, 1, 6, body);  // a mast
    for (int wy = top + 3; wy < baseY - 2; wy += 4)
      for (int wx = x + 2; wx < x + bw - 2; wx += 3)
        if (paint::hash2(wx, wy, seed + 9) < windowChance) img.plot(wx, wy, window);
    x += bw + int(paint::hash2(n, 5, seed) * 4);
    ++n;
  }
}

void mountains(Image& img, int baseY, int amp, double freq, uint32_t seed, Rgb top, Rgb bottom) {
  for (int x = 0; x < img.w(); ++x) {
    double hgt = amp * paint::fbm(x * freq, 0.5, seed, 4);
    int y0 = int(baseY - hgt);
    for (int y = std::max(0, y0); y < std::min(img.h(), baseY); ++y) {
      // t runs from 0 at the ridge to 1 at baseY.
      double t = double(y - y0) / std::max(1.0, double(baseY - y0));
      double side = paint::fbm(x * freq * 4, y * 0.05, seed + 3, 3);
      img.plot(x, y, paint::scale(paint::mix(top, bottom, t), 0.85 + 0.3 * side));
    }
  }
}

void vignette(Image& img, double amount) {
  double cx = img.w() / 2.0, cy = img.h() / 2.0;
  img.each([&](int x, int y, Rgb c, double) {
    double dx = (x - cx) / cx, dy = (y - cy) / cy;
    // Points with dx² + dy² under 0.4 are untouched; a corner (2) reaches the full amount.
    return paint::scale(c, 1 - amount * paint::clamp01((dx * dx + dy * dy - 0.4) / 1.6));
  });
}

void stripes(Image& img, double x, double y, double w, double h, Rgb a, Rgb b, int width) {
  for (int yy = int(y); yy < int(y + h); ++yy)
    for (int xx = int(x); xx < int(x + w); ++xx) img.plot(xx, yy, ((xx + yy) / width) % 2 ? a : b);
}

}  // namespace icx::datagen::scenery
