#include "game/scene.h"

#include "formats/palette.h"
#include "render/menu_colors.h"
#include "game/anim_object.h"
#include "game/game_state.h"

namespace icx::game {

namespace {
std::string bkFileFor(SceneId id, std::string given) {
  if (given.empty()) given = defaultBkFile(id);
  if (given.empty()) throw std::runtime_error("No BK file for scene " + std::to_string(int(id)));
  return given;
}
}  // namespace

Scene::Scene(GameState& g, SceneId sceneId, std::string bkFile)
    : gs(g), id(sceneId), bk(g.assets().loadBkFile(bkFileFor(sceneId, std::move(bkFile)))) {
  auto& vga = gs.vga();
  formats::Palette base = bk.palette(0);
  render::setMenuColors(base);
  base.set(0, 0, 0, 0);
  vga.setBasePalette(base);
  vga.setRemaps(bk.remapSet(0));
}

void Scene::init() {
  for (const auto& [animId, info] : bk.infos) {
    Startup s = startup(animId);
    if (!s.create) continue;
    auto obj = std::make_unique<AnimObject>(gs.assets(), info.ani, info.ani.startX, info.ani.startY);
    obj->setRepeat(s.repeat);
    obj->spawnHook = [this](GameObject& parent, int anim, double x, double y, double vx, double vy, int flags) {
      gs.spawnObject(&parent, anim, x, y, vx, vy, flags);
    };
    obj->destroyHook = [this](int anim) { gs.delAnimation(anim); };
    startupObject(animId, *obj);
    int layer = prioOverride(animId);
    gs.addObject(std::move(obj), layer < 0 ? 0 : layer, false);
  }
  tickTimer.clear();
}

void Scene::netStalledInput() {
  // Without a network match there is nothing to leave; the menu keys are still read so that they do
  // not pile up.
  gs.menuPoll({false, true});
}

void Scene::renderBackground(render::DrawList& dl) {
  if (bk.background) dl.draw(bk.background.get(), 0, 0);
}

}  // namespace icx::game
