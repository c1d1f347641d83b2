/*
 * Tests the engine's fixed-step loop against a FakeGame that records each callback, a manual clock
 * and a manual frame scheduler, all held by a Rig. The tests call Engine::advance, frame, idle,
 * start, stop and refresh directly. They check the static and dynamic tick counts, the time still
 * owed to each clock (staticWait, dynamicWait) and the render fraction alpha. The expected numbers
 * pin these rules: a static tick runs only while more than 10 ms is owed, and a dynamic tick only
 * while more than one tick length is owed. Owed time is capped, and each pass runs at most one
 * tick of each kind.
 */
#include "app/engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace icx {
namespace {

using platform::ManualClock;
using platform::ManualFrameScheduler;
using platform::MemoryLogger;

// Records what the loop asks of the game: S static tick, D dynamic tick, P palette, R render.
class FakeGame : public EngineCallbacks {
 public:
  void staticTick() override {
    ++statics;
    log += 'S';
  }
  void dynamicTick() override {
    ++dynamics;
    log += 'D';
  }
  // Counts every query, so tests can check that the engine asks only when a dynamic tick is due;
  // the answer is `ready` as set.
  bool dynamicTickReady() override {
    ++readyQueries;
    return ready;
  }
  // When lengthFn is set it wins over `length`, so a test can change the tick length from the
  // game's own state between passes.
  double msPerDyntick() override { return lengthFn ? lengthFn(*this) : length; }
  void paletteTransform() override { log += 'P'; }
  void renderFrame(double interpolation, double alpha) override {
    // While renderThrows is positive, each render throws once and decrements it, throwing an int
    // instead of a std::exception when throwNonStd holds, so failures can be counted exactly.
    if (renderThrows > 0) {
      --renderThrows;
      if (throwNonStd) throw 42;
      throw std::runtime_error("boom");
    }
    log += 'R';
    lastInterpolation = interpolation;
    lastAlpha = alpha;
  }

  double length = 10;
  std::function<double(const FakeGame&)> lengthFn;
  bool ready = true;
  int renderThrows = 0;
  bool throwNonStd = false;
  int statics = 0, dynamics = 0, readyQueries = 0;
  // Arguments of the last render that did not throw; a failing render leaves them as they were.
  double lastInterpolation = 0, lastAlpha = 0;
  std::string log;
};

// A fresh engine wired to fresh fakes; the fakes are declared before `engine`, so they are built
// before it and destroyed after it.
struct Rig {
  FakeGame game;
  ManualClock clock;
  ManualFrameScheduler scheduler;
  MemoryLogger logger;
  Engine engine{game, clock, &scheduler, logger};
};

TEST(MsPerDyntick, SpeedsOfTheSettings) {
  // Settings gameplay.speed → game speed → tick length.
  const int expected[11] = {48, 44, 40, 36, 32, 28, 24, 20, 16, 12, 8};
  for (int setting = 0; setting <= 10; ++setting) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(msPerDyntick(true, gameSpeedFromSetting(setting), false), expected[setting]);
  }
  EXPECT_EQ(arenaMsPerDyntick(0), 68);  // slow motion can reach it
  EXPECT_EQ(arenaMsPerDyntick(16), 4);
  EXPECT_EQ(arenaMsPerDyntick(17), 1);  // the formula gives 0
  EXPECT_EQ(arenaMsPerDyntick(1000), 1);
  // The extreme ints pin that arena lengths stay between 1 and 68 at both ends of the int range.
  EXPECT_EQ(arenaMsPerDyntick(INT_MAX), 1);
  EXPECT_EQ(arenaMsPerDyntick(-5), 68);
  EXPECT_EQ(arenaMsPerDyntick(INT_MIN), 68);
  // With the first argument false the length is the given value whatever the third argument is;
  // with both true it becomes 1 ms.
  EXPECT_EQ(msPerDyntick(false, 10, false), 10);
  EXPECT_EQ(msPerDyntick(false, 10, true), 10);
  EXPECT_EQ(msPerDyntick(true, 10, true), 1);
}

