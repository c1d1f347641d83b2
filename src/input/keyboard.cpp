/*
 * Tracks keyboard input for the game: held keys, per-key press counts, a bounded history of recent
 * presses, and key-down listeners. keyDown drops ignored Meta chords, records the press, then
 * calls each listener. keyDown, recordPress and setKey all share the private press step, which
 * updates all three stores. suppressesDefault applies the same ignore rule plus a fixed set of
 * game key codes.
 */
#include "input/keyboard.h"

#include <algorithm>
#include <array>

namespace icx::input {

namespace {
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

constexpr std::array<std::string_view, 36> kGameKeys = {
    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space", "Enter", "Tab", "PageUp", "PageDown",
    "Home", "End", "Backspace", "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft",
    "AltRight", "Slash", "Period", "Comma", "Semicolon", "Quote", "BracketLeft", "BracketRight", "Minus",
    "Equal", "Backquote", "Backslash", "IntlBackslash", "Insert", "Delete", "ContextMenu",
    "F10", "F11", "F12"};

bool isGameKey(std::string_view code) {
  // The prefixes cover codes such as "KeyW", "Digit3" and "NumpadEnter".
  if (startsWith(code, "Numpad") || startsWith(code, "Key") || startsWith(code, "Digit")) return true;
  if (std::find(kGameKeys.begin(), kGameKeys.end(), code) != kGameKeys.end()) return true;
  // F1 to F9 (F10 to F12 are in the list).
  return code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9';
}
}  // namespace

bool KeyboardState::ignored(const platform::KeyEvent& e) { return e.meta && !(e.ctrl && e.code == "KeyF"); }

bool KeyboardState::suppressesDefault(const platform::KeyEvent& e, bool inTextField) {
  if (inTextField || ignored(e)) return false;
  // These codes would otherwise count as game keys through the "Key" prefix.
  if (e.ctrl && (e.code == "KeyR" || e.code == "KeyI" || e.code == "KeyJ")) return false;
  return isGameKey(e.code);
}

void KeyboardState::press(const std::string& code) {
  held_.insert(code);
  ++presses_[code];
  recent_.push_back(code);
  // History keeps at most 64 entries, dropping the oldest.
  if (recent_.size() > kRecentPresses) recent_.pop_front();
}

void KeyboardState::recordPress(const platform::KeyEvent& e) {
  if (ignored(e) || e.repeat) return;
  if (e.alt && (e.code == "Enter" || e.code == "NumpadEnter")) return;  // full screen, not a press
  press(e.code);
}

bool KeyboardState::keyDown(const platform::KeyEvent& e) {
  if (ignored(e)) return false;
  // recordPress skips auto-repeats, but the listeners still receive them.
  recordPress(e);
  // A listener may unsubscribe itself: walk a copy.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(e);
  return true;
}

void KeyboardState::setKey(const std::string& code, bool down) {
  // A release only clears the held state; press counts and history stay.
  if (down) press(code);
  else held_.erase(code);
}

bool KeyboardState::anyKeyHeld(const std::vector<std::string>& codes) const {
  return std::any_of(codes.begin(), codes.end(), [&](const std::string& c) { return keyHeld(c); });
}

uint32_t KeyboardState::keyPressCount(const std::string& code) const {
  auto it = presses_.find(code);
  return it == presses_.end() ? 0 : it->second;
}

std::function<void()> KeyboardState::onKey(Listener fn) {
  // Ids only increase, so the map iterates in subscription order.
  int id = nextListener_++;
  listeners_.emplace(id, std::move(fn));
  // Erasing an absent id does nothing, so calling this twice is harmless.
  return [this, id] { listeners_.erase(id); };
}

}  // namespace icx::input
