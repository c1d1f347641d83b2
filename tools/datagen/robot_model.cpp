/*
 * Draws a robot body in a pose, or a free-standing effect, onto a Canvas. `Builder` places joints
 * from the pose's angles and emits Pieces (shape, material, hit tag, rivets, grooves) in
 * back-to-front order, so later pieces paint over earlier ones. `drawPose` rotates those pieces
 * about the pelvis and shifts them so that a pivot height or the feet land on row 0. It then
 * paints each piece with its rivets and grooves and outlines the result. Materials either come
 * from the body's armour, frame and trim ramps with derived seeds, or name one of the fixed effect
 * ramps, which `fxMat` looks up and rejects when unknown.
 */
#include "robot_model.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <stdexcept>

#include "core/content_math.h"

namespace icx::datagen::robot {

namespace {

// The shared effect ramps of every arena palette (first index, steps).
struct Ramp {
  const char* name;
  int first, count;
};
// Searched by name in `effectRamp`, so any glow or effect name used in a body or drawing must
// appear here.
constexpr Ramp kEffectRamps[] = {
    {"green", 160, 8}, {"blue", 168, 8}, {"red", 176, 8},   {"purple", 184, 8}, {"steel", 192, 8},
    {"gold", 200, 8},  {"grey", 208, 16}, {"cyan", 224, 8}, {"sand", 232, 8},   {"fire", 240, 4},
};

Material fxMat(const std::string& ramp, double tone = 0) {
  // `ramp = -1` marks the material as drawn from the effect ramp in fxFirst/fxCount rather than a
  // body ramp. An unknown name, such as a body glow missing from the table, throws here while
  // drawing.
  Material m;
  if (!effectRamp(ramp, m.fxFirst, m.fxCount)) throw std::runtime_error("unknown effect ramp " + ramp);
  m.ramp = -1, m.tone = tone;
  return m;
}

Material rampMat(int ramp, double tone, uint32_t seed, double wear = 0.025, double shine = 0.35) {
  Material m;
  m.ramp = ramp, m.tone = tone, m.seed = seed, m.wear = wear, m.shine = shine;
  return m;
}

// One shape to paint, with points for rivets and groove segments in the same coordinates, so
// `transform` can move all of them together.
struct Piece {
  Shape shape;
  Material mat;
  int tag = TAG_NONE;
  std::vector<Vec> rivets;
  std::vector<std::pair<Vec, Vec>> grooves;
};

Vec perpFwd(Vec d) { return rotate(d, -90); }  // a quarter turn anticlockwise: "in front of" a limb pointing down

// Degrees clockwise from +x of a direction given as degrees from straight down.
double axisAngle(double fromDownDeg) { return 90 - fromDownDeg; }

// Keeps references to the Body and Pose, so both must outlive it. `pieces_` is never cleared, so a
// second `build` call would return the pieces of both calls.
class Builder {
 public:
  Builder(const Body& b, const Pose& p) : b_(b), p_(p), s_(b.scale) {}

  // Computes the anchor points once from the lean, then draws the parts in painting order. Y grows
  // downward: at lean 0, `up_` is (0,-1) and `fwd_` is (1,0).
  std::vector<Piece> build() {
    const double s = s_;
    lean_ = p_.lean;
    up_ = {core::content::sin(rad(lean_)), -core::content::cos(rad(lean_))};
    fwd_ = {core::content::cos(rad(lean_)), core::content::sin(rad(lean_))};
    // Ground is y = 0 before any shift, so the pelvis sits hipHeight above it, raised further by
    // the pose's y. For example, hipHeight 40, y 10 and scale 1 give P_.y = -50.
    P_ = {p_.x * s, -b_.hipHeight() - p_.y * s};
    Vec base = P_ + up_ * (b_.pelvisH * 0.35 * s);
    T_ = base + up_ * (b_.torsoH * 0.5 * s);
    C_ = base + up_ * (b_.torsoH * s);
    S_ = C_ - up_ * (b_.torsoH * 0.2 * s) + fwd_ * (b_.torsoW * 0.04 * s);
    // The head has its own axes turned by the pose's head angle on top of the lean, while the head
    // centre still moves forward along the body's `fwd_`.
    double ha = lean_ + p_.head;
    hu_ = {core::content::sin(rad(ha)), -core::content::cos(rad(ha))};
    hf_ = {core::content::cos(rad(ha)), core::content::sin(rad(ha))};
    N_ = C_ - up_ * (1 * s);
    H_ = N_ + hu_ * ((b_.neck + b_.headH * 0.5) * s) + fwd_ * (b_.torsoW * 0.08 * s);

    // Legs first, to know which feet stand.
    Vec hipF = P_ - up_ * (b_.pelvisH * 0.2 * s) + fwd_ * (1.5 * s), hipB = hipF - fwd_ * (3 * s);
    Leg lf = leg(hipF, p_.fh, p_.fk), lb = leg(hipB, p_.bh, p_.bk);
    // Larger y is lower, so `lowest` is the lower ankle. Ankles within 4·s of it count as flat,
    // and only in a grounded, unrotated pose. With s = 1 and ankles at -2 and -5, both are flat;
    // at -7 the second is not.
    double lowest = std::max(lf.ankle.y, lb.ankle.y);
    lf.flat = p_.grounded && p_.rot == 0 && lf.ankle.y > lowest - 4 * s;
    lb.flat = p_.grounded && p_.rot == 0 && lb.ankle.y > lowest - 4 * s;

    // The back arm hangs from a point 2·s behind the front shoulder.
    Arm af = arm(S_, p_.fa, p_.fe), ab = arm(S_ - fwd_ * (2 * s), p_.ba, p_.be);

    // The aura is drawn before everything else, so it stays behind the whole body.
    for (const auto& f : p_.fx)
      if (f == "aura") aura();
    // Back to front.
    drawArm(ab, true);
    // The negative tone selects the darker back armour inside `shoulder`.
    if (b_.shoulders != "none") shoulder(S_ - fwd_ * (2 * s), -0.18);
    drawLeg(lb, p_.bf, true);
    backGear();
    pelvis();
    torso();
    headParts();
    drawLeg(lf, p_.ff, false);
    drawArm(af, false);
    // Arm effects come last so they cover the body, and they are anchored to the front arm.
    for (const auto& f : p_.fx) effect(f, af);
    return {std::make_move_iterator(pieces_.begin()), std::make_move_iterator(pieces_.end())};
  }

