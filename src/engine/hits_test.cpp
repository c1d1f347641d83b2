// Hits, damage and blocking: the pixel test, the block and damage tables, and whole hits between the
// rig's two robots (blocks, trades, throws, juggles, corner push, wall slams, hit pause, DEFEAT).
#include "engine/hits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/robot_rig.h"

namespace icx::engine {
namespace {

using namespace testing;
using E = HarEventType;

// ------------------------------------------------------------------------------------ pixel test

// A 4 × 3 target sprite: transparent 0, one pixel of 100 (outside the robot bands).
struct PixelRig {
  PixelRig() {
    auto s = std::make_shared<formats::Surface>(4, 3, uint8_t(0));
    s->pixels = {0, 1, 2, 100,  //
                 5, 0, 0, 7,    //
                 8, 9, 0, 0};
    targetAnim.id = 1;
    targetAnim.animationString = "A100";
    targetAnim.sprites.push_back({0, 0, 0, s});
    ownerAnim.id = 2;
    ownerAnim.animationString = "A100";
    ownerAnim.sprites.push_back({0, 0, 0, std::make_shared<formats::Surface>(1, 1, uint8_t(1))});
  }
  std::optional<HitPoint> test(std::vector<formats::CollisionPoint> points, int ownerDir, int targetDir, bool strict) {
    ownerAnim.collisionCoords = std::move(points);
    GameObject owner(world, 40, 50), target(world, 50, 50);
    owner.setAnimation(&ownerAnim);
    target.setAnimation(&targetAnim);
    owner.playbackTick();
    target.playbackTick();
    owner.direction = ownerDir;
    target.direction = targetDir;
    return pixelHit(owner, target, strict);
  }
  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  World world{assets, 1};
  formats::LoadedAnimation ownerAnim, targetAnim;
};

TEST(PixelHit, PointsAgainstSpritePixels) {
  using P = formats::CollisionPoint;
  using H = std::optional<HitPoint>;
  struct Case {
    const char* name;
    std::vector<P> points;
    int ownerDir, targetDir;
    bool strict;
    H expected;
  };
  const Case cases[] = {
      {"an opaque pixel", {{11, 0, 0}}, 1, 1, true, HitPoint{51, 50}},
      {"a transparent pixel", {{10, 0, 0}}, 1, 1, true, std::nullopt},
      {"a pixel of 96 or more: only when not strict", {{13, 0, 0}}, 1, 1, true, std::nullopt},
      {"the same pixel, not strict", {{13, 0, 0}}, 1, 1, false, HitPoint{53, 50}},
      {"right of the sprite", {{14, 0, 0}}, 1, 1, false, std::nullopt},
      {"below the last row", {{11, 3, 0}}, 1, 1, false, std::nullopt},
      {"a point of another sprite", {{11, 0, 1}}, 1, 1, false, std::nullopt},
      {"the first point that touches", {{10, 0, 0}, {12, 1, 0}, {10, 2, 0}}, 1, 1, true, HitPoint{50, 52}},
      {"a mirrored owner mirrors its points", {{-11, 0, 0}}, -1, 1, true, HitPoint{51, 50}},
      // Mirrored target at x 46 … 49: column w − lx, so its first column reads the next row's start.
      {"mirrored target, first column", {{6, 0, 0}}, 1, -1, true, HitPoint{46, 50}},
      {"mirrored target, column w - lx", {{7, 1, 0}}, 1, -1, true, HitPoint{47, 51}},
      {"mirrored target, past the image's end", {{6, 2, 0}}, 1, -1, false, std::nullopt},
  };
  PixelRig rig;
  for (const Case& c : cases) EXPECT_EQ(rig.test(c.points, c.ownerDir, c.targetDir, c.strict), c.expected) << c.name;
}

// ------------------------------------------------------------------------------------- the robot

constexpr int kPunch = 30, kLowKick = 31, kAirKick = 32, kThrow = 33, kNoReaction = 34, kFireball = 35, kFreeze = 36,
              kUppercut = 37;

// The rig's robot with attacks whose one hit point reaches 30 pixels ahead, on the first sprite.
formats::AfFile hitRobot() {
  formats::AfFile af = testRobot();
  const auto attack = [&](int id, const char* text, int category, int damage, const char* reaction,
                          const char* moveString = "P") -> formats::MoveRecord& {
    formats::MoveRecord& m = addMove(af, id, text, category);
    m.damage = damage;
    m.blockStun = 6;
    m.footerString = reaction;
    m.moveString = moveString;
    m.ani.collisionCoords.push_back({30, -4, 0});
    return m;
  };
  attack(kPunch, "A3-cpA3-A10", kCatMiddle, 20, "A5-B5");
  attack(kLowKick, "A10", kCatLow, 20, "A5-B5", "K2");
  attack(kAirKick, "A10", kCatAir, 20, "A5-B5", "K");
  formats::MoveRecord& t = attack(kThrow, "A30", kCatThrow, 20, "A30", "P6");
  t.throwDuration = 5;
  t.successorId = 40;  // the throw's range
  attack(kNoReaction, "A10", kCatMiddle, 30, "");
  attack(kFireball, "A3-cpA3-A10", kCatProjectile, 20, "A5-B5");
  attack(kFreeze, "afA10", kCatProjectile, 7, "");
  attack(kUppercut, "A10", kCatHigh, 20, "A5-B5");
  return af;
}

// Player 1 at x 100 facing right, player 2 at x 130 facing left: 30 apart, where pushing stops and
// every attack's hit point lands on the other robot.
struct HitRig : Rig {
  HitRig() : Rig(hitRobot()) {
    both();
    me().posX = 100;
    enemy().posX = 130;
  }
  void attack(GameObject& robot, int move) {
    harSetMove(robot, move, false);
    robot.har->executingMove = 1;
  }
  std::vector<E> eventsOf(int player) const {
    std::vector<E> out;
    for (const auto& e : events)
      if (e.playerId == player) out.push_back(e.type);
    return out;
  }
  int health(int player) { return world.robot(player)->har->health; }
};

// -------------------------------------------------------------------------------------- blocking

TEST(HarBlocks, TheBlockTable) {
  struct Case {
    const char* name;
    int category;
    char lastInput;
    bool crossup;
    int animation;  // the target's
    bool blocks;
  };
  const Case cases[] = {
      {"middle by back", kCatMiddle, '4', false, kMoveStand, true},
      {"middle by down-back", kCatMiddle, '1', false, kMoveStand, true},
      {"middle not by forward", kCatMiddle, '6', false, kMoveStand, false},
      {"low only by down-back", kCatLow, '1', false, kMoveStand, true},
      {"low not by back", kCatLow, '4', false, kMoveStand, false},
      {"air only by back", kCatAir, '4', false, kMoveStand, true},
      {"air not by down-back", kCatAir, '1', false, kMoveStand, false},
      {"a throw never", kCatThrow, '4', false, kMoveStand, false},
      {"cross-up: forward counts as back", kCatMiddle, '6', true, kMoveStand, true},
      {"cross-up: down-forward counts as down-back", kCatLow, '3', true, kMoveStand, true},
      {"already blocking", kCatMiddle, '4', false, kMoveStandBlock, true},
      {"crouched", kCatLow, '1', false, kMoveCrouch, true},
      {"not while attacking", kCatMiddle, '4', false, kPunch, false},
  };
  for (const Case& c : cases) {
    HitRig rig;
    GameObject& t = rig.enemy();
    harSetMove(t, c.animation, true);
    t.har->lastInput = c.lastInput;
    t.crossupProtection = c.crossup;
    formats::MoveRecord m;
    m.category = c.category;
    EXPECT_EQ(harBlocks(t, m), c.blocks) << c.name;
  }
  HitRig rig;
  rig.enemy().har->lastInput = '4';
  rig.enemy().har->inStasisTicks = 2;
  formats::MoveRecord m;
  m.category = kCatMiddle;
  EXPECT_FALSE(harBlocks(rig.enemy(), m)) << "in stasis";
}

// A blocked punch: no hit, block stun holding the pose, chip damage that leaves 1 health, push-back
// and a BLOCK impact; the attacker's `cp` still starts the hit pause.
TEST(HarHitHar, BlockStunAndChipDamageNeverKills) {
  HitRig rig;
  rig.world.matchSettings.blockDamage = 100;
  GameObject& t = rig.enemy();
  t.har->lastInput = '4';
  t.har->health = 5;
  rig.attack(rig.me(), kPunch);
  rig.tick();
  EXPECT_EQ(rig.eventsOf(0), std::vector<E>{E::ENEMY_BLOCK});
  EXPECT_EQ(rig.eventsOf(1), std::vector<E>{E::BLOCK});
  EXPECT_EQ(t.har->state, STATE_BLOCKSTUN);
  EXPECT_EQ(t.animationId(), kMoveStandBlock);
  EXPECT_EQ(t.har->blockDuration, 6);
  EXPECT_EQ(t.har->health, 1);
  EXPECT_DOUBLE_EQ(t.velX, 1 * (20.0 / 27 * 6 + 1));  // away from the attacker (t faces left)
  ASSERT_EQ(rig.impacts.size(), 1u);
  EXPECT_EQ(rig.impacts[0].type, ImpactEvent::BLOCK);

  // The last point of health stays.
  t.har->health = 1;
  rig.attack(rig.me(), kPunch);
  blockChipDamage(t, rig.me(), *rig.me().har->afData->move(kPunch));
  EXPECT_EQ(t.har->health, 1);
}

// ---------------------------------------------------------------------------------- damage, stun

TEST(MoveDamage, NormalAndTournamentTables) {
  struct Case {
    const char* name;
    const char* frame;  // the attacker's current frame
    bool tournament;
    int power, armPower, legPower, selector, category;
    Damage expected;
  };
  const Case cases[] = {
      {"power 5", "A10", false, 5, 0, 0, 0, kCatMiddle, {17, 20}},
      {"power 0", "A10", false, 0, 0, 0, 0, kCatMiddle, {14, 20}},
      {"k40 scales to 50 % plus 1", "k40A10", false, 5, 0, 0, 0, kCatMiddle, {10, 11}},
      {"a hazard as it is", "k40A10", false, 5, 0, 0, 0, kCatHazard, {20, 20}},
      {"tournament", "A10", true, 5, 0, 0, 0, kCatMiddle, {18, 17}},
      {"tournament, arm factor", "A10", true, 5, 2, 7, 1, kCatMiddle, {17, 17}},
      {"tournament, leg factor", "A10", true, 5, 2, 7, 4, kCatMiddle, {34, 17}},
      {"tournament, both", "A10", true, 5, 2, 7, 5, kCatMiddle, {33, 17}},
  };
  for (const Case& c : cases) {
    HitRig rig;
    GameObject& a = rig.me();
    a.setCustomString(c.frame);
    a.playbackTick();
    a.har->tournament = c.tournament;
    a.har->power = c.power;
    a.har->armPower = c.armPower;
    a.har->legPower = c.legPower;
    formats::MoveRecord m;
    m.damage = 20;
    m.category = c.category;
    m.extraStringSelector = c.selector;
    EXPECT_EQ(moveDamage(a, m), c.expected) << c.name;
  }
}

// A punch lands on a robot standing still: events, damage and stun, the reaction with its push-back,
// the impact at the contact point, and the hit pause once the attacker reaches its `cp` frame.
TEST(HarHitHar, APunchLands) {
  HitRig rig;
  GameObject& t = rig.enemy();
  const int full = t.har->health;
  rig.attack(rig.me(), kPunch);
  rig.tick();
  EXPECT_EQ(rig.eventsOf(0), std::vector<E>{E::LAND_HIT});
  EXPECT_EQ(rig.eventsOf(1), std::vector<E>{E::TAKE_HIT});
  EXPECT_EQ(t.har->health, full - 14);  // power 0: trunc(20 × 20 / 30) + 1
  EXPECT_EQ(t.har->lastStunValue, 20);
  EXPECT_EQ(t.har->state, STATE_RECOIL);
  EXPECT_EQ(t.direction, -1);
  EXPECT_DOUBLE_EQ(t.velX, 7);  // a reaction of 10 ticks: pushed 7 away
  ASSERT_EQ(rig.impacts.size(), 1u);
  EXPECT_EQ(rig.impacts[0], (ImpactEvent{.type = ImpactEvent::HIT, .x = 130, .y = 186, .power = 20, .dir = 1,
                                         .playerId = 1}));
  int pausedAt = -1;
  for (int i = 0; i < 6 && pausedAt < 0; ++i) {
    rig.tick();
    if (rig.world.hitPauseTicks > 0) pausedAt = i;
  }
  EXPECT_GE(pausedAt, 0);
  EXPECT_EQ(rig.world.hitPauseTicks, 4);
}

// Projectiles never start the hit pause, even on a `cp` frame; a freeze projectile deals nothing and
// halts the robot for its damage in ticks.
TEST(ProjectileHitHar, HitsWithoutHitPauseAndFreezes) {
  for (int move : {kFireball, kFreeze}) {
    HitRig rig;
    GameObject& t = rig.enemy();
    const int full = t.har->health;
    auto q = std::make_unique<GameObject>(rig.world, 100, 190);
    q->projectile = std::make_unique<ProjectileData>();
    q->projectile->playerId = 0;
    q->projectile->afData = rig.me().har->afData;
    q->projectile->parentId = rig.me().id();
    q->setAnimation(&rig.me().har->afData->move(move)->ani);
    q->group = kGroupProjectile;
    q->layers = kLayerProjectile | kLayerPlayer2;
    q->playbackTick();
    rig.world.addObject(std::move(q), 1);
    rig.tick();
    EXPECT_EQ(rig.eventsOf(1), std::vector<E>{E::TAKE_HIT_PROJECTILE}) << move;
    EXPECT_EQ(rig.eventsOf(0), std::vector<E>{E::LAND_HIT_PROJECTILE}) << move;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(rig.world.hitPauseTicks, 0) << move;
      rig.tick();
    }
    if (move == kFireball) {
      EXPECT_EQ(t.har->health, full - 14);
      ASSERT_EQ(rig.impacts.size(), 1u);
      EXPECT_EQ(rig.impacts[0].type, ImpactEvent::PROJECTILE_HIT);
    } else {
      EXPECT_EQ(t.har->health, full);
      EXPECT_TRUE(rig.impacts.empty());
    }
  }
  HitRig rig;
  GameObject& t = rig.enemy();
  auto q = std::make_unique<GameObject>(rig.world, 100, 190);
  q->projectile = std::make_unique<ProjectileData>();
  q->projectile->afData = rig.me().har->afData;
  q->setAnimation(&rig.me().har->afData->move(kFreeze)->ani);
  q->playbackTick();
  projectileHitHar(t, *q);
  EXPECT_EQ(t.har->inStasisTicks, 7);
}

// Both robots' attacks touch in the same tick: both hits stand.
TEST(HarHitHar, TradesInOneTick) {
  HitRig rig;
  const int full = rig.health(0);
  rig.attack(rig.me(), kPunch);
  rig.attack(rig.enemy(), kPunch);
  rig.tick();
  EXPECT_EQ(rig.health(0), full - 14);
  EXPECT_EQ(rig.health(1), full - 14);
  EXPECT_EQ(rig.me().har->state, STATE_RECOIL);
  EXPECT_EQ(rig.enemy().har->state, STATE_RECOIL);
}

// A throw needs no pixel contact but range; its damage waits for the end of the throw, and a
// knock-out by throw sends DEFEAT at that moment.
TEST(HarHitHar, ThrowsDealTheirDamageLate) {
  struct Case {
    const char* name;
    double enemyX;
    int throwRange;
    int health;
    bool lands;
  };
  const Case cases[] = {
      {"in range", 130, 100, 100, true},
      {"out of range", 150, 100, 100, false},
      {"range setting at 50 %", 130, 50, 100, false},
      {"a knock-out", 130, 100, 10, true},
  };
  for (const Case& c : cases) {
    HitRig rig;
    rig.world.matchSettings.throwRange = c.throwRange;
    GameObject& t = rig.enemy();
    t.posX = c.enemyX;
    t.har->health = c.health;
    rig.attack(rig.me(), kThrow);
    rig.tick();
    if (!c.lands) {
      EXPECT_EQ(t.har->throwDuration, 0) << c.name;
      EXPECT_TRUE(rig.eventsOf(1).empty()) << c.name;
      continue;
    }
    EXPECT_EQ(rig.eventsOf(1), std::vector<E>{E::TAKE_HIT}) << c.name;
    EXPECT_TRUE(rig.impacts.empty()) << c.name;  // a throw has no hit impact
    int ticks = 1;
    while (t.har->throwDuration > 0 && ticks < 10) {
      EXPECT_EQ(t.har->health, c.health) << c.name << " tick " << ticks;
      rig.tick();
      ++ticks;
    }
    EXPECT_EQ(ticks, 5) << c.name;
    EXPECT_EQ(t.har->health, c.health - 14) << c.name;
    ASSERT_EQ(rig.impacts.size(), 1u) << c.name;
    const bool ko = c.health <= 14;
    EXPECT_EQ(rig.impacts[0].type, ko ? ImpactEvent::KO : ImpactEvent::LANDING) << c.name;
    EXPECT_EQ(rig.impacts[0].power, 20 + 14) << c.name;
    const std::vector<E> expected = ko ? std::vector<E>{E::TAKE_HIT, E::DEFEAT} : std::vector<E>{E::TAKE_HIT};
    EXPECT_EQ(rig.eventsOf(1), expected) << c.name;
  }
}

// A robot hit in the air is juggled: with the rehit setting off nothing hits it again until it
// lands; with it on, other moves do, for damage / 0.6, but the same move only once.
TEST(HarHitHar, Juggles) {
  struct Case {
    const char* name;
    bool rehit;
    int second;
    bool fullStun;
    int damage;  // of the second hit; 0 when it does not land
  };
  const Case cases[] = {
      {"rehit off", false, kUppercut, false, 0},
      {"rehit on, another move", true, kUppercut, false, 23},  // trunc(14 / 0.6)
      {"rehit on, the same move", true, kPunch, false, 0},
      {"rehit on, the stun meter full", true, kUppercut, true, 0},
  };
  for (const Case& c : cases) {
    HitRig rig;
    rig.world.matchSettings.rehit = c.rehit;
    GameObject& a = rig.me();
    GameObject& t = rig.enemy();
    // Both in the air: the hit point reaches the enemy at the same height.
    a.posY = t.posY = 150;
    rig.attack(a, kPunch);
    EXPECT_FALSE(harHitHar(a, t, false));
    ASSERT_TRUE(t.har->rehitCombo) << c.name;
    const int before = t.har->health;
    t.har->inStasisTicks = 0;
    if (c.fullStun) t.har->endurance = t.har->enduranceMax;
    rig.attack(a, c.second);
    harHitHar(a, t, false);
    EXPECT_EQ(before - t.har->health, c.damage) << c.name;
  }
}

// ------------------------------------------------------------------------------ walls and DEFEAT

TEST(CornerPush, TheEnemyMovesInstead) {
  struct Case {
    const char* name;
    int state;
    bool enabled, thrown, airborne, applied;
    int rawDamage;
    double overshoot;
    double enemyDx, enemyVelX;
  };
  const Case cases[] = {
      {"block stun", STATE_BLOCKSTUN, true, false, false, false, 0, 3, 3, 0},
      {"block stun, disabled", STATE_BLOCKSTUN, false, false, false, false, 0, 3, 0, 0},
      {"being thrown", STATE_RECOIL, false, true, false, false, 0, -3, -3, 0},
      {"recoil on the ground, left wall", STATE_RECOIL, true, false, false, false, 0, 4, 4, 0},
      {"recoil on the ground, right wall", STATE_RECOIL, true, false, false, false, 0, -4, -4, 0},
      {"airborne recoil, left wall: up to 9", STATE_RECOIL, true, false, true, false, 30, 2, 0, 9},
      {"airborne recoil, left wall: weak hit", STATE_RECOIL, true, false, true, false, 0, 2, 0, 5},
      {"airborne recoil, right wall: -1 regardless", STATE_RECOIL, true, false, true, false, 30, -2, 0, -1},
      {"airborne recoil, already pushed", STATE_RECOIL, true, false, true, true, 30, 2, 0, 0},
  };
  for (const Case& c : cases) {
    HitRig rig;
    GameObject& w = rig.me();
    GameObject& e = rig.enemy();
    harSetMove(w, kMoveRecoil, false);
    w.har->state = c.state;
    w.har->cornerpushEnabled = c.enabled;
    w.har->cornerpushVelApplied = c.applied;
    w.har->throwDuration = c.thrown ? 3 : 0;
    w.har->lastHitRawDamage = c.rawDamage;
    if (c.airborne) w.posY = 150;
    const double x = e.posX;
    cornerPush(w, e, c.overshoot);
    EXPECT_DOUBLE_EQ(e.posX - x, c.enemyDx) << c.name;
    EXPECT_DOUBLE_EQ(e.velX, c.enemyVelX) << c.name;
  }
}

TEST(WallSlam, SpeedThresholds) {
  struct Case {
    const char* name;
    int state;
    double y, velX;
    bool enemyCw;
    int arena;
    bool hazards;
    bool slams;
  };
  const Case cases[] = {
      {"fast enough", STATE_RECOIL, 150, 6.6, false, 0, true, true},
      {"just too slow", STATE_RECOIL, 150, 6.5, false, 0, true, false},
      {"the desert arena's hazards lower the tolerance", STATE_RECOIL, 150, 4.6, false, 2, true, true},
      {"... only with hazards on", STATE_RECOIL, 150, 4.6, false, 2, false, false},
      {"a grounded robot is not slammed", STATE_RECOIL, 190, 8, false, 0, true, false},
      {"unless the enemy's frame carries cw", STATE_RECOIL, 190, 0, true, 0, true, true},
      {"only a reeling robot", STATE_JUMPING, 150, 8, false, 0, true, false},
  };
  for (const Case& c : cases) {
    HitRig rig;
    rig.world.arenaBase = c.arena;
    rig.world.matchSettings.hazards = c.hazards;
    GameObject& w = rig.me();
    w.har->state = c.state;
    w.horizontalVelocityModifier = 1;
    w.setPos(22, c.y);
    w.velX = c.velX;
    if (c.enemyCw) {
      rig.enemy().setCustomString("cwA10");
      rig.enemy().playbackTick();
    }
    wallSlam(w, 0);
    EXPECT_EQ(w.har->state == STATE_WALLDAMAGE, c.slams) << c.name;
    ASSERT_EQ(rig.impacts.size(), c.slams ? 1u : 0u) << c.name;
    if (!c.slams) continue;
    const double q = c.enemyCw ? 7 : c.velX;
    EXPECT_EQ(rig.impacts[0], (ImpactEvent{.type = ImpactEvent::WALL_SLAM, .x = 20, .y = w.posY - 40, .power = 5 * q,
                                           .dir = -1, .playerId = 0}))
        << c.name;
    EXPECT_EQ(w.posY, c.y == 190 ? 180 : c.y) << c.name;  // a grounded robot is lifted
    EXPECT_EQ(w.posX, 22) << c.name;
  }
}

// A move without a reaction string still ends the round: DEFEAT the first time the health reaches
// 0, and never twice in a round.
TEST(HarTakeDamage, DefeatExactlyOnce) {
  HitRig rig;
  GameObject& a = rig.me();
  GameObject& t = rig.enemy();
  const auto defeats = [&] {
    const std::vector<E> events = rig.eventsOf(1);
    return std::count(events.begin(), events.end(), E::DEFEAT);
  };
  t.har->health = 10;
  rig.attack(a, kNoReaction);
  harHitHar(a, t, false);
  EXPECT_EQ(t.har->health, 0);
  EXPECT_EQ(rig.eventsOf(1), (std::vector<E>{E::TAKE_HIT, E::DEFEAT}));
  ASSERT_EQ(rig.impacts.size(), 1u);
  EXPECT_EQ(rig.impacts[0].type, ImpactEvent::KO);
  // Hit again, then the reaction runs out into the defeat: no second DEFEAT.
  t.har->inStasisTicks = 0;
  rig.attack(a, kPunch);
  harHitHar(a, t, false);
  for (int i = 0; i < 60; ++i) rig.tick();
  EXPECT_EQ(t.har->state, STATE_DEFEAT);
  EXPECT_EQ(defeats(), 1);
  // A new round sends it again.
  harReset(t);
  a.setPos(100, 190);
  t.setPos(130, 190);
  t.har->health = 5;
  rig.attack(a, kPunch);
  harHitHar(a, t, false);
  EXPECT_EQ(defeats(), 2);
}

}  // namespace
}  // namespace icx::engine
