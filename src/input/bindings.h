#pragma once
// Key bindings: turning held actions into action bits, the presets, and what the key-setup menus
// need (labels, the check that a key is free, the "press a key" prompt).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace icx::input {

// A set of held binding actions: bit (1 << KeyAction).
using KeyActionMask = uint32_t;
constexpr KeyActionMask bit(KeyAction a) { return KeyActionMask(1) << static_cast<unsigned>(a); }

// The direction and button bits of the held actions. Diagonal actions come first, then a straight
// pair, so right wins over left and up over down. 0 when nothing is held (the filter sends NONE).
uint32_t composeActions(KeyActionMask held);

// The held actions of one binding set.
class KeyboardState;
KeyActionMask heldActions(const KeyboardState& keyboard, const KeyBindings& keys);

// Presets: choosing one writes both players' sets and the layout name.
void applyKeyPreset(KeySettings& keys, std::string_view layout);
// "classic", "modern", or "custom" when the sets match no preset.
std::string currentKeyLayout(const KeySettings& keys);

// The labels of the setup menus: the eleven actions of CUSTOM KEYBOARD SETUP, then the finishers.
inline constexpr int kSetupActionCount = 11;
std::string_view actionLabel(KeyAction a);  // "JUMP UP", ..., "FIRE & ICE"
std::string finisherLabel(int player, KeyAction a);  // "P1 SCRAP" (player 0-based)

struct BoundAction {
  int player = 0;  // 0 or 1
  KeyAction action = KeyAction::JUMP_UP;
  bool operator==(const BoundAction&) const = default;
};
// The action of either player that already uses the key, other than `except`.
std::optional<BoundAction> keyBoundTo(const KeySettings& keys, const std::string& code, BoundAction except);

// "PRESS A KEY FOR" one action: keys are ignored for the first 20 ticks, Escape cancels, the global
// keys are ignored, a key bound elsewhere is refused with a warning shown for 50 ticks, and an
// accepted key replaces the action's list.
class KeyPrompt {
 public:
  static constexpr int kGuardTicks = 20, kWarningTicks = 50;
  static constexpr int kWarningColor = 246, kTitleColor = 254;
  enum class Result { IGNORED, CANCELLED, REFUSED, ACCEPTED };

  explicit KeyPrompt(BoundAction target) : target_(target) {}
  void tick();
  Result press(KeySettings& keys, const std::string& code);
  // The warning while it shows, else empty.
  const std::string& warning() const { return warning_; }
  int titleColor() const { return warningTicks_ > 0 ? kWarningColor : kTitleColor; }

 private:
  BoundAction target_;
  int ticks_ = 0;
  int warningTicks_ = 0;
  std::string warning_;
};

}  // namespace icx::input