 private:
  // `flat` keeps its default until `build` has both legs and decides from the lower ankle.
  struct Leg {
    Vec hip, knee, ankle;
    double shinAngle;
    bool flat = true;
  };
  struct Arm {
    Vec shoulder, elbow, hand;
    double foreAngle;
  };

  static double rad(double deg) { return deg * core::content::kPi / 180; }

  // Back parts use a darker tone and their own seed. `seed(k)` is `b_.seed·131 + k` in unsigned
  // arithmetic, so seed 2 gives armour 263 at the front and 264 at the back.
  Material armour(bool back) const { return rampMat(b_.armourRamp, back ? -0.18 : 0, seed(1 + back)); }
  Material frame(bool back) const { return rampMat(b_.frameRamp, back ? -0.2 : -0.02, seed(3 + back)); }
  Material trim(bool back) const { return rampMat(b_.trimRamp, back ? -0.24 : -0.1, seed(5 + back), 0.01, 0.5); }
  uint32_t seed(int k) const { return b_.seed * 131u + uint32_t(k); }

  // Pieces are tagged TAG_BODY unless the caller names a tag, unlike a bare Piece's TAG_NONE. The
  // returned reference lets the caller add rivets or grooves.
  Piece& add(Shape sh, Material m, int tag = TAG_BODY) {
    pieces_.push_back({std::move(sh), m, tag, {}, {}});
    return pieces_.back();
  }

  // Angles are in degrees from straight down. The knee bend is subtracted, so h = 30 and k = 60
  // give a shin at -30.
  Leg leg(Vec hip, double h, double k) const {
    Leg l;
    l.hip = hip;
    l.knee = hip + fromDown(h) * (b_.thigh * s_);
    l.shinAngle = h - k;
    l.ankle = l.knee + fromDown(l.shinAngle) * (b_.shin * s_);
    return l;
  }

  // Unlike the leg, the elbow angle is added to the upper arm's angle.
  Arm arm(Vec sh, double a, double e) const {
    Arm r;
    r.shoulder = sh;
    r.elbow = sh + fromDown(a) * (b_.upperArm * s_);
    r.foreAngle = a + e;
    r.hand = r.elbow + fromDown(r.foreAngle) * (b_.foreArm * s_);
    return r;
  }

  // Drawn as ram, thigh, thigh plate, shin, kneecap and foot, so each one paints over the one
  // before it.
  void drawLeg(const Leg& l, double extra, bool back) {
    const double s = s_;
    int thighTag = back ? TAG_THIGH_B : TAG_THIGH_F, shinTag = back ? TAG_SHIN_B : TAG_SHIN_F;
    Vec d = fromDown(l.shinAngle);
    // A hydraulic ram behind the calf, then the thigh with a riveted plate on its front.
    add(Shape::capsule(l.knee - perpFwd(d) * (b_.shinR * 0.75 * s), l.ankle - perpFwd(d) * (b_.shinR * 0.55 * s), 1.5 * s, 1.3 * s),
        trim(back), shinTag);
    add(Shape::capsule(l.hip, l.knee, b_.thighR * s, b_.thighR * 0.85 * s), armour(back), thighTag);
    {
      Vec t = l.knee - l.hip;
      double tl = length(t);
      // The guard skips the plate when hip and knee coincide, avoiding a division by zero.
      if (tl > 0) {
        Vec u = t * (1 / tl);
        Vec c = l.hip + t * 0.5 + perpFwd(u) * (b_.thighR * 0.25 * s);
        auto& pl = add(Shape::box(c, u * -1, b_.thighR * 0.95 * s, tl * 0.3, 2 * s, 1.1, 0.5), armour(back), thighTag);
        pl.rivets.push_back(c - u * (tl * 0.18));
      }
    }
    // A piston shin is a thin rod with a collar. Every other kind gets a full shin, and "armored"
    // then adds a riveted plate over it.
    if (b_.shinKind == "piston") {
      add(Shape::capsule(l.knee, l.ankle, b_.shinR * 0.55 * s, b_.shinR * 0.55 * s), trim(back), shinTag);
      Vec mid = l.knee + (l.ankle - l.knee) * 0.35;
      add(Shape::box(mid, d * -1, b_.shinR * s, b_.shin * 0.3 * s, 2 * s), frame(back), shinTag);
    } else {
      add(Shape::capsule(l.knee, l.ankle, b_.shinR * 0.9 * s, b_.shinR * s), frame(back), shinTag);
    }
    if (b_.shinKind == "armored") {
      Vec mid = l.knee + (l.ankle - l.knee) * 0.45 + perpFwd(d) * (b_.shinR * 0.35 * s);
      auto& pl = add(Shape::box(mid, d * -1, b_.shinR * 1.05 * s, b_.shin * 0.36 * s, 2.5 * s, 1.15, 0.5), armour(back),
                     shinTag);
      pl.rivets.push_back(mid + d * (-b_.shin * 0.25 * s));
    }
    add(Shape::ellipse(l.knee + perpFwd(d) * (1.2 * s), b_.kneeR * s, b_.kneeR * 0.9 * s, axisAngle(l.shinAngle)), armour(back),
        shinTag);
    // Feet stand flat on the ground; a lifted foot points along its shin.
    Vec dir = l.flat ? Vec{1, 0} : fromDown(l.shinAngle + 90);
    // The pose's foot angle (ff or bf) turns the foot from its flat or lifted direction, and `n`
    // is the foot's normal.
    dir = rotate(dir, extra);
    Vec n{-dir.y, dir.x};
    double ank = b_.ankle * s, fh = b_.footH * s;
    Vec heel = l.ankle - dir * (b_.footL * 0.32 * s), toe = l.ankle + dir * (b_.footL * 0.68 * s);
    add(Shape::poly({heel + n * ank, toe + n * ank, toe + n * (ank - fh * 0.45), l.ankle + dir * (2 * s) - n * (fh * 0.45),
                     heel - n * (fh * 0.25)},
                    1.6 * s),
        frame(back), back ? TAG_FOOT_B : TAG_FOOT_F);
  }

