#include "input/host_pads.h"

#include <algorithm>
#include <cstdio>

namespace icx::input {

std::string HostPads::padIdOf(const HostPadState& s) {
  if (!s.vendor || !s.product) return s.name;
  char ids[64];
  std::snprintf(ids, sizeof ids, " (STANDARD GAMEPAD Vendor: %04x Product: %04x)", unsigned(*s.vendor),
                unsigned(*s.product));
  return s.name + ids;
}

void HostPads::update(const std::vector<HostPadState>& states, double now) {
  auto present = [&](uint32_t n) {
    return std::any_of(states.begin(), states.end(), [&](const HostPadState& s) { return s.number == n; });
  };
  for (auto& n : numbers_)
    if (n && !present(*n)) n.reset();
  list_.assign(numbers_.size(), std::nullopt);
  for (const HostPadState& s : states) {
    auto at = std::find(numbers_.begin(), numbers_.end(), std::optional<uint32_t>(s.number));
    const bool added = at == numbers_.end();
    if (added) {
      at = std::find(numbers_.begin(), numbers_.end(), std::nullopt);
      if (at == numbers_.end()) at = numbers_.insert(numbers_.end(), std::nullopt);
      *at = s.number;
    }
    const size_t position = size_t(at - numbers_.begin());
    if (list_.size() < numbers_.size()) list_.resize(numbers_.size());
    Pad p;
    p.id = padIdOf(s);
    p.index = int(position);
    p.connected = true;
    p.mapping = "standard";
    p.timestamp = now;
    p.axes = s.axes;
    for (size_t i = 0; i < s.buttons.size(); ++i) {
      const bool down = i < 32 && (s.pressed >> i) & 1u;
      p.buttons.push_back({s.buttons[i], down, s.buttons[i] > 0});
    }
    list_[position] = std::move(p);
    if (added && log) log("Gamepad connected: #" + std::to_string(position) + " " + list_[position]->id);
  }
  // Trailing empty positions go.
  while (!numbers_.empty() && !numbers_.back()) numbers_.pop_back();
  list_.resize(numbers_.size());
}

std::optional<uint32_t> HostPads::hostNumber(int index) const {
  if (index < 0 || size_t(index) >= numbers_.size()) return std::nullopt;
  return numbers_[size_t(index)];
}

void HostPads::rumble(int index, double strength, int ms) {
  if (auto n = hostNumber(index); n && rumbleCall) rumbleCall(*n, strength, strength, ms);
}

}  // namespace icx::input
