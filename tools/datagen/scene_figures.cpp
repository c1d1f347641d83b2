/*
 * Builds the robots and pilots for scene pictures from the looks in scenes/figures.txt. figures()
 * parses that file once and keeps the looks for the whole run. A robot is built by buildRobot as a
 * list of signed-distance parts in height-relative body space, and RobotBuilder projects each part
 * through a turn angle. render then paints the parts far to near into shade ramps, with optional
 * outlining. A pilot bust is painted straight into a true-colour image in back-to-front order:
 * hair, shoulders, neck, ears, head, face, hair cap, then extras.
 */
#include "scene_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "content.h"
#include "core/content_math.h"
#include "scene_desc.h"
#include "scene_kit.h"

namespace icx::datagen {

using paint::Points;
using paint::Rgb;

namespace {

// bulk, height and legs are the file's percentages divided by 100, so 100 keeps the base
// proportions. head, arms and chest are names that buildRobot matches; a name it does not know
// falls to its final else branch.
struct RobotLook {
  std::string head, arms, chest;
  double bulk = 1, height = 1, legs = 1;
  bool spikes = false;
};

struct PilotLook {
  std::string name, style, extra;
  Rgb skin, hair, suit, eyes;
  bool female = false;
};

struct Figures {
  std::vector<RobotLook> robots;
  std::vector<PilotLook> pilots;
};

// The lambda runs once, on first use, and the result is kept as a function-local static. Because a
// later record for the same id overwrites the earlier one, duplicates are allowed and the last one
// wins.
const Figures& figures() {
  static const Figures f = [] {
    Figures out;
    out.robots.resize(kRobotCount);
    out.pilots.resize(kPilotCount);
    std::vector<bool> seenR(kRobotCount), seenP(kPilotCount);
    for (const auto& r : parseRecords(contentFile("scenes/figures.txt"), "scenes/figures.txt")) {
      auto fail = [&](const std::string& what) { contentError(r.source, r.line, what); };
      if (r.kind == "robot") {
        // Robot ids are checked against kRobotCount, and the name must match the roster name for
        // that id, so figures.txt cannot relabel a robot.
        if (r.id >= kRobotCount) fail("robot ids run from 0 to " + std::to_string(kRobotCount - 1));
        if (r.name != kRobotNames[r.id]) fail("robot " + std::to_string(r.id) + " is " + kRobotNames[r.id]);
        RobotLook& l = out.robots[size_t(r.id)];
        // Settings are whole percentages; for example, bulk=120 gives a bulk of 1.2, which widens
        // the hips, torso and shoulders by 20%.
        l.bulk = r.number("bulk") / 100.0;
        l.height = r.number("height") / 100.0;
        l.legs = r.number("legs") / 100.0;
        l.spikes = r.number("spikes") != 0;
        l.head = r.get("head");
        l.arms = r.get("arms");
        l.chest = r.get("chest");
        seenR[size_t(r.id)] = true;
      } else if (r.kind == "pilot") {
        // Only ids 0 … kPilotCount-1 must be present. Ids above that up to 15 are optional, so the
        // vector grows to fit them and seenP grows with it.
        if (r.id > 15) fail("pilot ids run from 0 to 15 (10 and below are the game's pilots)");
        if (size_t(r.id) >= out.pilots.size()) out.pilots.resize(size_t(r.id) + 1), seenP.resize(size_t(r.id) + 1);
        PilotLook& l = out.pilots[size_t(r.id)];
        l.name = r.name;
        // Only the value 1 marks a female pilot; any other sex number draws the male face.
        l.female = r.number("sex") == 1;
        l.skin = r.colour("skin");
        l.hair = r.colour("hair");
        l.suit = r.colour("suit");
        l.eyes = r.colour("eyes");
        l.style = r.get("style");
        l.extra = r.get("extra");
        seenP[size_t(r.id)] = true;
      } else {
        fail("unknown kind '" + r.kind + "' (robot or pilot)");
      }
    }
    // The completeness checks run after all records are read, so records may appear in any order.
    for (int i = 0; i < kRobotCount; ++i)
      if (!seenR[size_t(i)]) throw std::runtime_error("scenes/figures.txt: robot " + std::to_string(i) + " is missing");
    for (int i = 0; i < kPilotCount; ++i)
      if (!seenP[size_t(i)]) throw std::runtime_error("scenes/figures.txt: pilot " + std::to_string(i) + " is missing");
    return out;
  }();
  return f;
}

// --- robots ---

enum Band { kDetail = 0, kLimb = 1, kArmour = 2, kGlow = 3, kDark = 4 };

// depth orders painting, where a larger depth is nearer and is painted later. sd is negative
// inside the shape. The bounds limit the pixel scan in render.
struct Part {
  double depth;
  int band;
  double level;  // material brightness
  double bevel;  // pixels
  std::function<double(double, double)> sd;
  double x0, y0, x1, y1;  // screen bounds
};

// Body coordinates are lat (sideways), y (height fractions, negative is up, feet at 0) and fwd
// (towards the viewer at turn 0). fx and fy are the screen position of the feet, and u is pixels
// per unit of height.
class RobotBuilder {
 public:
  RobotBuilder(double fx, double fy, double u, double turn) : fx_(fx), fy_(fy), u_(u), c_(core::content::cos(turn)), s_(core::content::sin(turn)) {}
  // The lateral and forward axes are rotated by the turn angle and scaled; at turn 0 the screen x
  // depends on lat alone.
  double sx(double lat, double fwd) const { return fx_ + (lat * c_ + fwd * s_) * u_; }
  double sy(double y) const { return fy_ + y * u_; }
  // This is the rotated forward component. At turn 0 it equals fwd, so parts placed further
  // forward are painted over the body.
  double depth(double lat, double fwd) const { return -lat * s_ + fwd * c_; }
  // This is the projected half-width of a box with half extents hlat and hfwd. For example, with
  // turn 0.55 (cos ≈ 0.85, sin ≈ 0.52) and u 100, hlat 0.15 and hfwd 0.1 give (0.128 + 0.052) ×
  // 100 ≈ 18 px.
  double width(double hlat, double hfwd) const { return (std::fabs(hlat * c_) + std::fabs(hfwd * s_)) * u_; }