  void drawArm(const Arm& a, bool back) {
    const double s = s_;
    int armTag = back ? TAG_ARM_B : TAG_ARM_F, fistTag = back ? TAG_FIST_B : TAG_FIST_F;
    add(Shape::capsule(a.shoulder, a.elbow, b_.upperR * s, b_.upperR * 0.9 * s), frame(back), armTag);
    Vec d = fromDown(a.foreAngle);
    // A cannon is drawn only on the front arm. The back arm of a cannon robot takes the default
    // ram and forearm path below.
    bool cannon = b_.forearm == "cannon" && !back;
    if (cannon) {
      Vec c = a.elbow + d * (b_.foreArm * 0.55 * s);
      auto& pc = add(Shape::box(c, d, b_.foreR * 1.15 * s, b_.foreArm * 0.62 * s, 2.2 * s, 0.85, 0.6), armour(back),
                     fistTag);
      pc.grooves.push_back({c + d * (b_.foreArm * 0.2 * s) - perpFwd(d) * (b_.foreR * s),
                            c + d * (b_.foreArm * 0.2 * s) + perpFwd(d) * (b_.foreR * s)});
      // The muzzle glow is tagged TAG_FIST_F directly, since only the front arm reaches this
      // branch.
      add(Shape::ellipse(a.hand + d * (1 * s), b_.foreR * 0.7 * s, b_.foreR * 0.8 * s, axisAngle(a.foreAngle)),
          fxMat(b_.glow, -0.2), TAG_FIST_F);
    } else if (b_.forearm == "gauntlet") {
      add(Shape::capsule(a.elbow, a.hand, b_.foreR * 0.85 * s, b_.foreR * 1.3 * s), armour(back), armTag);
    } else {
      // A ram along the underside of the forearm.
      add(Shape::capsule(a.elbow + perpFwd(d) * (-b_.foreR * 0.7 * s), a.hand + perpFwd(d) * (-b_.foreR * 0.6 * s), 1.3 * s, 1.1 * s),
          trim(back), armTag);
      add(Shape::capsule(a.elbow, a.hand, b_.foreR * 0.8 * s, b_.foreR * s), frame(back), armTag);
      // Three glowing rings sit at 0.4, 0.6 and 0.8 of the way from elbow to hand, on the front
      // arm only.
      if (b_.forearm == "coil" && !back)
        for (int i = 1; i <= 3; ++i) {
          Vec c = a.elbow + (a.hand - a.elbow) * (0.2 + 0.2 * i);
          add(Shape::ellipse(c, b_.foreR * 0.45 * s, b_.foreR * 1.05 * s, axisAngle(a.foreAngle)), fxMat(b_.glow, -0.1),
              armTag);
        }
    }
    add(Shape::ellipse(a.elbow, b_.upperR * 0.95 * s, b_.upperR * 0.85 * s, axisAngle(a.foreAngle)), frame(back), armTag);
    // A cannon replaces the fist, so neither the fist nor its knuckle spikes are drawn for it.
    if (!cannon) {
      Vec c = a.hand + d * (b_.fistR * 0.45 * s);
      add(Shape::box(c, d, b_.fistR * 1.0 * s, b_.fistR * 1.05 * s, b_.fistR * 0.7 * s), trim(back), fistTag);
      if (b_.knuckleSpikes && !back) {
        Vec tip = c + d * (b_.fistR * 2.2 * s), side = perpFwd(d);
        for (double o : {-0.55, 0.55})
          add(Shape::poly({c + d * (b_.fistR * 0.6 * s) + side * ((o - 0.35) * b_.fistR * s),
                           c + d * (b_.fistR * 0.6 * s) + side * ((o + 0.35) * b_.fistR * s), tip + side * (o * b_.fistR * s)},
                          0.8),
              fxMat("steel"), fistTag);
      }
    }
    // The weapon and front shoulder come after the front arm, so they are painted over it.
    if (!back) weapon(a);
    if (!back && b_.shoulders != "none") shoulder(S_, 0);
  }

  // A negative tone picks the back armour; the tone is otherwise only passed to the spikes. Every
  // name other than "block" draws a round pad, including "spiked". Callers never pass "none".
  void shoulder(Vec at, double tone) {
    const double s = s_, z = b_.shoulderSize * s;
    Material m = armour(tone < 0);
    Vec c = at + up_ * (1.5 * s);
    if (b_.shoulders == "block") {
      auto& p = add(Shape::box(c, up_, z * 0.85, z * 0.75, 2.5 * s, 1.1, 0.5), m);
      p.rivets.push_back(c + up_ * (z * 0.35) - fwd_ * (z * 0.4));
    } else {
      auto& p = add(Shape::ellipse(c, z, z * 0.8, lean_), m);
      p.grooves.push_back({c - fwd_ * (z * 0.8) - up_ * (z * 0.25), c + fwd_ * (z * 0.8) - up_ * (z * 0.25)});
    }
    if (b_.shoulders == "spiked")
      for (double o : {-0.45, 0.15}) {
        Vec base = c + up_ * (z * 0.55) + fwd_ * (o * z);
        add(Shape::poly({base - fwd_ * (z * 0.28), base + fwd_ * (z * 0.28), base + up_ * (z * 0.95) - fwd_ * (z * 0.25)}, 0.8),
            fxMat("steel", tone));
      }
  }

  void pelvis() {
    const double s = s_;
    auto& p = add(Shape::box(P_, up_, b_.pelvisW * 0.5 * s, b_.pelvisH * 0.5 * s, 2.2 * s, 1.1, 0.4), frame(false));
    p.grooves.push_back({P_ - fwd_ * (b_.pelvisW * 0.45 * s), P_ + fwd_ * (b_.pelvisW * 0.45 * s)});
  }

