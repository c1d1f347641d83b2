#pragma once
// Two robots in a world for the engine's tests: a small robot file with the fixed slots the engine
// plays, and a rig that adds the players' robots as a round starts, records their events, sounds
// and impacts, and runs fight ticks.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "engine/world.h"
#include "platform/log.h"

namespace icx::engine::testing {

constexpr int NEUTRAL = 1, KICK = 2, PUNCH = 4, UP = 8, DOWN = 16, LEFT = 32, RIGHT = 64, ESC = 128;

inline formats::LoadedAnimation animation(int id, std::string text, int sprites = 13) {
  formats::LoadedAnimation a;
  a.id = id;
  a.animationString = std::move(text);
  for (int i = 0; i < sprites; ++i) {
    auto s = std::make_shared<formats::Surface>(4, 8, uint8_t(20 + i));
    s->pixels[0] = 0;  // one transparent pixel
    a.sprites.push_back({i, -2, -8, s});
  }
  return a;
}

inline formats::MoveRecord& addMove(formats::AfFile& af, int id, std::string text, int category = 0, int nextMove = 0) {
  formats::MoveRecord m;
  m.id = id;
  m.ani = animation(id, std::move(text));
  m.category = category;
  m.nextMove = nextMove;
  af.moves[size_t(id)] = std::move(m);
  return *af.moves[size_t(id)];
}

// A small robot: the fixed slots the engine plays, an attack, and moves that chain on the ground
// (`cl`) and at a wall (`aw`).
inline formats::AfFile testRobot() {
  formats::AfFile af;
  af.health = 200;
  af.endurance = 14080;
  af.forwardSpeed = 5;
  af.reverseSpeed = 4;
  af.jumpSpeed = -14.5;
  af.fallSpeed = 1.1484375;
  addMove(af, kMoveJump, "A300");
  addMove(af, kMoveStunned, "A5-B5");
  addMove(af, kMoveCrouch, "A10");
  addMove(af, kMoveStandBlock, "A10");
  addMove(af, kMoveCrouchBlock, "A10");
  addMove(af, kMoveRecoil, "A3-B3-C3-D3-E3-F3-G3-H3-I3-J3-K3-L3-M3");  // ends knocked down (M)
  addMove(af, kMoveWalk, "A4-B4");
  addMove(af, kMoveStand, "A6-B6");
  addMove(af, 20, "A10", kCatMiddle);
  addMove(af, 21, "clA10", kCatAir, 22);
  addMove(af, 22, "A10", kCatMiddle);
  addMove(af, 23, "awA10", kCatMiddle, 22);
  addMove(af, kMoveFinalDefeat, "A20");
  addMove(af, kMoveVictory, "A20");
  addMove(af, kMoveDefeat, "A20");
  return af;
}

struct Rig {
  explicit Rig(formats::AfFile robotFile = testRobot()) : af(std::move(robotFile)) {
    world.hooks.playSound = [this](int id, const SoundOptions& o) { sounds.push_back({id, o}); };
    world.impacts.add([this](const ImpactEvent& e) { impacts.push_back(e); });
  }

  // Player 1 at x 110 facing right, player 2 at 210 facing left, as a round starts.
  GameObject& add(int player, HarSetup setup = {}) {
    setup.playerId = player;
    setup.direction = player == 0 ? 1 : -1;
    auto o = std::make_unique<GameObject>(world, player == 0 ? 110 : 210, 190);
    harCreate(*o, af, setup);
    GameObject& r = *o;
    world.addObject(std::move(o), 1);
    world.robotIds[size_t(player)] = r.id();
    r.har->hooks.push_back([this](const HarEvent& e) { events.push_back(e); });
    if (GameObject* other = world.robot(player ^ 1)) {
      r.animationState.enemyObjId = other->id();
      other->animationState.enemyObjId = r.id();
    }
    return r;
  }
  GameObject& both() {
    add(0);
    add(1);
    return *world.robot(0);
  }
  GameObject& me() { return *world.robot(0); }
  GameObject& enemy() { return *world.robot(1); }

  // One fight tick: nothing but the hit pause's countdown while it runs; else pushing, the input
  // poll, then the object loops.
  void tick(int action1 = NEUTRAL, int action2 = NEUTRAL) {
    if (world.hitPauseTicks > 0) {
      --world.hitPauseTicks;
      return;
    }
    pushPlayers(world);
    if (GameObject* r = world.robot(0)) harAct(*r, action1);
    if (GameObject* r = world.robot(1)) harAct(*r, action2);
    world.tickObjects();
    world.collectGarbage();
  }

  std::vector<HarEventType> eventTypes() const {
    std::vector<HarEventType> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
  }

  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  World world{assets, 1};
  formats::AfFile af;
  std::vector<HarEvent> events;
  std::vector<std::pair<int, SoundOptions>> sounds;
  std::vector<ImpactEvent> impacts;
};

}  // namespace icx::engine::testing
