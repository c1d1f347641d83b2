#pragma once
// Callbacks delayed by dynamic ticks. `run` visits the entries in order: one whose ticks are ≤ 0 is
// removed and called, any other counts down by one. Callbacks may add entries (they are visited from
// the next run) or clear the timer (entries not yet visited in this run are dropped too).
#include <functional>
#include <vector>

namespace icx::game {

class TickTimer {
 public:
  using Callback = std::function<void()>;
  void add(int ticks, Callback cb) { entries_.push_back({std::move(cb), ticks}); }
  void run();
  void clear();
  int size() const { return int(entries_.size()); }

 private:
  struct Entry {
    Callback cb;
    int ticks;
  };
  std::vector<Entry> entries_;
  bool running_ = false;
  bool clearedWhileRunning_ = false;
};

}  // namespace icx::game
