#pragma once
// A robot's body (a kit of parts with sizes and styles) posed by a small side-view skeleton, and the
// stand-alone effect drawings (projectiles, sparks, debris, blasts). Everything is drawn into a
// robot_paint Canvas facing right, with the robot's feet at the origin.
#include <string>
#include <vector>

#include "robot_paint.h"

namespace icx::datagen::robot {

// The body kit: every length in pixels before `scale`.
struct Body {
  double scale = 1;
  // legs
  double thigh = 24, shin = 24, ankle = 5, thighR = 7.5, shinR = 6.5, kneeR = 5.5, footL = 17, footH = 6;
  std::string shinKind = "plain";  // plain, armored, piston
  // trunk
  std::string torso = "block";     // block, wedge, keg, barrel
  double torsoW = 30, torsoH = 30;
  int core = 0, vents = 0, rivets = 1;
  double pelvisW = 20, pelvisH = 11;
  // head
  std::string head = "dome";       // dome, box, skull, wedge
  double headW = 15, headH = 14, neck = 4;
  std::string eye = "visor";       // visor, slit, mono, twin
  int horns = 0, crest = 0, antenna = 0;
  // arms
  std::string shoulders = "round"; // none, round, block, spiked
  double shoulderSize = 10, upperArm = 19, foreArm = 18, upperR = 5, foreR = 5.5, fistR = 5.5;
  std::string forearm = "piston";  // piston, gauntlet, cannon, coil
  int knuckleSpikes = 0;
  std::string weapon = "none";     // none, blade, saw, flail, claw, drill
  std::string back = "none";       // none, pack, tanks, fins
  int spikes = 0;                  // spikes on the back and forearms
  // effect ramp of the eyes, vents and energy (a name from effectRamp)
  std::string glow = "cyan";
  // the three colour ramps: armour plates, frame and limbs, trim and joints (0 … 2: palette bands 0, 16, 32)
  int armourRamp = 2, frameRamp = 1, trimRamp = 0;
  uint32_t seed = 1;

  double hipHeight() const { return (thigh + shin + ankle) * scale; }
};

// A pose: angles in degrees. Limb angles are measured from straight down, positive forwards; knees
// bend backwards by their value, elbows forwards.
struct Pose {
  double lean = 0, head = 0;
  double fa = 20, fe = 90, ba = 10, be = 100;  // front / back arm: shoulder, elbow
  double fh = 10, fk = 10, bh = -10, bk = 10;  // front / back leg: hip, knee
  double ff = 0, bf = 0;                       // extra foot angles
  double x = 0, y = 0;                         // pelvis shift (y up)
  double rot = 0;                              // whole body, clockwise
  bool grounded = true;                        // feet on the ground line (else y is the lift)
  double pivot = -1;                           // >= 0: the pelvis sits this high above the origin
  bool swing = false;                          // the weapon follows the arm instead of hanging
  std::vector<std::string> fx;                 // effects drawn with the body: glow, flame, arc, blur, aura
};

// Tags of body parts, for hit points.
enum PartTag {
  TAG_NONE = 0, TAG_FIST_F, TAG_FIST_B, TAG_ARM_F, TAG_ARM_B, TAG_FOOT_F, TAG_FOOT_B, TAG_SHIN_F, TAG_SHIN_B,
  TAG_HEAD, TAG_BODY, TAG_WEAPON, TAG_FX, TAG_THIGH_F, TAG_THIGH_B,
};

// An effect ramp of the scene palette by name: first index and count (false when unknown).
bool effectRamp(const std::string& name, int& first, int& count);

// Draws the body in the pose, standing on the ground line unless the pose is airborne or pivots.
// Throws std::runtime_error for an unknown pose effect.
void drawPose(const Body& body, const Pose& pose, Canvas& canvas);

// Stand-alone drawings: projectiles and their bursts, the block spark, debris, scrap pieces and
// blasts. `kind` names the drawing; `frame` picks its animation step. Throws std::runtime_error on an
// unknown kind.
void drawEffect(const Body& body, const std::string& kind, int frame, Canvas& canvas);

}  // namespace icx::datagen::robot
