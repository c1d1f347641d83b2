#pragma once
// The fixed menu colours of palette entries 250 … 255 and the pulsing highlight of entry 255.
#include <cstdint>

#include "formats/palette.h"

namespace icx::render {

// Menu colours of entries 250–255.
formats::Palette menuColors(const formats::Palette& palette);
void setMenuColors(formats::Palette& basePalette);
// Entry 255's highlight shade for counter t (0 … 8, rising then falling over 16 steps).
int pulseShade(int64_t t);
// The palette's entry 255 set to that shade.
void pulseHighlight(formats::Palette& palette, int64_t t);

}  // namespace icx::render
