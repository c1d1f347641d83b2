/*
 * Builds the keyboard side of player input and the key-setup menus. heldActions collects the held
 * binding actions of a set, and composeActions reduces them to one direction plus punch and kick
 * bits. Presets are written and recognised by comparing whole sets. KeyPrompt::press uses
 * keyBoundTo to refuse a key another action already uses, and its tick drives both the start-up
 * guard and the warning's lifetime.
 */
#include "input/bindings.h"

#include <array>

#include "input/actions.h"
#include "input/keyboard.h"

namespace icx::input {

namespace {
using A = KeyAction;
// Indexed by the KeyAction's numeric value, so its order has to follow the enum's.
constexpr std::array<std::string_view, kKeyActionCount> kLabels = {
    "JUMP UP", "JUMP RIGHT", "WALK RIGHT", "DUCK FORWARD", "DUCK", "DUCK BACK", "WALK BACK", "JUMP LEFT",
    "PUNCH", "KICK", "SPECIAL", "SCRAP", "DESTRUCTION", "FIRE & ICE"};
}  // namespace

uint32_t composeActions(KeyActionMask held) {
  auto h = [&](A a) { return (held & bit(a)) != 0; };
  uint32_t bits = 0;
  // The first matching branch sets the whole direction, so JUMP_LEFT held together with WALK_RIGHT
  // still gives UP|LEFT.
  if (h(A::JUMP_LEFT)) bits = action::UP | action::LEFT;
  else if (h(A::DUCK_BACK)) bits = action::DOWN | action::LEFT;
  else if (h(A::JUMP_RIGHT)) bits = action::UP | action::RIGHT;
  else if (h(A::DUCK_FORWARD)) bits = action::DOWN | action::RIGHT;
  else if (h(A::WALK_BACK) && h(A::JUMP_UP)) bits = action::UP | action::LEFT;
  else if (h(A::WALK_BACK) && h(A::DUCK)) bits = action::DOWN | action::LEFT;
  else if (h(A::WALK_RIGHT) && h(A::JUMP_UP)) bits = action::UP | action::RIGHT;
  else if (h(A::WALK_RIGHT) && h(A::DUCK)) bits = action::DOWN | action::RIGHT;
  else if (h(A::WALK_RIGHT)) bits = action::RIGHT;
  else if (h(A::WALK_BACK)) bits = action::LEFT;
  else if (h(A::JUMP_UP)) bits = action::UP;
  else if (h(A::DUCK)) bits = action::DOWN;
  // Buttons are ORed onto whichever direction was chosen; SPECIAL and the finisher actions never
  // produce bits here.
  if (h(A::PUNCH)) bits |= action::PUNCH;
  if (h(A::KICK)) bits |= action::KICK;
  return bits;
}

KeyActionMask heldActions(const KeyboardState& keyboard, const KeyBindings& keys) {
  KeyActionMask m = 0;
  // Bit i stands for KeyAction i, the same as bit(); any one of the action's keys being held sets
  // it.
  for (size_t i = 0; i < kKeyActionCount; ++i)
    if (keyboard.anyKeyHeld(keys.keys[i])) m |= KeyActionMask(1) << i;
  return m;
}

void applyKeyPreset(KeySettings& keys, std::string_view layout) {
  keys.p1 = keyPreset(layout, 0);
  keys.p2 = keyPreset(layout, 1);
  keys.layout = std::string(layout);
}

std::string currentKeyLayout(const KeySettings& keys) {
  // Both sets must equal the same preset. The stored layout name is not consulted, so sets edited
  // back to a preset report that preset's name again.
  for (const char* layout : {"classic", "modern"})
    if (keys.p1 == keyPreset(layout, 0) && keys.p2 == keyPreset(layout, 1)) return layout;
  return "custom";
}

std::string_view actionLabel(KeyAction a) { return kLabels[static_cast<size_t>(a)]; }

std::string finisherLabel(int player, KeyAction a) {
  // The player number is shown 1-based: player 1 gives "P2 SCRAP".
  return "P" + std::to_string(player + 1) + " " + std::string(actionLabel(a));
}

// Scans player 0, then player 1, in action order and returns the first match. The slot being
// edited is skipped, so pressing its own key again is accepted.
std::optional<BoundAction> keyBoundTo(const KeySettings& keys, const std::string& code, BoundAction except) {
  for (int player = 0; player < 2; ++player) {
    const KeyBindings& set = player == 0 ? keys.p1 : keys.p2;
    for (size_t i = 0; i < kKeyActionCount; ++i) {
      BoundAction b{player, static_cast<KeyAction>(i)};
      if (b == except) continue;
      for (const std::string& k : set.keys[i])
        if (k == code) return b;
    }
  }
  return std::nullopt;
}

void KeyPrompt::tick() {
  ++ticks_;
  // The warning clears on the tick its countdown reaches zero; a countdown already at zero stays
  // there.
  if (warningTicks_ > 0 && --warningTicks_ == 0) warning_.clear();
}

KeyPrompt::Result KeyPrompt::press(KeySettings& keys, const std::string& code) {
  // Presses during the first kGuardTicks ticks are not taken as an answer.
  if (ticks_ < kGuardTicks) return Result::IGNORED;
  // Escape is tested before the global keys and the bound-key check, so it always cancels and can
  // never be bound here.
  if (code == "Escape") return Result::CANCELLED;
  for (const char* global : {"F1", "F2", "F3", "F11", "F12"})
    if (code == global) return Result::IGNORED;
  // A refused key leaves the bindings untouched, and the message names the 1-based player and
  // action that hold it.
  if (auto other = keyBoundTo(keys, code, target_)) {
    warning_ = code + " bound to P" + std::to_string(other->player + 1) + " " +
               std::string(actionLabel(other->action)) + ".";
    warningTicks_ = kWarningTicks;
    return Result::REFUSED;
  }
  (target_.player == 0 ? keys.p1 : keys.p2)[target_.action] = {code};
  return Result::ACCEPTED;
}

}  // namespace icx::input
