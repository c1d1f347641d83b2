/*
 * Measures elapsed time from steady_clock, subtracting the milliseconds read at construction so
 * each SteadyClock starts near zero.
 */
#include "platform/clock.h"

#include <chrono>

namespace icx::platform {

namespace {
double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SteadyClock::SteadyClock() : origin_(steadyMs()) {}

double SteadyClock::nowMs() const { return steadyMs() - origin_; }

}  // namespace icx::platform
