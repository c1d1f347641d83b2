#pragma once
// Numeric helpers with the original game's arithmetic, one definition for the whole project. Every
// function here gives the same bits natively and in wasm: only + - * / and sqrt (exactly rounded by
// IEEE 754, with fused multiply-add turned off by the build) and integer arithmetic are used.
#include <cmath>
#include <cstdint>
#include <limits>

namespace icx::core {

// "round": halves go toward +infinity (2.5 → 3, −2.5 → −2, −0.5 → −0), unlike std::round, which
// rounds halves away from zero. x − floor(x) is exact for every double, so no bias creeps in near
// 0.5 (0.49999999999999994 → 0, where floor(x + 0.5) would give 1). NaN and infinities pass through.
inline double roundHalfUp(double x) {
  if (!std::isfinite(x)) return x;
  double f = std::floor(x);
  return (x - f >= 0.5) ? f + 1.0 : f;
}

// ToUint32 / ToInt32: truncation toward zero, then wrapping modulo 2^32, defined for every input:
// NaN and the infinities give 0. The original's `x | 0` and `x >>> 0` behave so; a plain C++ cast
// is undefined outside the target range.
inline uint32_t toUint32(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  if (t >= 0 && t <= 4294967295.0) return uint32_t(t);
  if (t < 0 && t >= -2147483648.0) return uint32_t(int32_t(t));
  double m = std::fmod(t, 4294967296.0);  // exact
  if (m < 0) m += 4294967296.0;
  return uint32_t(m);
}
inline int32_t toInt32(double x) { return int32_t(toUint32(x)); }  // two's complement (C++20)

// Truncation toward zero to a 32-bit integer as the original wrote it (`x | 0`): toInt32.
inline int32_t jsTrunc(double x) { return toInt32(x); }
inline int32_t jsTrunc(float x) { return toInt32(double(x)); }

// 32-bit shifts as the original did them: the count is taken modulo 32 (`& 31`), so every count is
// defined (C++ leaves counts < 0 or >= 32 undefined), and left shifts drop the bits that leave.
inline int32_t shiftLeft(int32_t x, int32_t n) { return int32_t(uint32_t(x) << (uint32_t(n) & 31u)); }
// Arithmetic: the sign bit fills in from the left (defined for negative x since C++20).
inline int32_t shiftRightArithmetic(int32_t x, int32_t n) { return x >> (uint32_t(n) & 31u); }
// Logical: zeros fill in from the left; the result is unsigned, as `>>>` gives.
inline uint32_t shiftRightLogical(int32_t x, int32_t n) { return uint32_t(x) >> (uint32_t(n) & 31u); }

// ------------------------------------------------------------------------------------ sine, cosine
// The fight and animation code's sine and cosine. The C library's differ between libraries and
// versions (and are not the same in wasm), so these are computed here: x is reduced exactly to
// r = x − n·π/2 with |r| ≲ π/4, carried as a head and a tail, and r goes through a polynomial.
// Results are within 1 ulp of the true value for every double.
namespace trig_detail {

// sin(x + y) for |x| ≲ π/4, |y| below half an ulp of x. The polynomial is the Taylor series to
// x^17: on this interval the next term is below 2^-62 of the result. Coefficients are 1/n!, each
// computed once, exactly rounded (n! is exact in a double up to 18!).
constexpr double invFactorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return 1.0 / f;
}
inline double kernelSin(double x, double y) {
  constexpr double s1 = -invFactorial(3), s2 = invFactorial(5), s3 = -invFactorial(7), s4 = invFactorial(9),
                   s5 = -invFactorial(11), s6 = invFactorial(13), s7 = -invFactorial(15), s8 = invFactorial(17);
  const double z = x * x, v = z * x;
  const double r = s2 + z * (s3 + z * (s4 + z * (s5 + z * (s6 + z * (s7 + z * s8)))));
  // x + v·(s1 + z·r) + y·cos x, with cos x ≈ 1 − z/2 for the tail; x is added last so its bits
  // are not rounded away by the smaller terms.
  return x - ((z * (0.5 * y - v * r) - y) - v * s1);
}

// cos(x + y) for |x| ≲ π/4: the Taylor series to x^18 (next term below 2^-60 of the result).
// 1 − x²/2 loses bits when x²/2 is near 0.3, so its rounding error is recovered and added back.
inline double kernelCos(double x, double y) {
  constexpr double c1 = invFactorial(4), c2 = -invFactorial(6), c3 = invFactorial(8), c4 = -invFactorial(10),
                   c5 = invFactorial(12), c6 = -invFactorial(14), c7 = invFactorial(16), c8 = -invFactorial(18);
  const double z = x * x;
  const double r = z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * (c6 + z * (c7 + z * c8)))))));
  const double hz = 0.5 * z, w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// π/2 in pieces: p1 holds its leading 33 bits, p2 and p3 the next 33 each, so n·pk is exact for
