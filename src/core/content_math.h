#pragma once
// Arithmetic whose results are the same bits on every machine, for generated content (datagen). Only
// + - * / and sqrt are exactly rounded by IEEE 754 (and the build turns off fused multiply-add); the C
// library's sin, exp, pow and friends differ between libraries and versions, so content never uses
// them: it uses these instead. The same goes for random numbers (no std::*_distribution, whose
// algorithms are not specified).
// These are not the game's sine and cosine (core/numeric.h): they are cheaper and less exact, and
// the generated data set's bytes depend on every bit they give, so they never change.
#include <cmath>
#include <cstdint>

namespace icx::core::content {

inline constexpr double kPi = 3.14159265358979323846;

// sin(x) for any x: reduced to [-pi/2, pi/2], then a Taylor polynomial (error below 1e-9).
inline double sin(double x) {
  double turns = std::floor(x / (2 * kPi) + 0.5);
  x -= turns * 2 * kPi;  // [-pi, pi]
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  double x2 = x * x, term = x, sum = x;
  for (int n = 1; n <= 9; ++n) {
    term = -term * x2 / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}
inline double cos(double x) { return sin(x + kPi / 2); }

// e^x: 2^k · e^r with |r| <= ln2/2, a Taylor polynomial for e^r.
inline double exp(double x) {
  if (x < -700) return 0;
  if (x > 700) x = 700;
  const double ln2 = 0.69314718055994530942;
  double k = std::floor(x / ln2 + 0.5);
  double r = x - k * ln2, term = 1, sum = 1;
  for (int n = 1; n <= 16; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, int(k));  // exact: scales by a power of two
}

// A small, fast generator with a fixed algorithm (SplitMix64).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // [0, 1) with 53 random bits.
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  // [lo, hi] inclusive; hi >= lo.
  int range(int lo, int hi) { return lo + int(next() % uint64_t(int64_t(hi) - lo + 1)); }

 private:
  uint64_t state_;
};

}  // namespace icx::core::content