  void torso() {
    // The neck is drawn first, so the chest and later the head cover its ends.
    const double s = s_, hw = b_.torsoW * 0.5 * s, hh = b_.torsoH * 0.5 * s;
    // A neck under the head.
    add(Shape::capsule(N_, H_ - hu_ * (b_.headH * 0.3 * s), 3.2 * s, 2.8 * s), trim(false));
    Piece* t;
    if (b_.torso == "barrel") {
      t = &add(Shape::ellipse(T_, hw, hh * 1.05, lean_), armour(false));
      t->grooves.push_back({T_ - up_ * (hh * 0.2) - fwd_ * (hw * 0.85), T_ - up_ * (hh * 0.2) + fwd_ * (hw * 0.85)});
    } else {
      // A narrow hydraulic waist under a chest plate.
      Vec waist = T_ - up_ * (hh * 0.62);
      auto& w = add(Shape::box(waist, up_, hw * 0.62, hh * 0.4, 2 * s, 1.1, 0.6), frame(false));
      w.grooves.push_back({waist - fwd_ * (hw * 0.6), waist + fwd_ * (hw * 0.6)});
      // The chest's taper comes from its type: wedge 1.35, keg 0.78, anything else (such as block)
      // 1.05. The half-width is divided by √top, so hw 10 on a wedge gives about 8.6.
      double top = b_.torso == "wedge" ? 1.35 : b_.torso == "keg" ? 0.78 : 1.05;
      Vec chest = T_ + up_ * (hh * 0.22);
      t = &add(Shape::box(chest, up_, hw / std::sqrt(top), hh * 0.78, 3.5 * s, top, 0.55), armour(false));
      t->grooves.push_back({chest - up_ * (hh * 0.15) - fwd_ * (hw * 0.85), chest - up_ * (hh * 0.15) + fwd_ * (hw * 0.85)});
    }
    // Four rivets at ±0.7 of the half-width and -0.45/0.7 of the half-height, attached to
    // whichever torso piece was drawn.
    if (b_.rivets)
      for (double a : {-0.7, 0.7})
        for (double c : {-0.45, 0.7}) t->rivets.push_back(T_ + fwd_ * (a * hw) + up_ * (c * hh));
    if (b_.core)
      add(Shape::ellipse(T_ + up_ * (hh * 0.3) + fwd_ * (hw * 0.45), 4.2 * s, 4.2 * s), fxMat(b_.glow), TAG_BODY);
    // Vents step down by 0.28 of the half-height each, starting 0.45 above the torso centre.
    for (int i = 0; i < b_.vents; ++i) {
      Vec c = T_ - fwd_ * (hw * 0.25) + up_ * (hh * (0.45 - 0.28 * i));
      add(Shape::box(c, up_, hw * 0.32, 0.9 * s, 0.4), fxMat(b_.glow, -0.15), TAG_BODY);
    }
  }

  // Called after the back leg and before the pelvis and torso, so gear and spikes show only where
  // they stick out behind the body.
  void backGear() {
    const double s = s_;
    Vec back = C_ - fwd_ * (b_.torsoW * 0.5 * s + 3 * s) - up_ * (b_.torsoH * 0.35 * s);
    if (b_.back == "pack") {
      auto& p = add(Shape::box(back, up_, 5.5 * s, b_.torsoH * 0.36 * s, 2 * s, 0.9, 0.5), armour(true));
      p.rivets.push_back(back + up_ * (b_.torsoH * 0.2 * s));
      add(Shape::ellipse(back - up_ * (b_.torsoH * 0.4 * s), 3 * s, 2.2 * s, lean_), fxMat(b_.glow, -0.1));
    } else if (b_.back == "tanks") {
      for (double o : {0.0, -5.0})
        add(Shape::capsule(back + fwd_ * (o * s) + up_ * (b_.torsoH * 0.3 * s), back + fwd_ * (o * s) - up_ * (b_.torsoH * 0.3 * s),
                           3.6 * s, 3.6 * s),
            trim(true));
    } else if (b_.back == "fins") {
      Vec base = C_ - fwd_ * (b_.torsoW * 0.45 * s);
      add(Shape::poly({base, base - up_ * (b_.torsoH * 0.55 * s), base - fwd_ * (14 * s) + up_ * (6 * s)}, 1.2 * s), armour(true));
    }
    // Three spikes run down the back, 8·s apart, starting 4·s below the top of the torso.
    if (b_.spikes)
      for (int i = 0; i < 3; ++i) {
        Vec base = C_ - fwd_ * (b_.torsoW * 0.48 * s) - up_ * ((4 + 8 * i) * s);
        add(Shape::poly({base + up_ * (2.6 * s), base - up_ * (2.6 * s), base - fwd_ * (9 * s) + up_ * (3 * s)}, 0.8),
            fxMat("steel", -0.1));
      }
  }

