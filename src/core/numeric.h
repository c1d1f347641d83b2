#pragma once
// Numeric helpers with the original game's arithmetic, one definition for the whole project.
#include <cmath>
#include <cstdint>

namespace icx::core {

// "round": halves go toward +infinity (2.5 → 3, −2.5 → −2, −0.5 → −0), unlike std::round, which
// rounds halves away from zero. x − floor(x) is exact for every double, so no bias creeps in near
// 0.5 (0.49999999999999994 → 0, where floor(x + 0.5) would give 1). NaN and infinities pass through.
inline double roundHalfUp(double x) {
  if (!std::isfinite(x)) return x;
  double f = std::floor(x);
  return (x - f >= 0.5) ? f + 1.0 : f;
}

// Truncation toward zero to a 32-bit integer, defined for every input like ToInt32: NaN and the
// infinities give 0, values outside the int32 range wrap modulo 2^32.
inline int32_t jsTrunc(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  if (t >= -2147483648.0 && t <= 2147483647.0) return int32_t(t);
  double m = std::fmod(t, 4294967296.0);  // exact
  if (m < 0) m += 4294967296.0;
  return int32_t(uint32_t(m));  // two's complement conversion (well defined since C++20)
}
inline int32_t jsTrunc(float x) { return jsTrunc(double(x)); }

}  // namespace icx::core
