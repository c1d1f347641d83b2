#pragma once
// Turns robot descriptions into AF robots: every frame's drawing rendered into a sprite (shared when
// identical), hit points from the body parts a frame strikes with, the animation and reaction strings
// written out, and the sound table laid out.
#include <string>
#include <vector>

#include "formats/af.h"
#include "robot_desc.h"
#include "roster.h"

namespace icx::datagen::robot {

// The shared library (content/robots/poses.txt and moves.txt), parsed once.
const Library& library();
// The robots of the roster (content/robots/fightr*.txt), in id order.
const std::vector<RobotDesc>& descriptions();

// One move resolved from its template: what the AF stores, plus the drawing of each sprite (for
// previews and tests).
struct BuiltMove {
  int id = 0;
  formats::AfMove move;
  std::vector<std::string> drawings;  // per sprite (letter order)
};
struct BuiltRobot {
  formats::AfRaw af;
  std::vector<BuiltMove> moves;  // in id order
};

// Throws std::runtime_error naming the robot file and line of a move that cannot be built.
BuiltRobot buildRobot(const RobotDesc& desc, const Library& lib);

// Robot sound table layout: entries 0 … 9 and 25 … 29 fixed, the rest from the library and robot.
formats::SoundTable soundTable(const RobotDesc& desc, const Library& lib);

}  // namespace icx::datagen::robot
