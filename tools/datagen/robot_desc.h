#pragma once
// The readable robot descriptions (content/robots/*.txt): the shared pose library and move kit, and
// one file per robot with its numbers, body, sounds and moves. The parser reports the file and line
// of every error.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "robot_model.h"

namespace icx::datagen::robot {

// One frame of a move: what it shows (a pose name, or "fx:KIND:FRAME" for an effect drawing), for how
// many ticks, with which tags before its letter, which body parts carry hit points, and (for moves
// that drive the victim in lockstep) the victim's tags and damage-sheet letter.
struct FrameDesc {
  std::string drawing;
  int ticks = 1;
  std::string tags;
  std::vector<std::string> hit;
  std::string victim;  // tags followed by one letter, e.g. "egx-34B"
  int line = 0;
};

// A move template: the fields of a move and its frames; {NAME} in tags, footers and drawings is
// replaced by the move's or the robot's variable of that name.
struct Template {
  std::string name;
  int category = 0;
  int damage = 0, stun = 0, points = 0, blockDamage = 0;
  int throwDuration = 0, successor = 0, selector = 0, posConstraint = 0, next = 0;
  std::string footer;  // a footer name or a literal reaction string
  bool hyper = false;  // also store a faster variant for hyper fights
  std::vector<FrameDesc> frames;
  int line = 0;
};

// A move of a robot: which template, at which id, entered how; key=value overrides and variables.
struct MoveDesc {
  int id = 0;
  std::string templ;
  std::string input;
  std::map<std::string, std::string> vars;
  int line = 0;
};

struct RobotDesc {
  std::string file;
  std::string name;
  int id = -1;
  int health = 0;
  uint32_t endurance = 0;
  double forwardSpeed = 0, reverseSpeed = 0, jumpSpeed = 0, fallSpeed = 0;
  int projectileY = 20;
  std::array<int, 3> colors{0, 14, 8};  // preview colour choices: color1, color2, color3
  std::map<int, int> sounds;            // table entry -> SOUNDS.DAT slot
  std::map<std::string, std::string> vars;
  Body body;
  std::map<std::string, Pose> poses;          // the robot's own poses
  std::map<std::string, Template> templates;  // the robot's own templates
  std::vector<MoveDesc> moves;
  std::vector<std::string> uses;  // move sets of the library this robot takes (its own moves win)
};

// The shared library: poses, templates, named footers and the default sound table entries.
struct Library {
  std::map<std::string, Pose> poses;
  std::map<std::string, Template> templates;
  std::map<std::string, std::string> footers;
  std::map<int, int> sounds;
  std::map<std::string, std::string> vars;  // defaults of the template variables
  std::map<std::string, std::vector<MoveDesc>> sets;  // named groups of moves robots can use
};

// Parsers: throw std::runtime_error("{file}:{line}: {problem}").
void parseLibrary(std::string_view text, const std::string& file, Library& into);
// A robot's poses may start from the library's (from=NAME).
RobotDesc parseRobot(std::string_view text, const std::string& file, const Library* lib = nullptr);

// Parses one pose line's keys ("lean=5 fa=90 ..."), starting from `base`.
Pose parsePose(const std::vector<std::string>& tokens, size_t first, Pose base, const std::string& where);

}  // namespace icx::datagen::robot
