#pragma once
// The deterministic core of a running scene: the live objects in insertion order with their draw
// layers, the scene tick, the match generator, the hit pause, the screen shake requests and the
// match rules. The game state owns one and adds scenes, fades, menus and drawing around it; the
// fight simulator runs one alone. Everything the engine asks of the outside (sounds, music, impacts,
// the fight scene's rules) goes through `WorldHooks`; impacts go to the listeners of `impacts`.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "assets/asset_store.h"
#include "engine/game_random.h"
#include "engine/impact.h"
#include "engine/match_settings.h"
#include "engine/object.h"
#include "engine/sound.h"

namespace icx::engine {

struct WorldHooks {
  // A sound request with a 0-based sound id (the world has already dropped ids outside 0 … 299).
  std::function<void(int id, const SoundOptions&)> playSound;
  // `smo n`: a file of kMusicList; `smo0` and `smf` stop the music (empty file name).
  std::function<void(const char* file)> playMusic;
  // The fight scene's answers: whether the round has started (robots ignore input before), and the
  // fire pit's `b1`/`b2` frames.
  std::function<bool()> roundStarted;
  // The match's winner (player 0 or 1), -1 while it is undecided; and how the match was finished
  // (the fight statistics' `finish`: 2 once the winner started its destruction finisher). Without
  // them the match is undecided.
  std::function<int()> matchWinner;
  std::function<int()> matchFinish;
  std::function<void(GameObject& robot, bool b1, bool b2)> firePit;
  // The audio engine's jet ambience (certain hazards of the desert arena), panned −100 … 100.
  std::function<void(int pan)> jetSound;
  // A knock-out: the fight's screenshot for the tournament report, and the slow-down of the game
  // speed by `steps` for `ticks` ticks (a running slow-down is not restarted).
  std::function<void()> koScreenshot;
  std::function<void(int steps, int ticks)> slowDown;
};

class World {
 public:
  World(assets::AssetStore& assets, uint32_t seed);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  assets::AssetStore& assets() { return *assets_; }
  // The parsed script of an animation string (shared by every object playing it), or null when the
  // string does not parse.
  const formats::AnimationScript* script(std::string_view text);

  // --- state
  int64_t tick = 0;  // dynamic ticks of this scene (reset with the scene); the `as` orbit reads it
  GameRandom rand;   // the match generator: everything that changes a fight
  GameRandom presentation;  // cosmetics (debris, dust): never changes a fight
  MatchSettings matchSettings;
  bool training = false;  // the training lab: hits never take the last point of health
  // The arena's base index (0 … 4) for moves tied to an arena; -1 for a scene that is none of them.
  int arenaBase = -1;
  int hitPauseTicks = 0;
  int screenShakeHorizontal = 0, screenShakeVertical = 0;
  std::array<int, 2> robotIds{};  // the players' robot object ids (0: none)
  // The scene's file: hazards and dust spawn its animations. Not owned.
  const formats::BkFile* bk = nullptr;
  int sceneId = 0;  // the scene's id (arenas from 16), carried by impacts
  WorldHooks hooks;
  ImpactListeners impacts;

  // --- objects
  // Takes the object in and gives it the next id (1, 2, 3, ... in the order objects join); false,
  // and no id used, for a second singleton of the same animation id.
  bool addObject(std::unique_ptr<GameObject> obj, int layer = 0, bool singleton = false, bool persistent = false);
  GameObject* findObject(int id);
  std::vector<GameObject*> findObjects(const std::function<bool(const GameObject&)>& pred);
  GameObject* robot(int player) { return findObject(robotIds[size_t(player & 1)]); }
  void delAnimation(int animId);  // the first live object playing it
  void delObject(GameObject* obj);
  void clearObjects(int groupMask);
  // Every object except the persistent ones (a scene change).
  void clearScene();
  std::vector<GameObject*> getProjectiles();
  bool harsAreAlive();
  int objectCount() const { return int(entries_.size()); }
  // The live objects in insertion order, each with its draw layer.
  struct Entry {
    std::unique_ptr<GameObject> obj;
    int layer = 0;
    bool singleton = false;
    bool persistent = false;
  };
  const std::vector<Entry>& entries() const { return entries_; }

  // --- ticks
  void startHitPause() { hitPauseTicks = matchSettings.hitPause; }
  // Every object's position as the tick starts (render interpolation).
  void snapshotPositions();
  // One dynamic tick of the objects (no scene, no hit pause test): finished objects leave, then
  // advance, move, collide and apply, each over a snapshot of the list; then `tick` += 1.
  void tickObjects();
  void staticTick();
  // Destroys what was removed during the tick (loops may hold it until then).
  void collectGarbage() { graveyard_.clear(); }

  // --- requests from objects
  void playSound(int id, const SoundOptions& options);

  // --- drawing: draw layer 0, every shadow, robots not in front, layer 1, robots in front, layer 2.
  void render(render::DrawList& dl, double alpha = 1) const;
  void paletteTransformRegister(render::VgaState& vga) const;

  // A 64-bit digest of everything that changes the simulation: every live object's record, the
  // robots' records, the generator, the tick and the hit pause. Peers and replays compare it.
  uint64_t checksum() const;

 private:
  std::vector<GameObject*> snapshot() const;
  void removeAt(size_t i);

  assets::AssetStore* assets_;
  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  int lastObjectId_ = 0;
};

}  // namespace icx::engine
