#pragma once
// The page-wide keyboard: which physical keys are held, how often each was pressed, the latest
// presses, and the listeners of every key-down.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page.h"

namespace icx::input {

class KeyboardState {
 public:
  static constexpr size_t kRecentPresses = 64;
  using Listener = std::function<void(const platform::KeyEvent&)>;

  // A key-down from the page. Meta chords are not the game's (except Ctrl+Meta+F, full screen).
  // Auto-repeats and Alt+Enter are not presses; every key-down reaches the listeners. Returns false
  // for an ignored Meta chord.
  bool keyDown(const platform::KeyEvent& e);
  // Records a press without telling the listeners (the boot routes key-downs to its global keys
  // and scenes itself).
  void recordPress(const platform::KeyEvent& e);
  void keyUp(const std::string& code) { held_.erase(code); }
  // Key releases outside the window never arrive.
  void clearHeld() { held_.clear(); }
  // A synthetic press or release (the touch pause button).
  void setKey(const std::string& code, bool down);

  bool keyHeld(const std::string& code) const { return held_.count(code) != 0; }
  bool anyKeyHeld(const std::vector<std::string>& codes) const;
  uint32_t keyPressCount(const std::string& code) const;
  const std::deque<std::string>& recentPresses() const { return recent_; }
  const std::set<std::string>& heldKeys() const { return held_; }

  // Adds a listener of every key-down (repeats too); the returned function removes it and must not
  // outlive this state.
  std::function<void()> onKey(Listener fn);

  // A Meta chord other than Ctrl+Meta+F: the game ignores it entirely.
  static bool ignored(const platform::KeyEvent& e);
  // Whether the browser's default action of this key-down is suppressed (game keys, outside text
  // fields; Ctrl+R, Ctrl+I and Ctrl+J keep theirs).
  static bool suppressesDefault(const platform::KeyEvent& e, bool inTextField);

 private:
  void press(const std::string& code);

  std::set<std::string> held_;
  std::map<std::string, uint32_t> presses_;
  std::deque<std::string> recent_;
  std::map<int, Listener> listeners_;  // by subscription order
  int nextListener_ = 0;
};

}  // namespace icx::input
