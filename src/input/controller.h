#pragma once
// Controllers: the command filter every player and menu controller shares (buttons once per press,
// menu directions repeated every 300 ms, the input-delay ring, listeners), and the controllers of
// keyboard and gamepad players.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "input/actions.h"
#include "input/bindings.h"
#include "input/gamepad.h"
#include "input/keyboard.h"

namespace icx::input {

class Controller {
 public:
  static constexpr int kRepeatTicks = 30;  // static ticks: 300 ms
  static constexpr int kMaxDelay = 10;
  static constexpr int kMaxActionsPerSlot = 10;
  using Hook = std::function<void(uint32_t bits)>;

  explicit Controller(ControllerType type = ControllerType::KEYBOARD, bool supportsDelay = false)
      : type_(type), supportsDelay_(supportsDelay) {}
  virtual ~Controller() = default;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  ControllerType type() const { return type_; }
  bool supportsDelay() const { return supportsDelay_; }
  int delay() const { return delay_; }
  int pollCount() const { return pollCount_; }

  // Fight input, once per dynamic tick.
  virtual void poll(std::vector<InputEvent>& /*events*/) { beginPoll(); }
  // Static tick: the menu repeat counts down, then the controller's own work.
  void tick(bool paused = false) {
    if (repeatTick > 0) --repeatTick;
    onTick(paused);
  }
  virtual void dyntick() {}
  // The command filter: `source` defaults to this controller's type.
  void cmd(uint32_t bits, std::vector<InputEvent>& events, std::optional<ControllerType> source = std::nullopt);
  void close(std::vector<InputEvent>& events) { events.push_back({"close", action::NONE, type_}); }
  // A rumble request (strength 0..1 for ms); controllers without a motor ignore it.
  virtual void rumble(double /*strength*/, double /*ms*/) {}
  void setRepeat(int r) { repeat = r; }
  // 1..10 on a controller that supports delay; anything else turns the delay off and returns false.
  bool setDelay(int ticks);
  void addHook(Hook h) { hooks_.push_back(std::move(h)); }
  void clearHooks() { hooks_.clear(); }
  virtual void free() { clearHooks(); }

  int harObjId = 0;       // the player's robot object
  double rtt = 0;
  int repeat = 0;         // 0: menu-style direction repeat; otherwise directions pass unfiltered
  int repeatTick = 0;
  uint32_t current = 0;   // bits seen this poll
  uint32_t last = 0;      // bits of the previous poll
  uint32_t queued = 0;    // one action delivered first by the next menu poll (0: none)

 protected:
  // Starts a fight poll: the delay ring is indexed by the number of polls.
  void beginPoll() { ++pollCount_; }
  virtual void onTick(bool /*paused*/) {}

 private:
  struct Slot {
    int tick = -1;
    std::vector<uint32_t> actions;
  };
  ControllerType type_;
  bool supportsDelay_;
  int delay_ = 0;
  int pollCount_ = 0;
  std::vector<Hook> hooks_;
  std::vector<Slot> buffer_;  // kMaxDelay + 1 slots once a delay was set
};

// The special button and the finisher keys of one poll, handed to the fight's move logic.
struct SpecialButtons {
  bool special = false, scrap = false, destruction = false, fireIce = false;
  bool operator==(const SpecialButtons&) const = default;
};

// What the fight does with the special button and finisher keys: it may add actions this poll
// through `cmd`. The fight installs one per controller, which keeps that controller's finisher-key
// state (so the state lives and dies with the controller). Until then these buttons do nothing.
using SpecialHandler =
    std::function<void(Controller& ctrl, const SpecialButtons& buttons, std::vector<InputEvent>& events)>;

// The pad controls of keyboard and gamepad players share this: press edge plus the latch filled by
// static ticks, so a press shorter than a poll still counts.
class PadSpecial {
 public:
  // Static tick: a press while not paused latches; a pause clears the latch.
  void sample(bool padSpecial, bool paused);
  // Whether a press latched since the last poll; the latch empties.
  bool take();

 private:
  bool latch_ = false;
  bool sampled_ = false;
};

class KeyboardController : public Controller {
 public:
  KeyboardController(const KeyboardState& keyboard, Gamepads* pads, KeyBindings keys,
                     std::vector<KeyBindings> extra = {});
  void poll(std::vector<InputEvent>& events) override;
  void rumble(double strength, double ms) override;

  KeyBindings keys;
  std::vector<KeyBindings> extra;
  int padSlot = -1;               // the n-th free connected pad (0-based), -1 none
  std::vector<int> reservedPads;  // pads of gamepad players
  SpecialHandler special;
  // Extra pad state ORed in (the touch pad of player 1), when given.
  std::function<std::optional<PadInput>()> touch;

  // The pad this controller reads now, -1 none.
  int padIndex() const;

 protected:
  void onTick(bool paused) override;

 private:
  std::optional<PadInput> padInput() const;
  // Whether a key of the action was pressed since the last poll.
  bool pressedSince(KeyAction a) const;
  void syncSeen();

  const KeyboardState& keyboard_;
  Gamepads* pads_;
  PadSpecial padSpecial_;
  bool specialHeld_ = false;
  std::map<std::string, uint32_t> seen_;  // last seen press counter of every bound key
};

class GamepadController : public Controller {
 public:
  GamepadController(Gamepads& pads, int padIndex, std::string padIdent);
  void poll(std::vector<InputEvent>& events) override;
  void rumble(double strength, double ms) override { pads_.padRumble(padIndex, strength, ms); }

  int padIndex;
  std::string padIdent;
  SpecialHandler special;
  // Whether another gamepad controller reads that pad (the owner knows all of them).
  std::function<bool(int index)> padInUse;
  // The pad moved to another position (the owner updates the stored pad setting).
  std::function<void(int from, int to)> moved;

  // When the pad at padIndex no longer carries padIdent, moves to a connected pad that does and
  // that no one else uses. Returns whether it reads its pad.
  bool follow();

 protected:
  void onTick(bool paused) override;

 private:
  Gamepads& pads_;
  PadSpecial padSpecial_;
  bool specialHeld_ = false;
};

// The held actions a pad adds: its directions (diagonals as the diagonal actions), punch and kick.
KeyActionMask padActions(const PadInput& pad);

// The position of a configured pad: `index` when it still carries `ident` (or no ident is known),
// else a connected pad with that ident that is not `taken`; -1 when none.
int resolvePad(const Gamepads& pads, int index, const std::string& ident, int taken = -1);

// Menu reading for scenes: what each key and pad contributes to one menu poll, in order, each with
// its source. A key counts when held now or pressed since the previous reading, so a tap between two
// polls is not lost.
struct MenuOptions {
  bool startIsEsc = false;   // start acts as escape
  bool playerScene = false;  // the scene reads players itself: pads give only start and back
};
class MenuReader {
 public:
  // Presses made before the reader existed do not count.
  explicit MenuReader(const KeyboardState& keyboard);
  std::vector<std::pair<uint32_t, ControllerType>> read(const KeyboardState& keyboard, const Gamepads* pads,
                                                        const MenuOptions& options);

 private:
  std::map<std::string, uint32_t> seen_;
};

}  // namespace icx::input
