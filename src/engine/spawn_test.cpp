// The spawners: scene objects, hazards and their chains, projectiles with their walls, ground,
// bounce and successors, the robot's destroy and disable, debris and scrap.
#include "engine/spawn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "engine/world.h"
#include "platform/log.h"

namespace icx::engine {
namespace {

// Three 4 × 4 sprites filled with the values 1, 2 and 3 give each frame its own pixels; the start
// position feeds the spawn offsets.
formats::LoadedAnimation anim(int id, const std::string& text, int startX = 0, int startY = 0) {
  formats::LoadedAnimation a;
  a.id = id;
  a.startX = startX;
  a.startY = startY;
  a.animationString = text;
  for (int i = 0; i < 3; ++i) a.sprites.push_back({i, 0, 0, std::make_shared<formats::Surface>(4, 4, uint8_t(i + 1))});
  return a;
}

// Members are initialised in declaration order, so the logger exists before the store and the
// store before the World that takes it.
struct Rig {
  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  formats::BkFile bk;
  // Every robot the rig makes shares this one AF file, so moves added through move() are seen
  // through afOf.
  std::shared_ptr<formats::AfFile> af = std::make_shared<formats::AfFile>();
  World world{assets, 99};

  void sceneAnim(int id, const std::string& text, int probability = 0, int chainNoHit = 0, int startX = 0,
                 int startY = 0) {
    formats::SceneInfo info;
    info.probability = uint16_t(probability);
    info.chainNoHit = uint8_t(chainNoHit);
    info.ani = anim(id, text, startX, startY);
    bk.infos[id] = std::move(info);
  }
  // The record is indexed by its id; the successor sets where projectileFinished continues.
  void move(int id, const std::string& text, int successor = 0) {
    formats::MoveRecord m;
    m.id = id;
    m.ani = anim(id, text);
    m.successorId = successor;
    af->moves[size_t(id)] = std::move(m);
  }
  // Player `player`'s robot with the robot spawners, at (x, y) on the ground.
  GameObject& robot(int player, double x = 100, double y = 190, int robotId = 0) {
    // Player 0 gets the palette band 0 … 47 and player 1 gets 48 … 95. Recording the id in
    // robotIds lets world.robot(p) find the robot for the destruction check.
    auto o = std::make_unique<GameObject>(world, x, y);
    o->har = std::make_unique<Har>();
    o->har->playerId = player;
    o->har->id = robotId;
    o->har->afData = af;
    o->group = kGroupRobot;
    o->layers = kLayerRobot | (player == 0 ? kLayerPlayer1 : kLayerPlayer2);
    o->palOffset = player == 0 ? 0 : 48;
    o->palLimit = player == 0 ? 47 : 95;
    installRobotSpawners(*o);
    GameObject& ref = *o;
    world.addObject(std::move(o), 0);
    world.robotIds[size_t(player)] = ref.id();
    return ref;
  }
  // Entries keep insertion order whatever their layer, so this is the object added most recently.
  GameObject* last() { return world.entries().back().obj.get(); }
  int lastLayer() { return world.entries().back().layer; }
  // Collecting after each tick removes finished objects, as happens in a running game.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      world.tickObjects();
      world.collectGarbage();
    }
  }
};

// ------------------------------------------------------------------------------------ scene objects

