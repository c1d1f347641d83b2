#pragma once
// Numeric helpers with the original game's arithmetic, one definition for the whole project. Every
// function here gives the same bits natively and in wasm: only + - * / and sqrt (exactly rounded by
// IEEE 754, with fused multiply-add turned off by the build) and integer arithmetic are used.
#include <cmath>
#include <cstdint>
#include <cstring>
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
// versions (and are not the same in wasm), so these are computed here, the classic double-precision
// way: x is reduced exactly to r = x − n·π/2 with |r| ≲ π/4, carried as a head and a tail, and r goes
// through the classic minimax kernel polynomials. The branch points (on the high 32 bits of x) and
// the order of every operation are part of the result: each one decides a last bit somewhere, and
// peers and replays depend on those bits. Results are within 1 ulp of the true value.
namespace trig_detail {

// A double's bits and back (memcpy: the web build's library has no std::bit_cast).
inline uint64_t bitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline double fromBits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// The high 32 bits of |x|: the classic branch points compare against them.
inline uint32_t highWord(double x) { return uint32_t(bitsOf(x) >> 32) & 0x7fffffffu; }

// sin(x + y) for |x| ≲ π/4, y the tail of x (0 when x is exact: `hasTail` false). Minimax
// polynomial in x² of degree 6 beside x: error below 2^-58 on the interval.
inline double kernelSin(double x, double y, bool hasTail) {
  constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                   s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                   s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
  if (highWord(x) < 0x3e400000u) return x;  // |x| < 2^-27: sin x = x to the last bit; keeps −0
  const double z = x * x, v = z * x;
  const double r = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
  if (!hasTail) return x + v * (s1 + z * r);
  // With a tail: x + v·(s1 + z·r) + y·cos x, cos x ≈ 1 − z/2; x is added last.
  return x - ((z * (0.5 * y - v * r) - y) - v * s1);
}

// cos(x + y) for |x| ≲ π/4. 1 − z/2 loses bits once z/2 nears 0.3, so there a quarter of z/2,
// qx, cut to its high 32 bits (exact to subtract from 1), is taken out first.
inline double kernelCos(double x, double y) {
  constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                   c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                   c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
  const uint32_t ix = highWord(x);
  if (ix < 0x3e400000u) return 1.0;  // |x| < 2^-27
  const double z = x * x;
  const double r = z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
  if (ix < 0x3fd33333u) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  const double qx = ix > 0x3fe90000u ? 0.28125 : fromBits(uint64_t(ix - 0x00200000u) << 32);  // x/4
  const double hz = 0.5 * z - qx, a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

// π/2 in pieces: p1 holds its leading 33 bits, p2 and p3 the next 33 each, so n·pk is exact for
// |n| ≤ 2^20; pkTail is what is left after pk, rounded.
inline constexpr double kPio2_1 = 0x1.921fb544p+0, kPio2_1Tail = 0x1.0b4611a626331p-34;
inline constexpr double kPio2_2 = 0x1.0b4611a6p-34, kPio2_2Tail = 0x1.3198a2e037073p-69;
inline constexpr double kPio2_3 = 0x1.3198a2ep-69, kPio2_3Tail = 0x1.b839a252049c1p-104;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Up to here the pieces of π/2 reduce exactly; beyond, the bits of 2/π do.
inline constexpr uint32_t kMediumLimitHigh = 0x413921fbu;  // |x| ≲ 2^20·π/2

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

inline int exponentOf(double x) { return int((bitsOf(x) >> 52) & 0x7ff); }

// π/4 < |x| ≲ 2^20·π/2. Worked on |x|, the sign put back at the end. Below 3π/4, n is ±1; there
// and elsewhere n·p1 is exact (n has at most 21 bits) and |x| − n·p1 loses nothing. The next
// pieces join only when that difference cancelled so many bits that the previous tail would show.
inline Reduced reduceMedium(double x) {
  const uint32_t ix = highWord(x);
  const double t = std::fabs(x);
  double y0, y1;
  int n;
  if (ix < 0x4002d97cu) {  // |x| < 3π/4
    n = 1;
    double z = t - kPio2_1;
    if (ix != 0x3ff921fbu) {
      y0 = z - kPio2_1Tail;
      y1 = (z - y0) - kPio2_1Tail;
    } else {  // near π/2: 33 more bits of π/2
      z -= kPio2_2;
      y0 = z - kPio2_2Tail;
      y1 = (z - y0) - kPio2_2Tail;
    }
  } else {
    n = int32_t(t * kTwoOverPi + 0.5);
    const double fn = n;
    double r = t - fn * kPio2_1;
    double w = fn * kPio2_1Tail;
    y0 = r - w;
    const int ex = int(ix >> 20);
    if (ex - exponentOf(y0) > 16) {
      double u = r;
      w = fn * kPio2_2;
      r = u - w;
      w = fn * kPio2_2Tail - ((u - r) - w);
      y0 = r - w;
      if (ex - exponentOf(y0) > 49) {
        u = r;
        w = fn * kPio2_3;
        r = u - w;
        w = fn * kPio2_3Tail - ((u - r) - w);
        y0 = r - w;
      }
    }
    y1 = (r - y0) - w;
  }
  if (x < 0) return {(-n) & 3, -y0, -y1};
  return {n & 3, y0, y1};
}

// |x| ≳ 2^20·π/2 (finite). With x = m·2^e (m a 53-bit integer), x·2/π mod 4 only depends on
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

inline Reduced reduce(double x) { return highWord(x) <= kMediumLimitHigh ? reduceMedium(x) : reduceHuge(x); }

}  // namespace trig_detail

// sin and cos of any double; NaN (always the same quiet NaN, so the bits agree across builds) for
// NaN and the infinities. sin keeps the sign of zero.
inline double sin(double x) {
  using namespace trig_detail;
  const uint32_t ix = highWord(x);
  if (ix <= 0x3fe921fbu) return kernelSin(x, 0.0, false);  // |x| ≲ π/4
  if (ix >= 0x7ff00000u) return std::numeric_limits<double>::quiet_NaN();
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return kernelSin(r.hi, r.lo, true);
    case 1: return kernelCos(r.hi, r.lo);
    case 2: return -kernelSin(r.hi, r.lo, true);
    default: return -kernelCos(r.hi, r.lo);
  }
}

inline double cos(double x) {
  using namespace trig_detail;
  const uint32_t ix = highWord(x);
  if (ix <= 0x3fe921fbu) return kernelCos(x, 0.0);
  if (ix >= 0x7ff00000u) return std::numeric_limits<double>::quiet_NaN();
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return kernelCos(r.hi, r.lo);
    case 1: return -kernelSin(r.hi, r.lo, true);
    case 2: return -kernelCos(r.hi, r.lo);
    default: return kernelSin(r.hi, r.lo, true);
  }
}

}  // namespace icx::core
