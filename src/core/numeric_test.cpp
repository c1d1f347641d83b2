/*
 * Tests the core numeric helpers: rounding where halves go toward +infinity, JavaScript-style
 * truncation and ToInt32/ToUint32 wrapping, 32-bit shifts whose counts are taken modulo 32, and
 * sine and cosine. Most tests hold a table of inputs and expected outputs and loop over it,
 * printing the input or the case name on failure. The sin/cos tests check exact signed zeros and
 * the NaN bit pattern, stay within one ulp of the long double library over fixed, swept and random
 * arguments, and pin exact result bits. bitsOf and ulpsFrom are local helpers that the sin/cos
 * tests share.
 */
#include "core/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace icx::core {
namespace {

// Cases target rounding edges. 0.49999999999999994 is the largest double below 0.5, where floor(x
// + 0.5) would give 1 because the sum rounds up to 1.0. 4503599627370497 is 2^52 + 1, where x +
// 0.5 would round to 2^52 + 2. -14.5·256 and 1.1484375·256 are exact integers (-3712 and 294) and
// must stay unchanged. EXPECT_EQ compares with ==, so the -0.0 case passes whether or not the sign
// survives.
TEST(RoundHalfUp, HalvesGoTowardPlusInfinity) {
  struct Case {
    double in, out;
  } cases[] = {{2.5, 3},   {-2.5, -2},  {0.5, 1},    {-0.5, 0},    {1.4999, 1}, {-1.5001, -2},
               {-14.5 * 256, -3712}, {-3712.5, -3712}, {1.1484375 * 256, 294}, {0.49999999999999994, 0},
               {4503599627370497.0, 4503599627370497.0}, {-0.0, 0}, {7, 7}};
  for (auto c : cases) EXPECT_EQ(roundHalfUp(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isnan(roundHalfUp(NAN)));
  EXPECT_EQ(roundHalfUp(INFINITY), INFINITY);
  EXPECT_EQ(roundHalfUp(-INFINITY), -INFINITY);
}

// Truncation happens first, then the result wraps modulo 2^32 into int32. For example,
// 4294967297.5 truncates to 4294967297, which is 2^32 + 1, giving 1. -2147483649 wraps to
// 2147483647. NaN and both infinities give 0.
TEST(JsTrunc, TruncatesTowardZeroAndWrapsLikeToInt32) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {{1.9, 1},
               {-1.9, -1},
               {0.0, 0},
               {-0.0, 0},
               {2147483647.0, 2147483647},
               {-2147483648.0, std::numeric_limits<int32_t>::min()},
               {2147483648.0, std::numeric_limits<int32_t>::min()},
               {4294967296.0, 0},
               {4294967297.5, 1},
               {-2147483649.0, 2147483647},
               {-4294967295.0, 1},
               {1e20, int32_t(1661992960)},
               {std::numeric_limits<double>::max(), 0}};
  for (auto c : cases) EXPECT_EQ(jsTrunc(c.in), c.out) << c.in;
  EXPECT_EQ(jsTrunc(NAN), 0);
  EXPECT_EQ(jsTrunc(INFINITY), 0);
  EXPECT_EQ(jsTrunc(-INFINITY), 0);
  // Float arguments also work: -3e9f is exact as a float, and -3000000000 + 2^32 = 1294967296.
  EXPECT_EQ(jsTrunc(2.75f), 2);
  EXPECT_EQ(jsTrunc(-3e9f), int32_t(1294967296));
}

// toUint32 and toInt32 produce the same 32 bits read two ways. For example, -3.99 truncates to -3,
// which is 4294967293 unsigned and -3 signed. 2^53 + 2 and the largest double both have a multiple
// of 2^32 in their high part, so only the low bits (2 and 0) remain. Any value that truncates to
// zero, such as the smallest subnormal, gives 0.
TEST(ToInt32, WrapsEveryDoubleModulo2To32) {
  struct Case {
    const char* name;
    double in;
    uint32_t u;
    int32_t i;
  } cases[] = {
      {"fraction", 3.99, 3, 3},
      {"negative fraction", -3.99, 4294967293u, -3},
      {"minus zero", -0.0, 0, 0},
      {"largest uint32", 4294967295.0, 4294967295u, -1},
      {"2^32 wraps to 0", 4294967296.0, 0, 0},
      {"2^31", 2147483648.0, 2147483648u, std::numeric_limits<int32_t>::min()},
      {"-2^31", -2147483648.0, 2147483648u, std::numeric_limits<int32_t>::min()},
      {"-2^31 - 1", -2147483649.0, 2147483647u, 2147483647},
      {"-2^32 - 1", -4294967297.0, 4294967295u, -1},
      {"1e20", 1e20, 1661992960u, 1661992960},
      {"-1e20", -1e20, 2632974336u, -1661992960},
      {"2^53 + 2", 9007199254740994.0, 2, 2},
      {"largest double", std::numeric_limits<double>::max(), 0, 0},
      {"smallest subnormal", std::numeric_limits<double>::denorm_min(), 0, 0},
      {"NaN", NAN, 0, 0},
      {"+inf", INFINITY, 0, 0},
      {"-inf", -INFINITY, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUint32(c.in), c.u) << c.name;
    EXPECT_EQ(toInt32(c.in), c.i) << c.name;
  }
}

// Only the low 5 bits of the count are used, so -1 acts as 31, 33 as 1, and 32 and -32 as 0. A
// left shift drops the bits that leave the top: 0x40000001 << 2 keeps only 4. An arithmetic right
// shift copies the sign, while a logical right shift reads the value as unsigned, so -8 gives
// 0x7FFFFFFC.
TEST(Shifts, CountsAreTakenModulo32) {
  struct Case {
    const char* name;
    int32_t x, n;
    int32_t left, arithmetic;
    uint32_t logical;
  } cases[] = {
      {"plain", 5, 1, 10, 2, 2u},
      {"negative value", -8, 1, -16, -4, 0x7FFFFFFCu},
      {"count 0", -1, 0, -1, -1, 0xFFFFFFFFu},
      {"count 31", -1, 31, std::numeric_limits<int32_t>::min(), -1, 1u},
      {"count 32 is 0", 7, 32, 7, 7, 7u},
      {"count 33 is 1", -8, 33, -16, -4, 0x7FFFFFFCu},
      {"count -1 is 31", 1, -1, std::numeric_limits<int32_t>::min(), 0, 0u},
      {"count -32 is 0", 9, -32, 9, 9, 9u},
      {"left drops the bits that leave", 0x40000001, 2, 4, 0x10000000, 0x10000000u},
      {"int32 min", std::numeric_limits<int32_t>::min(), 4, 0, -0x08000000, 0x08000000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shiftLeft(c.x, c.n), c.left) << c.name;
    EXPECT_EQ(shiftRightArithmetic(c.x, c.n), c.arithmetic) << c.name;
    EXPECT_EQ(shiftRightLogical(c.x, c.n), c.logical) << c.name;
  }
}

// Comparing bits instead of values tells -0.0 apart from 0.0 and distinguishes NaN bit patterns,
// which == cannot do.
uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

// Distance in units of the last place of the double nearest the reference.
double ulpsFrom(double got, long double ref) {
  const double r = std::fabs(double(ref));
  // The ulp is the gap above the reference rounded to double. A zero reference has no such gap, so
  // the smallest subnormal is used instead.
  const double ulp = r == 0 ? std::numeric_limits<double>::denorm_min() : std::nextafter(r, INFINITY) - r;
  return double(std::fabs((long double)got - ref) / ulp);
}

TEST(SinCos, ExactAtZeroAndUndefinedArgumentsGiveOneNaN) {
  // The sign of zero must survive: sin(-0.0) has to be -0.0 bit for bit.
  EXPECT_EQ(bitsOf(sin(0.0)), bitsOf(0.0));
  EXPECT_EQ(bitsOf(sin(-0.0)), bitsOf(-0.0));
  EXPECT_EQ(cos(0.0), 1.0);
  EXPECT_EQ(cos(-0.0), 1.0);
  EXPECT_EQ(sin(1e-300), 1e-300);  // tiny arguments are their own sine
  EXPECT_EQ(sin(-0x1p-30), -0x1p-30);
  // All four undefined inputs, including a negative NaN, must give exactly the bits of the default
  // quiet NaN.
  const uint64_t nan = bitsOf(std::numeric_limits<double>::quiet_NaN());
  for (double x : {double(NAN), -double(NAN), double(INFINITY), -double(INFINITY)}) {
    EXPECT_EQ(bitsOf(sin(x)), nan) << x;
    EXPECT_EQ(bitsOf(cos(x)), nan) << x;
  }
}

// The long double library functions reduce exactly and carry 11 more bits: a reference for the last
// bit. Arguments cover the polynomial's interval, each reduction path and its borders, huge values
// and doubles next to multiples of π/2, where the reduction cancels most bits.
TEST(SinCos, WithinOneUlpOfTheLongDoubleReference) {
  std::vector<double> args = {0x1p-27,
                              0x1.921fb54442d18p-1,  // π/4 and its neighbours: the kernel's border
                              0x1.921fb54442d19p-1,
                              0x1.921fb54442d17p-1,
                              1.0,
                              2.0,
                              3.0,
                              4.0,
                              100.0,
                              1e6,
                              0x1.921fb6p+20,  // the border between the two reductions
                              0x1.921fb5fffffffp+20,
                              1e22,
                              1e300,
                              6381956970095103.0 * 0x1p797,  // the double closest to a multiple of π/2
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(),
                              0x1p1000,
                              0x1p-1000};
  // Multiples of the double nearest π/2, from 1 to 2000, plus the neighbour on each side. Near
  // these points the reduced argument is tiny and cancels most bits.
  for (int k = 1; k <= 2000; ++k) {
    const double near = k * 0x1.921fb54442d18p+0;
    args.insert(args.end(), {near, std::nextafter(near, 0.0), std::nextafter(near, INFINITY)});
  }
  // Large magnitudes rounded to a multiple of that π/2 double: the same cancellation at far larger
  // arguments.
  for (double k : {1e8, 1e12, 1e15, 1e18}) args.push_back(std::nearbyint(k / 0x1.921fb54442d18p+0) * 0x1.921fb54442d18p+0);
  // A fixed seed keeps the random arguments identical on every run, so a failure can be
  // reproduced.
  std::mt19937_64 gen(12);
  // gen() >> 11 keeps 53 random bits, and ldexp(..., -53) turns them into [0, 1). Scaling by 64
  // and subtracting 32 spreads the values over [-32, 32), which exercises the common reduction
  // range.
  for (int i = 0; i < 20000; ++i) args.push_back(std::ldexp(double(gen() >> 11), -53) * 64 - 32);
  for (int i = 0; i < 20000; ++i) {  // every finite bit pattern is equally likely: all exponents
    const double x = std::bit_cast<double>(gen());
    if (std::isfinite(x)) args.push_back(x);
  }
  for (double a : args) {
    // Each argument is also checked negated, covering the odd and even symmetry.
    for (double x : {a, -a}) {
      // ASSERT stops at the first failure. hexfloat prints the argument exactly, so it can be
      // pasted back into a case.
      ASSERT_LE(ulpsFrom(sin(x), sinl((long double)x)), 1.0) << std::hexfloat << x;
      ASSERT_LE(ulpsFrom(cos(x), cosl((long double)x)), 1.0) << std::hexfloat << x;
    }
  }
}

// These bits must never change: replays and fights depend on them in every build. Below 2^20·π/2
// they are the classic double-precision results bit for bit; the cases walk its branch points
// (π/4 on the high word, 0.3 and 0.78125 in the cosine kernel, 3π/4, the medium reduction).
TEST(SinCos, PinnedBits) {
  struct Case {
    double x;
    uint64_t sin, cos;
  } cases[] = {
      {1.0, 0x3FEAED548F090CEE, 0x3FE14A280FB5068C},
      {-2.5, 0xBFE326AF0DCFCAB0, 0xBFE9A2F7EF858B7D},
      {4.0, 0xBFE837B9DDDC1EAE, 0xBFE4EAA606DB24C1},
      {100.0, 0xBFE03425B78C4DB8, 0x3FEB981DBF665FDF},
      {0x1.921fb54442d18p+0, 0x3FF0000000000000, 0x3C91A62633145C07},
      {0x1.921fb6p+20, 0x3FA7758B5F08054E, 0x3FEFF76583DD002C},
      {1e22, 0xBFEB453AB76BF397, 0x3FE0BE2CEF01C8F4},
      {6381956970095103.0 * 0x1p797, 0x3FF0000000000000, 0xBC214AE72E6BA22F},
      {std::numeric_limits<double>::max(), 0x3F7452FC98B34E97, 0xBFEFFFE62ECFAB75},
      {0.3, 0x3FD2E9CD95BABA33, 0x3FEE921DD42F09BA},
      {0x1.921fb54442d18p-1, 0x3FE6A09E667F3BCC, 0x3FE6A09E667F3BCD},
      {0x1.921fb54442d19p-1, 0x3FE6A09E667F3BCD, 0x3FE6A09E667F3BCC},
      {0.7853981852531433, 0x3FE6A09E6ECB41FE, 0x3FE6A09E5E333598},  // above π/4, same high word
      {2.356194490192345, 0x3FE6A09E667F3BCD, 0xBFE6A09E667F3BCC},
      {0x1.921fb54442d18p+1, 0x3CA1A62633145C07, 0xBFF0000000000000},
      {100000.123, 0xBFB64E5854BDDF2C, 0xBFEFE0D7E2821D1A},
      {-823549.5, 0x3FC4F8BACD318ED0, 0x3FEF914CCF71FCCC},
      {1647099.0, 0xBFD4B02E5BE91E9E, 0x3FEE4831257A62DA},
  };
  // Each expected value is the raw 64-bit pattern of the result, compared through bitsOf.
  for (const auto& c : cases) {
    EXPECT_EQ(bitsOf(sin(c.x)), c.sin) << std::hexfloat << c.x;
    EXPECT_EQ(bitsOf(cos(c.x)), c.cos) << std::hexfloat << c.x;
  }
}

}  // namespace
}  // namespace icx::core