  void box(int band, double level, double lat, double y, double fwd, double hl, double hy, double hf, double round = 0.2) {
    // A half-width of at least 0.7 px keeps thin parts visible. The corner radius and bevel both
    // scale with the smaller half-size.
    double cx = sx(lat, fwd), cy = sy(y), hw = std::max(0.7, width(hl, hf)), hh = hy * u_;
    double r = std::min(hw, hh) * round;
    add(depth(lat, fwd), band, level, std::min(hw, hh) * 0.7, [=](double x, double yy) { return paint::sdBox(x, yy, cx, cy, hw, hh, r); },
        cx - hw, cy - hh, cx + hw, cy + hh);
  }
  void ball(int band, double level, double lat, double y, double fwd, double hl, double hy, double hf) {
    double cx = sx(lat, fwd), cy = sy(y), rx = std::max(0.7, width(hl, hf)), ry = hy * u_;
    add(depth(lat, fwd), band, level, std::min(rx, ry) * 0.9, [=](double x, double yy) { return paint::sdEllipse(x, yy, cx, cy, rx, ry); },
        cx - rx, cy - ry, cx + rx, cy + ry);
  }
  void limb(int band, double level, double la, double ya, double fa, double lb, double yb, double fb, double r) {
    // The capsule radius is at least 0.8 px. Its depth is the average of the two ends, so a limb
    // reaching forward sorts in front of the torso.
    double ax = sx(la, fa), ay = sy(ya), bx = sx(lb, fb), by = sy(yb), rr = std::max(0.8, r * u_);
    add((depth(la, fa) + depth(lb, fb)) / 2, band, level, rr,
        [=](double x, double yy) { return paint::sdCapsule(x, yy, ax, ay, bx, by, rr); }, std::min(ax, bx) - rr,
        std::min(ay, by) - rr, std::max(ax, bx) + rr, std::max(ay, by) + rr);
  }
  // A flat shape given by (lat, y, fwd) corners.
  void poly(int band, double level, const std::vector<std::array<double, 3>>& corners, double bevel = 2) {
    Points pts;
    double d = 0, x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& c : corners) {
      double px = sx(c[0], c[2]), py = sy(c[1]);
      pts.push_back({px, py});
      d += depth(c[0], c[2]);
      x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
    // The depth is the mean corner depth, and the bounds are those of the projected corners.
    add(d / double(corners.size()), band, level, bevel, [pts](double x, double yy) { return paint::sdPolygon(x, yy, pts); }, x0, y0, x1, y1);
  }
  void nudgeLast(double dz) { parts_.back().depth += dz; }