TEST(SceneSpawner, StartsAnimationsOfTheFileAndDestroysTheFirstPlayingAnId) {
  Rig rig;
  // Animation 5 loops because its probability is 1 and starts at (10, 20); animation 6 does not
  // loop and starts at (3, 4).
  rig.sceneAnim(5, "A50", 1, 0, 10, 20);
  rig.sceneAnim(6, "B50", 0, 0, 3, 4);
  rig.bk.soundTranslationTable[1] = 9;
  std::unique_ptr<GameObject> made = makeSceneObject(rig.world, rig.bk, 5);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->posX, 10);  // the animation's start position
  EXPECT_EQ(made->posY, 20);
  EXPECT_TRUE(made->hasSoundTable);
  EXPECT_EQ(made->soundTranslationTable[1], 9);
  // Animation 7 is not in the file, so nothing is made.
  EXPECT_EQ(makeSceneObject(rig.world, rig.bk, 7), nullptr);
  GameObject& parent = *made;
  rig.world.addObject(std::move(made), 2);
  // Changing the parent's table after it was created checks that spawns copy the parent's table,
  // not the file's.
  parent.soundTranslationTable[1] = 4;  // spawns share the parent's table

  struct Case {
    int animId, mp;
    bool repeat;
    int effects;
  } cases[] = {{6, 1, false, kFxSceneSpawn}, {5, 0, true, 0}, {6, 2, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animId);
    parent.animationState.spawn(parent, c.animId, 40, 50, 1.5, -2, c.mp, false, 7);
    GameObject* o = rig.last();
    EXPECT_EQ(o->animationId(), c.animId);
    EXPECT_EQ(o->posX, 40 + o->animation()->startX);
    EXPECT_EQ(o->posY, 50 + o->animation()->startY);
    EXPECT_EQ(o->velX, 1.5);
    EXPECT_EQ(o->velY, -2);
    EXPECT_EQ(o->getRepeat(), c.repeat);
    EXPECT_EQ(o->animationVideoEffects, c.effects);
    EXPECT_EQ(o->soundTranslationTable[1], 4);
    EXPECT_EQ(rig.lastLayer(), 0);
  }
  // The count of 4 is the parent plus three spawns; animation 8 adds nothing.
  parent.animationState.spawn(parent, 8, 0, 0, 0, 0, 0, false, 0);  // no such animation
  EXPECT_EQ(rig.world.objectCount(), 4);
  // The parent was added first, so entry 1 is the first spawn of animation 6.
  const int firstSix = rig.world.entries()[1].obj->id();
  parent.animationState.destroy(parent, 6);
  EXPECT_EQ(rig.world.objectCount(), 3);
  EXPECT_EQ(rig.world.findObject(firstSix), nullptr);
  EXPECT_EQ(rig.last()->animationId(), 6);  // the second one stays
}

// ------------------------------------------------------------------------------------------ hazards

TEST(Hazards, SpawnsCarryTheFileAndChainOnFinish) {
  Rig rig;
  // A probability of 1000 is not 1, so the hazard does not loop. Animation 1 chains to 2 and
  // starts at (5, 6).
  rig.sceneAnim(1, "A2", 1000, 2, 5, 6);
  rig.sceneAnim(2, "B2");
  GameObject& parent = rig.robot(0);  // any object with the file: here one of the robots
  parent.hazardBk = &rig.bk;
  // The request at (50, 60) plus the start (5, 6) gives (55, 66), and the velocity 3, 3 is
  // dropped.
  spawnSceneObject(parent, 1, 50, 60, 3, 3, 0, false, 0);
  GameObject* h = rig.last();
  EXPECT_EQ(h->posX, 55);
  EXPECT_EQ(h->posY, 66);
  EXPECT_EQ(h->velX, 0);  // the request's velocity is not used
  EXPECT_EQ(h->layers, kLayerHazard | kLayerRobot);
  EXPECT_EQ(h->group, kGroupProjectile);
  EXPECT_EQ(h->hazardBk, &rig.bk);
  EXPECT_TRUE(h->animationState.fromSpawn);
  EXPECT_FALSE(h->getRepeat());
  EXPECT_EQ(rig.lastLayer(), 0);
  // 1 runs out and continues as its chainNoHit 2, which has none and leaves when it runs out.
  const int id = h->id();
  std::string trace;
  // Each tick records the hazard's animation id, or "-" once it has been collected.
  for (int i = 0; i < 6; ++i) {
    rig.ticks(1);
    const GameObject* o = rig.world.findObject(id);
    trace += o ? std::to_string(o->animationId()) : "-";
  }
  EXPECT_EQ(trace, "12222-");

  // The count is 1 because the hazard has already been collected and only the robot is left.
  GameObject orphan(rig.world, 0, 0);  // no file: nothing
  spawnSceneObject(orphan, 1, 0, 0, 0, 0, 0, false, 0);
  EXPECT_EQ(rig.world.objectCount(), 1);
}

