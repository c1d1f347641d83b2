// The robots of the generated data set under the robot rules: every built-in robot walks, crouches,
// jumps its three ways and lands, with the animations its own file gives (the jump's sideways parts
// 110 ticks from the ends of move 1).
#include <gtest/gtest.h>

#include <string>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "engine/world.h"
#include "formats/af.h"
#include "platform/log.h"
#include "testing/written_set.h"

namespace icx::engine {
namespace {

constexpr int NEUTRAL = 1, UP = 8, DOWN = 16, LEFT = 32, RIGHT = 64;

struct Fight {
  explicit Fight(int robot) {
    for (const auto& f : datagen::testing::writtenFiles([](std::string_view n) { return n.starts_with("FIGHTR"); }))
      assets.registerFile(assets::Layer::BUILT_IN, f.name, f.bytes);
    af = assets.loadAfFile(robot);
    for (int player = 0; player < 2; ++player) {
      HarSetup setup;
      setup.robotId = robot;
      setup.playerId = player;
      setup.direction = player == 0 ? 1 : -1;
      setup.pilot.agility = 20;
      setup.pilot.endurance = 20;
      auto o = std::make_unique<GameObject>(world, player == 0 ? 110 : 210, 190);
      harCreate(*o, af, setup);
      GameObject& r = *o;
      world.addObject(std::move(o), 1);
      world.robotIds[size_t(player)] = r.id();
    }
    world.robot(0)->animationState.enemyObjId = world.robotIds[1];
    world.robot(1)->animationState.enemyObjId = world.robotIds[0];
    world.robot(0)->har->hooks.push_back([this](const HarEvent& e) { events += char('A' + int(e.type)); });
  }

  void tick(int action) {
    pushPlayers(world);
    harAct(*world.robot(0), action);
    harAct(*world.robot(1), NEUTRAL);
    world.tickObjects();
    world.collectGarbage();
  }

  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  World world{assets, 7};
  formats::AfFile af;
  std::string events;  // event types of player 1's robot as letters, A = JUMP
};

TEST(HarData, EveryBuiltInRobotJumpsAndLands) {
  const std::string jump(1, char('A' + int(HarEventType::JUMP))), land(1, char('A' + int(HarEventType::LAND)));
  for (int robot = 0; robot <= 10; ++robot) {
    for (int action : {UP, UP | RIGHT, UP | LEFT}) {
      SCOPED_TRACE("robot " + std::to_string(robot) + ", action " + std::to_string(action));
      Fight fight(robot);
      GameObject& r = *fight.world.robot(0);
      // Room for the jump on both sides: no wall and no enemy in the way.
      r.posX = action & LEFT ? 220 : 60;
      fight.world.robot(1)->posX = 300;
      fight.tick(action);
      ASSERT_EQ(r.har->state, STATE_JUMPING);
      const double startX = r.posX;
      double highest = r.posY;
      int ticks = 1;
      while (r.har->state == STATE_JUMPING && ticks < 200) {
        fight.tick(NEUTRAL);
        highest = std::min(highest, r.posY);
        ++ticks;
      }
      EXPECT_EQ(r.har->state, STATE_STANDING) << "still in the air after " << ticks << " ticks";
      EXPECT_EQ(r.posY, 190);
      EXPECT_LT(highest, 190 - 60);
      EXPECT_EQ(fight.events, jump + land);
      if (action & RIGHT) {
        EXPECT_GT(r.posX, startX + 20);
      }
      if (action & LEFT) {
        EXPECT_LT(r.posX, startX - 20);
      }
    }
  }
}

TEST(HarData, EveryBuiltInRobotWalksAndCrouches) {
  for (int robot = 0; robot <= 10; ++robot) {
    SCOPED_TRACE("robot " + std::to_string(robot));
    Fight fight(robot);
    GameObject& r = *fight.world.robot(0);
    for (int i = 0; i < 10; ++i) fight.tick(RIGHT);
    EXPECT_EQ(r.har->state, STATE_WALKTO);
    EXPECT_NEAR(r.posX, 110 + 10 * double(r.har->fwdSpeed), 1e-9);
    // Walking into the enemy: each tick starts by pushing them 30 pixels apart.
    for (int i = 0; i < 60; ++i) fight.tick(RIGHT);
    fight.tick(DOWN);
    EXPECT_GE(fight.world.robot(1)->px() - r.px(), 30);
    EXPECT_EQ(r.har->state, STATE_CROUCHING);
    EXPECT_EQ(r.animationId(), kMoveCrouch);
    fight.tick(DOWN | LEFT);
    EXPECT_EQ(r.har->state, STATE_CROUCHBLOCK);
    fight.tick(NEUTRAL);
    EXPECT_EQ(r.har->state, STATE_STANDING);
    EXPECT_EQ(r.animationId(), kMoveStand);
  }
}

}  // namespace
}  // namespace icx::engine
