#include "core/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace icx::core {
namespace {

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
  EXPECT_EQ(jsTrunc(2.75f), 2);
  EXPECT_EQ(jsTrunc(-3e9f), int32_t(1294967296));
}

}  // namespace
}  // namespace icx::core