// |n| ≤ 2^20; pkTail is what is left after pk, rounded.
inline constexpr double kPio2_1 = 0x1.921fb544p+0, kPio2_1Tail = 0x1.0b4611a626331p-34;
inline constexpr double kPio2_2 = 0x1.0b4611a6p-34, kPio2_2Tail = 0x1.3198a2e037073p-69;
inline constexpr double kPio2_3 = 0x1.3198a2ep-69, kPio2_3Tail = 0x1.b839a252049c1p-104;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
inline constexpr double kPiOver4 = 0x1.921fb54442d18p-1;
// Up to here the pieces of π/2 reduce exactly; beyond, the bits of 2/π do.
inline constexpr double kMediumLimit = 0x1.921fb6p+20;

// The first 1280 bits of the fraction of 2/π, most significant first: enough for the largest
// double (exponent 1023) plus the 192-bit window reduceHuge multiplies by.
inline constexpr uint64_t kTwoOverPiBits[20] = {
    0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561,
    0xB7246E3A424DD2E0, 0x06492EEA09D1921C, 0xFE1DEB1CB129A73E, 0xE88235F52EBB4484,
    0xE99C7026B45F7E41, 0x3991D639835339F4, 0x9C845F8BBDF9283B, 0x1FF897FFDE05980F,
    0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D, 0x7527BAC7EBE5F17B,
    0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB, 0xF0CFBC209AF4361D,
};

// 64 bits of 2/π's fraction starting at bit `pos` (0 is the first after the point); bits before
// the point and past the table read as 0.
inline uint64_t twoOverPiBitsAt(int pos) {
  constexpr int n = int(sizeof kTwoOverPiBits / sizeof kTwoOverPiBits[0]);
  if (pos <= -64) return 0;
  if (pos < 0) return twoOverPiBitsAt(0) >> -pos;
  const int q = pos / 64, s = pos % 64;
  const uint64_t hi = q < n ? kTwoOverPiBits[q] : 0, lo = q + 1 < n ? kTwoOverPiBits[q + 1] : 0;
  return s ? (hi << s) | (lo >> (64 - s)) : hi;
}

struct Reduced {
  int quadrant;  // n mod 4
  double hi, lo;  // r = hi + lo, |r| ≲ π/4
};

inline int exponentOf(double x) { return std::ilogb(x); }

// |x| < kMediumLimit: n = nearest(x·2/π) fits in 21 bits, so n·pk is exact and x − n·p1 loses
// nothing (the two are within a factor of two). Later pieces join only when the difference
// cancelled so many bits that the tail of the previous piece would show.
inline Reduced reduceMedium(double x) {
  const double fn = std::floor(x * kTwoOverPi + 0.5);
  double r = x - fn * kPio2_1;
  double w = fn * kPio2_1Tail;
  double y0 = r - w;
  const int ex = exponentOf(x);
  if (y0 == 0 || ex - exponentOf(y0) > 16) {
    double t = r;
    w = fn * kPio2_2;
    r = t - w;
    w = fn * kPio2_2Tail - ((t - r) - w);
    y0 = r - w;
    if (y0 == 0 || ex - exponentOf(y0) > 49) {
      t = r;
      w = fn * kPio2_3;
      r = t - w;
      w = fn * kPio2_3Tail - ((t - r) - w);
      y0 = r - w;
    }
  }
  const double y1 = (r - y0) - w;
  return {int(int64_t(fn) & 3), y0, y1};
}