// One advance call: the tick length, the time owed to each clock before it, the milliseconds
// passed, and the expected tick counts and owed times after it.
struct AdvanceCase {
  const char* name;
  double length;
  double staticWait, dynamicWait;  // before
  double ms;
  int statics, dynamics;
  double staticAfter, dynamicAfter;
};

TEST(EngineAdvance, Table) {
  // Example for 250 ms at 28: both clocks are capped at 100; static drops by 10 nine times to 10,
  // dynamic by 28 three times to 16. At 68 the dynamic cap is 136: one tick leaves 68, which is
  // not more than 68.
  const AdvanceCase cases[] = {
      // A 250 ms stall: at most 100 ms owed to either clock; strict comparisons leave 10 ms.
      {"stall 250 at 28 ms", 28, 0, 0, 250, 9, 3, 10, 16},
      {"stall 250 at 48 ms", 48, 0, 0, 250, 9, 2, 10, 4},
      {"stall 250 at 68 ms: cap 2 x 68", 68, 0, 0, 250, 9, 1, 10, 68},
      {"stall 250 at 8 ms: 11 passes", 8, 0, 0, 250, 9, 11, 10, 12},
      {"stall 250 at 10 ms (menus)", 10, 0, 0, 250, 9, 9, 10, 10},
      {"stall 250 at 1 ms (warp)", 1, 0, 0, 250, 9, 11, 10, 89},
      // Strict comparisons.
      {"exactly 10 owed: no static tick", 28, 0, 0, 10, 0, 0, 10, 10},
      {"just over 10", 28, 0, 0, 10.5, 1, 0, 0.5, 10.5},
      {"exactly one tick length owed", 28, 0, 0, 28, 2, 0, 8, 28},
      {"just over one tick length", 28, 0, 0, 28.25, 2, 1, 8.25, 0.25},
      // Caps: owed time beyond them is dropped.
      {"caps with time already owed", 28, 95, 95, 50, 9, 3, 10, 16},
      {"a frame of 16 ms", 28, 0, 0, 16, 1, 0, 6, 16},
      {"nothing new, ticks still owed", 8, 0, 12, 0, 0, 1, 0, 4},
      {"negative time counts as 0", 28, 5, 5, -50, 0, 0, 5, 5},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.game.length = c.length;
    r.engine.staticWait = c.staticWait;
    r.engine.dynamicWait = c.dynamicWait;
    // At 8 ms, 100 owed would allow 12 ticks, but passes stop after 11 and leave 12; at 1 ms the
    // same limit leaves 89.
    r.engine.advance(c.ms);
    EXPECT_EQ(r.game.statics, c.statics);
    EXPECT_EQ(r.game.dynamics, c.dynamics);
    EXPECT_EQ(r.engine.ticks, static_cast<std::uint64_t>(c.dynamics));
    EXPECT_DOUBLE_EQ(r.engine.staticWait, c.staticAfter);
    EXPECT_DOUBLE_EQ(r.engine.dynamicWait, c.dynamicAfter);
    // alpha is the dynamic time owed divided by the tick length (lengths under 1 count as 1),
    // clamped to 0..1; e.g. 16 owed at 28 gives 4/7.
    EXPECT_DOUBLE_EQ(r.engine.alpha, std::clamp(c.dynamicAfter / std::max(1.0, c.length), 0.0, 1.0));
  }
}

TEST(EngineAdvance, PaletteAfterEveryPassWithATick) {
  Rig r;
  r.game.length = 28;
  r.engine.advance(60);  // 60 static owed, 60 dynamic
  // Passes: static 60→50 with dynamic 60→32, then 40 and 4, then three static-only passes down to
  // 10; every pass with a tick ends with P.
  EXPECT_EQ(r.game.log, "SDPSDPSPSPSP");
  r.game.log.clear();
  r.engine.advance(0);  // 10 and 4 owed: nothing runs, no palette
  EXPECT_EQ(r.game.log, "");
}

