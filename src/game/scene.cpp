/*
 * Sets up a scene from its BK file. The constructor loads the file, using the scene's default name
 * when none is given and throwing when there is neither, then installs the file's first palette
 * and remaps. init then adds an object for each animation whose startup asks for one, on its
 * override layer or else layer 0. renderBackground draws the file's background when it has one.
 */
#include "game/scene.h"

#include "engine/spawn.h"
#include "formats/palette.h"
#include "game/game_state.h"
#include "render/menu_colors.h"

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
  // The menu colours are read from the palette first; only then is colour 0 set to black for the
  // base palette.
  base.set(0, 0, 0, 0);
  vga.setBasePalette(base);
  vga.setRemaps(bk.remapSet(0));
}

void Scene::init() {
  for (const auto& entry : bk.infos) {
    const int animId = entry.first;
    Startup s = startup(animId);
    if (!s.create) continue;
    std::unique_ptr<engine::GameObject> obj = engine::makeSceneObject(gs.world(), bk, animId);
    obj->setRepeat(s.repeat);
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
