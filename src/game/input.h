#pragma once
// Menu input: the action bits, the keys and pads held now, controllers and the command filter
// that turns held inputs into one event per poll.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace icx::game {

// Action bits: a poll's actions are one uint32_t of them. NONE is an event with nothing new in it.
namespace action {
inline constexpr uint32_t NONE = 1, KICK = 2, PUNCH = 4, UP = 8, DOWN = 16, LEFT = 32, RIGHT = 64, ESC = 128;
}  // namespace action

// Who drives a controller; the numbers are the settings' stored control types.
enum class ControllerType : int { KEYBOARD = 0, GAMEPAD = 1, NETWORK = 2, AI = 3, REC = 4, SPECTATOR = 5 };

struct InputEvent {
  std::string type = "action";  // "action" or "close"
  uint32_t action = action::NONE;
  ControllerType source = ControllerType::KEYBOARD;
};

// Gamepad buttons the menus read (standard mapping names).
struct PadState {
  bool connected = true;
  bool a = false, b = false, x = false, y = false, back = false, start = false;
  bool up = false, down = false, left = false, right = false;
};

// What is held now: physical key codes and the connected pads. The page's key events keep it. A key
// pressed and released between two polls (a quick tap while frames are slow) still counts as held
// for the next poll, so that no press is lost.
struct HeldInputs {
  std::set<std::string> keys;
  std::set<std::string> tapped;  // pressed since the last poll
  std::vector<PadState> pads;
  // Key down/up from the page.
  void key(const std::string& code, bool down) {
    if (down) {
      keys.insert(code);
      tapped.insert(code);
    } else {
      keys.erase(code);
    }
  }
  bool held(const std::string& code) const { return keys.count(code) || tapped.count(code); }
};

// A player's or the menus' controller. Part of it is the command filter: buttons pass on the poll
// where they were not held before, directions when first pressed and again every 30 static ticks
// while held.
class Controller {
 public:
  static constexpr int kRepeatTicks = 30;
  explicit Controller(ControllerType type = ControllerType::KEYBOARD) : type_(type) {}
  virtual ~Controller() = default;
  ControllerType type() const { return type_; }

  virtual void staticTick();
  virtual void dynamicTick() {}
  // A rumble request (strength 0..1 for ms); controllers without a motor ignore it.
  virtual void rumble(double /*strength*/, double /*ms*/) {}

  // One poll's held inputs (each with its bits) → the events that pass the filter.
  std::vector<InputEvent> filter(const std::vector<std::pair<uint32_t, ControllerType>>& held);

  uint32_t current = 0;  // bits of this poll
  uint32_t last = 0;     // bits of the previous poll
  // An action queued by a pointer click, delivered first by the next menu poll (0: none).
  uint32_t queued = 0;

 private:
  ControllerType type_;
  uint32_t heldBefore_ = 0;
  std::map<uint32_t, int> repeat_;  // direction bit → static ticks until it passes again
};

struct MenuPollOptions {
  bool startIsEsc = false;
  bool playerScene = false;
};

}  // namespace icx::game
