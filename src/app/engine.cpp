#include "app/engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace icx {

Engine::Engine(EngineCallbacks& game, const platform::Clock& clock, platform::FrameScheduler* scheduler,
               platform::Logger& logger)
    : game_(game), clock_(clock), scheduler_(scheduler), logger_(logger) {}

Engine::~Engine() { stop(); }

void Engine::start() {
  if (running_) return;
  running_ = true;
  last = clock_.nowMs();
  schedule();
}

void Engine::stop() {
  if (!running_) return;
  running_ = false;
  if (scheduler_) scheduler_->cancel();
}

void Engine::schedule() {
  if (scheduler_) scheduler_->request([this](double now) { refresh(now); });
}

void Engine::refresh(double now) {
  if (!running_) return;
  schedule();  // first, so that a failing frame does not stop the loop
  std::string what;
  try {
    frame(now);
    return;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown error";
  }
  ++errors;
  if (errors <= static_cast<std::uint64_t>(kLoggedFrameErrors)) logger_.error("[engine] frame failed: " + what);
}

void Engine::advance(double ms) {
  if (!(ms > 0)) ms = 0;
  // 1. Owe the time, within the caps (time beyond them is dropped).
  staticWait = std::min(staticWait + ms, kWaitCapMs);
  dynamicWait = std::min(dynamicWait + ms, std::max(kWaitCapMs, 2 * game_.msPerDyntick()));
  // 2. Tick passes; the comparisons are strict.
  for (int pass = 0; pass < kMaxTickPasses; ++pass) {
    const double len = game_.msPerDyntick();
    bool ran = false;
    if (staticWait > kStaticTickMs) {
      game_.staticTick();
      staticWait -= kStaticTickMs;
      ran = true;
    }
    if (dynamicWait > len && game_.dynamicTickReady()) {
      game_.dynamicTick();
      dynamicWait -= len;
      ++ticks;
      ran = true;
    }
    if (!ran) break;
    game_.paletteTransform();
  }
  // 3. The interpolation factor.
  alpha = std::clamp(dynamicWait / std::max(1.0, game_.msPerDyntick()), 0.0, 1.0);
  if (std::isnan(alpha)) alpha = 0;
}

void Engine::frame(double now) {
  // A refresh time slightly before the time `start` read (display-refresh callbacks get the
  // frame's start time) must not take owed time away: negative elapsed time counts as 0.
  const double elapsed = std::max(now - last, 0.0);
  last = now;
  if (!paused && !waiting) advance(elapsed);
  game_.renderFrame(interpolate ? alpha : -1.0, alpha);
  ++frames;
}

void Engine::idle(double now) {
  double elapsed = std::min(now - last, kIdleCatchUpCapMs);
  last = now;
  waiting = false;
  if (paused) return;
  while (elapsed > 0) {
    const double slice = std::min(elapsed, kIdleStepMs);
    advance(slice);
    elapsed -= slice;
  }
}

}  // namespace icx
