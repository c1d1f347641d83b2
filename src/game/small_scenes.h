#pragma once
// The intro and the classic credits, and the placeholder scenes the boot registers for ids whose
// own scenes are not built yet.
#include "game/scene.h"

namespace icx::game {

inline constexpr int kIntroAnimation = 25;
inline constexpr int kIntroTicks = 2500;     // dynamic ticks (25 s at 10 ms)
inline constexpr int kCreditsAnimation = 20;
inline constexpr int kCreditsTicks = 4500;   // 45 s

class IntroScene : public Scene {
 public:
  explicit IntroScene(GameState& gs);
  Startup startup(int animId) override { return {animId == kIntroAnimation, false}; }
  int prioOverride(int animId) override { return animId == kIntroAnimation ? 2 : -1; }
  void dynamicTick(bool paused) override;
  void inputPoll() override;
};

class CreditsScene : public Scene {
 public:
  explicit CreditsScene(GameState& gs);
  Startup startup(int animId) override { return {animId == kCreditsAnimation, false}; }
  void dynamicTick(bool paused) override;
  void inputPoll() override;
};

// Any action other than action::NONE leaves: to the first arena from the menu, to the menu from the others.
class PlaceholderScene : public Scene {
 public:
  PlaceholderScene(GameState& gs, SceneId id);
  void inputPoll() override;
};

// INTRO and CREDITS.
void registerIntroAndCredits(SceneRegistry& registry);
// Placeholders for the ids from INTRO to SCOREBOARD that have no factory yet (OPENICX and the
// tournament cut scene excepted).
void registerPlaceholders(SceneRegistry& registry);

}  // namespace icx::game
