#include "game/small_scenes.h"

#include "game/game_state.h"

namespace icx::game {

namespace {
bool leaves(const std::vector<InputEvent>& events) {
  for (const auto& e : events)
    if (e.action & (ACT_ESC | ACT_KICK | ACT_PUNCH)) return true;
  return false;
}
}  // namespace

IntroScene::IntroScene(GameState& g) : Scene(g, INTRO) {}

void IntroScene::dynamicTick(bool) {
  if (gs.tick > kIntroTicks) gs.setNext(MENU);
}

void IntroScene::inputPoll() {
  if (leaves(gs.menuPoll())) gs.setNext(MENU);
}

CreditsScene::CreditsScene(GameState& g) : Scene(g, CREDITS) {}

void CreditsScene::dynamicTick(bool) {
  if (gs.tick > kCreditsTicks) gs.setNext(NONE);
}

void CreditsScene::inputPoll() {
  if (leaves(gs.menuPoll())) gs.setNext(NONE);
}

PlaceholderScene::PlaceholderScene(GameState& g, int sceneId) : Scene(g, sceneId) {}

void PlaceholderScene::inputPoll() {
  for (const auto& e : gs.menuPoll()) {
    if (e.action == ACT_NONE) continue;
    gs.setNext(id == MENU ? ARENA0 : MENU);
    return;
  }
}

void registerIntroAndCredits(SceneRegistry& registry) {
  registry.registerScene(INTRO, [](GameState& gs) { return std::make_unique<IntroScene>(gs); });
  registry.registerScene(CREDITS, [](GameState& gs) { return std::make_unique<CreditsScene>(gs); });
}

void registerPlaceholders(SceneRegistry& registry) {
  for (int id = INTRO; id <= SCOREBOARD; ++id) {
    if (id == OPENICX || id == TRN_CUTSCENE || registry.has(id)) continue;
    registry.registerScene(id, [id](GameState& gs) { return std::make_unique<PlaceholderScene>(gs, id); });
  }
}

}  // namespace icx::game
