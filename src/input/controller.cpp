/*
 * Implements the command filter shared by controllers, the keyboard and gamepad player
 * controllers, and the menu reader. A poll gathers held actions from keys, pads and touch,
 * composes them into bits and hands them to cmd. cmd drops held buttons, paces menu directions,
 * calls hooks, and then either emits the event or stores it in a ring of slots for a later poll.
 * Static ticks count the repeat down and latch short special presses for the next poll to take.
 * Each poll clears `current` before cmd and copies it to `last` at the end, because cmd's
 * filtering compares against `last`.
 */
#include "input/controller.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace icx::input {

namespace {
// One slot for each tick of the largest delay plus the current one: with a delay of 1 to 10, the
// due slot never equals the slot being read.
constexpr int kSlots = Controller::kMaxDelay + 1;

void pushPadActions(const std::optional<PadInput>& pad, KeyActionMask& mask) {
  // No pad, whether unassigned or unplugged, adds nothing.
  if (pad) mask |= padActions(*pad);
}
}  // namespace

// ---------------------------------------------------------------------------------------- filter

void Controller::cmd(uint32_t bits, std::vector<InputEvent>& events, std::optional<ControllerType> source) {
  // `current` records the bits before filtering, so next poll's `last` holds what was held, not
  // what was sent.
  current |= bits;
  // A button already held in the previous poll is removed, so holding PUNCH yields it only on the
  // first poll.
  bits &= ~(last & action::BUTTONS);
  // With repeat 0, a direction passes and restarts the 30-tick wait when the countdown is done or
  // no direction was held last poll. Otherwise directions are dropped until static ticks bring
  // repeatTick to 0.
  if (repeat == 0 && (bits & action::DIRECTIONS)) {
    if (repeatTick == 0 || !(last & action::DIRECTIONS)) repeatTick = kRepeatTicks;
    else bits &= ~action::DIRECTIONS;
  }
  // An empty result becomes NONE, so each call produces an event or slot entry and every hook gets
  // a call.
  if (!bits) bits = action::NONE;
  for (const Hook& h : hooks_) h(bits);
  const ControllerType src = source.value_or(type_);
  // Without a delay, or before setDelay allocated the ring, the event goes out at once.
  if (delay_ == 0 || buffer_.empty()) {
    events.push_back({"action", bits, src});
    return;
  }
  // At poll 5 with delay 3, the bits go into slot 8 % 11 = 8 and are read back at poll 8.
  const int due = pollCount_ + delay_;
  Slot& later = buffer_[size_t(due % kSlots)];
  // A slot still tagged with an older poll number is stale and is reset before use.
  if (later.tick != due) later = Slot{due, {}};
  // Keeps at most 10 actions per slot and skips a repeat of the last one stored, so several cmd
  // calls in one poll can queue different actions.
  if (later.actions.size() < size_t(kMaxActionsPerSlot) && (later.actions.empty() || later.actions.back() != bits))
    later.actions.push_back(bits);
  Slot& now = buffer_[size_t(pollCount_ % kSlots)];
  // Nothing was stored for this poll, as on the first polls after a delay is set, so no event is
  // emitted at all.
  if (now.tick != pollCount_) return;
  // Stored actions come out in order, tagged with this call's source rather than the one of the
  // call that stored them.
  for (uint32_t a : now.actions) events.push_back({"action", a, src});
  now.actions.clear();
}

bool Controller::setDelay(int ticks) {
  if (!supportsDelay_ || ticks < 1 || ticks > kMaxDelay) {
    delay_ = 0;
    return false;
  }
  // The ring is allocated once and kept; slots left from an earlier delay fail the tick check and
  // are reset when reused.
  if (buffer_.empty()) buffer_.resize(kSlots);
  delay_ = ticks;
  return true;
}

// --------------------------------------------------------------------------------- special button

void PadSpecial::sample(bool padSpecial, bool paused) {
  // A pause clears the latch, and because only a rising edge latches, a press still held when the
  // pause ends does not latch either.
  if (paused) latch_ = false;
  else if (padSpecial && !sampled_) latch_ = true;
  sampled_ = padSpecial;
}

bool PadSpecial::take() {
  // Read and clear in one step, so a latched press reaches one poll only.
  bool l = latch_;
  latch_ = false;
  return l;
}

// Each direction maps to a straight action, and composeActions turns up plus left into UP|LEFT
// through its straight pairs.
KeyActionMask padActions(const PadInput& pad) {
  KeyActionMask m = 0;
  if (pad.up) m |= bit(KeyAction::JUMP_UP);
  if (pad.down) m |= bit(KeyAction::DUCK);
  if (pad.left) m |= bit(KeyAction::WALK_BACK);
  if (pad.right) m |= bit(KeyAction::WALK_RIGHT);
  if (pad.punch) m |= bit(KeyAction::PUNCH);
  if (pad.kick) m |= bit(KeyAction::KICK);
  return m;
}

