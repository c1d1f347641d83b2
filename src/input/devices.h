#pragma once
// The page's input devices, created once by the page's owner and passed down to the game.
#include "input/gamepad.h"
#include "input/keyboard.h"

namespace icx::input {

struct InputDevices {
  KeyboardState keyboard;
  Gamepads pads;
};

}  // namespace icx::input
