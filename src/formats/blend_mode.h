#pragma once
// Which of the five blend modes a draw request selects from its options word and remap rounds.
#include <cstdint>

namespace icx::formats {

enum class BlendMode : uint8_t { SET = 0, REMAP = 1, SHADOW = 2, ADD = 3, DARK_TINT = 4 };

// Draw option bits.
inline constexpr uint32_t kDrawRemap = 0x01;      // remap the sprite's own index through table remapOffset
inline constexpr uint32_t kDrawShadow = 0x02;
inline constexpr uint32_t kDrawIndexAdd = 0x04;
inline constexpr uint32_t kDrawKeepHigh = 0x08;   // leave indices above 48 unremapped
inline constexpr uint32_t kDrawDarkTint = 0x10;

// First match wins: dark tint, shadow, remap rounds, index add, else SET.
constexpr BlendMode blendModeOf(uint32_t options, int remapRounds) {
  if (options & kDrawDarkTint) return BlendMode::DARK_TINT;
  if (options & kDrawShadow) return BlendMode::SHADOW;
  if (remapRounds > 0) return BlendMode::REMAP;
  if (options & kDrawIndexAdd) return BlendMode::ADD;
  return BlendMode::SET;
}

}  // namespace icx::formats
