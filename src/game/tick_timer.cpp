#include "game/tick_timer.h"

namespace icx::game {

void TickTimer::run() {
  if (running_) return;  // a callback running the timer again would visit entries twice
  std::vector<Entry> visiting = std::move(entries_);
  entries_.clear();
  std::vector<Entry> kept;
  running_ = true;
  clearedWhileRunning_ = false;
  for (auto& e : visiting) {
    if (clearedWhileRunning_) break;
    if (e.ticks <= 0) {
      Callback cb = std::move(e.cb);
      if (cb) cb();
    } else {
      --e.ticks;
      kept.push_back(std::move(e));
    }
  }
  running_ = false;
  if (clearedWhileRunning_) kept.clear();
  // Entries added by callbacks come after the ones that were already waiting.
  for (auto& e : entries_) kept.push_back(std::move(e));
  entries_ = std::move(kept);
}

void TickTimer::clear() {
  entries_.clear();
  if (running_) clearedWhileRunning_ = true;
}

}  // namespace icx::game
