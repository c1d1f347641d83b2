/*
 * Converts the desktop host's JSON pad states into HostPadState values and keeps them as a
 * PadSource list whose positions stay fixed while a pad stays connected. readHostPadStates accepts
 * a whole payload or rejects it; update maps each host number to a list position, rebuilds the Pad
 * records and trims empty positions at the end; rumble maps a position back to its host number.
 */
#include "input/host_pads.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace icx::input {

namespace {
// Appends to `out`; a non-array (null for an absent key) or any non-number element fails, and the
// caller then drops the whole payload.
bool readNumbers(const nlohmann::json& j, std::vector<double>& out) {
  if (!j.is_array()) return false;
  for (const auto& v : j) {
    if (!v.is_number()) return false;
    out.push_back(v.get<double>());
  }
  return true;
}

// A whole number from 0 to `max`.
std::optional<uint64_t> readUnsigned(const nlohmann::json& j, uint64_t max) {
  // Only JSON integers count, so 1.0 fails; a negative signed integer is refused before the
  // unsigned read.
  if (!j.is_number_integer() || (!j.is_number_unsigned() && j.get<int64_t>() < 0)) return std::nullopt;
  const uint64_t v = j.get<uint64_t>();
  if (v > max) return std::nullopt;
  return v;
}

bool readId(const nlohmann::json& obj, const char* key, std::optional<uint16_t>& out) {
  auto it = obj.find(key);
  // An absent or null id is allowed and leaves `out` empty; a present id must fit in 16 bits, so
  // 70000 fails the whole payload.
  if (it == obj.end() || it->is_null()) return true;
  auto v = readUnsigned(*it, 0xFFFF);
  if (v) out = uint16_t(*v);
  return v.has_value();
}

bool readU32(const nlohmann::json& obj, const char* key, uint32_t& out) {
  auto it = obj.find(key);
  // Unlike the ids, these keys must be present.
  auto v = it == obj.end() ? std::nullopt : readUnsigned(*it, 0xFFFFFFFFu);
  if (v) out = uint32_t(*v);
  return v.has_value();
}
}  // namespace

std::optional<std::vector<HostPadState>> readHostPadStates(const nlohmann::json& payload) {
  if (!payload.is_array()) return std::nullopt;
  std::vector<HostPadState> states;
  for (const auto& p : payload) {
    HostPadState s;
    // All or nothing: the first entry that does not fit discards the whole list. An empty array is
    // valid and gives no pads.
    if (!p.is_object() || !readU32(p, "number", s.number) || !readU32(p, "pressed", s.pressed)) return std::nullopt;
    auto name = p.find("name");
    if (name == p.end() || !name->is_string()) return std::nullopt;
    s.name = name->get<std::string>();
    if (!readId(p, "vendor", s.vendor) || !readId(p, "product", s.product)) return std::nullopt;
    // value() yields null for an absent key, which readNumbers refuses, so axes and buttons are
    // required.
    if (!readNumbers(p.value("axes", nlohmann::json()), s.axes)) return std::nullopt;
    if (!readNumbers(p.value("buttons", nlohmann::json()), s.buttons)) return std::nullopt;
    states.push_back(std::move(s));
  }
  return states;
}

std::string HostPads::padIdOf(const HostPadState& s) {
  if (!s.vendor || !s.product) return s.name;
  char ids[64];
  // %04x pads each id to four lowercase hex digits: vendor 0x45e prints as 045e.
  std::snprintf(ids, sizeof ids, " (STANDARD GAMEPAD Vendor: %04x Product: %04x)", unsigned(*s.vendor),
                unsigned(*s.product));
  return s.name + ids;
}

void HostPads::update(const std::vector<HostPadState>& states, double now) {
  auto present = [&](uint32_t n) {
    return std::any_of(states.begin(), states.end(), [&](const HostPadState& s) { return s.number == n; });
  };
  // Slots of numbers that are gone are emptied, not removed, so the remaining pads keep their
  // positions.
  for (auto& n : numbers_)
    if (n && !present(*n)) n.reset();
  list_.assign(numbers_.size(), std::nullopt);
  for (const HostPadState& s : states) {
    // A known number keeps its slot; a new one takes the lowest empty slot, else a new slot at the
    // end. A number repeated within one event finds the slot its first entry took, and the later
    // entry overwrites it.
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
      // The mask has 32 bits, so buttons from 32 up are never pressed; touched only means a value
      // above 0, as for a half-pressed trigger.
      const bool down = i < 32 && (s.pressed >> i) & 1u;
      p.buttons.push_back({s.buttons[i], down, s.buttons[i] > 0});
    }
    list_[position] = std::move(p);
    if (added && log) log("Gamepad connected: #" + std::to_string(position) + " " + list_[position]->id);
  }
  // Trailing empty positions go.
  while (!numbers_.empty() && !numbers_.back()) numbers_.pop_back();
  // Example: numbers [7, 9] and an event with 9 and 11 give [∅, 9], then 11 fills position 0: [11,
  // 9]. An event with 11 alone gives [11, ∅], trimmed to [11].
  list_.resize(numbers_.size());
}

std::optional<uint32_t> HostPads::hostNumber(int index) const {
  if (index < 0 || size_t(index) >= numbers_.size()) return std::nullopt;
  return numbers_[size_t(index)];
}

void HostPads::rumble(int index, double strength, int ms) {
  // The same strength goes as both strong and weak; positions without a host number send nothing.
  if (auto n = hostNumber(index); n && rumbleCall) rumbleCall(*n, strength, strength, ms);
}

}  // namespace icx::input
