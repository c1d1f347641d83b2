/*
 * Implements the intro and credits scenes, which leave on a timeout or a leaving key, and
 * placeholder scenes, which jump elsewhere on any input. registerPlaceholders skips ids that
 * already have a factory, so it has to run after the real scenes are registered, or it would take
 * their ids.
 */
#include "game/small_scenes.h"

#include "game/game_state.h"

namespace icx::game {

namespace {
// True when any event of the poll carries escape, kick or punch; directions alone never leave.
bool leaves(const std::vector<InputEvent>& events) {
  for (const auto& e : events)
    if (e.action & (action::ESC | action::KICK | action::PUNCH)) return true;
  return false;
}
}  // namespace

IntroScene::IntroScene(GameState& g) : Scene(g, SceneId::INTRO) {}

void IntroScene::dynamicTick(bool) {
  // The game state's tick counter is compared, not a count kept by the scene: past 2500 ticks the
  // menu is requested on every dynamic tick.
  if (gs.tick > kIntroTicks) gs.setNext(SceneId::MENU);
}

void IntroScene::inputPoll() {
  if (leaves(gs.menuPoll())) gs.setNext(SceneId::MENU);
}

CreditsScene::CreditsScene(GameState& g) : Scene(g, SceneId::CREDITS) {}

void CreditsScene::dynamicTick(bool) {
  // Both the timeout and a leaving key request NONE rather than another scene.
  if (gs.tick > kCreditsTicks) gs.setNext(SceneId::NONE);
}

void CreditsScene::inputPoll() {
  if (leaves(gs.menuPoll())) gs.setNext(SceneId::NONE);
}

PlaceholderScene::PlaceholderScene(GameState& g, SceneId sceneId) : Scene(g, sceneId) {}

void PlaceholderScene::inputPoll() {
  for (const auto& e : gs.menuPoll()) {
    if (e.action == action::NONE) continue;
    // Only the first event that is not NONE acts, and the rest of the poll is skipped.
    gs.setNext(id == SceneId::MENU ? SceneId::ARENA0 : SceneId::MENU);
    return;
  }
}

void registerIntroAndCredits(SceneRegistry& registry) {
  registry.registerScene(SceneId::INTRO, [](GameState& gs) { return std::make_unique<IntroScene>(gs); });
  registry.registerScene(SceneId::CREDITS, [](GameState& gs) { return std::make_unique<CreditsScene>(gs); });
}

void registerPlaceholders(SceneRegistry& registry) {
  for (int n = int(SceneId::INTRO); n <= int(SceneId::SCOREBOARD); ++n) {
    const SceneId id = SceneId(n);
    // registry.has keeps any factory already there, such as INTRO and CREDITS when
    // registerIntroAndCredits ran first.
    if (id == SceneId::OPENICX || id == SceneId::TRN_CUTSCENE || registry.has(id)) continue;
    registry.registerScene(id, [id](GameState& gs) { return std::make_unique<PlaceholderScene>(gs, id); });
  }
}

}  // namespace icx::game