TEST(EngineAdvance, TickLengthIsReadAfreshEveryPass) {
  Rig r;
  // 10 ms until the first dynamic tick (a menu), then 28 ms (the arena it switched to).
  r.game.lengthFn = [](const FakeGame& g) { return g.dynamics == 0 ? 10.0 : 28.0; };
  r.engine.dynamicWait = 60;
  r.engine.advance(0);
  EXPECT_EQ(r.game.dynamics, 2);  // 60 → 50 (10 ms) → 22 (28 ms)
  EXPECT_DOUBLE_EQ(r.engine.dynamicWait, 22);
  // alpha uses the length read in the last pass, 28, not the first one.
  EXPECT_DOUBLE_EQ(r.engine.alpha, 22.0 / 28.0);
}

TEST(EngineAdvance, TicksHeldBackWhileNotReady) {
  Rig r;
  r.game.length = 28;
  r.game.ready = false;
  for (int i = 0; i < 20; ++i) r.engine.advance(16);
  EXPECT_EQ(r.game.dynamics, 0);
  EXPECT_GT(r.game.readyQueries, 0);
  EXPECT_EQ(r.game.statics, 31);        // 320 ms of static ticks go on (10 ms left owed)
  EXPECT_DOUBLE_EQ(r.engine.dynamicWait, 100);  // stopped growing at its cap
  EXPECT_DOUBLE_EQ(r.engine.alpha, 1);
  r.game.ready = true;
  // Once ready, the capped 100 ms runs ticks at 28 ms: 100 → 72 → 44 → 16.
  r.engine.advance(0);
  EXPECT_EQ(r.game.dynamics, 3);
  EXPECT_DOUBLE_EQ(r.engine.dynamicWait, 16);
}

TEST(EngineAdvance, ReadyIsAskedOnlyWhenADynamicTickIsDue) {
  Rig r;
  r.game.length = 28;
  // 20 ms is less than one 28 ms tick, so readiness is not asked; the next 10 ms reach 30, which
  // crosses it and asks exactly once.
  r.engine.advance(20);
  EXPECT_EQ(r.game.readyQueries, 0);
  r.engine.advance(10);
  EXPECT_EQ(r.game.readyQueries, 1);
}

TEST(EngineAdvance, ZeroOrOddTickLengthsStayBounded) {
  for (double len : {0.0, -5.0, std::nan("")}) {
    SCOPED_TRACE(len);
    Rig r;
    r.game.length = len;
    // With zero, negative or NaN lengths, the 11-pass limit still bounds the dynamic ticks and
    // alpha stays within 0..1.
    r.engine.advance(1000);
    EXPECT_LE(r.game.dynamics, 11);
    EXPECT_GE(r.engine.alpha, 0.0);
    EXPECT_LE(r.engine.alpha, 1.0);
  }
}

TEST(EngineAdvance, SameTicksPerSecondAtEveryDisplayRate) {
  for (double hz : {60.0, 120.0, 144.0, 30.0}) {
    SCOPED_TRACE(hz);
    Rig r;
    r.game.length = 28;
    r.engine.start();
    const int frames = static_cast<int>(hz * 10);  // ten seconds
    // Refreshes are spaced 1000/hz ms apart for ten seconds. So 10 ms static ticks give about 1000
    // and 28 ms dynamic ticks about 357 at any rate; each fired refresh counts one frame.
    for (int i = 1; i <= frames; ++i) r.scheduler.fire(i * 1000.0 / hz);
    EXPECT_NEAR(r.game.statics, 1000, 1);
    EXPECT_NEAR(r.game.dynamics, 10000 / 28, 1);
    EXPECT_EQ(r.engine.frames, static_cast<std::uint64_t>(frames));
  }
}

TEST(EngineFrame, PausedOrWaitingFramesRenderWithoutTime) {
  Rig r;
  r.game.length = 28;
  r.engine.last = 0;
  r.engine.paused = true;
  // A paused frame renders and moves `last` to its time without owing any, so the 500 ms since 0
  // are lost.
  r.engine.frame(500);
  EXPECT_EQ(r.game.log, "R");
  EXPECT_DOUBLE_EQ(r.engine.last, 500);
  r.engine.paused = false;
  r.engine.waiting = true;
  r.engine.frame(1000);
  EXPECT_EQ(r.game.log, "RR");
  r.engine.waiting = false;
  r.engine.frame(1016);  // the paused time is not made up
  // Only the 16 ms since 1000 count: one static tick with 6 ms left. Paused and waiting frames
  // still add to `frames`.
  EXPECT_EQ(r.game.statics, 1);
  EXPECT_EQ(r.engine.frames, 3u);
}

