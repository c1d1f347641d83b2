/*
 * Applies the palette effects directly to a Palette's byte array. Ranged operations clip start and
 * end to 0 … 256 and touch entries from to to − 1. Tinting and blending copy the reference colour
 * before the loop, so changing that entry inside the range does not alter later entries.
 * Intermediates are 64-bit; results are masked to a byte, except in lightToward, which clamps.
 */
#include "formats/palette_transform.h"

#include <algorithm>
#include <cstdint>

namespace icx::formats {
namespace {
struct Range {
  int from, to;
};
// Clamping to 256 rather than 255 lets end name one past the last entry; start ≥ end gives an
// empty loop.
Range clip(int start, int end) { return {std::clamp(start, 0, 256), std::clamp(end, 0, 256)}; }
int maxOf(const Palette& p, int i) { return std::max({p.r(i), p.g(i), p.b(i)}); }
}  // namespace

void tintByBrightness(Palette& p, int refIndex, int start, int end, int amount) {
  const int64_t ref[3] = {p.r(refIndex), p.g(refIndex), p.b(refIndex)};
  auto [from, to] = clip(start, end);
  for (int i = from; i < to; ++i) {
    // l scales amount by the entry's brightest component: amount 128 with a maximum of 255 gives
    // 127.
    int64_t l = (int64_t(amount) * maxOf(p, i)) >> 8;
    for (int c = 0; c < 3; ++c) {
      int64_t v = p.data[size_t(i) * 3 + size_t(c)];
      // Moves each component l / 256 of the way toward the reference; a negative difference shifts
      // toward minus infinity.
      p.data[size_t(i) * 3 + size_t(c)] = uint8_t((v + ((l * (ref[c] - v)) >> 8)) & 0xFF);
    }
  }
}

void blendToward(Palette& p, int refIndex, int start, int end, int amount) {
  const int64_t ref[3] = {p.r(refIndex), p.g(refIndex), p.b(refIndex)};
  auto [from, to] = clip(start, end);
  for (int i = from; i < to; ++i)
    for (int c = 0; c < 3; ++c) {
      int64_t v = p.data[size_t(i) * 3 + size_t(c)];
      // Weights are 255 − amount and amount over 256, so amount 0 gives v × 255 / 256, one step
      // darker for 255, not v.
      p.data[size_t(i) * 3 + size_t(c)] = uint8_t(((v * (255 - int64_t(amount)) + ref[c] * amount) >> 8) & 0xFF);
    }
}

void darken(Palette& p, int amount) {
  for (auto& v : p.data) v = uint8_t(((int64_t(v) * (255 - int64_t(amount))) >> 8) & 0xFF);
}

// Clamped at 0, unlike darken, where an amount above 255 gives a negative factor that wraps.
double darkenFadeFactor(int amount) { return double(std::max<int64_t>(0, 255 - int64_t(amount))) / 256.0; }

void lightToward(Palette& p, int target, int start, int end, int amount) {
  auto [from, to] = clip(start, end);
  for (int i = from; i < to; ++i) {
    int64_t m = maxOf(p, i);
    for (int c = 0; c < 3; ++c) {
      int64_t o = p.data[size_t(i) * 3 + size_t(c)];
      // C++ integer division truncates toward zero, as trunc does.
      int64_t step = (((int64_t(target) - o) * amount / 256) * m) / 256;
      p.data[size_t(i) * 3 + size_t(c)] = uint8_t(std::clamp<int64_t>(o + step, 0, 255));
    }
  }
}

}  // namespace icx::formats