// ------------------------------------------------------------------------------------ keyboard

KeyboardController::KeyboardController(const KeyboardState& keyboard, Gamepads* pads, KeyBindings keys_,
                                       std::vector<KeyBindings> extra_)
    : Controller(ControllerType::KEYBOARD, true), keys(std::move(keys_)), extra(std::move(extra_)),
      keyboard_(keyboard), pads_(pads) {
  syncSeen();  // presses made before the controller existed do not act
}

int KeyboardController::padIndex() const {
  // padSlot counts only connected pads that are not reserved: with pads 0, 1 and 2 connected and 1
  // reserved, slot 1 is pad 2.
  if (padSlot < 0 || !pads_) return -1;
  int n = 0;
  for (int i : pads_->connectedPads()) {
    if (std::find(reservedPads.begin(), reservedPads.end(), i) != reservedPads.end()) continue;
    if (n++ == padSlot) return i;
  }
  return -1;
}

std::optional<PadInput> KeyboardController::padInput() const {
  std::optional<PadInput> pad;
  if (int i = padIndex(); i >= 0) pad = pads_->readPad(i);
  // Touch is ORed into the pad's state, or into a neutral pad when none is assigned, so touch
  // works without a gamepad.
  if (touch) {
    if (auto t = touch()) {
      PadInput p = pad.value_or(PadInput{});
      p.up |= t->up, p.down |= t->down, p.left |= t->left, p.right |= t->right;
      p.punch |= t->punch, p.kick |= t->kick, p.special |= t->special;
      pad = p;
    }
  }
  return pad;
}

bool KeyboardController::pressedSince(KeyAction a) const {
  auto grew = [&](const KeyBindings& set) {
    for (const std::string& code : set[a]) {
      auto it = seen_.find(code);
      // A key counts when its press counter has grown since syncSeen stored it; a key never stored
      // is compared against 0.
      if (keyboard_.keyPressCount(code) > (it == seen_.end() ? 0u : it->second)) return true;
    }
    return false;
  };
  return grew(keys) || std::any_of(extra.begin(), extra.end(), grew);
}

void KeyboardController::syncSeen() {
  auto sync = [&](const KeyBindings& set) {
    for (const auto& codes : set.keys)
      for (const std::string& code : codes) seen_[code] = keyboard_.keyPressCount(code);
  };
  sync(keys);
  for (const auto& e : extra) sync(e);
}

void KeyboardController::poll(std::vector<InputEvent>& events) {
  beginPoll();
  current = 0;
  const std::optional<PadInput> pad = padInput();
  KeyActionMask held = heldActions(keyboard_, keys);
  for (const auto& e : extra) held |= heldActions(keyboard_, e);
  pushPadActions(pad, held);
  cmd(composeActions(held), events);

  // The special button counts as held from its keyboard binding or from the pad, which includes
  // touch.
  const bool specialNow = (held & bit(KeyAction::SPECIAL)) || (pad && pad->special);
  SpecialButtons buttons;
  // A new hold, a keyboard press since the last poll even if already released, or a press latched
  // by static ticks each count as one special press.
  buttons.special = (specialNow && !specialHeld_) || pressedSince(KeyAction::SPECIAL) || padSpecial_.take();
  buttons.scrap = pressedSince(KeyAction::SCRAP);
  buttons.destruction = pressedSince(KeyAction::DESTRUCTION);
  buttons.fireIce = pressedSince(KeyAction::FIRE_ICE);
  // Synced after all four tests, so each press raises its flag in one poll only.
  syncSeen();
  // The handler may call cmd, whose bits join `current` before it becomes `last`.
  if (special) special(*this, buttons, events);
  specialHeld_ = specialNow;
  last = current;
}

void KeyboardController::onTick(bool paused) {
  const std::optional<PadInput> pad = padInput();
  padSpecial_.sample(pad && pad->special, paused);
  // Presses made during a pause do not act afterwards.
  if (paused) syncSeen();
}

void KeyboardController::rumble(double strength, double ms) {
  if (int i = padIndex(); i >= 0) pads_->padRumble(i, strength, ms);
}

// ------------------------------------------------------------------------------------- gamepad

GamepadController::GamepadController(Gamepads& pads, int index, std::string ident)
    : Controller(ControllerType::GAMEPAD, true), padIndex(index), padIdent(std::move(ident)), pads_(pads) {}

