#pragma once
// The one object that owns a running game: the scene on screen and the switch to the next one with
// its palette fades, the two player slots, tick counters and speed, slow motion, screen shake, sounds
// whose panning follows objects, the menu poll and the frame's draw commands. The live objects, the
// scene tick, the match generator, the hit pause and the match rules belong to its engine world
// (engine/world.h); the game state ticks the world inside its dynamic tick and draws it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "settings/settings.h"
#include "formats/pilot.h"
#include "engine/game_random.h"
#include "engine/score.h"
#include "engine/world.h"
#include "game/input.h"
#include "game/match_settings.h"
#include "game/scene.h"
#include "game/sound.h"
#include "lang/translation.h"
#include "platform/log.h"
#include "render/draw_list.h"
#include "render/vga_state.h"

namespace icx::game {

using engine::GameObject;
using engine::GameRandom;

inline constexpr int kFadeTicks = 30;
inline constexpr int kInputGuardTicks = 25;  // static ticks a new menu scene ignores input

struct PlayerSlot {
  int harObjId = 0;
  std::unique_ptr<Controller> ctrl = std::make_unique<Controller>(ControllerType::KEYBOARD);
  formats::Pilot pilot;
  bool selectable = true;
  bool god = false;
  bool ezDestruct = false;
  int spWins = 0;
  engine::Score score;  // kept for the whole game; the fight scores into it
  // Replaces the controller (the old one is freed first).
  void setCtrl(std::unique_ptr<Controller> c) {
    if (ctrl) ctrl->free();
    ctrl.reset();
    ctrl = std::move(c);
  }
};

struct TrackedSound {
  int handle = 0;
  int soundId = 0;
  double duration = 0;  // ms left
  double total = 0;     // ms at start
  int panning = 0;
  int panStart = 0, panEnd = 0;
  bool hasSweep = false;
  int follow = 0;
};

// Everything the game state reaches outside itself.
struct GameContext {
  Settings& settings;
  const SceneRegistry& scenes;
  render::DrawList& drawList;
  render::VgaState& vga;
  InputDevices& input;  // the page's keyboard and pads
  platform::Logger& logger;
  assets::AssetStore& assets;  // the game's files and their parses
  const lang::Translation& translation;  // the interface texts in the language in force
  SoundSink* sound = nullptr;  // null: no audio
  uint32_t seed = 0;           // the match generator's seed
};

class GameState {
  // First, so that the fields below can refer to the world; the scene goes after the objects, whose
  // animations it holds.
  std::unique_ptr<Scene> sc_;
  engine::World world_;

 public:
  // Creates the scene `startId` (its failure reaches the caller).
  GameState(GameContext ctx, SceneId startId);
  ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // --- state
  bool run = true;
  bool paused = false;
  SceneId thisId = SceneId::NONE;
  SceneId nextId = SceneId::NONE;
  SceneId nextNextId = SceneId::MENU;
  int64_t& tick = world_.tick;  // the world's, reset on every scene swap
  int64_t intTick = 0;
  int speed = 10;
  MatchSettings& matchSettings = world_.matchSettings;
  int& screenShakeHorizontal = world_.screenShakeHorizontal;
  int& screenShakeVertical = world_.screenShakeVertical;
  int arena = 0;
  int speedSlowdownPrevious = 0;
  int speedSlowdownTime = -1;
  int& hitPauseTicks = world_.hitPauseTicks;
  int nextWaitTicks = 0;
  int thisWaitTicks = 0;
  bool hideUi = false;
  bool warpSpeed = false;
  bool training = false;
  bool silent = false;
  bool modTest = false;
  int sceneSerial = 0;
  bool sceneRestart = false;
  std::array<PlayerSlot, 2> players;
  FightStats fightStats;
  GameRandom& rand = world_.rand;  // the match generator
  Controller menuCtrl;
  std::vector<TrackedSound> tracker;
  std::function<void(SceneId id)> onSceneChange;
  std::function<void()> onQuit;

