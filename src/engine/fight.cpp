#include "engine/fight.h"

#include <stdexcept>
#include <string>

#include "engine/hits.h"

namespace icx::engine {

namespace {

std::string arenaFile(int arena) { return "ARENA" + std::to_string(arena) + ".BK"; }

}  // namespace

Fight::Fight(assets::AssetStore& assets, const FightSetup& setup) : world_(assets, setup.seed) {
  if (setup.arena < 0 || setup.arena >= kArenaCount)
    throw std::runtime_error("arena " + std::to_string(setup.arena) + " does not exist (0 to 4)");
  const std::string bkName = arenaFile(setup.arena);
  try {
    bk_ = std::make_unique<formats::BkFile>(assets.loadBkFile(bkName));
  } catch (const std::exception& e) {
    throw std::runtime_error(bkName + ": " + e.what());
  }
  world_.bk = bk_.get();
  world_.matchSettings = setup.rules;
  world_.arenaBase = setup.arena;
  world_.sceneId = kFirstArenaScene + setup.arena;

  for (int p = 0; p < 2; ++p) {
    const int robotId = setup.robots[size_t(p)];
    const std::string afName = formats::robotFileName(robotId);
    formats::AfFile af;
    try {
      af = assets.loadAfFile(robotId);
    } catch (const std::exception& e) {
      throw std::runtime_error(afName + ": " + e.what());
    }
    auto obj = std::make_unique<GameObject>(world_, p == 0 ? 110 : 210, kGroundY);
    HarSetup hs;
    hs.direction = p == 0 ? 1 : -1;
    hs.robotId = robotId;
    hs.pilot = setup.pilots[size_t(p)];
    hs.playerId = p;
    hs.tournament = setup.tournament;
    hs.wayDown = setup.wayDown[size_t(p)];
    harCreate(*obj, af, hs);
    GameObject* raw = obj.get();
    world_.addObject(std::move(obj), 1);
    world_.robotIds[size_t(p)] = raw->id();
  }
  for (int p = 0; p < 2; ++p) {
    GameObject& r = robot(p);
    r.animationState.enemyObjId = world_.robotIds[size_t(1 - p)];
    harReset(r);
    // The fight scene's wall slam, here so that the simulator and the scene share it.
    r.har->hooks.push_back([&r](const HarEvent& e) {
      if (e.type == HarEventType::HIT_WALL) wallSlam(r, e.wall);
    });
    r.setPos(p == 0 ? 110 : 210, kGroundY);
    r.direction = p == 0 ? 1 : -1;
    r.setVel(0, 0);
  }
}

void Fight::tick(const std::array<int, 2>& actions) {
  world_.snapshotPositions();
  if (world_.hitPauseTicks > 0) {
    --world_.hitPauseTicks;
    return;
  }
  pushPlayers(world_);
  for (int p = 0; p < 2; ++p)
    if (GameObject* r = world_.robot(p)) harAct(*r, actions[size_t(p)]);
  world_.tickObjects();
  world_.collectGarbage();
}

}  // namespace icx::engine