  void headParts() {
    const double s = s_, hw = b_.headW * 0.5 * s, hh = b_.headH * 0.5 * s;
    double ha = lean_ + p_.head;
    // Horns and antenna are drawn before the head so that it covers their roots. The horn with the
    // negative offset uses the darker back trim.
    if (b_.horns)
      for (double o : {-0.3, 0.25}) {
        Vec root = H_ + hu_ * (hh * 0.5) + hf_ * (o * hw);
        add(Shape::capsule(root, root + hu_ * (hh * 1.3) - hf_ * (hw * 0.9), 2.4 * s, 0.7 * s), trim(o < 0));
      }
    if (b_.antenna) {
      Vec root = H_ + hu_ * (hh * 0.6) - hf_ * (hw * 0.4), tip = root + hu_ * (hh * 1.5) - hf_ * (hw * 0.5);
      add(Shape::capsule(root, tip, 1.1 * s, 0.8 * s), trim(true));
      add(Shape::ellipse(tip, 1.8 * s, 1.8 * s), fxMat(b_.glow));
    }
    Piece* h;
    if (b_.head == "box") {
      h = &add(Shape::box(H_, hu_, hw, hh, 2.5 * s, 0.95, 0.5), armour(false), TAG_HEAD);
    } else if (b_.head == "skull") {
      h = &add(Shape::box(H_ + hu_ * (hh * 0.25), hu_, hw, hh * 0.75, 3 * s, 0.9, 0.6), armour(false), TAG_HEAD);
      add(Shape::box(H_ - hu_ * (hh * 0.7) + hf_ * (hw * 0.15), hu_, hw * 0.72, hh * 0.32, 1.5 * s), trim(false), TAG_HEAD);
    } else if (b_.head == "wedge") {
      h = &add(Shape::poly({H_ - hf_ * hw + hu_ * hh, H_ + hf_ * (hw * 0.4) + hu_ * hh, H_ + hf_ * (hw * 1.25) - hu_ * (hh * 0.2),
                            H_ + hf_ * (hw * 0.55) - hu_ * hh, H_ - hf_ * hw - hu_ * (hh * 0.8)},
                           2.2 * s, 0.3),
               armour(false), TAG_HEAD);
    } else {
      // Any head name other than box, skull or wedge draws the dome ellipse.
      h = &add(Shape::ellipse(H_, hw, hh, ha), armour(false), TAG_HEAD);
    }
    h->grooves.push_back({H_ - hf_ * (hw * 0.2) + hu_ * (hh * 0.9), H_ - hf_ * (hw * 0.3) - hu_ * (hh * 0.7)});
    if (b_.crest)
      add(Shape::poly({H_ + hu_ * (hh * 0.8) + hf_ * (hw * 0.3), H_ + hu_ * (hh * 0.8) - hf_ * (hw * 0.6),
                       H_ + hu_ * (hh * 2.0) - hf_ * (hw * 0.9)},
                      1.0 * s),
          trim(false), TAG_HEAD);
    // The eyes sit forward of the head centre by 0.42 of its half-width. Names not listed draw no
    // eyes.
    Vec front = H_ + hf_ * (hw * 0.42);
    Material g = fxMat(b_.glow);
    if (b_.eye == "visor") add(Shape::box(front + hu_ * (hh * 0.1), hu_, hw * 0.48, hh * 0.2, 0.6 * s), g, TAG_HEAD);
    else if (b_.eye == "slit") add(Shape::box(front + hu_ * (hh * 0.15), hu_, hw * 0.55, hh * 0.09, 0.3), g, TAG_HEAD);
    else if (b_.eye == "mono") add(Shape::ellipse(front + hu_ * (hh * 0.1), hh * 0.28, hh * 0.28), g, TAG_HEAD);
    else if (b_.eye == "twin")
      for (double o : {-0.45, 0.15}) add(Shape::ellipse(front + hf_ * (o * hw) + hu_ * (hh * 0.15), 1.6 * s, 1.6 * s), g, TAG_HEAD);
  }

  void weapon(const Arm& a) {
    const double s = s_;
    Vec d = fromDown(a.foreAngle), side = perpFwd(d);
    if (b_.weapon == "blade") {
      Vec base = a.hand + d * (b_.fistR * 0.9 * s);
      add(Shape::box(base, d, b_.fistR * 1.4 * s, 1.3 * s, 0.5), trim(false), TAG_WEAPON);
      double len = 34 * s;
      add(Shape::poly({base - side * (2.4 * s), base + side * (2.4 * s), base + d * (len * 0.85) + side * (1.6 * s), base + d * len},
                      1.2 * s),
          fxMat("steel"), TAG_WEAPON);
    } else if (b_.weapon == "saw") {
      Vec c = a.hand + d * (b_.fistR * s + 9 * s);
      // The tooth phase follows the front arm's angles, so the blade turns as the arm moves: fa 90
      // and fe 10 give 300°.
      double phase = (p_.fa + p_.fe) * 3;
      for (int i = 0; i < 8; ++i) {
        Vec u = rotate({1, 0}, phase + 45 * i), v = rotate({1, 0}, phase + 45 * i + 16);
        add(Shape::poly({c + u * (8 * s), c + v * (8 * s), c + u * (12.5 * s)}, 0.5), fxMat("steel", -0.1), TAG_WEAPON);
      }
      add(Shape::ellipse(c, 10 * s, 10 * s), fxMat("steel"), TAG_WEAPON);
      add(Shape::ellipse(c, 3.2 * s, 3.2 * s), trim(false), TAG_WEAPON);
    } else if (b_.weapon == "flail") {
      // While swinging, the chain follows the forearm. Otherwise it hangs almost straight down,
      // and the direction is normalised before use.
      Vec dir = p_.swing ? d : Vec{0.15, 1};
      dir = dir * (1 / length(dir));
      Vec ball = a.hand + dir * (26 * s);
      // Four links sit at 1/5 to 4/5 of the way from hand to ball.
      for (int i = 1; i <= 4; ++i)
        add(Shape::ellipse(a.hand + (ball - a.hand) * (i / 5.0), 1.8 * s, 1.3 * s), fxMat("steel", -0.1), TAG_WEAPON);
      for (int i = 0; i < 6; ++i) {
        Vec u = rotate({1, 0}, 60.0 * i + 15), v = rotate({1, 0}, 60.0 * i + 35);
        add(Shape::poly({ball + u * (6 * s), ball + v * (6 * s), ball + rotate({1, 0}, 60.0 * i + 25) * (11 * s)}, 0.5),
            fxMat("steel"), TAG_WEAPON);
      }
      add(Shape::ellipse(ball, 8 * s, 8 * s), trim(false), TAG_WEAPON);
    } else if (b_.weapon == "claw") {
      for (double o : {-0.8, 0.0, 0.8}) {
        Vec root = a.hand + d * (b_.fistR * 1.2 * s) + side * (o * b_.fistR * s);
        add(Shape::poly({root - side * (1.5 * s), root + side * (1.5 * s), root + d * (13 * s) + side * (o * 2.5 * s + 2.5 * s)}, 0.6),
            fxMat("steel"), TAG_WEAPON);
      }
    } else if (b_.weapon == "drill") {
      Vec base = a.hand + d * (b_.fistR * 1.2 * s);
      add(Shape::poly({base - side * (5 * s), base + side * (5 * s), base + d * (22 * s)}, 1.2 * s, 0.6), fxMat("steel"), TAG_WEAPON);
    }
  }

