#pragma once
// The game's side of the controls: the controls themselves live in src/input; the game's code uses
// their names unqualified.
#include "input/actions.h"
#include "input/controller.h"
#include "input/devices.h"

namespace icx::game {

namespace action = input::action;
using input::Controller;
using input::ControllerType;
using input::GamepadController;
using input::InputDevices;
using input::InputEvent;
using input::KeyboardController;
using MenuPollOptions = input::MenuOptions;

}  // namespace icx::game
