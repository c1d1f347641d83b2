/*
 * Paints 2-D shapes as shaded, dithered pixel art on an indexed canvas. A Prepared holds the
 * per-shape data that does not depend on the pixel. sample tests a point against it and returns a
 * pseudo-3-D normal plus shape-fixed (u, v), and Canvas::paint turns that normal into a shade
 * level from diffuse and specular light, a Bayer threshold and hashed wear. Each paint call gets a
 * new part number, stored in every pixel it covers; rivet, groove and outline read those part
 * numbers, so they only act after the painting they refer to. resolve then turns kind, base and
 * level into palette indices.
 */
#include "robot_paint.h"

#include <algorithm>
#include <cmath>

#include "core/content_math.h"

namespace icx::datagen::robot {

namespace {

struct N3 {
  double x, y, z;
};
// A zero vector falls back to +z, so a degenerate normal shades as a face turned to the viewer.
N3 normalized(N3 v) {
  double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? N3{v.x / l, v.y / l, v.z / l} : N3{0, 0, 1};
}
double dot(N3 a, N3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Key light from the upper left, a little towards the viewer (y grows downwards).
const N3 kLight = normalized({-0.55, -0.7, 0.62});
// Half vector between the light and the view direction +z; the specular term in paint peaks where
// a normal points along it.
const N3 kHalf = normalized({kLight.x, kLight.y, kLight.z + 1});

// Mixes a seed and two integer cell coordinates into 32 bits; equal inputs always give equal
// output, so a part's wear pattern comes out the same every time it is painted with the same seed.
uint32_t hash3(uint32_t a, int32_t b, int32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ uint32_t(b) * 0x85EBCA77u ^ uint32_t(c) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Rounds towards minus infinity, unlike int(), so -0.5 gives -1; coordinates left of or above the
// origin need this.
int floorInt(double v) { return int(std::floor(v)); }

// A turn by a fixed angle: its cosine and sine, computed once.
struct Turn {
  double c, s;
};
Turn turnOf(double deg) {
  double a = deg * core::content::kPi / 180;
  return {core::content::cos(a), core::content::sin(a)};
}
// Plain 2-D rotation; with y growing downwards a positive angle turns clockwise on screen, e.g.
// (1, 0) by 90° gives (0, 1), straight down.
Vec turned(Vec v, Turn t) { return {v.x * t.c - v.y * t.s, v.x * t.s + v.y * t.c}; }

// Inside test and surface normal of a shape at a point; (u, v) are coordinates fixed to the shape.
struct Sample {
  bool inside = false;
  N3 n{0, 0, 1};
  double u = 0, v = 0;
};

Vec centroid(const std::vector<Vec>& pts) {
  Vec c;
  for (auto p : pts) c = c + p;
  // Average of the corners, not the area centroid; an empty list gives (0, 0).
  return pts.empty() ? c : c * (1.0 / double(pts.size()));
}

// What sampling a shape needs that does not depend on the point, worked out once per paint.
struct Prepared {
  // Held by reference, so the Shape must outlive this object; paint builds one on the stack per
  // call.
  const Shape& s;
  struct Edge {
    Vec a, out;  // a corner and the outward unit normal of the edge starting there
  };
  std::vector<Edge> edges;  // POLY edges of non-zero length
  Vec c, ax;                // POLY centroid and axis; CAPSULE axis
  double hw = 0;            // POLY half width along the axis (when bulged)
  Vec ab;                   // CAPSULE a → b
  double l2 = 0;            // CAPSULE |ab|²
  Turn toShape{1, 0}, fromShape{1, 0};  // ELLIPSE axis turns

  explicit Prepared(const Shape& shape) : s(shape) {
    switch (s.kind) {
      case Shape::POLY: {
        size_t n = s.pts.size();
        // With fewer than three corners edges stays empty and sample rejects every point, so such
        // a polygon paints nothing.
        if (n < 3) return;
        // Twice the signed area (shoelace sum); its sign gives the winding, and wind flips every
        // edge normal so both windings yield outward normals.
        double area = 0;
        for (size_t i = 0; i < n; ++i) {
          Vec a = s.pts[i], b = s.pts[(i + 1) % n];
          area += a.x * b.y - b.x * a.y;
        }
        double wind = area >= 0 ? 1 : -1;
        for (size_t i = 0; i < n; ++i) {
          Vec a = s.pts[i], b = s.pts[(i + 1) % n];
          Vec e = b - a;
          double l = length(e);
          // Repeated consecutive corners give zero-length edges, which have no direction to
          // normalise.
          if (l <= 0) continue;
          // Outward normal for this winding (screen y down).
          edges.push_back({a, Vec{e.y, -e.x} * (wind / l)});
        }
        c = centroid(s.pts);
        // The axis runs along the first edge; for a box built by Shape::box that is the bottom
        // edge, so u measures across the box width and hw becomes its half width.
        ax = s.pts[1] - s.pts[0];
        double al = length(ax);
        ax = al > 0 ? ax * (1 / al) : Vec{1, 0};
        // hw is the largest distance of any corner from the centroid along the axis, needed only
        // to scale the bulge.
        if (s.bulge > 0)
          for (auto q : s.pts) hw = std::max(hw, std::fabs((q.x - c.x) * ax.x + (q.y - c.y) * ax.y));
        return;
      }
      case Shape::CAPSULE: {
        ab = s.b - s.a;
        l2 = ab.x * ab.x + ab.y * ab.y;
        double l = std::sqrt(l2);
        // Unit axis along a → b, with +x when both ends coincide.
        ax = l > 0 ? ab * (1 / l) : Vec{1, 0};
        return;
      }
      case Shape::ELLIPSE:
        // toShape takes screen offsets into the ellipse's own axes; fromShape turns ellipse-frame
        // vectors back.
        toShape = turnOf(-s.angle), fromShape = turnOf(s.angle);
        return;
    }
  }
};

Sample sample(const Prepared& ps, Vec p) {
  const Shape& s = ps.s;
  Sample r;
  switch (s.kind) {
    case Shape::POLY: {
      if (s.pts.size() < 3) return r;
      // Starts above any real distance so the first edge always becomes the best.
      double best = 1e9;
      Vec bestOut;
      // A point is inside a convex polygon exactly when it lies on the inner side of every edge
      // line, so the first edge with positive signed distance ends the test; the nearest edge
      // (smallest -d) and its normal are kept for the bevel.
      for (const auto& [a, out] : ps.edges) {
        double d = (p.x - a.x) * out.x + (p.y - a.y) * out.y;
        if (d > 0) return r;
        if (-d < best) best = -d, bestOut = out;
      }
      r.inside = true;
      Vec c = ps.c, ax = ps.ax;
      // u runs along the axis and v across it, both measured from the centroid.
      r.u = (p.x - c.x) * ax.x + (p.y - c.y) * ax.y;
      r.v = (p.x - c.x) * -ax.y + (p.y - c.y) * ax.x;
      N3 nn{0, 0, 1};
      if (s.bulge > 0) {
        double hw = ps.hw;
        // Tilts the normal along the axis in proportion to u / hw, reaching bulge at the outermost
        // corner, which shades the face like a cylinder.
        if (hw > 0) nn.x += ax.x * s.bulge * r.u / hw, nn.y += ax.y * s.bulge * r.u / hw;
      }
      // Inside the rim t grows from 0 at distance bevel to 1 on the edge; e.g. bevel 2 and best
      // 0.5 give t 0.75, adding 0.675 × the edge normal and lowering z to 0.7375. A bevel of 0
      // never passes the test, since best is never negative.
      if (best < s.bevel) {
        double t = 1 - best / s.bevel;
        nn.x += bestOut.x * 0.9 * t, nn.y += bestOut.y * 0.9 * t, nn.z -= 0.35 * t;
      }
      r.n = normalized(nn);
      return r;
    }
    case Shape::CAPSULE: {
      Vec ab = ps.ab;
      double l2 = ps.l2;
      // Projects p onto the segment, clamped to its ends, and interpolates the radius; e.g. a (0,
      // 0), b (10, 0), radii 4 and 2, p (5, 1): t 0.5, centre (5, 0), radius 3, distance 1, so
      // inside with k = 1/3.
      double t = l2 > 0 ? std::clamp(((p.x - s.a.x) * ab.x + (p.y - s.a.y) * ab.y) / l2, 0.0, 1.0) : 0.0;
      Vec c = s.a + ab * t;
      double rad = s.ra + (s.rb - s.ra) * t;
      Vec d = p - c;
      double dl = length(d);
      if (dl >= rad || rad <= 0) return r;
      r.inside = true;
      double k = dl / rad;
      Vec u = dl > 0 ? d * (1 / dl) : Vec{0, 0};
      // Normal of a round tube across its axis: xy points outwards scaled by k, z comes from the
      // circle, and the added 0.15 keeps even the rim partly facing the viewer.
      r.n = normalized({u.x * k, u.y * k, std::sqrt(std::max(0.0, 1 - k * k)) + 0.15});
      Vec ax = ps.ax;
      // Unlike a polygon's, capsule u and v are measured from end a.
      r.u = (p.x - s.a.x) * ax.x + (p.y - s.a.y) * ax.y;
      r.v = (p.x - s.a.x) * -ax.y + (p.y - s.a.y) * ax.x;
      return r;
    }
    case Shape::ELLIPSE: {
      Vec l = turned(p - s.a, ps.toShape);
      if (s.ra <= 0 || s.rb <= 0) return r;
      double qx = l.x / s.ra, qy = l.y / s.rb;
      double q = qx * qx + qy * qy;
      // q < 1 means inside the ellipse, measured in its own axes.
      if (q >= 1) return r;
      r.inside = true;
      Vec nxy = turned({qx, qy}, ps.fromShape);
      r.n = normalized({nxy.x, nxy.y, std::sqrt(1 - q) + 0.1});
      // u and v are the ellipse-frame offsets from the centre.
      r.u = l.x, r.v = l.y;
      return r;
    }
  }
  // Reached only for a kind outside the enum; the point then counts as outside.
  return r;
}

}  // namespace

double length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec rotate(Vec v, double deg) { return turned(v, turnOf(deg)); }

// 0° gives (0, 1), straight down; 90° gives (1, 0).
Vec fromDown(double deg) {
  double a = deg * core::content::kPi / 180;
  return {core::content::sin(a), core::content::cos(a)};
}

double bayer(int x, int y) {
  static constexpr int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The double modulo keeps negative coordinates in 0 … 3 so the pattern runs on across the
  // origin; +0.5 over 16 gives thresholds from 1/32 to 31/32, e.g. x -1, y 0 picks column 3, entry
  // 10, so 0.65625.
  return (m[(y % 4 + 4) % 4][(x % 4 + 4) % 4] + 0.5) / 16.0;
}

Shape Shape::poly(std::vector<Vec> pts, double bevel, double bulge) {
  Shape s;
  s.kind = POLY, s.pts = std::move(pts), s.bevel = bevel, s.bulge = bulge;
  return s;
}

Shape Shape::capsule(Vec a, Vec b, double ra, double rb) {
  Shape s;
  s.kind = CAPSULE, s.a = a, s.b = b, s.ra = ra, s.rb = rb;
  return s;
}

Shape Shape::ellipse(Vec c, double rx, double ry, double angle) {
  Shape s;
  s.kind = ELLIPSE, s.a = c, s.ra = rx, s.rb = ry, s.angle = angle;
  return s;
}

Shape Shape::box(Vec c, Vec up, double hw, double hh, double bevel, double topScale, double bulge) {
  Vec side{-up.y, up.x};  // to the right of "up" on screen
  // Turning side towards +x fixes the corner order: bottom left, bottom right, top right, top left
  // when up points up the screen. topScale widens or narrows only the top edge.
  if (side.x < 0) side = side * -1;
  Vec t = c + up * hh, b = c - up * hh;
  return poly({b - side * hw, b + side * hw, t + side * (hw * topScale), t - side * (hw * topScale)}, bevel, bulge);
}

void Shape::translate(Vec d) {
  for (auto& p : pts) p = p + d;
  // Moves the corners and both ends whatever the kind; fields a kind does not use are moved too,
  // with no effect on its painting.
  a = a + d, b = b + d;
}

void Shape::rotateAbout(Vec pivot, double deg) {
  for (auto& p : pts) p = pivot + rotate(p - pivot, deg);
  a = pivot + rotate(a - pivot, deg);
  b = pivot + rotate(b - pivot, deg);
  // The ellipse axis angle turns with the shape, so an ellipse stays aligned with the rest of the
  // part.
  angle += deg;
}

// A polygon with no corners gives -1e9. A capsule takes each end's circle. An ellipse uses its
// larger radius in every direction, a box that holds it at any angle; top, left and right follow
// the same rules.
double Shape::bottom() const {
  switch (kind) {
    case POLY: {
      double m = -1e9;
      for (auto p : pts) m = std::max(m, p.y);
      return m;
    }
    case CAPSULE: return std::max(a.y + ra, b.y + rb);
    case ELLIPSE: return a.y + std::max(ra, rb);
  }
  return 0;
}

double Shape::top() const {
  switch (kind) {
    case POLY: {
      double m = 1e9;
      for (auto p : pts) m = std::min(m, p.y);
      return m;
    }
    case CAPSULE: return std::min(a.y - ra, b.y - rb);
    case ELLIPSE: return a.y - std::max(ra, rb);
  }
  return 0;
}

double Shape::left() const {
  switch (kind) {
    case POLY: {
      double m = 1e9;
      for (auto p : pts) m = std::min(m, p.x);
      return m;
    }
    case CAPSULE: return std::min(a.x - ra, b.x - rb);
    case ELLIPSE: return a.x - std::max(ra, rb);
  }
  return 0;
}

double Shape::right() const {
  switch (kind) {
    case POLY: {
      double m = -1e9;
      for (auto p : pts) m = std::max(m, p.x);
      return m;
    }
    case CAPSULE: return std::max(a.x + ra, b.x + rb);
    case ELLIPSE: return a.x + std::max(ra, rb);
  }
  return 0;
}

// x0_ = width and y0_ = height, with x1_ = y1_ = 0, start the painted area empty, so the first
// painted pixel sets it.
Canvas::Canvas(int width, int height, int originX, int originY)
    : w_(width), h_(height), ox_(originX), oy_(originY), px_(size_t(width) * size_t(height)), x0_(width), y0_(height) {}

int Canvas::paint(const Shape& s, const Material& m, int tag) {
  // The part number is the index of tag in tags_; it is given even when no pixel turns out to be
  // inside.
  int part = int(tags_.size());
  tags_.push_back(tag);
  // Scans the shape's bounds in pixels, widened by one pixel on each side and clipped to the
  // canvas; e.g. left -3.2 with origin x 50 starts at column 45.
  int x0 = std::max(0, floorInt(s.left()) + ox_ - 1), x1 = std::min(w_, floorInt(s.right()) + ox_ + 2);
  int y0 = std::max(0, floorInt(s.top()) + oy_ - 1), y1 = std::min(h_, floorInt(s.bottom()) + oy_ + 2);
  const Prepared prepared(s);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int rx = x - ox_, ry = y - oy_;
      // Samples each pixel at its centre.
      Sample smp = sample(prepared, {rx + 0.5, ry + 0.5});
      if (!smp.inside) continue;
      // Later paints overwrite earlier ones, so they sit in front and carry higher part numbers,
      // which outline relies on.
      Px& p = at(x, y);
      p.part = int16_t(part);
      x0_ = std::min(x0_, x), y0_ = std::min(y0_, y), x1_ = std::max(x1_, x + 1), y1_ = std::max(y1_, y + 1);
      double lit = std::max(0.0, dot(smp.n, kLight));
      if (m.glow()) {
        // Effect pixels ignore the light: brightness comes from how much the normal faces the
        // viewer plus tone, dithered into fxCount steps; e.g. 4 steps and v 0.9 give 2.7 plus the
        // threshold, so level 2 or 3.
        double v = 0.35 + 0.65 * smp.n.z + m.tone;
        p.kind = 2, p.base = uint8_t(m.fxFirst), p.count = uint8_t(m.fxCount);
        p.level = uint8_t(std::clamp(floorInt(v * (m.fxCount - 1) + bayer(rx, ry)), 0, m.fxCount - 1));
        continue;
      }
      double gloss = std::max(0.0, dot(smp.n, kHalf));
      for (int i = 0; i < 4; ++i) gloss *= gloss;  // ^16
      // Ambient 0.16, diffuse, specular and tone; times 15 plus the dither threshold, floored,
      // gives the level, e.g. v 0.5 with threshold 0.65625 gives 8.15, level 8.
      double v = 0.16 + 0.84 * lit + gloss * m.shine + m.tone;
      int level = floorInt(v * 15 + bayer(rx, ry));
      // Worn paint: scratches and chipped bright edges, fixed to the part's own coordinates.
      uint32_t h = hash3(m.seed, floorInt(smp.u / 3), floorInt(smp.v / 2));
      // r is the hash's low 16 bits as a fraction in [0, 1), taken per cell of 3 units along u and
      // 2 across; e.g. wear 0.02 darkens cells with r below 0.02 by 3 and brightens those from
      // 0.02 to 0.03 by 2.
      double r = double(h & 0xFFFF) / 65536.0;
      if (r < m.wear) level -= 3;
      else if (r < m.wear * 1.5) level += 2;
      // Ramp 0, 1 or 2 becomes band offset 0, 16 or 32.
      p.kind = 1, p.base = uint8_t(m.ramp * 16), p.count = 16;
      p.level = uint8_t(std::clamp(level, 0, 15));
    }
  return part;
}

// A one-pixel highlight (+5) at p and a shadow (-5) below and right of it, each applied only where
// the pixel still belongs to part and is a ramp pixel, so a rivet hidden by a later part leaves no
// mark.
void Canvas::rivet(Vec p, int part) {
  int x = floorInt(p.x) + ox_, y = floorInt(p.y) + oy_;
  auto bump = [&](int xx, int yy, int d) {
    if (xx < 0 || yy < 0 || xx >= w_ || yy >= h_) return;
    Px& q = at(xx, yy);
    if (q.part != part || q.kind != 1) return;
    q.level = uint8_t(std::clamp(int(q.level) + d, 0, 15));
  };
  bump(x, y, 5);
  bump(x + 1, y + 1, -5);
}

void Canvas::groove(Vec a, Vec b, int part, int depth) {
  double l = length(b - a);
  // About one sample per pixel of length, both ends included, and at least two samples; only ramp
  // pixels of part are darkened, by depth, down to 0.
  int steps = std::max(1, int(std::ceil(l)));
  for (int i = 0; i <= steps; ++i) {
    Vec p = a + (b - a) * (double(i) / steps);
    int x = floorInt(p.x) + ox_, y = floorInt(p.y) + oy_;
    if (x < 0 || y < 0 || x >= w_ || y >= h_) continue;
    Px& q = at(x, y);
    if (q.part != part || q.kind != 1) continue;
    q.level = uint8_t(std::max(0, int(q.level) - depth));
  }
}

void Canvas::outline() {
  // Decided on the picture as painted, then applied, so darkened pixels do not spread.
  std::vector<std::pair<size_t, uint8_t>> changes;
  // A ramp pixel with any 4-neighbour off the canvas or empty is silhouette and drops to level 1
  // at most; otherwise one beside a ramp pixel of a later part (higher number, drawn in front)
  // darkens by 5. Effect pixels neither change nor count as empty.
  for (int y = y0_; y < y1_; ++y)
    for (int x = x0_; x < x1_; ++x) {
      const Px& p = at(x, y);
      if (p.kind != 1) continue;
      bool edge = false, under = false;
      const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
      for (int k = 0; k < 4; ++k) {
        int nx = x + dx[k], ny = y + dy[k];
        if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_ || at(nx, ny).kind == 0) {
          edge = true;
          continue;
        }
        const Px& q = at(nx, ny);
        if (q.part > p.part && q.kind == 1) under = true;
      }
      size_t i = size_t(y) * size_t(w_) + size_t(x);
      if (edge) changes.push_back({i, uint8_t(std::min<int>(p.level, 1))});
      else if (under) changes.push_back({i, uint8_t(std::max(0, int(p.level) - 5))});
    }
  for (auto [i, level] : changes) px_[i].level = level;
}

std::vector<uint8_t> Canvas::resolve() const {
  std::vector<uint8_t> idx(px_.size(), 0);
  // Nothing is painted outside the painted area.
  for (int y = y0_; y < y1_; ++y)
    for (int x = x0_; x < x1_; ++x) {
      size_t i = size_t(y) * size_t(w_) + size_t(x);
      const Px& p = px_[i];
      // In band 0 the level is raised to at least 1, so a ramp pixel never resolves to index 0,
      // which is transparent.
      if (p.kind == 1) idx[i] = uint8_t(p.base + std::max<int>(p.level, p.base == 0 ? 1 : 0));
      else if (p.kind == 2) idx[i] = uint8_t(p.base + p.level);
    }
  return idx;
}

int Canvas::tagAt(int x, int y) const {
  int p = at(x, y).part;
  // Unpainted pixels have part -1 and report tag 0.
  return p >= 0 ? tags_[size_t(p)] : 0;
}

int Canvas::lowestRow(int except) const {
  // Scans rows from the bottom of the painted area upwards and returns the first row holding a
  // painted pixel not tagged except, converted to robot space by subtracting the origin y.
  for (int y = y1_ - 1; y >= y0_; --y)
    for (int x = x0_; x < x1_; ++x)
      if (at(x, y).kind != 0 && tagAt(x, y) != except) return y - oy_;
  return kNone;
}

Canvas::Box Canvas::bounds() const {
  // The box starts inverted, so the first painted pixel sets every side; if none is found it
  // becomes all zeros.
  Box b{w_, h_, 0, 0};
  for (int y = y0_; y < y1_; ++y)
    for (int x = x0_; x < x1_; ++x)
      if (at(x, y).kind != 0) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
      }
  if (b.x1 <= b.x0) b = {};
  return b;
}

}  // namespace icx::datagen::robot
