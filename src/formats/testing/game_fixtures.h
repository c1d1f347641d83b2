#pragma once
// Small in-code BK and AF fixtures for tests, fuzz seeds, the benchmark and icxtool's ctest
// (built with the game's own writers; our own content).
#include <cstdint>
#include <string>
#include <vector>

#include "formats/animation.h"
#include "formats/bk.h"

namespace icx::formats::testing {

// A w × h sprite with a deterministic pattern (some transparent pixels), encoded.
Sprite patternSprite(uint16_t w, uint16_t h, uint32_t seed, uint8_t index = 0);
// An animation with `sprites` pattern sprites, two collision points and a string showing them.
Animation sampleAnimation(int sprites, uint32_t seed);
// A 320 × 200 scene with `palettes` palettes, animations in the given slots and a sound table.
BkRaw sampleBk(uint32_t fileId, const std::vector<int>& slots, int palettes = 1, uint32_t seed = 1);

}  // namespace icx::formats::testing

#include "formats/af.h"

namespace icx::formats::testing {
// A robot with the given moves (FIGHTR0-like constants), an idle move 11 of one 40 × 50 sprite.
AfRaw sampleAf(uint16_t fighterId, const std::vector<int>& moves, uint32_t seed = 1);
}  // namespace icx::formats::testing
