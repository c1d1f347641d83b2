#pragma once
// The scene base class and the registry of scene factories by id.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "formats/bk.h"
#include "game/input.h"
#include "game/scene_id.h"
#include "game/tick_timer.h"
#include "render/draw_list.h"

namespace icx::engine {
class GameObject;
}

namespace icx::game {

class GameState;

class Scene {
 public:
  // Loads the BK file (`bkFile`, else the id's own) and sets the palette state from it. Throws
  // "No BK file for scene {id}" when there is none.
  Scene(GameState& gs, SceneId id, std::string bkFile = {});
  virtual ~Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Start-up objects for the BK's animations (engine objects with the scene spawner: their `m`
  // frames start other animations of the file), then an empty timer.
  virtual void init();

  struct Startup {
    bool create = false;
    bool repeat = false;
  };
  virtual Startup startup(int /*animId*/) { return {}; }
  virtual int prioOverride(int /*animId*/) { return -1; }
  virtual void startupObject(int /*animId*/, engine::GameObject& /*obj*/) {}
  virtual std::optional<std::string> fxLook() { return std::nullopt; }
  virtual void free() {}
  virtual void staticTick(bool /*paused*/) {}
  virtual void dynamicTick(bool /*paused*/) {}
  virtual void inputPoll() {}
  virtual void render(render::DrawList&) {}
  virtual void renderOverlay(render::DrawList&) {}
  virtual void paletteTransform() {}
  virtual bool pointer(double /*x*/, double /*y*/, const std::string& /*kind*/) { return false; }
  virtual bool keyEvent(const std::string& /*code*/, bool /*down*/) { return false; }
  virtual void focusLost() {}
  virtual bool netLocalHeld() { return false; }
  virtual void netStalledInput();

  // The BK background, drawn by the game state first.
  void renderBackground(render::DrawList& dl);

  GameState& gs;
  const SceneId id;
  formats::BkFile bk;
  int staticTicksSinceStart = 0;
  TickTimer tickTimer;
};

using SceneFactory = std::function<std::unique_ptr<Scene>(GameState&)>;

class SceneRegistry {
 public:
  // Registering an id again replaces its factory.
  void registerScene(SceneId id, SceneFactory factory) { factories_[id] = std::move(factory); }
  const SceneFactory* find(SceneId id) const {
    auto it = factories_.find(id);
    return it == factories_.end() ? nullptr : &it->second;
  }
  bool has(SceneId id) const { return factories_.count(id) != 0; }

 private:
  std::map<SceneId, SceneFactory> factories_;
};

}  // namespace icx::game