  void render(paint::Shade& s, int glow, bool outline) {
    // The stable sort keeps insertion order among equal depths, so a later part at the same depth
    // still covers an earlier one.
    std::stable_sort(parts_.begin(), parts_.end(), [](const Part& a, const Part& b) { return a.depth < b.depth; });
    // Which part covers each pixel (for the seams between parts).
    std::vector<int> owner(size_t(s.w()) * size_t(s.h()), -1);
    for (size_t n = 0; n < parts_.size(); ++n) {
      const Part& p = parts_[n];
      // The scan box is the part's bounds plus one pixel on each side, clamped to the image.
      for (int y = std::max(0, int(std::floor(p.y0)) - 1); y <= std::min(s.h() - 1, int(std::ceil(p.y1)) + 1); ++y)
        for (int x = std::max(0, int(std::floor(p.x0)) - 1); x <= std::min(s.w() - 1, int(std::ceil(p.x1)) + 1); ++x) {
          double px = x + 0.5, py = y + 0.5;
          double d = p.sd(px, py);
          if (d > 0) continue;
          // The gradient uses central differences over one pixel and is normalised when non-zero.
          // bevelLight uses it as the surface tilt.
          double gx = p.sd(px + 0.5, py) - p.sd(px - 0.5, py), gy = p.sd(px, py + 0.5) - p.sd(px, py - 0.5);
          double gl = std::sqrt(gx * gx + gy * gy);
          if (gl > 0) gx /= gl, gy /= gl;
          double level;
          int ramp;
          // Glow goes from 0.55 at the edge to 1.0 once it is a bevel's width inside. For example,
          // with bevel 2 and d = -1, the level is 0.55 + 0.45 × 0.5 = 0.775. Without a glow ramp,
          // glow parts are drawn in the details band at full level.
          if (p.band == kGlow) {
            ramp = glow >= 0 ? glow : kDetail;
            level = glow >= 0 ? 0.55 + 0.45 * paint::clamp01(-d / std::max(1.0, p.bevel)) : 1.0;
          } else if (p.band == kDark) {
            ramp = kDetail;
            level = 0.06;
          } else {
            ramp = p.band;
            level = paint::bevelLight(d, gx, gy, std::max(1.0, p.bevel)) * p.level;
            if (d > -1.0) level *= 0.62;  // seam
          }
          s.set(x, y, ramp, level);
          owner[size_t(y) * size_t(s.w()) + size_t(x)] = int(n);
        }
    }
    // Edge pixels are collected before any is darkened. A pixel is an edge when it is painted and
    // one of its four neighbours is not.
    if (!outline) return;
    std::vector<std::pair<int, int>> edge;
    for (int y = 0; y < s.h(); ++y)
      for (int x = 0; x < s.w(); ++x) {
        if (s.rampAt(x, y) < 0) continue;
        if (s.rampAt(x - 1, y) < 0 || s.rampAt(x + 1, y) < 0 || s.rampAt(x, y - 1) < 0 || s.rampAt(x, y + 1) < 0) edge.push_back({x, y});
      }
    for (auto [x, y] : edge)
      if (s.rampAt(x, y) != glow) s.set(x, y, s.rampAt(x, y) == kDetail ? kDetail : s.rampAt(x, y), s.levelAt(x, y) * 0.35);
  }

