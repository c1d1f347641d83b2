#pragma once
// The main loop's timing core: a static tick every 10 ms, a dynamic tick every
// `msPerDyntick` ms, both caught up from the real time that passed, with their caps, strict
// comparisons and error containment. The loop drives the game through `EngineCallbacks` (the
// `GameState` and the boot's renderer callback) and gets display refreshes from a
// `platform::FrameScheduler`.
#include <cstdint>

#include "game/tick_length.h"
#include "platform/clock.h"
#include "platform/frame_scheduler.h"
#include "platform/log.h"

namespace icx {

inline constexpr double kStaticTickMs = 10;        // one static tick
inline constexpr double kWaitCapMs = 100;          // cap of time owed to static ticks (and least cap of dynamic)
inline constexpr int kMaxTickPasses = 11;          // tick passes per advance (one plus 10 repeats)
inline constexpr double kIdleStepMs = 16;          // slice of an idle catch-up
inline constexpr double kIdleCatchUpCapMs = 1000;  // most real time one idle call makes up for
inline constexpr int kLoggedFrameErrors = 5;       // frame failures logged; later ones only counted

// What the loop requires of the game (what the loop requires of `GameState`) and of
// the renderer callback assembled by the boot.
class EngineCallbacks {
 public:
  virtual ~EngineCallbacks() = default;
  virtual void staticTick() = 0;
  virtual void dynamicTick() = 0;
  // False holds dynamic ticks back (a network match waiting for the peer's input).
  virtual bool dynamicTickReady() { return true; }
  // The current dynamic tick length in ms; read again before every tick pass.
  virtual double msPerDyntick() = 0;
  // After a pass in which a tick ran: run the palette transforms and commit the palette to the
  // VGA palette state.
  virtual void paletteTransform() {}
  // One display frame: begin a new draw list with `interpolation` as its factor (`alpha`, or −1
  // when interpolation is off), let the game fill it (`gs.render()`), then run the renderer
  // callback with `alpha`.
  virtual void renderFrame(double interpolation, double alpha) = 0;
};

class Engine {
 public:
  // `scheduler` may be null: then nothing is scheduled and the owner calls `refresh` itself.
  Engine(EngineCallbacks& game, const platform::Clock& clock, platform::FrameScheduler* scheduler = nullptr,
         platform::Logger& logger = platform::defaultLogger());
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // If not running: remember now as `last` and schedule `refresh` for every display refresh.
  void start();
  // Stop scheduling.
  void stop();
  bool running() const { return running_; }

  // The display-refresh callback: reschedules itself first, then runs `frame(now)` inside an error
  // guard (an error counts in `errors`; the first 5 are logged as "[engine] frame failed: " and
  // the error's text; the loop goes on). Does nothing when not running.
  void refresh(double now);

  // Runs the simulation for `ms` of real time (negative counts as 0).
  void advance(double ms);
  // One display frame at time `now`.
  void frame(double now);
  // Catches the simulation up while the page is hidden (at most 1000 ms, in 16 ms slices).
  void idle(double now);

  // The loop's state. The boot and the overlay set `paused`, `waiting` and `interpolate`.
  double staticWait = 0;   // ms owed to static ticks, at most 100
  double dynamicWait = 0;  // ms owed to dynamic ticks, at most max(100, 2 × msPerDyntick)
  double last = 0;         // time of the previous frame or idle call
  double alpha = 0;        // 0..1: fraction of the next dynamic tick already elapsed
  bool paused = false;     // no simulation time passes
  bool waiting = false;    // no simulation time passes until the new scene's artwork is ready
  bool interpolate = false;
  std::uint64_t frames = 0;  // frames drawn
  std::uint64_t ticks = 0;   // dynamic ticks run
  std::uint64_t errors = 0;  // frames that threw

 private:
  void schedule();

  EngineCallbacks& game_;
  const platform::Clock& clock_;
  platform::FrameScheduler* scheduler_;
  platform::Logger& logger_;
  bool running_ = false;
};

}  // namespace icx