TEST(Hazards, TheDesertArenaPlacesAnimation14AtItsParentAndAsksForTheJet) {
  Rig rig;
  rig.bk.fileId = 128;
  for (int id : {12, 13, 14, 16}) rig.sceneAnim(id, "A5", 0, 0, 7, 8);
  std::vector<int> jets;
  rig.world.hooks.jetSound = [&](int pan) { jets.push_back(pan); };
  // The parent is never added to the world; only its position and file are used.
  GameObject parent(rig.world, 77.5, 33);
  parent.hazardBk = &rig.bk;
  // Animation 14 ignores both the request (200, 100) and its start (7, 8).
  spawnSceneObject(parent, 14, 200, 100, 0, 0, 0, false, 0);
  EXPECT_EQ(rig.last()->posX, 77.5);
  EXPECT_EQ(rig.last()->posY, 33);
  spawnSceneObject(parent, 12, 233, 0, 0, 0, 0, false, 0);  // x 240: pan 50
  // Animation 13 asks for no jet, so it adds no pan.
  spawnSceneObject(parent, 13, 0, 0, 0, 0, 0, false, 0);
  spawnSceneObject(parent, 16, -7, 0, 0, 0, 0, false, 0);  // x 0: pan −100
  EXPECT_EQ(jets, (std::vector<int>{50, -100}));
}

// ---------------------------------------------------------------------------- robots, projectiles

TEST(Projectiles, ARobotsSpawnFiresItsMoveAsAProjectile) {
  Rig rig;
  rig.move(30, "A5");
  // The enemy is player 0 at x 200, and the shooter is player 1 at (100.7, 150.2).
  GameObject& enemy = rig.robot(0, 200);
  GameObject& r = rig.robot(1, 100.7, 150.2);
  r.direction = -1;
  r.animationState.enemyObjId = enemy.id();
  r.soundTranslationTable[2] = 5;
  // The request x 0 stands for the parent's 100.7 truncated to 100, and mg 50 gives gravity 0.5.
  r.animationState.spawn(r, 30, 0, 120, 2.5, -1, 0, false, 50);
  GameObject* p = rig.last();
  ASSERT_TRUE(p->projectile);
  EXPECT_EQ(p->animationId(), 30);
  EXPECT_EQ(p->posX, 100);  // a coordinate of 0 is the parent's, truncated
  EXPECT_EQ(p->posY, 120);
  EXPECT_EQ(p->velX, 2.5);
  EXPECT_EQ(p->velY, -1);
  EXPECT_EQ(p->gravity, 0.5);
  EXPECT_EQ(p->layers, kLayerProjectile | kLayerPlayer1);  // meets player 1's robot only
  EXPECT_EQ(p->group, kGroupProjectile);
  EXPECT_EQ(p->palOffset, 48);
  EXPECT_EQ(p->palLimit, 95);
  EXPECT_EQ(p->soundTranslationTable[2], 5);
  EXPECT_EQ(p->direction, -1);
  EXPECT_EQ(p->enemy(), &enemy);
  EXPECT_FALSE(p->getRepeat());
  EXPECT_FALSE(p->castShadow);
  EXPECT_TRUE(p->animationState.fromSpawn);
  EXPECT_EQ(p->projectile->playerId, 1);
  EXPECT_EQ(p->projectile->parentId, r.id());
  EXPECT_FALSE(p->projectile->wallBounce || p->projectile->invincible);
  EXPECT_EQ(rig.lastLayer(), 1);
  // A projectile's own spawns belong to the robot too.
  p->animationState.spawn(*p, 30, 10, 10, 0, 0, 0, false, 0);
  EXPECT_EQ(rig.last()->projectile->parentId, r.id());

  rig.move(25, "A5");
  // Move 25 from robot Dezu falls within 25 … 30, so it both bounces and freezes.
  GameObject& dezu = rig.robot(0, 100, 190, kRobotDezu);
  dezu.animationState.spawn(dezu, 25, 0, 0, 0, 0, 0, false, 0);
  EXPECT_TRUE(rig.last()->projectile->wallBounce && rig.last()->projectile->groundFreeze);
  // In the scrap state the robot's next shot is invincible.
  dezu.har->state = STATE_SCRAP;
  dezu.animationState.spawn(dezu, 30, 0, 0, 0, 0, 0, false, 0);
  EXPECT_TRUE(rig.last()->projectile->invincible);

  const int before = rig.world.objectCount();
  // Move 31 was never added, so the count stays the same.
  r.animationState.spawn(r, 31, 0, 0, 0, 0, 0, false, 0);  // no such move
  EXPECT_EQ(rig.world.objectCount(), before);
}