 private:
  void add(double depth, int band, double level, double bevel, std::function<double(double, double)> sd, double x0, double y0, double x1,
           double y1) {
    parts_.push_back({depth, band, level, bevel, std::move(sd), x0, y0, x1, y1});
  }
  double fx_, fy_, u_, c_, s_;
  std::vector<Part> parts_;
};

void buildRobot(RobotBuilder& b, const RobotLook& l, const RobotPose& pose) {
  // k widens the hips, torso and shoulders, and lg thickens the legs. bob lifts or lowers the
  // upper body. A positive crouch lowers the knees, hips and torso, and pushes the knees forward.
  const double k = l.bulk, lg = l.legs, bob = pose.bob, cr = pose.crouch, sw = pose.swing;
  // Legs and feet, one per side.
  for (int side = -1; side <= 1; side += 2) {
    double lat = side * 0.075 * k;
    b.box(kDetail, 0.85, lat, -0.028, 0.035, 0.045 * k, 0.028, 0.075);
    // These are the lower leg from ankle to knee, then the knee joint, then the thigh up to the
    // hip at -0.45.
    b.limb(kLimb, 0.9, lat, -0.06, 0, lat * 1.05, -0.27 + cr, 0.03 + cr * 0.8, 0.046 * lg);
    b.ball(kDetail, 0.8, lat * 1.05, -0.27 + cr, 0.035 + cr * 0.8, 0.04 * lg, 0.035, 0.04 * lg);
    b.limb(kLimb, 0.95, lat * 1.05, -0.27 + cr, 0.03 + cr * 0.8, lat, -0.45 + cr * 0.6, 0, 0.056 * lg);
    b.box(kArmour, 0.95, lat * 1.08, -0.34 + cr * 0.8, 0.05, 0.045 * lg, 0.05, 0.03);  // knee guard
  }
  // The torso centre sits at 0.63 of the height above the feet and carries the bob and most of the
  // crouch; the chest, neck, head and arms are placed relative to it.
  double ty = -0.63 + bob + cr * 0.6;
  b.box(kDetail, 0.8, 0, -0.47 + bob * 0.5 + cr * 0.6, 0, 0.11 * k, 0.045, 0.075);
  b.box(kArmour, 1.0, 0, ty, 0, 0.15 * k, 0.15, 0.1, 0.28);
  // The chest piece.
  if (l.chest == "plate") {
    // Chest pieces sit at fwd 0.1, which is the torso's front face, so at turns whose cosine is
    // positive they sort in front of the torso box.
    b.box(kArmour, 1.1, 0, ty - 0.04, 0.1, 0.085 * k, 0.06, 0.01, 0.35);
  } else if (l.chest == "vents") {
    for (int i = 0; i < 3; ++i) b.box(kDark, 1, 0, ty - 0.06 + i * 0.045, 0.1, 0.08 * k, 0.01, 0.01, 0);
  } else if (l.chest == "dial") {
    b.ball(kDetail, 1.0, 0, ty - 0.03, 0.1, 0.07 * k, 0.07, 0.01);
    b.limb(kDark, 1, 0, ty - 0.03, 0.11, 0.0, ty - 0.08, 0.11, 0.008);
    b.limb(kDark, 1, 0, ty - 0.03, 0.11, 0.035, ty - 0.03, 0.11, 0.008);
  } else {
    b.ball(kDark, 1, 0, ty - 0.03, 0.1, 0.05 * k, 0.05, 0.01);
    b.ball(kGlow, 1, 0, ty - 0.03, 0.11, 0.035 * k, 0.035, 0.01);
  }
  b.box(kDetail, 0.7, 0, ty - 0.16, 0, 0.04, 0.03, 0.04);  // neck
  // Head.
  double hy = ty - 0.225;
  // Any head name not listed here gets the round head with its antenna.
  if (l.head == "dome") {
    b.ball(kArmour, 1.05, 0, hy, 0.01, 0.075, 0.07, 0.075);
    b.box(kGlow, 1, 0, hy + 0.005, 0.07, 0.05, 0.012, 0.01, 0);
  } else if (l.head == "visor") {
    b.box(kArmour, 1.0, 0, hy, 0, 0.065, 0.065, 0.07, 0.4);
    b.box(kDark, 1, 0, hy - 0.005, 0.07, 0.055, 0.02, 0.01, 0.2);
    b.box(kGlow, 1, 0, hy - 0.005, 0.075, 0.045, 0.01, 0.01, 0);
  } else if (l.head == "horned") {
    b.box(kArmour, 1.0, 0, hy, 0, 0.07, 0.06, 0.07, 0.3);
    for (int side = -1; side <= 1; side += 2)
      b.poly(kDetail, 1.0, {{side * 0.05, hy - 0.03, 0}, {side * 0.12, hy - 0.12, -0.02}, {side * 0.07, hy - 0.02, 0}});
    b.box(kGlow, 1, 0, hy, 0.07, 0.045, 0.01, 0.01, 0);
  } else if (l.head == "crest") {
    b.ball(kArmour, 1.0, 0, hy, 0, 0.06, 0.07, 0.07);
    b.poly(kDetail, 1.0, {{0, hy - 0.05, -0.08}, {0, hy - 0.13, -0.1}, {0, hy - 0.06, 0.04}});
    b.box(kGlow, 1, 0, hy, 0.065, 0.04, 0.01, 0.01, 0);
  } else if (l.head == "box") {
    b.box(kArmour, 0.95, 0, hy + 0.01, 0, 0.08, 0.055, 0.075, 0.1);
    b.box(kDark, 1, 0, hy + 0.005, 0.075, 0.06, 0.018, 0.01, 0);
    for (int side = -1; side <= 1; side += 2) b.ball(kGlow, 1, side * 0.025, hy + 0.005, 0.08, 0.013, 0.012, 0.01);
  } else {  // round
    b.ball(kArmour, 1.0, 0, hy, 0, 0.085, 0.075, 0.085);
    b.limb(kDetail, 1.0, 0.03, hy - 0.07, 0, 0.05, hy - 0.13, 0, 0.01);
    b.ball(kGlow, 1, 0.05, hy - 0.135, 0, 0.014, 0.014, 0.014);
    b.ball(kGlow, 1, 0, hy, 0.08, 0.03, 0.025, 0.01);
  }
  // Shoulders and arms, far side first by depth sorting.
  for (int side = -1; side <= 1; side += 2) {
    double lat = side * 0.2 * k;
    double sy = ty - 0.12;
    // The right arm (side > 0) swings by the full amount and the left arm by −0.6 of it, so a
    // forward swing pulls the other arm back.
    double swing = sw * (side > 0 ? 1 : -0.6);
    b.ball(kArmour, 1.05, lat, sy, 0, 0.075 * k, 0.065, 0.075);
    if (l.spikes) b.poly(kDetail, 1.0, {{lat - 0.04 * k, sy - 0.04, 0}, {lat + side * 0.03, sy - 0.14, 0}, {lat + 0.04 * k, sy - 0.04, 0}});
    // The elbow sits 0.16 below the shoulder and the hand 0.3 below. A swing of 0.1 moves the hand
    // forward by 0.15 and raises it by 0.05.
    double ex = lat * 1.08, ey = sy + 0.16, ez = 0.06 + swing;
    double hx = lat * 1.02, hyy = sy + 0.3 - swing * 0.5, hz = 0.16 + swing * 1.5;
    b.limb(kLimb, 0.9, lat, sy + 0.02, 0, ex, ey, ez, 0.042 * (0.8 + 0.2 * k));
    b.limb(kLimb, 1.0, ex, ey, ez, hx, hyy, hz, 0.05 * (0.8 + 0.2 * k));
    if (l.spikes) b.poly(kDetail, 1.0, {{ex, ey + 0.02, ez - 0.03}, {ex, ey + 0.06, ez - 0.12}, {ex, ey + 0.09, ez}});
    // The hand or weapon at (hx, hyy, hz), pointing forward and down.
    if (l.arms == "fists") {
      b.box(kDetail, 0.95, hx, hyy + 0.04, hz + 0.01, 0.05, 0.045, 0.05, 0.45);
    } else if (l.arms == "blades") {
      b.box(kDetail, 0.9, hx, hyy + 0.02, hz, 0.035, 0.03, 0.035, 0.3);
      b.poly(kArmour, 1.25, {{hx, hyy + 0.0, hz + 0.02}, {hx, hyy + 0.06, hz + 0.3}, {hx, hyy + 0.045, hz + 0.02}}, 1.5);
    } else if (l.arms == "saw") {
      b.ball(kDetail, 1.1, hx, hyy + 0.05, hz + 0.06, 0.02, 0.085, 0.085);
      b.ball(kDark, 1, hx, hyy + 0.05, hz + 0.065, 0.01, 0.022, 0.022);
    } else if (l.arms == "flail" && side > 0) {
      b.box(kDetail, 0.9, hx, hyy + 0.03, hz, 0.04, 0.035, 0.04, 0.3);
      for (int i = 1; i <= 4; ++i) b.ball(kDetail, 0.8, hx, hyy + 0.04 + i * 0.03, hz + i * 0.035, 0.012, 0.012, 0.012);
      b.ball(kArmour, 1.0, hx, hyy + 0.2, hz + 0.2, 0.07, 0.07, 0.07);
      for (int i = 0; i < 4; ++i) {
        // The four spikes are spaced a quarter turn apart and offset by 0.4 radians, each a thin
        // triangle pointing outward from the ball.
        double a = i * core::content::kPi / 2 + 0.4;
        double dx = core::content::cos(a) * 0.09, dy = core::content::sin(a) * 0.09;
        b.poly(kDetail, 1.1, {{hx, hyy + 0.2 + dy * 0.4, hz + 0.2 + dx * 0.4}, {hx, hyy + 0.2 + dy, hz + 0.2 + dx}, {hx, hyy + 0.2 + dy * 0.5, hz + 0.2 + dx * 0.7}});
      }
    } else if (l.arms == "cannon") {
      b.box(kArmour, 0.95, hx, hyy + 0.02, hz + 0.05, 0.05, 0.045, 0.1, 0.2);
      b.box(kDark, 1, hx, hyy + 0.02, hz + 0.16, 0.025, 0.02, 0.01, 0);
    } else if (l.arms == "claws") {
      b.box(kDetail, 0.9, hx, hyy + 0.02, hz, 0.04, 0.035, 0.04, 0.3);
      for (int i = -1; i <= 1; ++i)
        b.poly(kArmour, 1.2, {{hx, hyy + 0.01 + i * 0.025, hz + 0.02}, {hx, hyy + 0.06 + i * 0.035, hz + 0.16}, {hx, hyy + 0.03 + i * 0.025, hz + 0.02}}, 1.2);
    } else {  // coils, and the empty hand of a one-armed flail
      b.box(kDetail, 0.95, hx, hyy + 0.035, hz + 0.01, 0.045, 0.04, 0.045, 0.45);
      if (l.arms == "coils")
        for (int i = 0; i < 3; ++i) b.ball(kGlow, 1, (lat + ex) / 2, sy + 0.05 + i * 0.04, (ez) / 2 + 0.02, 0.05, 0.012, 0.05);
    }
  }
}

// --- pilots ---

Rgb lit(Rgb base, double nx, double ny, double nz, double ambient = 0.45) {
  // The result is Lambert lighting plus ambient, so a normal facing away from the light gets the
  // ambient factor alone (0.45 by default).
  double d = std::max(0.0, nx * paint::kLightX + ny * paint::kLightY + nz * paint::kLightZ);
  return paint::scale(base, ambient + 0.75 * d);
}

// Paints an ellipse lit as a dome.
void dome(paint::Image& img, double cx, double cy, double rx, double ry, Rgb base, double ambient = 0.45,
          const std::function<bool(double, double)>& clip = nullptr) {
  // Each pixel centre inside the ellipse gets the normal of a hemisphere, with its z from the
  // remaining radius. The optional clip keeps only points for which it returns true.
  for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
    for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      double r2 = dx * dx + dy * dy;
      if (r2 > 1 || (clip && !clip(x + 0.5, y + 0.5))) continue;
      img.plot(x, y, lit(base, dx * 0.9, dy * 0.9, std::sqrt(1 - r2), ambient));
    }
}

}  // namespace