TEST(EngineFrame, InterpolationFactorFollowsTheSwitch) {
  Rig r;
  r.game.length = 28;
  r.engine.frame(14);
  // With interpolate off the game gets -1 as the factor and alpha separately: 14 owed at 28 ms
  // gives 0.5.
  EXPECT_DOUBLE_EQ(r.game.lastInterpolation, -1);
  EXPECT_DOUBLE_EQ(r.game.lastAlpha, 0.5);
  r.engine.interpolate = true;
  r.engine.frame(21);
  // Switched on, the factor equals alpha: 7 more ms make 21 owed, and 21/28 = 0.75.
  EXPECT_DOUBLE_EQ(r.game.lastInterpolation, 0.75);
  EXPECT_DOUBLE_EQ(r.game.lastAlpha, 0.75);
}

TEST(EngineFrame, RefreshBeforeStartTimeCountsAsNoTime) {
  Rig r;
  r.clock.set(1000);
  r.engine.start();
  r.scheduler.fire(995);  // the refresh's time precedes the time start() read
  EXPECT_DOUBLE_EQ(r.engine.staticWait, 0);
  EXPECT_DOUBLE_EQ(r.engine.last, 995);
  // From 995 to 1011 is 16 ms, giving one static tick: the early refresh moved `last` back instead
  // of owing negative time.
  r.scheduler.fire(1011);
  EXPECT_EQ(r.game.statics, 1);
}

TEST(EngineIdle, CatchesUpInSlicesOfAtMost16Ms) {
  // 40 ms hidden at 28 ms ticks: slices 16, 16, 8.
  Rig r;
  r.game.length = 28;
  // Static: 16 runs one tick to 6, 6+16=22 runs two to 2, 2+8=10 runs none. Dynamic: 16, then 32
  // runs one to 4, then 12.
  r.engine.idle(40);
  EXPECT_EQ(r.game.statics, 3);
  EXPECT_EQ(r.game.dynamics, 1);
  EXPECT_DOUBLE_EQ(r.engine.staticWait, 10);
  EXPECT_DOUBLE_EQ(r.engine.dynamicWait, 12);
  EXPECT_DOUBLE_EQ(r.engine.last, 40);
}

TEST(EngineIdle, AtMost1000MsAndAsManyTicksAsFramesWouldRun) {
  Rig idle, frames;
  idle.game.length = frames.game.length = 28;
  idle.engine.idle(5000);  // 4000 ms are dropped
  // 62 frames of 16 ms and one of 8 cover the same 1000 ms in the same slices idle uses; both end
  // with 99 static ticks (10 ms left) and 35 dynamic ones.
  for (int i = 1; i <= 62; ++i) frames.engine.advance(16);
  frames.engine.advance(8);
  EXPECT_EQ(idle.game.statics, frames.game.statics);
  EXPECT_EQ(idle.game.dynamics, frames.game.dynamics);
  EXPECT_EQ(idle.game.statics, 99);
  EXPECT_EQ(idle.game.dynamics, 35);
  EXPECT_DOUBLE_EQ(idle.engine.last, 5000);
  // One advance of the same time would have run far fewer ticks (the caps).
  Rig once;
  once.game.length = 28;
  // One advance caps owed time at 100 ms, so it runs only 9 static ticks.
  once.engine.advance(1000);
  EXPECT_EQ(once.game.statics, 9);
}

TEST(EngineIdle, ClearsWaitingAndDoesNothingWhilePaused) {
  Rig r;
  r.engine.waiting = true;
  r.engine.paused = true;
  // idle clears waiting even while paused, and a paused idle only moves `last`.
  r.engine.idle(300);
  EXPECT_FALSE(r.engine.waiting);
  EXPECT_EQ(r.game.statics, 0);
  EXPECT_DOUBLE_EQ(r.engine.last, 300);
  r.engine.paused = false;
  r.engine.idle(290);  // a clock going back does nothing
  EXPECT_EQ(r.game.statics, 0);
  // Five static ticks mean 60 ms were counted, so the backwards idle had moved `last` to 290.
  r.engine.idle(350);
  EXPECT_EQ(r.game.statics, 5);
}