// |x| ≥ kMediumLimit (finite). With x = m·2^e (m a 53-bit integer), x·2/π mod 4 only depends on
// the bits of 2/π from 2^(1−e) on: the earlier ones give multiples of 4. m times a 192-bit
// window of them, modulo 2^192, holds the quadrant in its top two bits and r/(π/2) in the rest,
// with more than 120 bits to spare after the worst cancellation a double can cause.
inline Reduced reduceHuge(double x) {
  int ex = 0;
  const double frac = std::frexp(std::fabs(x), &ex);  // |x| = frac·2^ex, frac in [0.5, 1)
  const uint64_t m = uint64_t(std::ldexp(frac, 53));    // exact
  const int e = ex - 53;
  const int start = e - 2;  // bit 2^-(e-1) of 2/π, counted from 0
  const uint64_t win[3] = {twoOverPiBitsAt(start), twoOverPiBitsAt(start + 64), twoOverPiBitsAt(start + 128)};
  uint64_t p[3];
  unsigned __int128 carry = 0;
  for (int k = 2; k >= 0; --k) {
    const unsigned __int128 t = (unsigned __int128)win[k] * m + carry;
    p[k] = uint64_t(t);
    carry = t >> 64;
  }
  int quadrant = int(p[0] >> 62);
  // The fraction f in [0, 1) as 192 bits; past one half, r is negative and n one more.
  uint64_t f[3] = {(p[0] << 2) | (p[1] >> 62), (p[1] << 2) | (p[2] >> 62), p[2] << 2};
  bool negative = false;
  if (f[0] >> 63) {
    negative = true;
    quadrant += 1;
    // f ← 2^192 − f
    f[2] = ~f[2] + 1;
    f[1] = ~f[1] + (f[2] == 0 ? 1 : 0);
    f[0] = ~f[0] + (f[2] == 0 && f[1] == 0 ? 1 : 0);
  }
  // Normalise so that the top bit is set; at most ~64 leading zeros are possible for a double.
  int shift = 0;
  while (f[0] == 0 && shift < 128) {
    f[0] = f[1], f[1] = f[2], f[2] = 0;
    shift += 64;
  }
  if (f[0] == 0) return {quadrant & 3, 0.0, 0.0};
  int lz = 0;
  while (!(f[0] >> 63)) {
    f[0] = (f[0] << 1) | (f[1] >> 63);
    f[1] = (f[1] << 1) | (f[2] >> 63);
    f[2] <<= 1;
    ++lz;
  }
  shift += lz;
  // |f| = (f0·2^64 + f1)·2^-(128+shift), split into a 26-bit head and the rest; the head times
  // the 27-bit head of π/2 is exact.
  const double scale = std::ldexp(1.0, -128 - shift);
  const double head = double(f[0] >> 38) * (scale * 0x1p102);  // top 26 bits
  const double rest = (double(f[0] & ((uint64_t(1) << 38) - 1)) * 0x1p64 + double(f[1])) * scale;
  constexpr double kPio2Head = 0x1.921fb54p+0, kPio2Tail = 0x1.10b4611a62633p-30;
  const double a = head * kPio2Head;
  const double b = head * kPio2Tail + rest * (kPio2Head + kPio2Tail);
  double hi = a + b;
  double lo = b - (hi - a);
  if (negative) hi = -hi, lo = -lo;
  if (x < 0) hi = -hi, lo = -lo, quadrant = -quadrant;
  return {quadrant & 3, hi, lo};
}

inline Reduced reduce(double x) { return std::fabs(x) < kMediumLimit ? reduceMedium(x) : reduceHuge(x); }

}  // namespace trig_detail

// sin and cos of any double; NaN (always the same quiet NaN, so the bits agree across builds) for
// NaN and the infinities. sin keeps the sign of zero.
inline double sin(double x) {
  using namespace trig_detail;
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) < 0x1p-27) return x;  // sin x = x to the last bit; also keeps −0
  if (std::fabs(x) <= kPiOver4) return kernelSin(x, 0.0);
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return kernelSin(r.hi, r.lo);
    case 1: return kernelCos(r.hi, r.lo);
    case 2: return -kernelSin(r.hi, r.lo);
    default: return -kernelCos(r.hi, r.lo);
  }
}

inline double cos(double x) {
  using namespace trig_detail;
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) <= kPiOver4) return kernelCos(x, 0.0);
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return kernelCos(r.hi, r.lo);
    case 1: return -kernelSin(r.hi, r.lo);
    case 2: return -kernelCos(r.hi, r.lo);
    default: return kernelSin(r.hi, r.lo);
  }
}

}  // namespace icx::core
