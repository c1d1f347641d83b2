#pragma once
// The display-refresh callback (the page's requestAnimationFrame): `request` schedules one call of
// the callback at the next display refresh with that refresh's time in ms (same origin as the
// `Clock`); a later `request` replaces a pending one; `cancel` drops it.
#include <functional>

namespace icx::platform {

class FrameScheduler {
 public:
  using Callback = std::function<void(double nowMs)>;
  virtual ~FrameScheduler() = default;
  virtual void request(Callback callback) = 0;
  virtual void cancel() = 0;
};

// Refreshes happen only when `fire` is called (tests and native tools).
class ManualFrameScheduler : public FrameScheduler {
 public:
  void request(Callback callback) override {
    pending_ = std::move(callback);
    ++requests_;
  }
  void cancel() override { pending_ = nullptr; }
  bool pending() const { return static_cast<bool>(pending_); }
  int requests() const { return requests_; }
  // Runs the pending callback (if any) as the refresh at `nowMs`; returns whether one ran.
  bool fire(double nowMs) {
    if (!pending_) return false;
    Callback cb = std::move(pending_);
    pending_ = nullptr;
    cb(nowMs);
    return true;
  }

 private:
  Callback pending_;  // empty: none
  int requests_ = 0;
};

}  // namespace icx::platform