  Scene* scene() { return sc_.get(); }
  const GameContext& context() const { return ctx_; }
  Settings& settings() { return ctx_.settings; }
  render::DrawList& drawList() { return ctx_.drawList; }
  render::VgaState& vga() { return ctx_.vga; }
  assets::AssetStore& assets() { return ctx_.assets; }
  const lang::Translation& translation() const { return ctx_.translation; }
  engine::World& world() { return world_; }

  // --- players
  PlayerSlot& getPlayer(int i) { return players[size_t(i & 1)]; }
  void reconfigureControllers();
  // Mode queries: player 2 (or both players) played by the computer; a LAN match (none until LAN
  // play exists); neither demo nor single player.
  bool isSingleplayer() const { return computer(1) && !computer(0); }
  bool isDemoplay() const { return computer(0) && computer(1); }
  bool isNetplay() const { return false; }
  bool isTwoplayer() const { return !isDemoplay() && !isSingleplayer(); }

  // --- objects (the world's; robots are found through the players' `harObjId`)
  // Takes the object in and gives it the next id of the world (1, 2, 3, ... in the order objects
  // join); false, and no id used, for a second singleton of the same animation.
  bool addObject(std::unique_ptr<GameObject> obj, int layer = 0, bool singleton = false, bool persistent = false) {
    return world_.addObject(std::move(obj), layer, singleton, persistent);
  }
  GameObject* findObject(int id) { return world_.findObject(id); }
  std::vector<GameObject*> findObjects(const std::function<bool(const GameObject&)>& pred) {
    return world_.findObjects(pred);
  }
  void delAnimation(int animId) { world_.delAnimation(animId); }
  void delObject(GameObject* obj) { world_.delObject(obj); }
  std::vector<GameObject*> getProjectiles() { return world_.getProjectiles(); }
  void clearObjects(int groupMask) { world_.clearObjects(groupMask); }
  bool harsAreAlive();
  int objectCount() const { return world_.objectCount(); }

  // --- scene switching
  void setNext(SceneId id);
  void restartScene();
  void swapScene(SceneId id);
  bool takesInput() const;

  // --- timing
  double msPerDyntick() const;
  bool dynamicTickReady() const { return true; }
  void staticTick();
  void dynamicTick();
  void setSpeed(int s) { speed = s < 0 ? 0 : s; }
  void slowdown(int ticks, int s);
  void hitPause() { world_.startHitPause(); }

  // --- palette and drawing
  void enablePaletteTransform(render::VgaState::Transform fn) { ctx_.vga.enableTransform(std::move(fn)); }
  void paletteTransform();
  void render();

  // --- sound
  void playSound(int id, const SoundOptions& options = {});
  void trackerTick(double ms);

  // --- input
  std::vector<InputEvent> menuPoll(const MenuPollOptions& options = {});
  // Whether the scene on screen wants the touch controls; every new scene starts without them.
  // Robot selection, and a fight of a human player 1 that is not a replay or demo and has no menu
  // open, set it when those scenes come.
  void wantTouchPad(bool wanted) { ctx_.input.touch.setWanted(wanted); }
  // A pointer event in native coordinates ("move", "click", "rclick", "wheelUp", "wheelDown").
  void pointer(double x, double y, const std::string& kind, bool menuFrameDrawn = false);
  bool keyEvent(const std::string& code, bool down);
  void focusLost();

 private:
  void createScene(SceneId id);
  // The players' robots, as the world draws and counts them.
  void syncRobots();
  bool computer(int player) const { return players[size_t(player)].ctrl->type() == ControllerType::AI; }
  // The players' pads feel the fight's impacts: the robot hit, and less the other player.
  void rumbleImpact(const engine::ImpactEvent& e);

  GameContext ctx_;
  input::MenuReader menuReader_;
};

}  // namespace icx::game