bool GamepadController::follow() {
  // With no ident, or the ident still at padIndex, the controller stays put and succeeds only if
  // that pad reads.
  if (padIdent.empty() || pads_.padId(padIndex) == padIdent) return pads_.readPad(padIndex).has_value();
  for (int i : pads_.connectedPads()) {
    // Skips its own position and pads that padInUse reports as taken, so two controllers with
    // equal idents do not share a pad.
    if (i == padIndex || pads_.padId(i) != padIdent || (padInUse && padInUse(i))) continue;
    const int from = padIndex;
    padIndex = i;
    // The owner hears of the move before this poll reads the new pad.
    if (moved) moved(from, i);
    return true;
  }
  return false;
}

void GamepadController::poll(std::vector<InputEvent>& events) {
  beginPoll();
  current = 0;
  // An unplugged pad gives nothing (neutral) until it or an identical pad returns.
  const std::optional<PadInput> pad = follow() ? pads_.readPad(padIndex) : std::nullopt;
  KeyActionMask held = 0;
  pushPadActions(pad, held);
  cmd(composeActions(held), events);
  const bool specialNow = pad && pad->special;
  SpecialButtons buttons;
  // A gamepad has no finisher keys, so only special is ever set here.
  buttons.special = (specialNow && !specialHeld_) || padSpecial_.take();
  if (special) special(*this, buttons, events);
  specialHeld_ = specialNow;
  last = current;
}

void GamepadController::onTick(bool paused) {
  // Unlike poll, this reads padIndex without following the pad's ident.
  const std::optional<PadInput> pad = pads_.readPad(padIndex);
  padSpecial_.sample(pad && pad->special, paused);
}

int resolvePad(const Gamepads& pads, int index, const std::string& ident, int taken) {
  // When no ident is known, an untaken index is kept whatever is connected there.
  if (index >= 0 && index != taken && (ident.empty() || pads.padId(index) == ident)) return index;
  if (!ident.empty())
    for (int i : pads.connectedPads())
      if (i != taken && pads.padId(i) == ident) return i;
  // Not connected now: kept, so that the pad is followed when it returns.
  return index == taken ? -1 : index;
}

// ---------------------------------------------------------------------------------------- menus

namespace {
struct MenuKey {
  std::array<std::string_view, 2> codes;  // the second may be empty
  uint32_t bit;
};
// Each entry gives up to two codes for one menu bit; this order is also the order of the keyboard
// results in read.
constexpr MenuKey kMenuKeys[] = {
    {{"ArrowRight", "Numpad6"}, action::RIGHT}, {{"ArrowLeft", "Numpad4"}, action::LEFT},
    {{"ArrowUp", "Numpad8"}, action::UP},       {{"ArrowDown", "Numpad2"}, action::DOWN},
    {{"Enter", "NumpadEnter"}, action::PUNCH},  {{"ShiftRight", "Numpad0"}, action::KICK},
    {{"Escape", ""}, action::ESC},
};
}  // namespace

MenuReader::MenuReader(const KeyboardState& keyboard) {
  for (const MenuKey& k : kMenuKeys)
    for (std::string_view c : k.codes)
      if (!c.empty()) seen_[std::string(c)] = keyboard.keyPressCount(std::string(c));
}

std::vector<std::pair<uint32_t, ControllerType>> MenuReader::read(const KeyboardState& keyboard,
                                                                  const Gamepads* pads,
                                                                  const MenuOptions& options) {
  std::vector<std::pair<uint32_t, ControllerType>> r;
  for (const MenuKey& k : kMenuKeys) {
    bool on = false;
    for (std::string_view c : k.codes) {
      if (c.empty()) continue;
      const std::string code(c);
      const uint32_t count = keyboard.keyPressCount(code);
      // A key held now or a press counted since the previous read lights the bit. Every code's
      // counter is stored, so the next read compares against this one.
      on = on || keyboard.keyHeld(code) || count > seen_[code];
      seen_[code] = count;
    }
    // For the keyboard, each bit appears once per read, however many of its codes are active.
    if (on) r.emplace_back(k.bit, ControllerType::KEYBOARD);
  }
  if (!pads) return r;
  // Every connected pad adds its own entries, so two pads holding up give two UP entries.
  for (int i : pads->connectedPads()) {
    auto p = pads->readPad(i);
    if (!p) continue;
    auto pad = [&](bool on, uint32_t bit) {
      if (on) r.emplace_back(bit, ControllerType::GAMEPAD);
    };
    pad(p->back, action::ESC);
    pad(p->start, options.startIsEsc ? action::ESC : action::PUNCH);
    // In a player scene, pads stop here and give only back and start.
    if (options.playerScene) continue;
    pad(p->up, action::UP);
    pad(p->down, action::DOWN);
    pad(p->left, action::LEFT);
    pad(p->right, action::RIGHT);
    pad(p->a, action::PUNCH);
    // X or Y gives a single KICK; B means escape, just as back does.
    pad(p->x || p->y, action::KICK);
    pad(p->b, action::ESC);
  }
  return r;
}

}  // namespace icx::input
