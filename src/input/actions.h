#pragma once
// What every controller produces: action bits, carried by input events.
#include <cstdint>
#include <string>

namespace icx::input {

// Action bits: a poll's actions are one uint32_t of them. NONE is an event with nothing new in it.
// Directions are screen directions; the robot makes them relative to where it faces.
namespace action {
inline constexpr uint32_t NONE = 1, KICK = 2, PUNCH = 4, UP = 8, DOWN = 16, LEFT = 32, RIGHT = 64, ESC = 128;
inline constexpr uint32_t DIRECTIONS = UP | DOWN | LEFT | RIGHT;
inline constexpr uint32_t BUTTONS = KICK | PUNCH | ESC;  // act once per press
}  // namespace action

// Who drives a controller; the numbers are the settings' stored control types.
enum class ControllerType : int { KEYBOARD = 0, GAMEPAD = 1, NETWORK = 2, AI = 3, REC = 4, SPECTATOR = 5 };

// Whether a player with this controller counts as human-controlled for the match's scoring
// (engine::FightSetup::human): a person drives the robot from the keyboard (the touch pad is the
// keyboard controller's), a gamepad or the network, or a replay plays back such a player (a replay
// plays a recorded computer player through the computer's type). Only the computer is not.
inline bool humanControlled(ControllerType t) { return t != ControllerType::AI; }

struct InputEvent {
  std::string type = "action";  // "action" or "close"
  uint32_t action = action::NONE;
  ControllerType source = ControllerType::KEYBOARD;
  bool operator==(const InputEvent&) const = default;
};

}  // namespace icx::input