  void effect(const std::string& f, const Arm& a) {
    const double s = s_;
    Vec d = fromDown(a.foreAngle), side = perpFwd(d);
    // Most effects start just beyond the fist, along the forearm.
    Vec tip = a.hand + d * (b_.fistR * 1.5 * s);
    if (f == "glow") {
      add(Shape::ellipse(tip + d * (3 * s), 9 * s, 9 * s), fxMat(b_.glow, -0.35), TAG_FX);
      add(Shape::ellipse(tip + d * (3 * s), 5.5 * s, 5.5 * s), fxMat(b_.glow, 0.2), TAG_FX);
    } else if (f == "flame") {
      // Drawn from the farthest and largest puff to the nearest, so the near puffs stay on top.
      // Puffs 3 and 4 use fire, the rest gold.
      for (int i = 4; i >= 0; --i) {
        Vec c = tip + d * ((6 + 8 * i) * s) + side * ((i % 2 ? 1.5 : -1.5) * s);
        double r = (4.5 + 1.8 * i) * s;
        add(Shape::ellipse(c, r, r * 0.75, axisAngle(a.foreAngle)), fxMat(i > 2 ? "fire" : "gold", i > 2 ? -0.1 : 0.1), TAG_FX);
      }
    } else if (f == "arc") {
      Vec p = tip;
      // Each segment starts where the last one ended, zigzagging ±35° with a growing 13° drift.
      for (int i = 0; i < 6; ++i) {
        Vec q = tip + rotate(d, (i % 2 ? 35.0 : -35.0) + i * 13) * ((5 + 3.5 * i) * s);
        add(Shape::capsule(p, q, 1.3 * s, 1.0 * s), fxMat(i % 2 ? "cyan" : "blue", 0.2), TAG_FX);
        p = q;
      }
      add(Shape::ellipse(tip, 4.5 * s, 4.5 * s), fxMat("cyan", 0.3), TAG_FX);
    } else if (f == "blur") {
      for (int i = 0; i < 3; ++i) {
        Vec o = side * ((i - 1) * 3.5 * s);
        // Blur and spin pieces keep the default TAG_BODY, so `drawPose` counts them when it finds
        // the bottom of a grounded pose.
        add(Shape::capsule(a.hand + o - d * (4 * s), a.hand + o - d * ((16 + 4 * i) * s), 1.2 * s, 0.5 * s), fxMat("grey", -0.35));
      }
    } else if (f == "slash") {
      Vec c = S_;
      for (int i = 0; i < 7; ++i) {
        // Seven arcs fan out from the shoulder in 14° steps, each thinner and darker than the one
        // before.
        Vec u = rotate(fromDown(a.foreAngle), -14.0 * i);
        double r = (b_.upperArm + b_.foreArm + 28) * s;
        add(Shape::capsule(c + u * (r * 0.8), c + u * r, 2.2 * s * (1 - i / 9.0), 1.2 * s), fxMat("steel", 0.2 - 0.08 * i), TAG_FX);
      }
    } else if (f == "spin") {
      Vec c = P_;
      for (int k = 0; k < 5; ++k) {
        Vec u = rotate({1, 0}, -150 + 22.0 * k), v = rotate({1, 0}, -136 + 22.0 * k);
        double r = (b_.thigh + b_.shin) * s;
        add(Shape::capsule(c + u * r, c + v * r, (1.4 - 0.2 * k) * s, 0.6 * s), fxMat("steel", -0.25 - 0.08 * k));
      }
    } else if (f == "shock") {
      for (int i = 0; i < 5; ++i) {
        // The five spikes stand on the ground line (y = -2·s), spread 11·s apart around a point
        // 14·s ahead of the pelvis.
        Vec c = {P_.x + (i - 2) * 11 * s + 14 * s, -2 * s};
        add(Shape::poly({c - Vec{4 * s, 0}, c + Vec{4 * s, 0}, c + Vec{(i - 2) * 2 * s, -(10 + (i % 2) * 6) * s}}, 0.8),
            fxMat(b_.glow, 0.1), TAG_FX);
      }
    } else if (f != "aura") {
      throw std::runtime_error("unknown pose effect " + f);
    }
  }

  void aura() {
    const double s = s_;
    for (int i = 0; i < 9; ++i) {
      // Nine diamonds, 40° apart, circle the torso at radii 30, 36 or 42 (times scale). They carry
      // TAG_BODY, not TAG_FX.
      Vec c = T_ + rotate({1, 0}, 40.0 * i + 10) * ((30 + (i % 3) * 6) * s);
      double r = (2 + (i % 2)) * s;
      add(Shape::poly({c - Vec{r, 0}, c - Vec{0, r * 2}, c + Vec{r, 0}, c + Vec{0, r * 2}}, 0.5), fxMat(b_.glow, 0.1));
    }
  }

