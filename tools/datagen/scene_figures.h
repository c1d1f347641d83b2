#pragma once
// The robots and pilots as the scene pictures show them (content/scenes/figures.txt): robots are
// bevelled parts shaded into the three colour bands that the pilots' colours fill at run time;
// pilots are busts painted in true colour and dithered into the scene's palette.
#include <string>
#include <vector>

#include "roster.h"
#include "scene_paint.h"

namespace icx::datagen {

inline constexpr int kPilotCount = 11;  // DEDAROD … DERUVURIV

const std::string& pilotName(int id);

struct RobotPose {
  double turn = 0.55;  // radians: 0 faces the viewer, π/2 shows the right profile
  double bob = 0;      // upper body offset, fractions of the height (negative is up)
  double swing = 0;    // arms forward (fractions of the height)
  double crouch = 0;   // knees bent (fractions of the height)
  bool outline = true;
};

// Shade ramps 0, 1, 2 are the bands of the pilot's third, second and first colour (details,
// limbs, armour); `glow` is the ramp of lights (−1: the details band at full level).
void drawRobot(paint::Shade& s, int id, double feetX, double feetY, double height, const RobotPose& pose, int glow = -1);

// The three robot bands of a fight palette (entries 1 … 15, 16 … 31, 32 … 47) and of a
// tournament cutscene, whose bands are 32 shades (1 … 31, 32 … 63, 64 … 95).
std::vector<paint::Ramp> robotBands();
std::vector<paint::Ramp> cutsceneBands();

// A pilot's head and shoulders: the head centred at (cx, cy), `size` pixels from chin to crown;
// the shoulders reach down to the image's bottom edge. Ids above 10 are the crew (11 the mechanic).
// `smile` 1 turns the mouth up, −1 down.
void drawPilot(paint::Image& img, int id, double cx, double cy, double size, int smile = 0);
inline constexpr int kMechanic = 11;
// The pilot's colours, for palettes that must hold them.
paint::Rgb pilotSkin(int id);

}  // namespace icx::datagen
