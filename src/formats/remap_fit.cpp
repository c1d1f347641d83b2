#include "formats/remap_fit.h"

#include <algorithm>
#include <cmath>

namespace icx::formats {
namespace {
// Luma with the 0.299, 0.587, 0.114 weights.
double luma(const Palette& p, int i) { return 0.299 * p.r(i) + 0.587 * p.g(i) + 0.114 * p.b(i); }
double comp(const Palette& p, int i, int c) { return p.data[size_t(i) * 3 + size_t(c)]; }
}  // namespace

std::array<LumaFit, RemapTables::kCount> remapLumaFit(const Palette& p, const RemapTables& remaps) {
  std::array<LumaFit, RemapTables::kCount> fits;
  for (int k = 0; k < RemapTables::kCount; ++k) {
    const auto& t = remaps.tables[size_t(k)];
    double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
    // Entry 0 is left out of the fit, so 255 pairs are used.
    for (int e = 1; e < 256; ++e) {
      double x = luma(p, e) / 255.0, y = luma(p, t[size_t(e)]) / 255.0;
      n += 1;
      sx += x;
      sy += y;
      sxy += x * y;
      sxx += x * x;
    }
    double den = n * sxx - sx * sx;
    // Least-squares slope (n Σxy − Σx Σy) / (n Σxx − (Σx)²); if all inputs have the same luma, den
    // is 0 and the gain falls back to 1.
    double f = den == 0 ? 1.0 : (n * sxy - sx * sy) / den;
    f = std::clamp(f, 0.0, 4.0);
    LumaFit& fit = fits[size_t(k)];
    fit.gain = f;
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      // The sum of the residuals over the 255 entries, divided below by 255, is their mean: if
      // every output is its input plus 0.1 at gain 1, the offset is 0.1.
      for (int e = 1; e < 256; ++e) s += comp(p, t[size_t(e)], c) / 255.0 - f * comp(p, e, c) / 255.0;
      fit.offset[size_t(c)] = std::clamp(s / 255.0, -1.0, 1.0);
    }
  }
  return fits;
}

AffineFit remapAffineFit(const Palette& p, const std::array<uint8_t, 256>& table) {
  // Normal equations A x = B for the three output channels at once: a 4 × 7 augmented matrix.
  double m[4][7] = {};
  for (int e = 1; e < 256; ++e) {
    double v[4] = {comp(p, e, 0) / 255.0, comp(p, e, 1) / 255.0, comp(p, e, 2) / 255.0, 1.0};
    int o = table[size_t(e)];
    double y[3] = {comp(p, o, 0) / 255.0, comp(p, o, 1) / 255.0, comp(p, o, 2) / 255.0};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) m[i][j] += v[i] * v[j];
      for (int c = 0; c < 3; ++c) m[i][4 + c] += v[i] * y[c];
    }
  }
  // A small ridge term keeps the matrix solvable when the palette colours lie in a plane or on a
  // line.
  for (int i = 0; i < 4; ++i) m[i][i] += 0.001;
  // Gauss–Jordan with partial pivoting.
  for (int col = 0; col < 4; ++col) {
    int piv = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[piv][col])) piv = r;
    if (piv != col)
      for (int j = 0; j < 7; ++j) std::swap(m[col][j], m[piv][j]);
    double d = m[col][col];
    // A zero pivot is replaced by a tiny value instead of dividing by 0.
    if (d == 0) d = 1e-9;
    for (int j = 0; j < 7; ++j) m[col][j] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = m[r][col];
      if (f == 0) continue;
      for (int j = 0; j < 7; ++j) m[r][j] -= f * m[col][j];
    }
  }
  AffineFit out{};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i) out[size_t(c)][size_t(i)] = m[i][4 + c];
  return out;
}

uint32_t paletteHash(const Palette& p) {
  // The FNV-1a offset basis; each byte is XORed in, then multiplied by the FNV prime 16777619.
  uint32_t h = 2166136261u;
  for (uint8_t v : p.data) {
    h ^= v;
    h *= 16777619u;
  }
  return h;
}

}  // namespace icx::formats