  const Body& b_;
  const Pose& p_;
  double s_;
  double lean_ = 0;
  // Anchor points set in `build`: pelvis P_, torso centre T_, torso top C_, shoulder S_, neck N_
  // and head centre H_.
  Vec up_, fwd_, hu_, hf_, P_, T_, C_, S_, N_, H_;
  // A deque, so the references `add` hands out stay valid while later pieces are added.
  std::deque<Piece> pieces_;
};

void paintPieces(std::vector<Piece>& pieces, Canvas& canvas) {
  for (auto& p : pieces) {
    // `paint` returns a part id, which ties the piece's rivets and grooves to what it just
    // painted.
    int part = canvas.paint(p.shape, p.mat, p.tag);
    for (auto r : p.rivets) canvas.rivet(r, part);
    for (auto g : p.grooves) canvas.groove(g.first, g.second, part);
  }
}

void transform(std::vector<Piece>& pieces, Vec pivot, double rot, Vec shift) {
  for (auto& p : pieces) {
    // The rotation about the pivot is applied before the shift, and is skipped when it is 0.
    if (rot != 0) {
      p.shape.rotateAbout(pivot, rot);
      for (auto& r : p.rivets) r = pivot + rotate(r - pivot, rot);
      for (auto& g : p.grooves) g = {pivot + rotate(g.first - pivot, rot), pivot + rotate(g.second - pivot, rot)};
    }
    p.shape.translate(shift);
    for (auto& r : p.rivets) r = r + shift;
    for (auto& g : p.grooves) g = {g.first + shift, g.second + shift};
  }
}

// Halves round toward +∞: 2.5 gives 3 and -2.5 gives -2.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

}  // namespace

bool effectRamp(const std::string& name, int& first, int& count) {
  for (const auto& r : kEffectRamps)
    if (name == r.name) {
      first = r.first, count = r.count;
      return true;
    }
  return false;
}

void drawPose(const Body& body, const Pose& pose, Canvas& canvas) {
  std::vector<Piece> pieces = Builder(body, pose).build();
  // The same pelvis point that `Builder` uses, so rotation turns the whole figure about its hips.
  Vec pelvis{pose.x * body.scale, -body.hipHeight() - pose.y * body.scale};
  transform(pieces, pelvis, pose.rot, {});
  Vec shift;
  if (pose.pivot >= 0) {
    // A pivot places the pelvis at x = 0 and pivot·scale rows above row 0: pivot 20 and scale 1
    // put the pelvis at y = -20. An airborne pose with no pivot gets no shift.
    shift = {roundHalfUp(-pelvis.x), roundHalfUp(-pose.pivot * body.scale - pelvis.y)};
  } else if (pose.grounded) {
    double bottom = -1e9;
    for (const auto& p : pieces)
      if (p.tag != TAG_FX) bottom = std::max(bottom, p.shape.bottom());
    // For example, a bottom of -3.4 gives a shift of roundHalfUp(4.4) = 4.
    shift = {0, roundHalfUp(1 - bottom)};
    // The shapes' extent only nearly gives the lowest painted row: paint once to land it exactly on
    // the ground line (row 0).
    std::vector<Piece> trial = pieces;
    // The rotation is already applied, so this only shifts the copy.
    transform(trial, pelvis, 0, shift);
    // The scratch canvas has the same size and origin as the real one, so its rows match the final
    // painting.
    Canvas scratch(canvas.width(), canvas.height(), canvas.originX(), canvas.originY());
    paintPieces(trial, scratch);
    int lowest = scratch.lowestRow(TAG_FX);
    // kNone means the trial painted nothing that `lowestRow` reports, and the estimate stands.
    if (lowest != Canvas::kNone) shift.y -= lowest;
  }
  transform(pieces, pelvis, 0, shift);
  paintPieces(pieces, canvas);
  canvas.outline();
}

void drawEffect(const Body& body, const std::string& kind, int frame, Canvas& c) {
  std::vector<Piece> pieces;
  // Effect pieces default to TAG_FX; only the plasma, fireball and freeze trail uses TAG_NONE.
  auto add = [&](Shape s, Material m, int tag = TAG_FX) { pieces.push_back({std::move(s), m, tag, {}, {}}); };
  const double s = body.scale;
  const Vec o{0, 0};
  const int f = frame;
  if (kind == "plasma" || kind == "fireball" || kind == "freeze") {
    // Plasma takes the body's glow for both layers. Fireball uses fire with a gold core, and
    // freeze uses blue with a cyan core.
    std::string outer = kind == "plasma" ? body.glow : kind == "fireball" ? "fire" : "blue";
    std::string inner = kind == "plasma" ? body.glow : kind == "fireball" ? "gold" : "cyan";
    // Three trailing blobs shrink away behind the centre (toward negative x), jiggling up or down
    // by one scale unit on odd frames.
    for (int i = 3; i >= 1; --i)
      add(Shape::ellipse(o - Vec{(7.0 + 5 * i) * s, (i % 2 ? 1.0 : -1.0) * (f % 2) * s}, (4.5 - i) * s, (4.0 - i) * s),
          fxMat(outer, -0.15 * i), TAG_NONE);
    // The radius cycles over three frames: f = 2 gives (7 + 1.6)·s = 8.6·s.
    double r = (7 + (f % 3) * 0.8) * s;
    if (kind == "freeze") {
      // A four-pointed diamond turns 20° per frame.
      add(Shape::poly({o + rotate({r * 1.4, 0}, f * 20.0), o + rotate({0, r}, f * 20.0), o + rotate({-r * 1.4, 0}, f * 20.0),
                       o + rotate({0, -r}, f * 20.0)},
                      1.5 * s),
          fxMat(outer, 0.1));
      add(Shape::ellipse(o, r * 0.45, r * 0.45), fxMat(inner, 0.4));
    } else {
      add(Shape::ellipse(o, r, r * 0.9), fxMat(outer, 0));
      add(Shape::ellipse(o + Vec{1.5 * s, -1 * s}, r * 0.55, r * 0.5), fxMat(inner, 0.35));
    }
  } else if (kind == "star") {
    std::vector<Vec> pts;
    for (int i = 0; i < 4; ++i) {
      Vec u = rotate({1, 0}, f * 22.5 + 90.0 * i);
      // Each point of the four-pointed star turns 22.5° per frame.
      add(Shape::poly({o + rotate(u, 90) * (2.5 * s), o + u * (11 * s), o + rotate(u, -90) * (2.5 * s)}, 1.0), fxMat("steel", 0.05));
    }
    add(Shape::ellipse(o, 2.5 * s, 2.5 * s), fxMat("grey", -0.2));
  } else if (kind == "saw") {
    for (int i = 0; i < 10; ++i) {
      // Ten teeth turn 18° per frame; at 36° apart, the same pattern returns every two frames.
      Vec u = rotate({1, 0}, f * 18.0 + 36 * i), v = rotate({1, 0}, f * 18.0 + 36 * i + 14);
      add(Shape::poly({o + u * (8 * s), o + v * (8 * s), o + u * (12 * s)}, 0.5), fxMat("steel", -0.1));
    }
    add(Shape::ellipse(o, 9.5 * s, 9.5 * s), fxMat("steel"));
    add(Shape::ellipse(o, 3 * s, 3 * s), fxMat("grey", -0.3));
  } else if (kind == "bomb") {
    add(Shape::ellipse(o, 8 * s, 8 * s), rampMat(body.armourRamp, -0.05, body.seed * 7 + 1));
    add(Shape::capsule(o + Vec{3 * s, -6 * s}, o + Vec{6 * s, -11 * s}, 1.4 * s, 1.0 * s), rampMat(body.trimRamp, 0, 3));
    // The fuse tip alternates size and colour on odd and even frames.
    add(Shape::ellipse(o + Vec{6 * s, -12 * s}, (2.2 + (f % 2)) * s, (2.2 + (f % 2)) * s), fxMat(f % 2 ? "gold" : "fire", 0.3));
    add(Shape::ellipse(o + Vec{-2 * s, -2 * s}, 2.5 * s, 2 * s), fxMat(body.glow, 0.1));
  } else if (kind == "bolt") {
    Vec p = o;
    for (int i = 0; i < 7; ++i) {
      // `p` is reset to the centre each time, so each segment is a spoke from the centre with a
      // length of 7 to 13 units that varies by spoke and frame.
      Vec q = o + rotate({1, 0}, f * 47.0 + i * 52) * ((7 + (i * 5 + f * 3) % 7) * s);
      add(Shape::capsule(p, q, 1.2 * s, 0.9 * s), fxMat(i % 2 ? "blue" : "cyan", 0.1));
      p = o;
    }
    add(Shape::ellipse(o, 5.5 * s, 5.5 * s), fxMat("cyan", 0.3));
  } else if (kind == "burst") {
    // Rays grow by 5·s per frame while getting thinner and darker. The centre blob shows only on
    // frames 0 and 1.
    double r = (5 + 5 * f) * s;
    for (int i = 0; i < 8; ++i) {
      Vec u = rotate({1, 0}, 45.0 * i + f * 10);
      add(Shape::capsule(o + u * (r * 0.5), o + u * r, (2.2 - 0.4 * f) * s, 0.6 * s), fxMat(body.glow, 0.2 - 0.15 * f));
    }
    if (f < 2) add(Shape::ellipse(o, r * 0.45, r * 0.45), fxMat(body.glow, 0.3));
  } else if (kind == "spark") {
    double r = (4 + 4 * f) * s;
    for (int i = 0; i < 6; ++i) {
      Vec u = rotate({1, 0}, 60.0 * i + 15 * f);
      // Frame 0 adds a gold core, and later frames only spread and dim the rays.
      add(Shape::capsule(o + u * (r * 0.3), o + u * r, (1.6 - 0.3 * f) * s, 0.5 * s), fxMat(i % 2 ? "gold" : "fire", 0.25 - 0.15 * f));
    }
    if (f == 0) add(Shape::ellipse(o, 3 * s, 3 * s), fxMat("gold", 0.4));
  } else if (kind == "debris" || kind == "ember") {
    // The fragment turns 70° per frame. An ember adds a fire spot at one end, and debris a dark
    // speck.
    Vec u = rotate({1, 0}, f * 70.0);
    add(Shape::poly({o - u * (3 * s), o + rotate(u, 100) * (2 * s), o + u * (3 * s), o + rotate(u, -80) * (1.5 * s)}, 0.6),
        rampMat(body.armourRamp, 0, 11));
    if (kind == "ember") add(Shape::ellipse(o + u * (3 * s), 1.6 * s, 1.6 * s), fxMat("fire", 0.2));
    else add(Shape::ellipse(o - rotate(u, 60) * (3 * s), 1.2 * s, 1.2 * s), fxMat("grey", -0.4));
  } else if (kind == "plate") {
    Vec u = rotate({1, 0}, f * 45.0);
    Vec v = rotate(u, 90);
    Shape pl = Shape::poly({o - u * (8 * s) - v * (5 * s), o + u * (8 * s) - v * (4 * s), o + u * (7 * s) + v * (5 * s),
                            o - u * (8 * s) + v * (4 * s)},
                           1.5 * s, 0.3);
    add(pl, rampMat(body.armourRamp, 0, 13));
  } else if (kind == "nut") {
    std::vector<Vec> hex;
    // The hexagon turns 30° per frame.
    for (int i = 0; i < 6; ++i) hex.push_back(o + rotate({5 * s, 0}, f * 30.0 + 60 * i));
    add(Shape::poly(hex, 1.2 * s), rampMat(body.trimRamp, 0, 17));
    add(Shape::ellipse(o, 1.8 * s, 1.8 * s), fxMat("grey", -0.5));
  } else if (kind == "screw") {
    Vec u = rotate({1, 0}, f * 50.0 + 20);
    add(Shape::capsule(o - u * (6 * s), o + u * (5 * s), 1.6 * s, 1.2 * s), rampMat(body.frameRamp, 0, 19));
    add(Shape::box(o - u * (6 * s), u, 3.2 * s, 1.4 * s, 0.8), rampMat(body.trimRamp, 0.05, 23));
  } else if (kind == "blast") {
    // frame: size × 10 + step; steps 0 … 5 grow into fire, then smoke.
    const double sizes[3] = {0.7, 1.0, 1.4};
    // Worked through: f = 13 gives step 3 and size 1.0, so r = (6 + 4.5·3)·s = 19.5·s. The size
    // index is capped at 2, and growth stops after step 4.
    const int st = f % 10;
    const double r = (6 + 4.5 * std::min(st, 4)) * s * sizes[std::min(2, f / 10)];
    // Smoke puffs appear from step 3, rising 3·s per step and darkening.
    if (st >= 3)
      for (int i = 0; i < 5; ++i) {
        Vec c = o + rotate({1, 0}, 72.0 * i + st * 9) * (r * 0.55);
        add(Shape::ellipse(c - Vec{0, (st - 3) * 3 * s}, r * 0.45, r * 0.4), fxMat("grey", -0.1 - 0.1 * (st - 3)));
      }
    // Fire is drawn through step 4 and is gone from step 5.
    if (st < 5) {
      for (int i = 0; i < 6; ++i) {
        Vec c = o + rotate({1, 0}, 60.0 * i + st * 13) * (r * 0.45);
        add(Shape::ellipse(c, r * 0.5, r * 0.45), fxMat("fire", 0.1 - 0.12 * st));
      }
      add(Shape::ellipse(o, r * 0.6, r * 0.55), fxMat("gold", 0.3 - 0.1 * st));
    }
  } else {
    throw std::runtime_error("unknown effect drawing " + kind);
  }
  // Effects are painted where they were built around the origin, with no grounding shift.
  paintPieces(pieces, c);
  c.outline();
}

}  // namespace icx::datagen::robot
