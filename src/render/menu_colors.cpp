#include "render/menu_colors.h"

namespace icx::render {

using formats::expand6;

namespace {
// 6-bit components, as the game's data gives them.
constexpr uint8_t kMenu[6][3] = {{0, 0, 42}, {0, 0, 60}, {0, 0, 22}, {0, 63, 0}, {0, 30, 0}, {20, 63, 20}};
constexpr uint8_t kPulse[9][3] = {{0, 30, 0},   {2, 34, 2},   {5, 38, 5},   {7, 42, 7},  {10, 46, 10},
                                  {12, 50, 12}, {15, 54, 15}, {17, 60, 17}, {20, 63, 20}};
}  // namespace

void setMenuColors(formats::Palette& p) {
  for (int k = 0; k < 6; ++k) p.set(250 + k, expand6(kMenu[k][0]), expand6(kMenu[k][1]), expand6(kMenu[k][2]));
}

formats::Palette menuColors(const formats::Palette& palette) {
  formats::Palette p = palette;
  setMenuColors(p);
  return p;
}

int pulseShade(int64_t t) {
  int c = int(((t % 16) + 16) % 16);  // a mathematical modulo, so negative counters stay in range
  if (c > 8) c = 16 - c;
  return c;
}

void pulseHighlight(formats::Palette& p, int64_t t) {
  int c = pulseShade(t);
  p.set(255, expand6(kPulse[c][0]), expand6(kPulse[c][1]), expand6(kPulse[c][2]));
}

}  // namespace icx::render
