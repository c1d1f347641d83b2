/*
 * Turns the bits each source holds into one action event per source on each call. A button passes
 * only on the call where it is first held. A direction passes when first held, then again each
 * time its repeat count, lowered by staticTick, reaches zero. Directions no source holds any more
 * lose their count.
 */
#include "game/input.h"

namespace icx::game {

namespace {
constexpr uint32_t kDirections[] = {action::UP, action::DOWN, action::LEFT, action::RIGHT};
constexpr uint32_t kButtons = action::KICK | action::PUNCH | action::ESC;
}  // namespace

void Controller::staticTick() {
  for (auto& [bit, ticks] : repeat_)
    if (ticks > 0) --ticks;
}

std::vector<InputEvent> Controller::filter(const std::vector<std::pair<uint32_t, ControllerType>>& held) {
  std::vector<InputEvent> events;
  uint32_t heldNow = 0;
  for (const auto& [bits, source] : held) {
    heldNow |= bits;
    current |= bits;
    // heldBefore_ joins every source of the previous call, so a button one source held then does
    // not pass for another source now.
    uint32_t pass = bits & kButtons & ~heldBefore_;
    for (uint32_t d : kDirections) {
      if (!(bits & d)) continue;
      auto it = repeat_.find(d);
      if (!(heldBefore_ & d) || it == repeat_.end()) {
        pass |= d;
        repeat_[d] = kRepeatTicks;
      } else if (it->second <= 0) {
        pass |= d;
        it->second = kRepeatTicks;
      }
    }
    events.push_back({"action", pass ? pass : action::NONE, source});
  }
  for (uint32_t d : kDirections)
    if (!(heldNow & d)) repeat_.erase(d);
  heldBefore_ = heldNow;
  return events;
}

}  // namespace icx::game
