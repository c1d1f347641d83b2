/*
 * Unit tests for the robot fighter logic: statistics derived at creation, round reset, per-tick
 * input handling (stances, walking, jumps, input history), falling and landing, walls, pushing,
 * the stun meter, end-of-animation transitions, and palette, trail and dust effects. Each test
 * builds a Rig that owns a World. It adds one or both robots, sets Har and object fields directly,
 * and calls a single engine function such as harAct, harMove, harDynamicTick or harFinished. It
 * then checks state, animation id, and the events, impacts and sounds the rig collects. Most tests
 * are tables whose SCOPED_TRACE names the failing row.
 */
#include "engine/har.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "engine/testing/robot_rig.h"
#include "engine/world.h"
#include "formats/palette_transform.h"
#include "platform/log.h"

namespace icx::engine {
namespace {

using namespace testing;

using E = HarEventType;

// ------------------------------------------------------------------------------------- statistics

struct StatsCase {
  const char* name;
  // Pilot attributes are copied into HarSetup.pilot as uint8_t, so each value must stay within
  // 0–255.
  int agility, endurance, stunResistance;
  // The player index decides which opposing power setting counts: index 0 reads power2 and index 1
  // reads power1. The other values go straight into matchSettings.
  int player, power1, power2, vitality, jumpHeight;
  bool tournament;
  // Expected float results, written as the exact double a float widens to, because the checks use
  // EXPECT_EQ with no rounding slack.
  double hvm, vvm, jump, superjump, fall, fwd, back;
  // Expected integer results. The Har stride may be 0 here even though the object's own stride is
  // raised to at least 1.
  int stride, healthMax, enduranceMax, stunFactor;
};

// The two player rows at the end differ only in index. Their healthMax gap (70 against 494) comes
// from reading the opposing power, 8 in one row and 2 in the other, with every other stat equal.
TEST(HarCreate, DerivedStatistics) {
  // Golden values computed apart in double arithmetic, left to right, rounded to float where marked.
  const StatsCase cases[] = {
      {"agility 9: stride 0", 9, 0, 0, 0, 5, 5, 100, 100, false, 0.9777777791023254, 0.9666666388511658,
       -11.962499618530273, -14.731596946716309, 1.1101562976837158, 4.833333492279053, 3.866666555404663, 0, 156,
       35261, 230},
      {"strong pilot, easy opponent", 50, 40, 0, 0, 5, 1, 150, 80, false, 1.8888888359069824, 2.3333332538604736,
       -18.487499237060547, -22.767013549804688, 2.6796875, 11.666666984558105, 9.333333015441895, 2, 1224, 123414,
       537},
      {"tournament: fixed power and vitality", 25, 10, 3, 0, 1, 8, 40, 60, true, 1.3333333730697632, 1.5, -16.3125,
       -20.08854103088379, 1.72265625, 7.5, 6.0, 1, 220, 79913, 276},
      {"player 2 reads power1 (8)", 20, 20, 0, 1, 8, 2, 100, 100, false, 1.2222222089767456, 1.3333333730697632,
       -14.953125, -18.41449737548828, 1.53125, 6.666666507720947, 5.333333492279053, 1, 70, 79337, 384},
      {"player 1 reads power2 (2)", 20, 20, 0, 0, 8, 2, 100, 100, false, 1.2222222089767456, 1.3333333730697632,
       -14.953125, -18.41449737548828, 1.53125, 6.666666507720947, 5.333333492279053, 1, 494, 79337, 384},
  };
  for (const StatsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Rig for each row, so match settings and added robots never carry over between cases.
    Rig rig;
    rig.world.matchSettings.power1 = c.power1;
    rig.world.matchSettings.power2 = c.power2;
    rig.world.matchSettings.vitality = c.vitality;
    rig.world.matchSettings.jumpHeight = c.jumpHeight;
    HarSetup setup;
    setup.pilot.agility = uint8_t(c.agility);
    setup.pilot.endurance = uint8_t(c.endurance);
    setup.pilot.stunResistance = uint8_t(c.stunResistance);
    setup.tournament = c.tournament;
    GameObject& r = rig.add(c.player, setup);
    const Har& h = *r.har;
    EXPECT_EQ(double(r.horizontalVelocityModifier), c.hvm);
    EXPECT_EQ(double(r.verticalVelocityModifier), c.vvm);
    EXPECT_EQ(double(h.jumpSpeed), c.jump);
    EXPECT_EQ(double(h.superjumpSpeed), c.superjump);
    EXPECT_EQ(double(h.fallSpeed), c.fall);
    // gravity is compared without a cast, so it must equal the widened fallSpeed exactly.
    EXPECT_EQ(r.gravity, c.fall);
    EXPECT_EQ(double(h.fwdSpeed), c.fwd);
    EXPECT_EQ(double(h.backSpeed), c.back);
    EXPECT_EQ(h.stride, c.stride);
    // The object stride never drops below 1, so the first row, whose Har stride is 0, expects 1
    // here.
    EXPECT_EQ(r.stride, std::max(1, c.stride));
    EXPECT_EQ(h.healthMax, c.healthMax);
    EXPECT_EQ(h.health, c.healthMax);
    EXPECT_EQ(h.enduranceMax, c.enduranceMax);
    EXPECT_EQ(h.stunFactor, c.stunFactor);
    // Object set-up.
    EXPECT_EQ(r.group, kGroupRobot);
    // Layer bits depend on the player: index 0 adds kLayerPlayer1 and any other index adds
    // kLayerPlayer2.
    EXPECT_EQ(r.layers, kLayerRobot | (c.player == 0 ? kLayerPlayer1 : kLayerPlayer2));
    // Each player owns a 48-entry palette range: index 0 gets [0, 48) and index 1 gets [48, 96).
    EXPECT_EQ(r.palOffset, 48 * c.player);
    EXPECT_EQ(r.palLimit, 48 * (c.player + 1));
    EXPECT_TRUE(r.castShadow);
    EXPECT_TRUE(r.hasEffect(kFxRobot));
    EXPECT_EQ(r.animationId(), kMoveStand);
    EXPECT_TRUE(r.getRepeat());
    // The input history is ten digits, newest first, in numeric-keypad notation where 5 is neutral
    // (InputHistory shows 2 for down and 6 for forward). A new robot starts with all ten neutral.
    EXPECT_EQ(h.inputs, "5555555555");
  }
}

// A maximum that would compute to zero is raised to 1, and current health starts at that raised
// maximum.
TEST(HarCreate, MaximumsThatComputeToZeroBecomeOne) {
  struct Case {
    const char* name;
    int vitality, opposingPower, afHealth;
    uint32_t afEndurance;
  };
  // Row one drives health to zero through vitality 1 against opposing power 8, while the robot
  // file keeps a positive endurance. Row two zeroes both robot-file values.
  const Case cases[] = {
      {"vitality 1 against power 8", 1, 8, 200, 14080},
      {"a robot file with health and endurance 0", 100, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats::AfFile af = testRobot();
    af.health = c.afHealth;
    af.endurance = c.afEndurance;
    Rig rig(af);
    rig.world.matchSettings.vitality = c.vitality;
    // Player 0's opposing power is power2, as in the player rows of DerivedStatistics.
    rig.world.matchSettings.power2 = c.opposingPower;
    GameObject& r = rig.add(0);
    EXPECT_EQ(r.har->healthMax, 1);
    EXPECT_EQ(r.har->health, 1);
    // Only the row with zero endurance in the robot file expects enduranceMax to be clamped.
    if (!c.afEndurance) {
      EXPECT_EQ(r.har->enduranceMax, 1);
    }
  }
}

// Move 30 starts with animation string A7 and move string P6. Creating the robot may replace that
// animation string with one of its extra strings.
TEST(HarCreate, MoveVariants) {
  struct Case {
    const char* name;
    int selector;
    std::vector<std::string> variants;
    int fightMode, enhancement, armSpeed;
    bool tournament;
    std::string expected;
  };
  // Selector 0 takes index 1 in hyper mode and index 2 for any enhancement, clamped to the last
  // entry, so enhancement 5 still gives D5. Selector 1 indexes by arm speed only in tournaments:
  // arm speed 2 outside one keeps A7, and arm speed 9 clamps to D5. An empty, '!' or missing entry
  // leaves A7 in place.
  const Case cases[] = {
      {"normal mode: variant 0", 0, {"B5", "C5", "D5"}, 0, 0, 0, false, "B5"},
      {"hyper mode: variant 1", 0, {"B5", "C5", "D5"}, 1, 0, 0, false, "C5"},
      {"enhancement 1 raises to 2", 0, {"B5", "C5", "D5"}, 0, 1, 0, false, "D5"},
      {"enhancement 5 stops at the last", 0, {"B5", "C5", "D5"}, 0, 5, 0, false, "D5"},
      {"raised below 2: hyper stays", 0, {"B5", "C5"}, 1, 3, 0, false, "C5"},
      {"an empty variant keeps the string", 0, {"", "C5"}, 0, 0, 0, false, "A7"},
      {"a '!' variant keeps the string", 0, {"!", "C5"}, 0, 0, 0, false, "A7"},
      {"hyper without a second variant", 0, {"B5"}, 1, 0, 0, false, "A7"},
      {"arm speed outside tournaments: none", 1, {"B5", "C5", "D5"}, 0, 0, 2, false, "A7"},
      {"arm speed in a tournament", 1, {"B5", "C5", "D5"}, 0, 0, 1, true, "C5"},
      {"arm speed beyond the list", 1, {"B5", "C5", "D5"}, 0, 0, 9, true, "D5"},
      {"an A1 variant", 0, {"A1"}, 0, 0, 0, false, "A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats::AfFile af = testRobot();
    addMove(af, 30, "A7", kCatMiddle);
    af.moves[30]->moveString = "P6";
    af.moves[30]->extraStringSelector = c.selector;
    af.moves[30]->ani.extraStrings = c.variants;
    Rig rig(af);
    rig.world.matchSettings.fightMode = c.fightMode;
    HarSetup setup;
    setup.robotId = 3;
    // Enhancements are indexed by robotId, so slot 3 matches setup.robotId above.
    setup.pilot.enhancements[3] = uint8_t(c.enhancement);
    setup.pilot.armSpeed = uint8_t(c.armSpeed);
    setup.tournament = c.tournament;
    GameObject& r = rig.add(0, setup);
    // The move is read back from the robot's own afData, which is the copy the creation step
    // rewrote.
    const formats::MoveRecord* m = r.har->afData->move(30);
    EXPECT_EQ(m->ani.animationString, c.expected);
    // Picking the A1 variant also turns the move string into '!'; every other row keeps P6.
    EXPECT_EQ(m->moveString, c.expected == "A1" ? "!" : "P6");
  }
  // A fire-pit move can only be entered with the way down open.
  for (bool wayDown : {false, true}) {
    // Move 31 carries posConstraints 64. Only setup.wayDown decides whether its K2 string survives
    // or becomes '!'.
    formats::AfFile af = testRobot();
    addMove(af, 31, "A7", kCatMiddle);
    af.moves[31]->moveString = "K2";
    af.moves[31]->posConstraints = 64;
    Rig rig(af);
    HarSetup setup;
    setup.wayDown = wayDown;
    EXPECT_EQ(rig.add(0, setup).har->afData->move(31)->moveString, wayDown ? "K2" : "!");
  }
}

// harReset is run on a robot deliberately left stunned, drained, halted, in stasis, mid-jump-delay
// and with a disabled animation. Every one of these must return to the round's starting values.
TEST(HarReset, ANewRoundStartsClean) {
  Rig rig;
  GameObject& r = rig.both();
  Har& h = *r.har;
  h.health = 3;
  h.endurance = -900;
  h.state = STATE_STUNNED;
  h.jumpDelay = 2;
  h.inStasisTicks = 5;
  // A disabled-animation entry for id 20 must be gone after reset.
  h.disabledAnimations[20] = 50;
  h.inputs = "2365555555";
  r.setHalt(1);
  r.addAnimationEffects(kFxStasis);
  harSetMove(r, kMoveStunned, true);
  harReset(r);
  EXPECT_EQ(h.state, STATE_STANDING);
  EXPECT_EQ(h.health, h.healthMax);
  EXPECT_EQ(h.endurance, 0);
  EXPECT_EQ(h.jumpDelay, 0);
  // A walk destination of -1 after reset.
  EXPECT_EQ(h.walkDestination, -1);
  EXPECT_EQ(r.halt, 0);  // a stasis cut short would otherwise freeze it for good
  EXPECT_FALSE(r.hasEffect(kFxStasis));
  EXPECT_TRUE(h.disabledAnimations.empty());
  EXPECT_EQ(h.inputs, "2365555555");  // the history carries over
  EXPECT_EQ(r.animationId(), kMoveStand);
  EXPECT_TRUE(r.getRepeat());
}

// --------------------------------------------------------------------------------------- stances

TEST(HarAct, StanceTable) {
  struct Case {
    const char* name;
    int player, action;
    int state, animation;
    std::vector<HarEventType> events;
    int walkDirection;  // of the WALK event
  };
  // Player 0 faces right and player 1 faces left, so the same RIGHT or LEFT bit means forward for
  // one and back for the other. Down-back crouch-blocks, while down or down-forward crouches
  // plainly. LEFT with RIGHT cancels out, leaving only the other bits.
  const Case cases[] = {
      {"neutral: already standing", 0, NEUTRAL, STATE_STANDING, kMoveStand, {}, 0},
      {"forward", 0, RIGHT, STATE_WALKTO, kMoveWalk, {E::WALK}, 1},
      {"back", 0, LEFT, STATE_WALKFROM, kMoveWalk, {E::WALK}, -1},
      {"down", 0, DOWN, STATE_CROUCHING, kMoveCrouch, {}, 0},
      {"down-forward", 0, DOWN | RIGHT, STATE_CROUCHING, kMoveCrouch, {}, 0},
      {"down-back", 0, DOWN | LEFT, STATE_CROUCHBLOCK, kMoveCrouch, {}, 0},
      {"up", 0, UP, STATE_JUMPING, kMoveJump, {E::JUMP}, 0},
      {"forward with a button", 0, RIGHT | KICK, STATE_WALKTO, kMoveWalk, {E::WALK}, 1},
      {"facing left: left is forward", 1, LEFT, STATE_WALKTO, kMoveWalk, {E::WALK}, 1},
      {"facing left: down-right blocks", 1, DOWN | RIGHT, STATE_CROUCHBLOCK, kMoveCrouch, {}, 0},
      {"left with right: both dropped", 0, LEFT | RIGHT | DOWN, STATE_CROUCHING, kMoveCrouch, {}, 0},
      {"escape is never delivered", 0, ESC, STATE_STANDING, kMoveStand, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // both() adds both robots facing each other, and robot(c.player) picks the one driven.
    rig.both();
    GameObject& r = *rig.world.robot(c.player);
    const int started = harAct(r, c.action);
    EXPECT_EQ(r.har->state, c.state);
    EXPECT_EQ(r.animationId(), c.animation);
    EXPECT_EQ(rig.eventTypes(), c.events);
    // The return value is 0 only when the robot stays standing with no event, as in the neutral
    // and escape rows. A new state or an event gives 1.
    EXPECT_EQ(started, c.events.empty() && c.state == STATE_STANDING ? 0 : 1);
    if (c.walkDirection) {
      // The WALK direction is relative to facing: +1 toward the enemy and −1 away, so player 1
      // pressing LEFT reports +1.
      EXPECT_EQ(rig.events[0].direction, c.walkDirection);
    }
    if (c.state == STATE_WALKTO || c.state == STATE_STANDING) {
      EXPECT_EQ(r.stride, 1);
    }
  }
}

// Robot 0 starts at x 110. Each tick of RIGHT adds exactly one fwdSpeed to posX while velX stays
// 0, so the walk moves the position directly.
TEST(HarAct, WalkingMovesByThePositionStepAndTurnsToTheEnemy) {
  Rig rig;
  GameObject& r = rig.both();
  rig.tick(RIGHT);
  const double fwd = r.har->fwdSpeed;
  EXPECT_DOUBLE_EQ(r.posX, 110 + fwd);
  rig.tick(RIGHT);
  EXPECT_DOUBLE_EQ(r.posX, 110 + 2 * fwd);
  EXPECT_EQ(r.velX, 0);
  rig.tick(LEFT);
  EXPECT_EQ(r.har->state, STATE_WALKFROM);
  // Switching from forward to back changes the state to WALKFROM and steps back by backSpeed from
  // where the forward walk left off.
  EXPECT_DOUBLE_EQ(r.posX, 110 + 2 * fwd - double(r.har->backSpeed));
  // Walking into walking does not restart the walk animation.
  EXPECT_GT(r.playerCurrentTick(), 0);
}

// The enemy stands at 210, and the robot turns only when it is more than 4 pixels off. At 212 and
// 206 the robot keeps direction −1; at 205, five pixels to the left, it turns back to +1.
TEST(HarAct, AnIdleRobotTurnsToItsEnemy) {
  Rig rig;
  GameObject& r = rig.both();
  r.posX = 250;  // passed the enemy at 210
  harAct(r, NEUTRAL);
  EXPECT_EQ(r.direction, -1);
  // Within 4 pixels it keeps its facing.
  r.posX = 212;
  harAct(r, NEUTRAL);
  EXPECT_EQ(r.direction, -1);
  r.posX = 206;
  harAct(r, NEUTRAL);
  EXPECT_EQ(r.direction, -1);
  r.posX = 205;
  harAct(r, NEUTRAL);
  EXPECT_EQ(r.direction, 1);
}

// Both blockers share one expectation: the action is refused, yet the input bookkeeping still
// runs.
TEST(HarAct, NothingBeforeTheRoundStartsOrWhileHalted) {
  for (int blocker = 0; blocker < 2; ++blocker) {
    SCOPED_TRACE(blocker == 0 ? "round not started" : "halted");
    Rig rig;
    GameObject& r = rig.both();
    if (blocker == 0) {
      rig.world.hooks.roundStarted = [] { return false; };
    } else {
      r.setHalt(1);
    }
    EXPECT_EQ(harAct(r, RIGHT | PUNCH), 0);
    EXPECT_EQ(r.har->state, STATE_STANDING);
    EXPECT_EQ(r.har->punchValid, 0);           // the press is lost
    EXPECT_EQ(r.har->inputs, "6555555555");    // the direction was recorded
    // heldInput keeps the full action, buttons included, even though nothing acted on it.
    EXPECT_EQ(r.har->heldInput, RIGHT | PUNCH);
  }
}

// A new digit is pushed to the front only when the direction changes, and the oldest drops off the
// end. The input 0 and NEUTRAL | KICK leave the history alone, while NEUTRAL by itself pushes a 5.
// UP | DOWN is dropped the way LEFT | RIGHT is.
TEST(HarAct, InputHistory) {
  Rig rig;
  GameObject& r = rig.both();
  Har& h = *r.har;
  const struct {
    int action;
    const char* history;
  } steps[] = {
      {DOWN, "2555555555"},         {DOWN, "2555555555"},          // changes only
      {DOWN | RIGHT, "3255555555"}, {RIGHT | PUNCH, "6325555555"},  // buttons are ignored
      {NEUTRAL | KICK, "6325555555"},                                // neutral with a button: nothing
      {0, "6325555555"},            {NEUTRAL, "5632555555"},
      {UP | DOWN, "5632555555"},    {UP | LEFT, "7563255555"},
  };
  // world.tick advances per step, so inputChangeTick can be checked against the step of the last
  // change.
  int tick = 0;
  for (const auto& s : steps) {
    rig.world.tick = ++tick;
    harAct(r, s.action);
    EXPECT_EQ(h.inputs, s.history) << s.action;
  }
  // The ninth and last step, UP | LEFT, changed the history, so inputChangeTick is 9.
  EXPECT_EQ(h.inputChangeTick, tick);
  EXPECT_EQ(h.lastInput, '7');  // relative to a robot facing right: up-back
}

// ------------------------------------------------------------------------------------------ jumps

TEST(HarAct, Jumps) {
  struct Case {
    const char* name;
    int robotId, action;
    int64_t tick;
    int stride;
    bool reverse;
    double velXPerFwd, velXPerBack;  // velX = a·fwdSpeed + b·backSpeed (facing right)
    // Direction of the JUMP event: 0 straight up, +1 forward, −1 back.
    int direction;
  };
  // Straight up starts at tick 110 with stride 1. Any diagonal, and straight up for
  // kRobotZodovudu, uses stride 7. Up-back plays the same animation in reverse from 300 − 110 =
  // 190 and moves backward at backSpeed.
  const Case cases[] = {
      {"up", 0, UP, 110, 1, false, 0, 0, 0},
      {"up-forward", 0, UP | RIGHT, 110, 7, false, 1, 0, 1},
      {"up-back plays backward", 0, UP | LEFT, 300 - 110, 7, true, 0, -1, -1},
      {"up for the robot with the fast straight jump", kRobotZodovudu, UP, 110, 7, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    HarSetup setup;
    setup.robotId = c.robotId;
    GameObject& r = rig.add(0, setup);
    // Adding player 1 gives robot 0 an enemy to its right, so RIGHT means forward.
    rig.add(1);
    EXPECT_EQ(harAct(r, c.action), 1);
    const Har& h = *r.har;
    EXPECT_EQ(h.state, STATE_JUMPING);
    EXPECT_EQ(r.animationId(), kMoveJump);
    EXPECT_EQ(r.playerCurrentTick(), c.tick);
    EXPECT_EQ(r.stride, c.stride);
    EXPECT_EQ(r.animationState.reverse, c.reverse);
    // The jump animation does not loop.
    EXPECT_FALSE(r.getRepeat());
    EXPECT_DOUBLE_EQ(r.velX, c.velXPerFwd * h.fwdSpeed + c.velXPerBack * h.backSpeed);
    EXPECT_EQ(r.velY, double(h.jumpSpeed));
    ASSERT_EQ(rig.eventTypes(), std::vector<HarEventType>{E::JUMP});
    EXPECT_EQ(rig.events[0].direction, c.direction);
  }
}

// Down held shortly before up turns the jump into a superjump with superjumpSpeed.
TEST(HarAct, SuperJumpWhenDownWasHeldJustBefore) {
  struct Case {
    const char* name;
    int down;
    int ticksBetween;
    bool super;
  };
  // The rows bracket the window. Six ticks of down and then up gives a superjump, while seven
  // ticks gives a plain jump. Down-back counts as down; forward does not.
  const Case cases[] = {
      {"down, up 6 ticks later", DOWN, 6, true},
      {"down-back, up 1 tick later", DOWN | LEFT, 1, true},
      {"down, up 7 ticks later", DOWN, 7, false},
      {"forward, up at once", RIGHT, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& r = rig.both();
    rig.tick(c.down);
    // Together with the tick above, the down action is delivered ticksBetween times before UP.
    for (int i = 1; i < c.ticksBetween; ++i) rig.tick(c.down);
    rig.world.robot(1)->posX = 280;  // keep the walker clear of its enemy
    harAct(r, UP);
    EXPECT_EQ(r.har->state, STATE_JUMPING);
    EXPECT_EQ(r.velY, double(c.super ? r.har->superjumpSpeed : r.har->jumpSpeed));
  }
}

TEST(HarAct, JumpDelayAfterLanding) {
  Rig rig;
  GameObject& r = rig.both();
  rig.tick(UP);
  int ticks = 0;
  // The 100-tick cap stops a jump that never lands from looping forever, and the assertion below
  // reports the count.
  while (r.har->state == STATE_JUMPING && ticks < 100) {
    rig.tick(UP);  // holding up changes nothing in the air
    ++ticks;
  }
  ASSERT_EQ(r.har->state, STATE_STANDING) << "no landing after " << ticks << " ticks";
  // The robot comes to rest on the ground line at y 190.
  EXPECT_EQ(r.posY, 190);
  EXPECT_EQ(r.har->jumpDelay, 3);
  EXPECT_EQ(rig.eventTypes(), (std::vector<HarEventType>{E::JUMP, E::LAND}));
  ASSERT_EQ(rig.impacts.size(), 1u);
  EXPECT_EQ(rig.impacts[0].type, ImpactEvent::LANDING);
  // Refused on the first two calls after landing, allowed on the third.
  EXPECT_EQ(harAct(r, UP), 0);
  EXPECT_EQ(harAct(r, UP), 0);
  // jumpDelay 3 counts down per harAct call: the first two calls return 0 and the third starts a
  // jump.
  EXPECT_EQ(harAct(r, UP), 1);
  EXPECT_EQ(r.har->state, STATE_JUMPING);
}

TEST(HarAct, InTheAir) {
  Rig rig;
  GameObject& r = rig.both();
  r.posY = 120;
  // posY 120 is above the ground line at 190. harAct replaces STATE_NONE with STATE_JUMPING
  // because the robot is airborne.
  r.har->state = STATE_NONE;
  harSetMove(r, kMoveJump, false);
  EXPECT_EQ(harAct(r, RIGHT), 0);  // facing the enemy: nothing
  EXPECT_EQ(r.har->state, STATE_JUMPING);
  r.posX = 260;  // passed it, still facing right
  // Having passed the enemy at 210 while still facing right, down-right makes harAct return 1 and
  // emit AIR_TURN.
  EXPECT_EQ(harAct(r, DOWN | RIGHT), 1);
  EXPECT_EQ(rig.eventTypes(), std::vector<HarEventType>{E::AIR_TURN});
  EXPECT_EQ(r.direction, 1);  // the event only
  EXPECT_EQ(harAct(r, UP | RIGHT), 0);  // 9 is not a horizontal direction here
  // An executing move only becomes a jump.
  r.har->executingMove = 1;
  r.har->state = STATE_STANDING;
  // With executingMove set, LEFT starts no walk and returns 0; only the airborne check changes the
  // state.
  EXPECT_EQ(harAct(r, LEFT), 0);
  EXPECT_EQ(r.har->state, STATE_JUMPING);
}

// ---------------------------------------------------------------------------------------- landing

TEST(HarMove, LandingCases) {
  struct Case {
    const char* name;
    int state, move;
    double velY;
    int held;  // the last action delivered
    // When true, the enemy's throwDuration is set to 10, which holds off every landing effect for
    // this robot.
    bool enemyThrown;
    int robotId;
    int expectState, expectAnimation;
    std::vector<HarEventType> events;
    double expectVelY;
    bool sound;
    // Expected screenShakeVertical; nonzero only for the hard-fall rows.
    int shake;
  };
  // Each robot starts 1 pixel above the ground with the given velY. velY 8 is a hard fall: it
  // bounces back at −3 and shakes the screen, more for kRobotDezu. velY 2 and 3 land. A held
  // horizontal direction resumes walking on landing; up-forward does not.
  const Case cases[] = {
      {"a. cl: the move's next move", STATE_JUMPING, 21, 3, NEUTRAL, false, 0, STATE_JUMPING, 22, {}, 0, false, 0},
      {"b. scrap falling: finished", STATE_SCRAP, 20, 3, NEUTRAL, false, 0, STATE_DONE, kMoveVictory, {E::DONE}, 0,
       true, 0},
      {"c. victory falling", STATE_VICTORY, kMoveJump, 3, NEUTRAL, false, 0, STATE_VICTORY, kMoveStand, {E::LAND}, 0,
       true, 0},
      {"d. jump, holding forward", STATE_JUMPING, kMoveJump, 3, RIGHT, false, 0, STATE_WALKTO, kMoveWalk,
       {E::WALK, E::LAND}, 0, true, 0},
      {"d. jump, holding back", STATE_JUMPING, kMoveJump, 3, LEFT, false, 0, STATE_WALKFROM, kMoveWalk,
       {E::WALK, E::LAND}, 0, true, 0},
      {"d. jump, holding up-forward", STATE_JUMPING, kMoveJump, 3, UP | RIGHT, false, 0, STATE_STANDING, kMoveStand,
       {E::LAND}, 0, true, 0},
      {"d. not while the enemy is thrown", STATE_JUMPING, kMoveJump, 3, NEUTRAL, true, 0, STATE_JUMPING, kMoveJump, {},
       3, false, 0},
      {"e. hard fall bounces", STATE_RECOIL, kMoveRecoil, 8, NEUTRAL, false, 0, STATE_RECOIL, kMoveRecoil, {}, -3,
       false, 5},
      {"e. hard fall of the heavy robot", STATE_RECOIL, kMoveRecoil, 8, NEUTRAL, false, kRobotDezu, STATE_RECOIL,
       kMoveRecoil, {}, -3, false, 15},
      {"e. soft fall: landed, then finished (knocked down: getting up)", STATE_RECOIL, kMoveRecoil, 2, NEUTRAL, false,
       0, STATE_STANDING_UP, kMoveRecoil, {E::LAND, E::RECOVER}, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    HarSetup setup;
    setup.robotId = c.robotId;
    GameObject& r = rig.add(0, setup);
    GameObject& enemy = rig.add(1);
    if (c.enemyThrown) enemy.har->throwDuration = 10;
    // state is assigned after harSetMove, so each row's state is the one harMove sees.
    harSetMove(r, c.move, false);
    r.har->state = c.state;
    r.har->heldInput = c.held;
    // rehits holds one entry so the test can see landing clear it.
    r.har->rehits = {20};
    // One pixel above the ground with a positive velY, so every row reaches y 190. In the
    // thrown-enemy row the state, velY and events are left as they were.
    r.posY = 189;
    // velX 4 carries the robot from 110 to 114, the x that the landing sound's panning reflects.
    r.velX = 4;
    r.velY = c.velY;
    harMove(r);
    EXPECT_EQ(r.posY, 190);
    EXPECT_TRUE(r.har->rehits.empty());
    EXPECT_EQ(r.har->state, c.expectState);
    EXPECT_EQ(r.animationId(), c.expectAnimation);
    EXPECT_EQ(rig.eventTypes(), c.events);
    EXPECT_EQ(r.velY, c.expectVelY);
    EXPECT_EQ(rig.sounds.size(), c.sound ? 1u : 0u);
    if (c.sound) {
      EXPECT_EQ(rig.sounds[0].first, 56);
      EXPECT_EQ(rig.sounds[0].second.volume, 38);
      EXPECT_EQ(rig.sounds[0].second.panning, -28);  // x 114
    }
    EXPECT_EQ(r.spriteState.screenShakeVertical, c.shake);
    if (c.shake) {
      // A dust landing without sound, with power 3 × velY; half the sideways speed, less friction.
      EXPECT_EQ(r.animationState.reader.script->source,
                c.robotId == kRobotDezu ? "l40s4sp13zzN3-zzM100" : "l20s4sp13zzN3-zzM100");
      ASSERT_EQ(rig.impacts.size(), 1u);
      EXPECT_EQ(rig.impacts[0].power, 24);
      EXPECT_EQ(r.velX, 1);
    }
    if (c.expectState == STATE_WALKTO || c.expectState == STATE_WALKFROM) {
      EXPECT_NE(r.posX, 110);
    }
    if (c.expectState == STATE_STANDING && c.state == STATE_JUMPING) {
      // A landing from a plain jump arms the same three-call jump delay as JumpDelayAfterLanding.
      EXPECT_EQ(r.har->jumpDelay, 3);
    }
  }
}

TEST(HarMove, GravityAndItsCap) {
  Rig rig;
  GameObject& r = rig.both();
  r.posY = 100;
  r.velY = 0;
  harMove(r);
  // From rest, one call adds exactly fallSpeed.
  EXPECT_EQ(r.velY, double(r.har->fallSpeed));
  r.velY = 12.9;
  harMove(r);
  // Adding fallSpeed to 12.9 would pass 13, so velY is capped at 13.
  EXPECT_EQ(r.velY, 13);
  // Once either robot is out of health, everything falls at 230/256.
  rig.world.robot(1)->har->health = 0;
  r.velY = 0;
  harMove(r);
  // With a robot out of health, one call from rest adds 230/256 in place of fallSpeed.
  EXPECT_EQ(r.velY, 230.0 / 256);
  // Nothing moves a robot in stasis or being thrown.
  for (int which = 0; which < 2; ++which) {
    const double x = r.posX;
    r.velX = 5;
    (which == 0 ? r.har->inStasisTicks : r.har->throwDuration) = 2;
    // With either freeze counter at 2, velX 5 leaves posX unchanged. Both counters are cleared
    // before the next pass.
    harMove(r);
    EXPECT_EQ(r.posX, x);
    r.har->inStasisTicks = r.har->throwDuration = 0;
  }
}

// ------------------------------------------------------------------------------------------ walls

TEST(HarDynamicTick, Walls) {
  struct Case {
    const char* name;
    double x, y;
    bool tagCollision;  // movement by a tag reached a wall this tick
    int move;
    double expectX;
    int wall;  // −1: no HIT_WALL
    int expectAnimation;
  };
  // The right wall is x 300 on the ground and 299 in the air; the left wall is x 20. A tag
  // collision truncates posX to a whole pixel and reports the wall of the half the robot is in:
  // 250.75 becomes 250 against wall 1, and 100 stays 100 against wall 0. Move 23 at the wall
  // switches to move 22 instead of emitting HIT_WALL.
  const Case cases[] = {
      {"right wall on the ground", 305.5, 190, false, kMoveStand, 300, 1, kMoveStand},
      {"right wall in the air is 299", 300, 150, false, kMoveStand, 299, 1, kMoveStand},
      {"left wall", 12.25, 190, false, kMoveStand, 20, 0, kMoveStand},
      {"inside: nothing", 200, 190, false, kMoveStand, 200, -1, kMoveStand},
      {"a tag hit the right half's wall", 250.75, 190, true, kMoveStand, 250, 1, kMoveStand},
      {"a tag hit the left half's wall", 100, 190, true, kMoveStand, 100, 0, kMoveStand},
      {"aw: the move's next move instead", 310, 190, false, 23, 300, -1, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& r = rig.both();
    if (c.move != kMoveStand) harSetMove(r, c.move, false);
    r.posX = c.x;
    r.posY = c.y;
    // wallCollision is consumed: every row expects it to be false after the call.
    r.wallCollision = c.tagCollision;
    harDynamicTick(r);
    EXPECT_EQ(r.posX, c.expectX);
    EXPECT_FALSE(r.wallCollision);
    EXPECT_EQ(r.animationId(), c.expectAnimation);
    if (c.wall < 0) {
      EXPECT_TRUE(rig.events.empty());
    } else {
      ASSERT_EQ(rig.eventTypes(), std::vector<HarEventType>{E::HIT_WALL});
      EXPECT_EQ(rig.events[0].wall, c.wall);
    }
    if (c.move == 23) {
      // The replacement move counts as executing.
      EXPECT_EQ(r.har->executingMove, 1);
    }
  }
  // `ab` frames have no walls.
  Rig rig;
  GameObject& r = rig.both();
  // After one tick of an ab frame, x 330 past the right wall is left untouched.
  r.setCustomString("abA5");
  r.playbackTick();
  r.posX = 330;
  harDynamicTick(r);
  EXPECT_EQ(r.posX, 330);
}

// A `d` frame at the right wall sets isWallhugging, and adding `cw` also disables the rewind tag.
// Moving away from the wall to x 200 clears the flag.
TEST(HarMove, WallHugging) {
  Rig rig;
  GameObject& r = rig.both();
  r.setCustomString("d0A4");
  r.playbackTick();
  // Guards the premise: the custom string must really set the D flag before harMove runs.
  ASSERT_TRUE(r.frameIsSet(formats::D));
  r.posX = 300;
  harMove(r);
  EXPECT_EQ(r.har->isWallhugging, 1);
  EXPECT_FALSE(r.isRewindTagDisabled());  // `d` without `cw`
  r.setCustomString("cwd0A4");
  r.playbackTick();
  harMove(r);
  EXPECT_TRUE(r.isRewindTagDisabled());
  r.posX = 200;
  harMove(r);
  EXPECT_EQ(r.har->isWallhugging, 0);
}

// ---------------------------------------------------------------------------------------- pushing

TEST(PushPlayers, Separation) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    int move1;  // the higher robot's move sets its height
    double expect1, expect2;
  };
  // Robots closer than 30 pixels are pushed apart evenly to 30: 140 and 160 become 135 and 165,
  // and equal x sends index 0 right. At the left wall the other robot cannot give way, so index 0
  // takes the whole 30 and goes from 20 to 50. A robot 54 above is still pushed, but one 55 above
  // passes over. A crouching robot 30 above passes, and with both in the air nothing moves.
  const Case cases[] = {
      {"same x: player 1 goes right", 150, 190, 150, 190, kMoveStand, 165, 135},
      {"overlapping by 10", 140, 190, 160, 190, kMoveStand, 135, 165},
      {"30 apart: nothing", 140, 190, 170, 190, kMoveStand, 140, 170},
      {"both at the left wall", 20, 190, 20, 190, kMoveStand, 50, 20},
      {"54 above: pushed", 150, 136, 150, 190, kMoveJump, 165, 135},
      {"55 above passes over", 150, 135, 150, 190, kMoveJump, 150, 150},
      {"a crouching height of 30", 150, 160, 150, 190, kMoveCrouch, 150, 150},
      {"both in the air: nothing", 150, 150, 150, 160, kMoveJump, 150, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& a = rig.both();
    GameObject& b = *rig.world.robot(1);
    // The higher robot's move sets its height for the overlap test.
    harSetMove(a, c.move1, true);
    a.posX = c.x1, a.posY = c.y1, b.posX = c.x2, b.posY = c.y2;
    pushPlayers(rig.world);
    EXPECT_EQ(a.posX, c.expect1);
    EXPECT_EQ(b.posX, c.expect2);
  }
  // Not while a robot is out of health or being thrown.
  for (int which = 0; which < 2; ++which) {
    Rig rig;
    GameObject& a = rig.both();
    GameObject& b = *rig.world.robot(1);
    a.posX = b.posX = 150;
    (which == 0 ? b.har->health : b.har->throwDuration) = which == 0 ? 0 : 5;
    // b is either out of health or thrown, with duration 5; in both passes a stays at 150.
    pushPlayers(rig.world);
    EXPECT_EQ(a.posX, 150);
  }
}

// ------------------------------------------------------------------------------------------- stun

TEST(Stun, AddStun) {
  struct Case {
    const char* name;
    int state;
    bool airborne;
    // endurance is the starting meter, s is the amount passed to addStun, and expect is the meter
    // afterwards.
    int endurance, s, expect;
  };
  // In units of 256: s 10 while standing adds 32, and s 11 in a grounded recoil adds 34. s 11 in
  // an airborne recoil adds only 22 on top of the starting 256. A stunned robot's negative meter
  // is zeroed, while a negative meter outside the stun is left alone.
  const Case cases[] = {
      {"standing", STATE_STANDING, false, 0, 10, 32 * 256},
      {"airborne recoil halves", STATE_RECOIL, true, 256, 11, 256 + 22 * 256},
      {"grounded recoil", STATE_RECOIL, false, 0, 11, 34 * 256},
      {"stunned: cleared", STATE_STUNNED, false, -500, 10, 0},
      {"negative, not stunned: nothing", STATE_RECOIL, false, -500, 10, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& r = rig.both();
    r.har->state = c.state;
    r.har->endurance = c.endurance;
    // posY 150 lifts the robot above the ground line at 190.
    if (c.airborne) r.posY = 150;
    addStun(r, c.s);
    EXPECT_EQ(r.har->endurance, c.expect);
  }
}

// One enduranceDecay call from 20000 drains an amount chosen by the animation and scaled by
// health. Standing loses 220, or 155 at half health; blocking loses 278, jumping 188 and walking
// 172. Attacks drain nothing. With no health, the meter is set to enduranceMax − 2.
TEST(Stun, DecayByAnimation) {
  // Default pilot: health 156, enduranceMax 35261, stunFactor 230; meter at 20000.
  struct Case {
    const char* name;
    int move, health, expect;
  };
  const Case cases[] = {
      {"standing", kMoveStand, 156, 19780},   {"standing at half health", kMoveStand, 78, 19845},
      {"blocking", kMoveStandBlock, 156, 19722}, {"jumping", kMoveJump, 156, 19812},
      {"walking", kMoveWalk, 156, 19828},     {"an attack never drains", 20, 156, 20000},
      {"out of health", kMoveStand, 0, 35261 - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& r = rig.both();
    harSetMove(r, c.move, true);
    r.har->health = c.health;
    r.har->endurance = 20000;
    enduranceDecay(r);
    EXPECT_EQ(r.har->endurance, c.expect);
  }
}

// A stunned robot recovers when its meter climbs from −10000 to 0, and the meter ends at exactly 0
// rather than overshooting.
TEST(Stun, RecoveryAndButtonMashing) {
  // trunc(1.4 × 230) = 322 per tick of the stunned animation; 512 more per button press.
  struct Case {
    const char* name;
    int action;
    int ticks;
  };
  // Waiting, 31 ticks reach 9982, so the 32nd ends the stun. Mashing, 11 ticks reach 9174 and the
  // twelfth (10008) ends it.
  const Case cases[] = {
      {"waiting it out: ceil(10000 / 322)", NEUTRAL, 32},
      {"a punch every tick: ceil(10000 / 834)", PUNCH, 12},
      {"kicks every tick", KICK, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& r = rig.both();
    r.har->state = STATE_STUNNED;
    r.har->endurance = -10000;
    harSetMove(r, kMoveStunned, true);
    int ticks = 0;
    // The 100-tick cap keeps a stun that never ends from looping forever.
    while (r.har->state == STATE_STUNNED && ticks < 100) {
      rig.tick(c.action);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(r.har->state, STATE_STANDING);
    EXPECT_EQ(r.har->endurance, 0);
    EXPECT_EQ(r.animationId(), kMoveStand);
    EXPECT_EQ(r.har->punchValid + r.har->kickValid, 0);  // presses were used up
  }
}

// ---------------------------------------------------------------------------------- harFinished

TEST(HarFinished, Branches) {
  struct Case {
    const char* name;
    int state, move;
    const char* custom;  // replaces the move's string (its last letter matters), or null
    int health, endurance;
    double y;
    // A nonzero blockDuration keeps a block stun going; held is the last action delivered.
    int blockDuration, held;
    int expectState, expectAnimation;
    std::vector<HarEventType> events;
  };
  // The default pilot's enduranceMax, as listed in DecayByAnimation.
  const int full = 35261;
  // Rows are numbered by branch. After a recoil, a meter at exactly full gets the robot up, while
  // 2560 over full stuns it. In the air, a recoil with meter 500 falls on as a jump, but meter 0
  // keeps the recoil frame.
  const Case cases[] = {
      {"1. block stun holds the pose", STATE_BLOCKSTUN, kMoveStandBlock, nullptr, 156, 0, 190, 2, NEUTRAL,
       STATE_BLOCKSTUN, kMoveStandBlock, {}},
      {"2. scrap done", STATE_SCRAP, 20, nullptr, 156, 0, 190, 0, NEUTRAL, STATE_DONE, kMoveVictory, {E::DONE}},
      {"3. victory keeps going", STATE_VICTORY, kMoveVictory, nullptr, 156, 0, 190, 0, NEUTRAL, STATE_VICTORY,
       kMoveVictory, {}},
      {"3. done stands", STATE_DONE, 20, nullptr, 156, 0, 190, 0, NEUTRAL, STATE_DONE, kMoveStand, {}},
      // A robot that reaches its defeat without DEFEAT having gone out this round sends it now.
      {"4. knocked out", STATE_RECOIL, kMoveRecoil, nullptr, 0, 0, 190, 0, NEUTRAL, STATE_DEFEAT, kMoveDefeat,
       {E::DEFEAT}},
      {"5. knocked down: gets up", STATE_RECOIL, kMoveRecoil, nullptr, 156, full, 190, 0, NEUTRAL, STATE_STANDING_UP,
       kMoveRecoil, {E::RECOVER}},
      {"6. meter full: stunned", STATE_RECOIL, kMoveRecoil, "A3-B3", 156, full + 2560, 190, 0, NEUTRAL, STATE_STUNNED,
       kMoveStunned, {E::RECOVER, E::STUN, E::ENEMY_STUN}},
      {"6. getting up while stunned", STATE_STANDING_UP, kMoveRecoil, "A3", 156, -300, 190, 0, NEUTRAL, STATE_STUNNED,
       kMoveStunned, {E::STUN, E::ENEMY_STUN}},
      {"7. airborne recoil falls on", STATE_RECOIL, kMoveRecoil, "A3", 156, 500, 150, 0, NEUTRAL, STATE_JUMPING,
       kMoveJump, {}},
      {"7. airborne recoil with a fresh meter keeps its frame", STATE_RECOIL, kMoveRecoil, "A3", 156, 0, 150, 0,
       NEUTRAL, STATE_RECOIL, kMoveRecoil, {}},
      {"7. grounded recoil recovers", STATE_RECOIL, kMoveRecoil, "A3", 156, 500, 190, 0, NEUTRAL, STATE_STANDING,
       kMoveStand, {E::RECOVER}},
      {"7. an air move ends in the air", STATE_JUMPING, 21, nullptr, 156, 0, 150, 0, NEUTRAL, STATE_JUMPING, kMoveJump,
       {}},
      {"7. grounded without health", STATE_STANDING, 20, nullptr, 0, 0, 190, 0, NEUTRAL, STATE_DEFEAT, kMoveDefeat,
       {E::DEFEAT}},
      {"7. an attack ends: the held direction decides", STATE_STANDING, 20, nullptr, 156, 0, 190, 0, RIGHT,
       STATE_WALKTO, kMoveWalk, {E::WALK}},
      {"8. crouched", STATE_CROUCHING, 20, nullptr, 156, 0, 190, 0, DOWN, STATE_CROUCHING, kMoveCrouch, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& r = rig.both();
    Har& h = *r.har;
    harSetMove(r, c.move, false);
    if (c.custom) r.setCustomString(c.custom);
    h.state = c.state;
    h.health = c.health;
    h.endurance = c.endurance;
    h.blockDuration = c.blockDuration;
    h.heldInput = c.held;
    // executingMove is set so that every row can check it is cleared.
    h.executingMove = 1;
    r.posY = c.y;
    r.animationState.phase = 2;  // the animation has run out
    harFinished(r);
    EXPECT_EQ(h.state, c.expectState);
    EXPECT_EQ(r.animationId(), c.expectAnimation);
    EXPECT_EQ(rig.eventTypes(), c.events);
    EXPECT_EQ(h.executingMove, 0);
    // Every branch has started a fresh animation, so isFinished reads false.
    EXPECT_FALSE(r.isFinished());
    if (c.blockDuration) {
      EXPECT_EQ(h.blockDuration, c.blockDuration - 1);
      // Block stun decrements its counter and holds the pose with a one-frame A1 script.
      EXPECT_EQ(r.animationState.reader.script->source, "A1");
    }
    if (c.expectState == STATE_STANDING_UP) {
      EXPECT_EQ(r.animationState.reader.script->source, "zzO7-bj2zzO2");
    }
    if (c.expectState == STATE_STUNNED && c.endurance > 0) {
      // Entering the stun from a positive meter replaces it with −21760 rather than keeping the
      // overflow.
      EXPECT_EQ(h.endurance, -21760);
    }
  }
}

// ---------------------------------------------------------------------------------- presentation

TEST(HarPresentation, TrailGhosts) {
  // With kFxTrail, harDynamicTick spawns a ghost on even ages only, so ages 0–3 yield two. Each
  // ghost sits on layer 0 at the truncated x (133.7 becomes 133) and faces like the robot. It
  // plays a silhouette whose transparent pixels stay 0 while the others become 1.
  Rig rig;
  GameObject& r = rig.both();
  r.addAnimationEffects(kFxTrail);
  r.posX = 133.7;
  const int before = rig.world.objectCount();
  for (int i = 0; i < 4; ++i) {
    r.age = i;
    harDynamicTick(r);
  }
  ASSERT_EQ(rig.world.objectCount(), before + 2);  // on even ages
  const auto& ghostEntry = rig.world.entries().back();
  const GameObject& ghost = *ghostEntry.obj;
  EXPECT_EQ(ghostEntry.layer, 0);
  EXPECT_TRUE(ghost.hasEffect(kFxTrailGhost));
  EXPECT_EQ(ghost.posX, 133);
  EXPECT_EQ(ghost.direction, r.direction);
  EXPECT_EQ(ghost.animation()->animationString, "bs100A1-bf0A15");
  const formats::Surface& flat = *ghost.animation()->sprites[0].surface;
  EXPECT_EQ(flat.pixels[0], 0);  // transparent stays
  EXPECT_EQ(flat.pixels[1], 1);
  EXPECT_EQ(r.har->trailCache.size(), 1u);  // both ghosts share the silhouette
  // The first ghost, at index before, plays the very same animation object as the last.
  EXPECT_EQ(rig.world.entries()[size_t(before)].obj->animation(), ghost.animation());
}

TEST(HarPresentation, PaletteBandLightingAndFades) {
  formats::Palette base;
  // Every entry differs from its neighbours, so any change inside a band shows up.
  for (int i = 0; i < 256; ++i) base.set(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
  struct Case {
    const char* name;
    int player;
    bool light, harSwitch;
    double x, y;
    int fadeIn, fadeInLeft, sustain, fadeOut, fadeOutLeft;
    bool colorFn;
    int lightTarget, lightAmount, fadeAmount;  // −1: not applied
  };
  // At the centre on the ground, light goes toward 212 by 200. Near the wall (x 20), high up (y
  // 40), or both, it goes toward 4 by 80, 100 and 164. Fades use 255 scaled by ticks left over
  // total: 255·5/10 truncates to 127 and 255·1/4 to 63, while sustain uses the full 255.
  const Case cases[] = {
      {"lit at the centre", 0, true, false, 160, 190, 0, 0, 0, 0, 0, false, 212, 200, -1},
      {"dark near the wall", 0, true, false, 20, 190, 0, 0, 0, 0, 0, false, 4, 80, -1},
      {"halfway up", 1, true, false, 160, 40, 0, 0, 0, 0, 0, false, 4, 100, -1},
      {"darkest: near the wall and high up", 1, true, false, 20, 40, 0, 0, 0, 0, 0, false, 4, 164, -1},
      {"fading in, half way", 1, false, false, 160, 190, 10, 5, 0, 0, 0, false, 0, -1, 127},
      {"sustain, other band", 0, false, true, 160, 190, 0, 0, 3, 0, 0, true, 0, -1, 255},
      {"fading out", 0, false, false, 160, 190, 0, 0, 0, 4, 1, false, 0, -1, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.both();
    GameObject& r = *rig.world.robot(c.player);
    Har& h = *r.har;
    if (c.light) r.addAnimationEffects(kFxArenaLight);
    r.posX = c.x, r.posY = c.y;
    // pHarSwitch moves the effect onto the other player's band.
    h.pHarSwitch = c.harSwitch;
    // pPalRef is the colour index the fades head toward, the same 200 passed to the expected fade
    // below.
    h.pPalRef = 200;
    h.pFadeInTicks = c.fadeIn, h.pFadeInTicksLeft = c.fadeInLeft, h.pSustainTicksLeft = c.sustain;
    h.pFadeOutTicks = c.fadeOut, h.pFadeOutTicksLeft = c.fadeOutLeft;
    // colorFn chooses tintByBrightness over blendToward for the expected fade.
    h.pColorFn = c.colorFn;
    formats::Palette got = base, expected = base;
    harPaletteTransform(r, got);
    // Band start is 48 × (player XOR switch) + 1, so player 0 covers entries 1–48 and player 1
    // entries 49–96; the switch swaps them.
    const int start = 48 * (c.player ^ int(c.harSwitch)) + 1;
    if (c.lightAmount >= 0) formats::lightToward(expected, c.lightTarget, start, start + 47, c.lightAmount);
    if (c.fadeAmount >= 0) {
      (c.colorFn ? formats::tintByBrightness : formats::blendToward)(expected, 200, start, start + 47, c.fadeAmount);
    }
    EXPECT_EQ(got, expected);
    // Every row must change something, so a transform that does nothing cannot pass.
    EXPECT_NE(got, base);
  }
  // The callback is installed only while something needs it.
  Rig rig;
  GameObject& r = rig.both();
  harDynamicTick(r);
  // With no light effect and no fade, no palette callback is installed.
  EXPECT_FALSE(r.paletteTransform);
  // Playing this frame leaves a fade-in with 4 ticks left, as the check below shows.
  r.setCustomString("pd200ptd4A5");
  r.playbackTick();
  harDynamicTick(r);  // the fade starts after the callback test, so it shows from the next tick
  EXPECT_EQ(r.har->pFadeInTicksLeft, 4);
  harDynamicTick(r);
  EXPECT_TRUE(r.paletteTransform);
}

TEST(HarPresentation, LandingDust) {
  Rig rig;
  formats::BkFile bk;
  bk.fileId = 8;
  formats::SceneInfo dust;
  dust.ani = animation(26, "A5", 1);
  // Scene info 26 holds the dust animation that landingDust spawns.
  bk.infos[26] = dust;
  rig.world.bk = &bk;
  GameObject& r = rig.both();
  r.posX = 240;
  const int before = rig.world.objectCount();
  const uint32_t matchSeed = rig.world.rand.seed();
  // The impact carries power 9 at the robot's x 240 and the ground y 190, and the landing sound
  // plays.
  landingDust(r, true, 9);
  ASSERT_EQ(rig.impacts.size(), 1u);
  EXPECT_EQ(rig.impacts[0].type, ImpactEvent::LANDING);
  EXPECT_EQ(rig.impacts[0].x, 240);
  EXPECT_EQ(rig.impacts[0].y, 190);
  EXPECT_EQ(rig.impacts[0].power, 9);
  ASSERT_EQ(rig.sounds.size(), 1u);
  EXPECT_EQ(rig.sounds[0].first, 56);
  EXPECT_EQ(rig.sounds[0].second.volume, 38);
  // Panning 50 at x 240, compared with −28 at x 114 in LandingCases.
  EXPECT_EQ(rig.sounds[0].second.panning, 50);
  const int added = rig.world.objectCount() - before;
  EXPECT_TRUE(added == 1 || added == 2) << added;
  // Each cloud plays animation 26 on layer 1 and lies within −10 to +9 of 240, plus 10 for each
  // earlier cloud.
  for (int i = before; i < rig.world.objectCount(); ++i) {
    const auto& e = rig.world.entries()[size_t(i)];
    EXPECT_EQ(e.obj->animationId(), 26);
    EXPECT_EQ(e.layer, 1);
    EXPECT_GE(e.obj->posX, 240 - 10 + 10 * (i - before));
    EXPECT_LE(e.obj->posX, 240 + 9 + 10 * (i - before));
  }
  // Dust is cosmetic: the match generator is untouched.
  EXPECT_EQ(rig.world.rand.seed(), matchSeed);
}

}  // namespace
}  // namespace icx::engine
