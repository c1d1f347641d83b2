#pragma once
// The browser's Gamepad API as a pad source. Only in the web build.
#include <memory>

#include "input/gamepad.h"

namespace icx::input {

std::unique_ptr<PadSource> makeBrowserPadSource();

}  // namespace icx::input
