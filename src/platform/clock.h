#pragma once
// A monotonic clock in milliseconds (double, like the page's performance.now()).
namespace icx::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary fixed origin; never decreases.
  virtual double nowMs() const = 0;
};

// std::chrono::steady_clock, with the origin at construction.
class SteadyClock : public Clock {
 public:
  SteadyClock();
  double nowMs() const override;

 private:
  double origin_;
};

// A clock that moves only when told to (tests, tools, replays).
class ManualClock : public Clock {
 public:
  explicit ManualClock(double startMs = 0) : now_(startMs) {}
  double nowMs() const override { return now_; }
  void set(double ms) { now_ = ms; }
  void advance(double ms) { now_ += ms; }

 private:
  double now_;
};

}  // namespace icx::platform
