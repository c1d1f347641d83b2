#pragma once
// The desktop host's pads as a pad source: the host's pad states (its "pads" event) become
// Gamepad-API-shaped records at stable list positions.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "input/gamepad.h"

namespace icx::input {

// One pad of the host's "pads" event.
struct HostPadState {
  uint32_t number = 0;  // stable while the pad stays connected
  std::string name;
  std::optional<uint16_t> vendor, product;
  std::vector<double> axes;
  uint32_t pressed = 0;  // bit i: button i pressed
  std::vector<double> buttons;
};

// The payload of a "pads" event: a list of {number, name, vendor, product, axes, pressed, buttons}.
// None when anything in it does not fit (then the previous list stands).
std::optional<std::vector<HostPadState>> readHostPadStates(const nlohmann::json& payload);

class HostPads : public PadSource {
 public:
  // Sends "pads_rumble" (number, strong, weak, ms); errors are the caller's to ignore.
  std::function<void(uint32_t number, double strong, double weak, int ms)> rumbleCall;
  // "Gamepad connected: #{position} {id}".
  std::function<void(const std::string&)> log;

  // A "pads" event: numbers no longer present are dropped; a new number takes the lowest free
  // position.
  void update(const std::vector<HostPadState>& states, double now);
  std::vector<std::optional<Pad>> pads() override { return list_; }
  void rumble(int index, double strength, int ms) override;
  // The host number at a list position.
  std::optional<uint32_t> hostNumber(int index) const;

  // name + " (STANDARD GAMEPAD Vendor: 054c Product: 0ce6)", or the name alone without both ids.
  static std::string padIdOf(const HostPadState& s);

 private:
  std::vector<std::optional<uint32_t>> numbers_;  // host number per position
  std::vector<std::optional<Pad>> list_;
};

}  // namespace icx::input
