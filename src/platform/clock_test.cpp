/*
 * Checks that SteadyClock starts near zero and never goes back, that ManualClock moves only
 * through set and advance, and that ManualFrameScheduler runs each request at most once.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/frame_scheduler.h"

namespace icx::platform {
namespace {

TEST(SteadyClock, StartsNearZeroAndNeverGoesBack) {
  SteadyClock clock;
  double a = clock.nowMs();
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, 1000.0);
  double b = clock.nowMs();
  EXPECT_GE(b, a);
}

TEST(ManualClock, MovesOnlyWhenTold) {
  ManualClock clock(5);
  EXPECT_EQ(clock.nowMs(), 5.0);
  clock.advance(16.5);
  EXPECT_EQ(clock.nowMs(), 21.5);
  clock.set(100);
  EXPECT_EQ(clock.nowMs(), 100.0);
}

TEST(ManualFrameScheduler, OneShotRequestsLikeAnimationFrames) {
  ManualFrameScheduler scheduler;
  EXPECT_FALSE(scheduler.fire(1));
  std::vector<double> seen;
  scheduler.request([&](double now) { seen.push_back(now); });
  EXPECT_TRUE(scheduler.pending());
  EXPECT_TRUE(scheduler.fire(16));
  // The earlier fire cleared the pending callback, so with no new request nothing runs at 32.
  EXPECT_FALSE(scheduler.fire(32));  // one shot
  scheduler.request([&](double now) { seen.push_back(now); });
  scheduler.cancel();
  EXPECT_FALSE(scheduler.fire(48));
  EXPECT_EQ(seen, std::vector<double>{16});
  // Both requests count even though the cancelled one never fired, so seen holds only 16.
  EXPECT_EQ(scheduler.requests(), 2);
}

}  // namespace
}  // namespace icx::platform
