#pragma once
// Drawing for the robot sprites: shaded 2-D shapes with a pseudo-3-D normal, lit from the upper left
// and ordered-dithered into 16-step colour ramps, on an indexed canvas that remembers which part owns
// each pixel (for outlines, contact edges and hit points).
#include <cstdint>
#include <string>
#include <vector>

namespace icx::datagen::robot {

struct Vec {
  double x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double length(Vec v);
// Rotates clockwise on screen (y grows downwards) by `deg` degrees.
Vec rotate(Vec v, double deg);
// The unit vector `deg` degrees from straight down, positive towards +x (forward).
Vec fromDown(double deg);

// What a shape is painted with: one of the robot's three colour ramps (palette band offsets 0, 16,
// 32), or a fixed effect ramp of the scene palette (first index and count) that glows.
struct Material {
  int ramp = 2;        // 0, 1 or 2; -1 for an effect ramp
  int fxFirst = 0;
  int fxCount = 0;
  double tone = 0;     // brightness bias
  double shine = 0.35; // specular strength
  double wear = 0.02;  // share of worn (scratched) spots
  uint32_t seed = 1;   // fixes the wear pattern to the part
  bool glow() const { return ramp < 0; }
};

// A convex polygon (bevelled), a capsule (tapered segment), or an ellipse.
struct Shape {
  enum Kind { POLY, CAPSULE, ELLIPSE } kind = POLY;
  std::vector<Vec> pts;  // POLY corners, in either winding
  Vec a, b;              // CAPSULE ends; ELLIPSE centre in a
  double ra = 1, rb = 1; // CAPSULE radii at a and b; ELLIPSE radii (along its axis, across)
  double angle = 0;      // ELLIPSE axis angle (degrees, clockwise from +x)
  double bevel = 2;      // POLY: width of the rounded rim
  double bulge = 0;      // POLY: cylindrical curvature across its width (0 flat)

  static Shape poly(std::vector<Vec> pts, double bevel = 2, double bulge = 0);
  static Shape capsule(Vec a, Vec b, double ra, double rb);
  static Shape ellipse(Vec c, double rx, double ry, double angle = 0);
  // A box of half sizes hw × hh centred at c whose local y axis points along `up` (unit).
  static Shape box(Vec c, Vec up, double hw, double hh, double bevel = 2, double topScale = 1, double bulge = 0);

  void translate(Vec d);
  void rotateAbout(Vec pivot, double deg);
  // Lowest and extreme points, for grounding and bounds.
  double bottom() const;
  double top() const;
  double left() const;
  double right() const;
};

// The canvas: robot coordinates (x right, y down, origin at the robot's feet) map to pixel
// (x + originX, y + originY). Pixels keep their ramp and shade level until resolve().
class Canvas {
 public:
  Canvas(int width, int height, int originX, int originY);

  // Paints the shape over what is there; returns the part number given to its pixels.
  int paint(const Shape& s, const Material& m, int tag = 0);
  // Small details on an already painted part (coordinates in robot space).
  void rivet(Vec p, int part);
  void groove(Vec a, Vec b, int part, int depth = 4);
  // Darkens the silhouette and the far side of every part that a nearer part overlaps.
  void outline();
  // Palette indices (0 transparent): ramp band + level, or the effect index.
  std::vector<uint8_t> resolve() const;

  int width() const { return w_; }
  int height() const { return h_; }
  int originX() const { return ox_; }
  int originY() const { return oy_; }
  bool opaque(int x, int y) const { return at(x, y).kind != 0; }
  int tagAt(int x, int y) const;  // tag of the owning part (0 none)
  int partAt(int x, int y) const { return at(x, y).part; }
  // The bounding box of painted pixels (x0, y0 inclusive, x1, y1 exclusive); empty when w or h is 0.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  Box bounds() const;
  // The lowest painted row in robot space, ignoring parts tagged `except`; kNone on an empty canvas.
  static constexpr int kNone = -100000;
  int lowestRow(int except) const;

 private:
  struct Px {
    uint8_t kind = 0;  // 0 empty, 1 ramp, 2 effect
    uint8_t base = 0;  // ramp band offset or effect first index
    uint8_t level = 0; // ramp shade 0 … 15, effect step
    uint8_t count = 0; // effect steps
    int16_t part = -1;
  };
  Px& at(int x, int y) { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
  const Px& at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }

  int w_, h_, ox_, oy_;
  std::vector<Px> px_;
  int x0_, y0_, x1_ = 0, y1_ = 0;  // the painted area (empty while x1_ <= x0_)
  std::vector<int> tags_;  // per part
};

// 4 × 4 ordered-dither threshold in [0, 1) for a robot-space pixel.
double bayer(int x, int y);

}  // namespace icx::datagen::robot
