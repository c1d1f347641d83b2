#pragma once
// True-colour approximations of the remap tables for the HD renderer, which draws colour art and
// cannot look indices up, and the palette hash that tells it when to fit again.
#include <array>
#include <cstdint>

#include "formats/palette.h"

namespace icx::formats {

struct LumaFit {
  double gain = 1;                    // brightness slope, 0 … 4
  std::array<double, 3> offset{};     // RGB offsets, −1 … 1
};

// One fit per table of the set.
std::array<LumaFit, RemapTables::kCount> remapLumaFit(const Palette& p, const RemapTables& remaps);

// Rows: output channel R, G, B; columns: coefficients of R, G, B (0 … 1) and the constant.
using AffineFit = std::array<std::array<double, 4>, 3>;
AffineFit remapAffineFit(const Palette& p, const std::array<uint8_t, 256>& table);

// FNV-1a over the 768 component bytes.
uint32_t paletteHash(const Palette& p);

}  // namespace icx::formats
