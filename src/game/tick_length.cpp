#include "game/tick_length.h"

#include <algorithm>
#include <cmath>

namespace icx {

int arenaMsPerDyntick(int gameSpeed) {
  const double speed = std::max(gameSpeed, 0);
  // The formula, in its order of operations (exact in doubles for the speeds 5, 10, 15).
  const double ms = std::trunc(68.0 - speed / 15.0 * 60.0);
  return ms < 1 ? 1 : static_cast<int>(ms);  // 1..68: no out-of-range conversion
}

int msPerDyntick(bool inArena, int gameSpeed, bool warpSpeed) {
  if (!inArena) return 10;
  if (warpSpeed) return 1;
  return arenaMsPerDyntick(gameSpeed);
}

}  // namespace icx
