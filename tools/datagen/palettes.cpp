// ALTPALS.DAT. Palette 0 is the pilots' choice of 16 robot colours: each a 16-step ramp from
// shadow to highlight of one hue, the highlights paler so the metal reads as lit.
#include <algorithm>
#include <cmath>

#include "datagen.h"

namespace icx::datagen {

namespace {

struct Ramp {
  const char* name;
  double hue;         // degrees
  double saturation;  // 0 … 1 at the ramp's middle
  double brightness;  // 0 … 1 at the ramp's top
};

constexpr Ramp kRobotRamps[16] = {
    {"signal red", 356, 0.88, 1.00}, {"ember orange", 22, 0.90, 1.00}, {"amber", 42, 0.90, 1.00},
    {"canary", 57, 0.80, 1.00},      {"lime", 88, 0.78, 0.95},         {"jungle green", 135, 0.75, 0.85},
    {"teal", 172, 0.80, 0.85},       {"sky", 197, 0.75, 1.00},         {"cobalt", 222, 0.85, 1.00},
    {"indigo", 250, 0.70, 0.95},     {"violet", 278, 0.70, 0.95},      {"magenta", 318, 0.78, 1.00},
    {"rust brown", 24, 0.65, 0.70},  {"olive drab", 70, 0.55, 0.70},   {"steel", 210, 0.18, 0.95},
    {"gunmetal", 0, 0.00, 0.80},
};

// HSV with plain arithmetic only (no library trigonometry), so every machine gets the same bytes.
void hsvTo6bit(double h, double s, double v, uint8_t out[3]) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  double c = v * s, hp = h / 60.0;
  double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  switch (int(hp)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  double m = v - c;
  const double rgb[3] = {r + m, g + m, b + m};
  for (int i = 0; i < 3; ++i) out[i] = uint8_t(std::clamp(int(std::lround(rgb[i] * 63.0)), 0, 63));
}

formats::Palette robotRamps(double hueTurn) {
  formats::Palette p;
  for (int n = 0; n < 16; ++n) {
    const Ramp& r = kRobotRamps[n];
    for (int i = 0; i < 16; ++i) {
      double t = (i + 1) / 16.0;
      double v = r.brightness * (0.10 + 0.90 * t);
      double s = r.saturation * (t < 0.5 ? 1.0 : 1.0 - 0.45 * (2 * t - 1) * (2 * t - 1));
      uint8_t c[3];
      hsvTo6bit(r.hue + hueTurn, s, v, c);
      p.set(n * 16 + i, formats::expand6(c[0]), formats::expand6(c[1]), formats::expand6(c[2]));
    }
  }
  return p;
}

}  // namespace

std::vector<formats::Palette> altPalettes() {
  std::vector<formats::Palette> pals;
  for (int k = 0; k < formats::kAltPaletteCount; ++k) pals.push_back(robotRamps(k * 33.0));
  return pals;
}

}  // namespace icx::datagen
