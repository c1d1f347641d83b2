#pragma once
// The one object that owns a running game: the scene on screen and the switch to the next one with
// its palette fades, the live objects in insertion order on their layers, the two player slots,
// tick counters and speed, slow motion, hit pause, screen shake, the match rules, sounds whose
// panning follows objects, the menu poll and the frame's draw commands.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "settings/settings.h"
#include "formats/pilot.h"
#include "game/game_object.h"
#include "engine/game_random.h"
#include "game/input.h"
#include "game/match_settings.h"
#include "game/scene.h"
#include "game/sound.h"
#include "platform/log.h"
#include "render/draw_list.h"
#include "render/vga_state.h"

namespace icx::game {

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
  // Replaces the controller (the old one is freed first).
  void setCtrl(std::unique_ptr<Controller> c) {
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
  HeldInputs& input;
  platform::Logger& logger;
  assets::AssetStore& assets;  // the game's files and their parses
  SoundSink* sound = nullptr;  // null: no audio
  uint32_t seed = 0;           // the match generator's seed
};

class GameState {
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
  int64_t tick = 0;
  int64_t intTick = 0;
  int speed = 10;
  MatchSettings matchSettings;
  int screenShakeHorizontal = 0, screenShakeVertical = 0;
  int arena = 0;
  int speedSlowdownPrevious = 0;
  int speedSlowdownTime = -1;
  int hitPauseTicks = 0;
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
  GameRandom rand;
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

  // --- players
  PlayerSlot& getPlayer(int i) { return players[size_t(i & 1)]; }
  void reconfigureControllers();
  // Mode queries: player 2 (or both players) played by the computer; a LAN match (none until LAN
  // play exists); neither demo nor single player.
  bool isSingleplayer() const { return computer(1) && !computer(0); }
  bool isDemoplay() const { return computer(0) && computer(1); }
  bool isNetplay() const { return false; }
  bool isTwoplayer() const { return !isDemoplay() && !isSingleplayer(); }

  // --- objects
  // Takes the object in and gives it the next id of this game state (1, 2, 3, ... in the order
  // objects join); false, and no id used, for a second singleton of the same animation.
  bool addObject(std::unique_ptr<GameObject> obj, int layer = 0, bool singleton = false);
  GameObject* findObject(int id);
  std::vector<GameObject*> findObjects(const std::function<bool(const GameObject&)>& pred);
  void delAnimation(int animId);
  void delObject(GameObject* obj);
  std::vector<GameObject*> getProjectiles();
  void clearObjects(int groupMask);
  bool harsAreAlive();
  int objectCount() const { return int(objects_.size()); }
  // Creates an object playing a BK animation of the current scene (spawn requests and the start-up).
  void spawnObject(GameObject* parent, int animId, double x, double y, double vx, double vy, int flags);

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
  void hitPause() { hitPauseTicks = matchSettings.hitPause; }

  // --- palette and drawing
  void enablePaletteTransform(render::VgaState::Transform fn) { ctx_.vga.enableTransform(std::move(fn)); }
  void paletteTransform();
  void render();

  // --- sound
  void playSound(int id, const SoundOptions& options = {});
  void trackerTick(double ms);

  // --- input
  std::vector<InputEvent> menuPoll(const MenuPollOptions& options = {});
  // A pointer event in native coordinates ("move", "click", "rclick", "wheelUp", "wheelDown").
  void pointer(double x, double y, const std::string& kind, bool menuFrameDrawn = false);
  bool keyEvent(const std::string& code, bool down);
  void focusLost();

 private:
  struct ObjectEntry {
    std::unique_ptr<GameObject> obj;
    int layer = 0;
    bool singleton = false;
  };
  void createScene(SceneId id);
  // Removes entry i: frees the object now, destroys it after the tick.
  void removeAt(size_t i);
  void collectGarbage() { graveyard_.clear(); }
  std::vector<GameObject*> snapshot() const;
  GameObject* robot(int player);
  bool computer(int player) const { return players[size_t(player)].ctrl->type() == ControllerType::AI; }

  GameContext ctx_;
  std::unique_ptr<Scene> sc_;
  std::vector<ObjectEntry> objects_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  int lastObjectId_ = 0;  // ids are per game state, never process-wide: replays rebuild the same ids
};

}  // namespace icx::game