// Lookups use at(), so an id beyond the parsed pilots throws std::out_of_range.
const std::string& pilotName(int id) { return figures().pilots.at(size_t(id)).name; }
Rgb pilotSkin(int id) { return figures().pilots.at(size_t(id)).skin; }

void drawRobot(paint::Shade& s, int id, double feetX, double feetY, double height, const RobotPose& pose, int glow) {
  const RobotLook& l = figures().robots.at(size_t(id));
  // The look's height percentage scales the drawn size. For example, height 100 with a look height
  // of 110 gives 110 px per unit.
  RobotBuilder b(feetX, feetY, height * l.height, pose.turn);
  buildRobot(b, l, pose);
  b.render(s, glow, pose.outline);
}

// Band indices 0, 1 and 2 line up with kDetail, kLimb and kArmour in render.
std::vector<paint::Ramp> robotBands() { return {paint::rampOf(1, 15), paint::rampOf(16, 16), paint::rampOf(32, 16)}; }
std::vector<paint::Ramp> cutsceneBands() { return {paint::rampOf(1, 31), paint::rampOf(32, 32), paint::rampOf(64, 32)}; }

void drawPilot(paint::Image& img, int id, double cx, double cy, double size, int smile) {
  const PilotLook& p = figures().pilots.at(size_t(id));
  // ry is half the chin-to-crown size. Female faces are narrower: for size 40, ry is 20 and rx is
  // 14.4 instead of 15.6.
  double ry = size / 2, rx = ry * (p.female ? 0.72 : 0.78);
  double h = img.h();
  // The seed depends only on the id, so each pilot's hair strands differ from the others' but come
  // out the same on every run.
  uint32_t seed = 7000u + uint32_t(id);
  Rgb hair = p.hair;
  // Long hair falls behind the shoulders.
  if (p.style == "long")
    for (int y = int(cy - ry * 0.6); y < int(std::min(h, cy + ry * 1.9)); ++y)
      for (int x = int(cx - rx * 1.35); x <= int(cx + rx * 1.35); ++x) {
        // t is the distance from the head centre in head half-heights. The hair's half-width grows
        // from 1.15 rx by 0.15 rx per unit of t.
        double t = (y - cy) / ry;
        double half = rx * (1.15 + 0.15 * t);
        if (std::fabs(x + 0.5 - cx) > half) continue;
        if (t > 0.7 && std::fabs(x + 0.5 - cx) < rx * 0.75) continue;  // it falls beside the neck, not under the chin
        double strand = 0.75 + 0.35 * paint::noise((x - cx) * 0.7, y * 0.08, seed);
        img.plot(x, y, paint::scale(hair, strand * (x < cx ? 0.95 : 0.7)));
      }
  // Shoulders in the suit, with a collar.
  double sh = cy + ry * 1.25, sw = rx * 2.6;
  // The shoulders run from just above sh to the image's bottom edge, and every pixel is lit as a
  // horizontal cylinder.
  for (int y = int(sh - ry * 0.25); y < int(h); ++y)
    for (int x = int(cx - sw); x <= int(cx + sw); ++x) {
      double t = (y - sh) / (ry * 0.6);
      // The half-width starts at 0.55 sw at t = −0.4 and reaches the full sw once 0.5 √(t + 0.4) ≥
      // 0.45, that is, at t ≈ 0.41.
      double half = sw * std::min(1.0, 0.55 + 0.5 * std::sqrt(std::max(0.0, t + 0.4)));
      double dx = (x + 0.5 - cx) / half;
      if (std::fabs(dx) > 1) continue;
      double nz = std::sqrt(std::max(0.0, 1 - dx * dx));
      Rgb c = lit(p.suit, dx * 0.8, -0.45, nz, 0.5);
      if (std::fabs(x + 0.5 - cx) < rx * 0.55 && y < sh + ry * 0.35) c = paint::scale(c, 0.7);  // collar opening
      // Pixels within 0.8 px of 0.62 rx from the centre, down to sh + 0.6 ry, form two bright
      // lapel lines.
      if (std::fabs(std::fabs(x + 0.5 - cx) - rx * 0.62) < 0.8 && y < sh + ry * 0.6) c = paint::scale(p.suit, 1.35);
      img.plot(x, y, c);
    }
  // Neck.
  for (int y = int(cy + ry * 0.6); y < int(sh + ry * 0.2); ++y)
    for (int x = int(cx - rx * 0.42); x <= int(cx + rx * 0.42); ++x)
      img.plot(x, y, paint::scale(p.skin, 0.62 + 0.25 * (x < cx ? 1 : 0)));
  // Head and ears.
  dome(img, cx - rx * 0.95, cy + ry * 0.08, rx * 0.16, ry * 0.2, p.skin, 0.4);
  dome(img, cx + rx * 0.95, cy + ry * 0.08, rx * 0.16, ry * 0.2, p.skin, 0.4);
  // The face is painted after the ears so that it covers their inner halves.
  dome(img, cx, cy, rx, ry, p.skin, 0.42);
  // Jaw narrows towards the chin.
  // Eyes, brows, nose and mouth.
  double ey = cy + ry * 0.02, ex = rx * 0.38;
  for (int side = -1; side <= 1; side += 2) {
    double x0 = cx + side * ex;
    img.ellipse(x0, ey, std::max(1.0, rx * 0.17), std::max(0.6, ry * 0.06), paint::hex(0xf0ece4));
    // Both irises are shifted right by 0.04 rx, so the pilot looks the same way with both eyes.
    img.ellipse(x0 + rx * 0.04, ey, std::max(0.6, rx * 0.08), std::max(0.6, ry * 0.06), p.eyes);
    if (p.female) img.line(x0 - rx * 0.18, ey - ry * 0.07, x0 + rx * 0.18, ey - ry * 0.08, std::max(1.0, ry * 0.03), paint::hex(0x201014));
    img.line(x0 - rx * 0.2, ey - ry * 0.16, x0 + rx * 0.18, ey - ry * 0.19 + side * ry * 0.02, std::max(1.0, ry * 0.05),
             paint::scale(hair, 0.6));
  }
  img.line(cx + rx * 0.06, ey + ry * 0.1, cx + rx * 0.1, ey + ry * 0.32, std::max(1.0, rx * 0.07), paint::scale(p.skin, 0.6));
  Rgb lips = p.female ? paint::mix(p.skin, paint::hex(0xb02838), 0.6) : paint::scale(p.skin, 0.55);
  // For example, with ry 20 and smile 1 the corners sit at cy + 8.4 while the middle stays at cy +
  // 10.4, so the mouth curves up; smile −1 puts the corners at cy + 11.6.
  double corner = smile * ry * 0.08;
  img.line(cx - rx * 0.25, cy + ry * 0.5 - corner, cx, cy + ry * 0.52, std::max(1.0, ry * 0.06), lips);
  img.line(cx, cy + ry * 0.52, cx + rx * 0.25, cy + ry * 0.5 - corner, std::max(1.0, ry * 0.06), lips);
  // Hair on top.
  auto hairCap = [&](double brow, double width) {
    // The cap is a dome above the head centre, slightly wider than the face, and is kept only
    // above the brow line cy − brow·ry. For example, brow 0.42 with ry 20 gives cy − 8.4.
    dome(img, cx, cy - ry * 0.15, rx * width, ry * 0.92, hair, 0.35, [&](double, double y) { return y < cy - ry * brow; });
  };
  // Each style is tested separately. A style outside this list gets no hair on top, and only
  // "long" also gets the hair behind the shoulders.
  if (p.style == "short" || p.style == "long") hairCap(0.42, 1.06);
  if (p.style == "swept") {
    hairCap(0.38, 1.06);
    img.polygon({{cx - rx * 0.9, cy - ry * 0.55}, {cx + rx * 0.7, cy - ry * 0.75}, {cx + rx * 1.05, cy - ry * 0.2}, {cx + rx * 0.2, cy - ry * 0.4}},
                paint::scale(hair, 1.1));
  }
  if (p.style == "bun") {
    hairCap(0.45, 1.06);
    dome(img, cx - rx * 0.1, cy - ry * 1.05, rx * 0.45, ry * 0.3, hair, 0.35);
  }
  if (p.style == "mohawk")
    dome(img, cx, cy - ry * 0.55, rx * 0.22, ry * 0.6, hair, 0.3, [&](double, double y) { return y < cy - ry * 0.3; });
  // "bald" draws only two tufts above the ears.
  if (p.style == "bald")
    for (int side = -1; side <= 1; side += 2)
      dome(img, cx + side * rx * 0.82, cy - ry * 0.1, rx * 0.2, ry * 0.3, hair, 0.35);
  // Extras.
  if (p.extra == "beard")
    dome(img, cx, cy + ry * 0.55, rx * 0.8, ry * 0.5, hair, 0.4, [&](double, double y) { return y > cy + ry * 0.35; });
  if (p.extra == "moustache")
    img.line(cx - rx * 0.35, cy + ry * 0.42, cx + rx * 0.35, cy + ry * 0.42, std::max(1.0, ry * 0.1), hair);
  if (p.extra == "visor") {
    // The visor is a dark band across both eyes with a strip in the eye colour, painted over the
    // eyes already drawn.
    img.rect(cx - rx * 1.0, ey - ry * 0.12, rx * 2.0, ry * 0.24, paint::hex(0x202428));
    img.rect(cx - rx * 0.85, ey - ry * 0.05, rx * 1.7, std::max(1.0, ry * 0.1), p.eyes);
  }
  if (p.extra == "headset") {
    dome(img, cx - rx * 1.02, cy + ry * 0.05, rx * 0.22, ry * 0.25, paint::hex(0x303438), 0.4);
    img.line(cx - rx * 0.95, cy + ry * 0.25, cx - rx * 0.3, cy + ry * 0.62, std::max(1.0, ry * 0.05), paint::hex(0x303438));
  }
  if (p.extra == "scar")
    img.line(cx + rx * 0.25, ey - ry * 0.3, cx + rx * 0.55, ey + ry * 0.35, std::max(1.0, ry * 0.04), paint::mix(p.skin, paint::hex(0x802020), 0.5));
}

}  // namespace icx::datagen