TEST(EngineLoop, StartSchedulesOnceAndEveryRefreshReschedulesItself) {
  Rig r;
  r.clock.set(250);
  r.engine.start();
  EXPECT_TRUE(r.engine.running());
  EXPECT_DOUBLE_EQ(r.engine.last, 250);
  // A second start while running requests no second refresh.
  r.engine.start();
  EXPECT_EQ(r.scheduler.requests(), 1);
  // The fired refresh requests the next one at once, so one stays pending; the 16 ms since 250
  // gave one static tick.
  EXPECT_TRUE(r.scheduler.fire(266));
  EXPECT_TRUE(r.scheduler.pending());
  EXPECT_EQ(r.game.statics, 1);
  r.engine.stop();
  EXPECT_FALSE(r.engine.running());
  EXPECT_FALSE(r.scheduler.pending());
  r.engine.refresh(300);  // a refresh that arrives after stop does nothing
  EXPECT_EQ(r.engine.frames, 1u);
  r.clock.set(1000);
  r.engine.start();  // restarting does not make up the stopped time
  r.scheduler.fire(1003);  // 6 ms were owed before the stop: 9 now, no tick yet
  EXPECT_EQ(r.game.statics, 1);
}

TEST(EngineLoop, SixFailingFramesLogExactlyFiveAndTheLoopGoesOn) {
  Rig r;
  r.game.renderThrows = 6;
  r.engine.start();
  for (int i = 1; i <= 6; ++i) {
    // A failing frame still reschedules itself.
    EXPECT_TRUE(r.scheduler.fire(i * 16.0));
    EXPECT_TRUE(r.scheduler.pending());
  }
  // Failing frames count as errors, not frames; the logger holds only five of the six failures.
  EXPECT_EQ(r.engine.errors, 6u);
  EXPECT_EQ(r.engine.frames, 0u);
  ASSERT_EQ(r.logger.entries.size(), 5u);
  for (const auto& e : r.logger.entries) {
    EXPECT_EQ(e.level, platform::LogLevel::ERROR);
    EXPECT_EQ(e.text, "[engine] frame failed: boom");
  }
  // The next frame runs normally, and the simulation went on during the failing ones.
  r.scheduler.fire(7 * 16.0);
  EXPECT_EQ(r.engine.frames, 1u);
  // 11 static ticks over 112 ms show that the simulation advanced in frames whose render threw.
  EXPECT_EQ(r.game.statics, 11);
}

TEST(EngineLoop, ErrorsOfAnyTypeAreContained) {
  Rig r;
  r.game.renderThrows = 1;
  r.game.throwNonStd = true;
  // Nothing happens before start, so the throwing render is not reached and no error is counted.
  r.engine.refresh(16);  // not running: nothing
  EXPECT_EQ(r.engine.errors, 0u);
  r.engine.start();
  r.scheduler.fire(16);
  EXPECT_EQ(r.engine.errors, 1u);
  ASSERT_EQ(r.logger.entries.size(), 1u);
  // A thrown int is caught too, and it is logged as an unknown error.
  EXPECT_EQ(r.logger.entries[0].text, "[engine] frame failed: unknown error");
}

TEST(EngineLoop, WorksWithoutAScheduler) {
  FakeGame game;
  ManualClock clock;
  MemoryLogger logger;
  Engine engine(game, clock, nullptr, logger);
  engine.start();
  // With a null scheduler, refresh is called by hand; 20 ms since the start at 0 gives one static
  // tick.
  engine.refresh(20);
  EXPECT_EQ(engine.frames, 1u);
  EXPECT_EQ(game.statics, 1);
}

TEST(EngineLoop, DestroyingTheEngineCancelsItsRefresh) {
  FakeGame game;
  ManualClock clock;
  ManualFrameScheduler scheduler;
  {
    Engine engine(game, clock, &scheduler);
    engine.start();
    EXPECT_TRUE(scheduler.pending());
  }
  // Leaving the scope destroys the engine, which cancels its pending refresh.
  EXPECT_FALSE(scheduler.pending());
}

}  // namespace
}  // namespace icx