TEST(Projectiles, DestroyFinishesThePlayersProjectilesOfAnIdAndDisableBlocksAMove) {
  Rig rig;
  rig.move(30, "A5");
  rig.move(31, "A5");
  GameObject& a = rig.robot(0);
  GameObject& b = rig.robot(1);
  // The loop spawns in the order a, b, a, each with 30 and 31, giving six projectiles in insertion
  // order.
  for (GameObject* r : {&a, &b, &a})
    for (int id : {30, 31}) r->animationState.spawn(*r, id, 0, 0, 0, 0, 0, false, 0);
  a.animationState.destroy(a, 30);
  std::string finished;
  for (GameObject* p : rig.world.getProjectiles())
    finished += std::to_string(p->projectile->playerId) + std::to_string(p->animationId()) +
                (p->isFinished() ? "x " : " ");
  EXPECT_EQ(finished, "030x 031 130 131 030x 031 ");

  a.animationState.disable(a, 33, 20);
  GameObject* shot = rig.world.getProjectiles()[1];
  // Entry 1 is a's move 31, so its disable is recorded on robot a.
  shot->animationState.disable(*shot, 34, 5);  // a projectile's disables go to its robot
  EXPECT_EQ(a.har->disabledAnimations, (std::map<int, int>{{33, 20}, {34, 5}}));
}

