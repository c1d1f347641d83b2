#pragma once
// Palette transforms that animations and scenes apply to a working palette every frame. Integer
// arithmetic; shifts of negative values round toward minus infinity; every result is stored modulo
// 256 (as the original byte arrays did) unless the operation clamps. Ranges are start … end − 1,
// clipped to the palette; the reference colour is read once before any entry changes.
#include "formats/palette.h"

namespace icx::formats {

void tintByBrightness(Palette& p, int refIndex, int start, int end, int amount);
void blendToward(Palette& p, int refIndex, int start, int end, int amount);
void darken(Palette& p, int amount);
// The fade factor that the first composition pass multiplies in with `darken`: max(0, 255 − amount) / 256.
double darkenFadeFactor(int amount);
void lightToward(Palette& p, int target, int start, int end, int amount);

}  // namespace icx::formats
