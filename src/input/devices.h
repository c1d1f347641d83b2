#pragma once
// The page's input devices, created once by the page's owner and passed down to the game.
#include "input/gamepad.h"
#include "input/keyboard.h"
#include "input/touch_pad.h"

namespace icx::input {

struct InputDevices {
  InputDevices() = default;
  // The touch pad presses keys on this keyboard: a copy would press the original's.
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  KeyboardState keyboard;
  Gamepads pads;
  TouchPad touch{keyboard};
};

}  // namespace icx::input