TEST(Projectiles, WallsGroundBounceAndSuccessor) {
  struct Case {
    const char* name;
    const char* text;
    double x, y, velX, velY, gravity;
    bool bounce, invincible;
    // after one move
    bool finished;
    int animId;
    double x2, y2, velX2, velY2;
    bool settled;
  };
  // Here the walls sit at 20 and 300 and the ground at 190. For example, 298 + 5 = 303 is clamped
  // to 300, and 22 − 5 = 17 to 20.
  const Case cases[] = {
      {"into the right wall", "A9", 298, 100, 5, 0, 0, false, false, true, 30, 300, 100, 5, 0, false},
      {"into the left wall", "A9", 22, 100, -5, 0, 0, false, false, true, 30, 20, 100, -5, 0, false},
      {"too slow to be stopped by the wall", "A9", 299.98, 100, 0.05, 0, 0, false, false, false, 30, 300.03, 100, 0.05,
       0, false},
      {"invincible", "A9", 298, 100, 5, 0, 0, false, true, false, 30, 303, 100, 5, 0, false},
      {"a bh frame passes the wall", "bhA9", 298, 100, 5, 0, 0, false, false, false, 30, 303, 100, 5, 0, false},
      {"bounces off the wall", "A9", 298, 100, 5, 0, 0, true, false, false, 30, 300, 100, -3.5, 0, false},
      {"into the ground", "A9", 100, 188, 1, 4, 1, false, false, true, 30, 101, 190, 1, 5, false},
      {"bounces off the ground", "A9", 100, 188, 1, 4, 1, true, false, false, 30, 101, 190, 0.7, -3.5, false},
      {"settles on the ground", "A9", 100, 189, 0.05, -0.5, 0.5, true, false, false, 30, 100.05, 189, 0.05, 0, true},
      {"a successor takes over at the wall", "A9", 298, 100, 5, 0, 0, false, false, false, 32, 300, 100, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.move(30, c.text);
    // Only move 31 has a successor (32), and the successor case spawns it.
    rig.move(31, c.text, 32);
    rig.move(32, "B9");
    GameObject& r = rig.robot(0);
    const bool successor = std::string(c.name).find("successor") != std::string::npos;
    r.animationState.spawn(r, successor ? 31 : 30, 0, 0, c.velX, c.velY, 0, false, 0);
    GameObject& p = *rig.last();
    // The state is overwritten after spawning so that one move starts from the case's numbers.
    p.posX = c.x;
    p.posY = c.y;
    p.gravity = c.gravity;
    p.projectile->wallBounce = p.projectile->groundFreeze = c.bounce;
    p.projectile->invincible = c.invincible;
    projectileMove(p);
    EXPECT_EQ(p.isFinished(), c.finished);
    EXPECT_EQ(p.animationId(), c.animId);
    EXPECT_DOUBLE_EQ(p.posX, c.x2);
    EXPECT_DOUBLE_EQ(p.posY, c.y2);
    EXPECT_DOUBLE_EQ(p.velX, c.velX2);
    EXPECT_DOUBLE_EQ(p.velY, c.velY2);
    EXPECT_EQ(p.isRewindTagDisabled(), c.settled);
  }
}

TEST(Projectiles, FinishingReleasesTheEnemysJumpsWithUzAndTheOwnerSteers) {
  Rig rig;
  rig.move(30, "cx10cy20A9");
  GameObject& enemy = rig.robot(1, 200);
  GameObject& r = rig.robot(0);
  r.animationState.enemyObjId = enemy.id();
  r.animationState.spawn(r, 30, 0, 0, 0, 0, 0, false, 0);
  GameObject& p = *rig.last();
  // Up and left on the screen make keypad 7, whichever way the robot faces.
  r.har->heldInput = 32 | 8;  // up and left on the screen: keypad 7
  projectileMove(p);
  EXPECT_DOUBLE_EQ(p.cvelX, -0.7);
  EXPECT_DOUBLE_EQ(p.cvelY, -1.4);
  // Setting the uz flag directly avoids needing a frame that carries it.
  p.objectFlags = kFlagUz;
  projectileFinished(p);
  EXPECT_TRUE(enemy.isRewindTagDisabled());
  EXPECT_FALSE(r.isRewindTagDisabled());
}

// ----------------------------------------------------------------------------------- debris, scrap

TEST(Debris, BouncesOffWallsAndGroundThenSettlesAndLeaves) {
  Rig rig;
  // The move loops until its piece settles and then runs out, so the piece leaves.
  rig.move(7, "A3-d0B3");  // loops until it settles, then runs out
  // Starting near the right wall makes pieces hit it.
  GameObject& r = rig.robot(0, 280);
  // Six pieces on layer 0 plus the robot make the 7 objects checked next.
  spawnDebris(r, 280, 100, 6, 0);
  ASSERT_EQ(rig.world.objectCount(), 7);
  std::vector<std::string> left;
  for (size_t i = 1; i < 7; ++i) {
    GameObject& piece = *rig.world.entries()[i].obj;
    EXPECT_EQ(piece.layers, kLayerEffect);
    EXPECT_EQ(piece.animationId(), 7);
    EXPECT_GE(piece.gravity, 0.4);
    EXPECT_LE(piece.gravity, 0.69);
    // Each piece records, as it is freed, whether it left at rest on the ground at a whole x
    // between the walls.
    piece.onFree = [&left](GameObject& o) {
      const bool still = o.posY == 190 && o.velX == 0 && o.posX >= 20 && o.posX <= 300 && o.posX == std::trunc(o.posX);
      left.push_back(still ? "settled" : "moving");
    };
  }
  // 600 ticks gives every piece time to settle and run out.
  rig.ticks(600);
  EXPECT_EQ(left, std::vector<std::string>(6, "settled"));
  EXPECT_EQ(rig.world.objectCount(), 1);
}

TEST(Debris, OneStepOfTheMotion) {
  struct Case {
    const char* name;
    double x, y, velX, velY, gravity;
    bool settledBefore;
    double x2, y2, velX2, velY2;  // velX2 NaN: the ground's random kick
  };
  const Case cases[] = {
      {"flies from the truncated position", 100.9, 50.5, 2.5, -3, 1, false, 102, 48, 2.5, -2},
      {"off the right wall", 299, 100, 5, 0, 0, false, 300, 100, -2, 0},
      {"off the left wall", 21, 100, -5, 0, 0, false, 20, 100, 2, 0},
      {"creeping stops", 100, 100, 0.05, 0, 0, false, 100, 100, 0, 0},
      {"off the ground", 100, 189, 0, 5, 0, false, 100, 190, NAN, -2},
      {"still once settled", 100, 150, 3, 3, 1, true, 100, 150, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject piece(rig.world, c.x, c.y, c.velX, c.velY);
    piece.gravity = c.gravity;
    piece.disableRewindTag(c.settledBefore);
    // A clone taken before the step lets the test replay the same ground kick.
    GameRandom next = rig.world.presentation.clone();
    debrisMove(piece);
    EXPECT_EQ(piece.posX, c.x2);
    EXPECT_EQ(piece.posY, c.y2);
    if (std::isnan(c.velX2)) {
      const double kick = 0.4 * c.velX + (next.real() - 0.5) * 3;
      EXPECT_EQ(piece.velX, std::fabs(kick) < 0.1 ? 0 : kick);
    } else {
      EXPECT_EQ(piece.velX, c.velX2);
    }
    EXPECT_EQ(piece.velY, c.velY2);
  }
}

TEST(Scrap, SmallAndLargePiecesByAmount) {
  struct Case {
    int amount, small, large;
  } cases[] = {{2, 0, 0}, {9, 3, 0}, {12, 4, 1}, {13, 4, 1}, {14, 4, 2}, {15, 5, 2}, {16, 5, 3}, {40, 13, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    Rig rig;
    rig.move(7, "A9");
    // All three large moves exist, so no large piece is skipped.
    for (int id : {12, 13, 14}) rig.move(id, "A9");
    GameObject& r = rig.robot(1);
    spawnScrap(r, 120, 80, c.amount);
    int small = 0, large = 0;
    for (const auto& e : rig.world.entries()) {
      const GameObject& o = *e.obj;
      if (o.har) continue;
      EXPECT_EQ(e.layer, 2);
      EXPECT_EQ(o.layers, kLayerEffect);
      // The robot is player 1, so every piece takes the palette offset 48.
      EXPECT_EQ(o.palOffset, 48);
      if (o.animationId() == 7) {
        ++small;
        EXPECT_FALSE(o.castShadow);
      } else {
        ++large;
        EXPECT_EQ(o.group, kGroupScrap);
        EXPECT_EQ(o.gravity, 1);
        EXPECT_TRUE(o.castShadow);
      }
    }
    EXPECT_EQ(small, c.small);
    EXPECT_EQ(large, c.large);
  }
  // A robot's `m` of 7, 12, 13 or 14 flies scrap of amount 12 instead of a projectile.
  Rig rig;
  for (int id : {7, 12, 13, 14}) rig.move(id, "A9");
  GameObject& r = rig.robot(0);
  // Move 13 flies scrap of amount 12: 4 small pieces, 1 large one and the robot make 6 objects,
  // with no projectile.
  r.animationState.spawn(r, 13, 0, 0, 0, 0, 0, false, 0);
  EXPECT_EQ(rig.world.objectCount(), 1 + 4 + 1);
  EXPECT_TRUE(rig.world.getProjectiles().empty());
}

TEST(Scrap, PiecesFlyApartMuchFasterWhileARobotIsDestroyed) {
  auto fastest = [](bool destroyed) {
    Rig rig;
    rig.move(7, "A9");
    GameObject& r = rig.robot(0);
    // Only the other robot's state is changed, yet the check looks at both players.
    if (destroyed) rig.robot(1).har->state = STATE_DESTRUCTION;
    spawnDebris(r, 100, 100, 40, 0);
    double top = 0;
    for (const auto& e : rig.world.entries())
      if (!e.obj->har) top = std::max({top, std::fabs(e.obj->velX), std::fabs(e.obj->velY)});
    return top;
  };
  // Outside a destruction the speeds stay within 8 horizontally and 6 vertically; during one they
  // can reach 20, and 40 pieces are drawn here.
  EXPECT_LE(fastest(false), 8);
  EXPECT_GT(fastest(true), 10);
}

}  // namespace
}  // namespace icx::engine
