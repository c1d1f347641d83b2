// Move recognition: the history against move strings, the start conditions, the move list and the
// shortcuts that enter moves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "engine/testing/robot_rig.h"
#include "engine/world.h"
#include "platform/log.h"

namespace icx::engine {
namespace {

// Action bits as pushInput, harAct and sequenceFor take them; each is its own bit, so a case
// combines them with |, e.g. DOWN | LEFT | PUNCH is 52.
constexpr int NEUTRAL = 1, KICK = 2, PUNCH = 4, UP = 8, DOWN = 16, LEFT = 32, RIGHT = 64;

// One move of the fake robot file, in MoveRecord field order; the defaults give a move with no
// position constraints that plays "A10" and names no successor or next move.
struct MoveRow {
  int id;
  const char* string;
  int category;
  int posConstraints = 0;
  int posConstraintsFull = 0;
  const char* animation = "A10";
  int successorId = 0;
  int nextMove = 0;
};

// Three 4x8 sprites of colour index 20, numbered 0 to 2 and placed at (-2, -8), so an animation
// string can show any of them.
formats::LoadedAnimation animation(int id, std::string text) {
  formats::LoadedAnimation a;
  a.id = id;
  a.animationString = std::move(text);
  for (int i = 0; i < 3; ++i) a.sprites.push_back({i, -2, -8, std::make_shared<formats::Surface>(4, 8, uint8_t(20))});
  return a;
}

// Fixed stats plus the basic moves every case needs (jump, get-up, crouch, block, recoil, walk,
// stand, victory), then the caller's rows; the fall speed of 1.25 is the gravity the scrap case
// expects.
formats::AfFile robotWith(const std::vector<MoveRow>& moves) {
  formats::AfFile af;
  af.health = 200;
  af.endurance = 14080;
  af.forwardSpeed = 5;
  af.reverseSpeed = 4;
  af.jumpSpeed = -14.5;
  af.fallSpeed = 1.25;
  // Victory is category 11 and its animation opens with jf, which gives the decided scrap cases
  // their jf window.
  std::vector<MoveRow> all = {{kMoveJump, "", 0, 0, 0, "A300"}, {kMoveGetUp, "", 0}, {kMoveCrouch, "", 0},
                              {kMoveStandBlock, "", 0}, {kMoveRecoil, "", 0}, {kMoveWalk, "", 0, 0, 0, "A4-B4"},
                              {kMoveStand, "", 0, 0, 0, "A6-B6"}, {kMoveVictory, "", 11, 0, 0, "jfA500"}};
  all.insert(all.end(), moves.begin(), moves.end());
  for (const MoveRow& s : all) {
    formats::MoveRecord m;
    m.id = s.id;
    m.ani = animation(s.id, s.animation);
    m.moveString = s.string;
    m.category = s.category;
    m.posConstraints = s.posConstraints;
    m.posConstraintsFull = s.posConstraintsFull;
    m.successorId = s.successorId;
    m.nextMove = s.nextMove;
    // Moves are stored by id, so a caller row with a basic move's id replaces that move.
    af.moves[size_t(s.id)] = std::move(m);
  }
  return af;
}

// Both robots of the shared rig on a robot file with these moves, well into the scene.
struct Rig : testing::Rig {
  // Tick 100 leaves room for the recognition cases to put the last input change up to ten ticks in
  // the past.
  explicit Rig(const std::vector<MoveRow>& moves) : testing::Rig(robotWith(moves)) {
    both();
    world.tick = 100;
  }
  // The move the last ATTACK, SCRAP or DESTRUCTION event started; 0 when none.
  int started() const {
    // Scans newest first; events without a move, such as WALK or LAND, are skipped.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->move) return it->move->id;
    return 0;
  }
};

// Each case pushes one action onto the history "5". Directions use the numpad layout (8 up, 2
// down, 4 left, 6 right, 9 up-right, 1 down-left), and buttons do not change the direction.
// Neutral, no bits and contradicting pairs such as LEFT | RIGHT all give 5, which repeats the
// newest entry, so nothing is added and pushInput returns false.
TEST(PushInput, DirectionsFromTheBits) {
  const struct {
    int action;
    const char* after;  // history "5" before
  } cases[] = {
      {0, "5"},           {NEUTRAL, "5"},      {PUNCH, "5"},     {NEUTRAL | PUNCH, "5"}, {UP, "85"},
      {DOWN, "25"},       {LEFT, "45"},        {RIGHT, "65"},    {UP | RIGHT, "95"},     {UP | LEFT, "75"},
      {DOWN | RIGHT, "35"}, {DOWN | LEFT | KICK, "15"}, {LEFT | RIGHT, "5"}, {UP | DOWN, "5"}, {UP | DOWN | LEFT, "5"},
  };
  for (const auto& c : cases) {
    std::string h = "5";
    // pushInput returns true exactly when the history grew, which here is whenever the expected
    // history differs from "5".
    EXPECT_EQ(pushInput(h, c.action), std::string(c.after) != "5") << c.action;
    EXPECT_EQ(h, c.after) << c.action;
  }
  // A full ten-entry history takes the new entry at the front and drops its oldest, the trailing
  // "1".
  std::string full = "1234567891";
  EXPECT_TRUE(pushInput(full, UP));
  EXPECT_EQ(full, "8123456789");  // cut to ten
}

// One action against a history: which move starts.
TEST(HarAct, RecognisesMoves) {
  // Categories for the recognition cases; 45 has position constraint 2, the chain-only rule, so it
  // can never start from idle.
  const std::vector<MoveRow> specials = {{20, "P6321", kCatHigh}, {25, "K852", kCatLow},  {32, "P1", kCatMiddle},
                                          {42, "P", kCatMiddle},     {43, "K", kCatMiddle},   {44, "!", kCatMiddle},
                                          {45, "K2", kCatLow, 2}};
  struct Case {
    const char* name;
    std::vector<MoveRow> moves;
    // Ten entries, matching pushInput's length.
    const char* history;  // screen directions, newest first
    int direction;
    int elapsed;  // ticks since the last change
    int action;
    bool defensiveThrows;
    int expected;
  };
  const std::vector<MoveRow> shadow = {{31, "P", kCatMiddle}, {32, "P1", kCatMiddle}};
  const std::vector<MoveRow> throwP6 = {{40, "P6", kCatThrow}};
  // Traces: with history "1..." and DOWN | LEFT | PUNCH, both 32 "P1" and 42 "P" match and the
  // lower id 32 wins. A string reads button first, then the history newest first, so "P6321" wants
  // 6, 3, 2, 1. At 10 elapsed ticks only the newest entry counts, which leaves only "P" (42).
  // Facing left, 4123 mirrors to 6321.
  const Case cases[] = {
      {"the lowest id wins", specials, "1555555555", 1, 1, DOWN | LEFT | PUNCH, false, 32},
      {"a plain P earlier in id order shadows P1", shadow, "1555555555", 1, 1, DOWN | LEFT | PUNCH, false, 31},
      {"a motion newest first, 9 ticks after the last change", specials, "6321555555", 1, 9, RIGHT | PUNCH, false, 20},
      {"10 ticks: only the newest entry", specials, "6321555555", 1, 10, RIGHT | PUNCH, false, 42},
      {"facing left, the motion mirrored", specials, "4123555555", -1, 1, LEFT | PUNCH, false, 20},
      {"facing left, the unmirrored motion is no match", specials, "6321555555", -1, 1, RIGHT | PUNCH, false, 42},
      {"a kick motion", specials, "8525555555", 1, 2, UP | KICK, false, 25},
      {"punch and kick at once count as kick", specials, "5555555555", 1, 1, PUNCH | KICK, false, 43},
      {"no button, no move", specials, "6321555555", 1, 1, RIGHT, false, 0},
      {"a chain-only move never starts from idle", specials, "2555555555", 1, 1, DOWN | KICK, false, 43},
      {"back plus punch: no forward throw", throwP6, "4555555555", 1, 1, LEFT | PUNCH, false, 0},
      {"with defensive throws it is", throwP6, "4555555555", 1, 1, LEFT | PUNCH, true, 40},
      {"forward plus punch throws", throwP6, "6555555555", 1, 1, RIGHT | PUNCH, false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.moves);
    GameObject& r = rig.me();
    r.direction = c.direction;
    // The enemy is 40 pixels ahead in the facing direction, so the P6 throw rows pass their range
    // check.
    rig.enemy().setPos(r.px() + 40.0 * c.direction, 190);  // facing each other, within throw range
    rig.world.matchSettings.defensiveThrows = c.defensiveThrows;
    r.har->inputs = c.history;
    r.har->inputChangeTick = int(rig.world.tick) - c.elapsed;
    // harAct returns 1 exactly when a move starts here, so the return value and the recorded event
    // must agree.
    EXPECT_EQ(harAct(r, c.action) == 1 && rig.started() != 0, c.expected != 0);
    EXPECT_EQ(rig.started(), c.expected);
  }
}

// Each block uses a fresh rig so state left by one scenario cannot leak into the next.
TEST(HarAct, StartingAMove) {
  const std::vector<MoveRow> moves = {{20, "P6", kCatMiddle}, {21, "P", kCatHigh},  {22, "K2", kCatLow},
                                       {23, "K", kCatAir},       {24, "P", kCatScrap}, {25, "K", kCatDestruction}};
  {
    SCOPED_TRACE("walking forward: standing, the motion consumed, a second press starts only the plain move");
    Rig rig(moves);
    GameObject& r = rig.me();
    harAct(r, RIGHT);
    EXPECT_EQ(r.har->state, STATE_WALKTO);
    rig.world.tick += 1;
    // The walk has pushed 6 into the history, so P completes "P6" and move 20 starts rather than
    // 21.
    EXPECT_EQ(harAct(r, RIGHT | PUNCH), 1);
    EXPECT_EQ(rig.started(), 20);
    EXPECT_EQ(r.animationId(), 20);
    EXPECT_EQ(r.har->state, STATE_STANDING);
    EXPECT_EQ(r.har->executingMove, 1);
    // The newest entry becomes kInputConsumed and the punch press is cleared, so the same 6 and
    // press cannot start the move twice.
    EXPECT_EQ(r.har->inputs[0], kInputConsumed);
    EXPECT_EQ(r.har->punchValid, 0);
    EXPECT_EQ(rig.events.back().type, HarEventType::ATTACK);
    // Returning to stand ends move 20; while another move plays, a middle move is not allowed (see
    // the Constraints cases).
    harSetMove(r, kMoveStand, true);
    rig.world.tick += 1;
    harAct(r, PUNCH);
    EXPECT_EQ(rig.started(), 21);
  }
  {
    SCOPED_TRACE("state NONE becomes CROUCHING for a low move");
    Rig rig(moves);
    GameObject& r = rig.me();
    // From STATE_NONE, a low move puts the robot in STATE_CROUCHING.
    r.har->state = STATE_NONE;
    harAct(r, DOWN | KICK);
    EXPECT_EQ(rig.started(), 22);
    EXPECT_EQ(r.har->state, STATE_CROUCHING);
  }
  {
    SCOPED_TRACE("the press stays valid for three ticks: the motion may complete after it");
    Rig rig({{20, "P6", kCatMiddle}});
    GameObject& r = rig.me();
    // PUNCH alone matches nothing in this rig, but the press stays recorded in punchValid.
    harAct(r, PUNCH);
    EXPECT_EQ(rig.started(), 0);
    // One tick lowers punchValid by one without clearing it, so RIGHT can still complete "P6".
    rig.world.tickObjects();  // one countdown
    harAct(r, RIGHT);
    EXPECT_EQ(rig.started(), 20);
  }
  {
    SCOPED_TRACE("a button while stunned shortens the stun and starts nothing");
    Rig rig(moves);
    GameObject& r = rig.me();
    r.har->endurance = -2000;
    EXPECT_EQ(harAct(r, PUNCH), 0);
    // The press moves the meter 512 toward zero, from -2000 to -1488.
    EXPECT_EQ(r.har->endurance, -1488);
    EXPECT_EQ(rig.started(), 0);
  }
  {
    SCOPED_TRACE("a scrap after the decision: SCRAP, the finishers' gravity");
    Rig rig(moves);
    // Winner 0 is this robot's player, so the match counts as decided in its favour.
    rig.world.hooks.matchWinner = [] { return 0; };
    GameObject& r = rig.me();
    r.har->state = STATE_VICTORY;
    harSetMove(r, kMoveVictory, false);
    r.horizontalVelocityModifier = 2;
    rig.enemy().gravity = 0;
    harAct(r, PUNCH);
    EXPECT_EQ(rig.started(), 24);
    EXPECT_EQ(r.har->state, STATE_SCRAP);
    EXPECT_EQ(rig.events.back().type, HarEventType::SCRAP);
    // Starting the scrap resets the velocity modifier and gives both robots gravity 1.25, the
    // robot file's fall speed.
    EXPECT_EQ(r.horizontalVelocityModifier, 1.0f);
    EXPECT_EQ(r.gravity, 1.25);
    EXPECT_EQ(rig.enemy().gravity, 1.25);
  }
}

TEST(HarAct, WallFollowUpTakesTheNamedMove) {
  // Move 20's animation names 30 after jn; move 30 is category 9 and has no string, so only this
  // follow-up can start it.
  Rig rig({{20, "P", kCatMiddle, 0, 0, "jn30cwA50"}, {30, "", 9}, {31, "P", kCatMiddle}});
  GameObject& r = rig.me();
  harSetMove(r, 20, false);
  rig.enemy().har->state = STATE_WALLDAMAGE;
  // With the enemy in wall damage, harAct starts the named move without any button.
  EXPECT_EQ(harAct(r, NEUTRAL), 1);  // no button needed
  EXPECT_EQ(rig.started(), 30);
  EXPECT_EQ(r.har->executingMove, 1);
}

// The start conditions, one row per rule: the robot, the move and what the situation must be.
TEST(MoveAllowed, Constraints) {
  struct Case {
    const char* name;
    MoveRow move;
    std::function<void(Rig&)> situation;
    bool allowed;
  };
  auto none = [](Rig&) {};
  // play(id) starts move id on this robot without looping.
  auto play = [](int id) { return [id](Rig& rig) { harSetMove(rig.me(), id, false); }; };
  // Jumping and 70 pixels above the ground line of 190.
  auto airborne = [](Rig& rig) {
    harSetMove(rig.me(), kMoveJump, false);
    rig.me().setPos(110, 120);
  };
  // A decided match won by this robot, with the victory animation's jf window open.
  auto decided = [](Rig& rig) {
    rig.world.hooks.matchWinner = [] { return 0; };
    rig.me().har->state = STATE_VICTORY;
    harSetMove(rig.me(), kMoveVictory, false);
  };
  const Case cases[] = {
      {"a free middle move from idle", {20, "P", 5}, none, true},
      {"disabled", {20, "P", 5}, [](Rig& rig) { rig.me().har->disabledAnimations[20] = 5; }, false},
      {"at a wall: away from it", {20, "P", 5, 1}, none, false},
      {"at a wall: there", {20, "P", 5, 1}, [](Rig& rig) { rig.me().har->isWallhugging = 1; }, true},
      {"arena 2 only, in arena 2", {20, "P", 5, 0, 32}, [](Rig& rig) { rig.world.arenaBase = 2; }, true},
      {"arena 2 only, in arena 1", {20, "P", 5, 0, 32}, [](Rig& rig) { rig.world.arenaBase = 1; }, false},
      {"arena 2 only, no arena", {20, "P", 5, 0, 32}, none, false},
      {"lower level closed", {20, "P", 5, 0, 8192}, none, false},
      {"lower level open", {20, "P", 5, 0, 8192}, [](Rig& rig) { rig.me().har->wayDown = true; }, true},
      {"finisher flag without the destruction", {20, "P", 5, 0, 16384},
       [](Rig& rig) { rig.world.hooks.matchWinner = [] { return 0; }; }, false},
      {"finisher flag after the destruction", {20, "P", 5, 0, 16384},
       [](Rig& rig) {
         rig.world.hooks.matchWinner = [] { return 0; };
         rig.world.hooks.matchFinish = [] { return 2; };
       },
       true},
      {"finisher flag, the other player's destruction", {20, "P", 5, 0, 16384},
       [](Rig& rig) {
         rig.world.hooks.matchWinner = [] { return 1; };
         rig.world.hooks.matchFinish = [] { return 2; };
       },
       false},
      {"chain-only from idle", {20, "P", 5, 2}, none, false},
      {"chain-only through jn", {20, "P", 5, 2}, play(30), true},
      {"middle while another move plays", {20, "P", 5}, play(31), false},
      {"middle in a jm window", {20, "P", 5}, play(32), true},
      {"low in a jl window", {20, "P", 4}, play(33), true},
      {"high needs jh, not jl", {20, "P", 6}, play(33), false},
      {"a category with no rule from idle", {20, "P", 8}, none, false},
      {"a category with no rule through jn", {20, "P", 8}, play(30), true},
      {"air on the ground", {20, "P", 7}, none, false},
      {"air in a jump", {20, "P", 7}, airborne, true},
      {"air after an air attack", {20, "P", 7},
       [&](Rig& rig) {
         airborne(rig);
         rig.me().har->airAttacked = 1;
       },
       false},
      {"air in a jz window", {20, "P", 7}, play(34), true},
      {"throw in range", {20, "P", 2, 0, 0, "A10", 40}, [](Rig& rig) { rig.enemy().setPos(150, 190); }, true},
      {"throw out of range", {20, "P", 2, 0, 0, "A10", 40}, [](Rig& rig) { rig.enemy().setPos(151, 190); }, false},
      {"throw range scaled by the match", {20, "P", 2, 0, 0, "A10", 40},
       [](Rig& rig) {
         rig.enemy().setPos(170, 190);
         rig.world.matchSettings.throwRange = 150;
       },
       true},
      {"throw range of the follow-up throw", {20, "P", 2, 0, 0, "A10", 40, 35},
       [](Rig& rig) { rig.enemy().setPos(150, 190); }, false},
      {"throw on an airborne enemy", {20, "P", 2}, [](Rig& rig) { rig.enemy().setPos(210, 150); }, false},
      {"throw on a blocking enemy", {20, "P", 2}, [](Rig& rig) { harSetMove(rig.enemy(), kMoveStandBlock, true); },
       false},
      {"throw on an enemy getting up", {20, "P", 2}, [](Rig& rig) { harSetMove(rig.enemy(), kMoveGetUp, true); },
       false},
      {"throw on an enemy immune by zg", {20, "P", 2}, [](Rig& rig) { harSetMove(rig.enemy(), 36, true); }, false},
      {"scrap undecided in a jf window", {20, "P", 12}, play(kMoveVictory), false},
      {"scrap decided in a jf window", {20, "P", 12}, decided, true},
      {"scrap decided, no jf", {20, "P", 12},
       [&](Rig& rig) {
         decided(rig);
         harSetMove(rig.me(), 31, false);
       },
       false},
      {"scrap when DONE", {20, "P", 12},
       [&](Rig& rig) {
         decided(rig);
         rig.me().har->state = STATE_DONE;
       },
       false},
      {"destruction in a jf2 window", {20, "P", 13}, play(37), true},
      {"destruction without", {20, "P", 13}, decided, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig({c.move,
             {30, "", 9, 0, 0, "jn20A10"},
             {31, "", 5, 0, 0, "A10"},
             {32, "", 5, 0, 0, "jmA10"},
             {33, "", 4, 0, 0, "jlA10"},
             {34, "", 7, 0, 0, "jzA10"},
             {35, "", 2, 0, 0, "A10", 30},
             {36, "", 0, 0, 0, "zgA10"},
             {37, "", 12, 0, 0, "jf2A10"}});
    c.situation(rig);
    EXPECT_EQ(moveAllowed(rig.me(), *rig.me().har->afData->move(20)), c.allowed);
  }
}

// The actions, fed to harAct one per tick, enter the string: its directions run from the last
// character to the first, and the button is joined to the final direction. Facing -1 mirrors left
// and right. When the final direction is 5, as in "P52", a NEUTRAL action comes before the button,
// which is sent alone. "!" gives no actions.
TEST(SequenceFor, ActionsThatEnterAString) {
  const struct {
    const char* string;
    int direction;
    std::vector<int> actions;
  } cases[] = {
      {"P", 1, {PUNCH}},
      {"K6321", 1, {DOWN | LEFT, DOWN, DOWN | RIGHT, RIGHT | KICK}},
      {"K6321", -1, {DOWN | RIGHT, DOWN, DOWN | LEFT, LEFT | KICK}},
      {"P7938", 1, {UP, DOWN | RIGHT, UP | RIGHT, UP | LEFT | PUNCH}},
      {"P52", 1, {DOWN, NEUTRAL, PUNCH}},  // a neutral last: the button comes alone
      {"!", 1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sequenceFor(c.string, c.direction), c.actions) << c.string;
}

// The asserted list holds only moves 22, 23, 25, 28, 29 and 30, and move 30 appears twice, under
// SPECIAL and under FIRE & ICE. The shown input reads oldest first, so "K623" is shown as "326".
TEST(MoveList, GroupsFiltersAndShownInput) {
  Rig rig({{20, "P", kCatMiddle},         {21, "P2", kCatLow},          {22, "P6", kCatThrow},
           {23, "K623", kCatHigh},        {24, "K623", kCatMiddle},     {25, "P8", kCatAir},
           {26, "K236", kCatLow, 2},      {27, "K2x6", kCatLow},        {28, "P252", kCatScrap},
           {29, "K5215", kCatDestruction}, {30, "P9", kCatHigh, 64, 64 | 8192 | 16384}});
  std::vector<std::string> shown;
  for (const MoveListEntry& e : moveList(rig.af))
    shown.push_back(e.group + " " + std::to_string(e.moveId) + " " + e.button + e.input);
  EXPECT_EQ(shown, (std::vector<std::string>{"THROW 22 P6", "SPECIAL 23 K326", "SPECIAL 30 P9", "AIR 25 P8",
                                             "SCRAP 28 P22", "DESTRUCT 29 K125", "FIRE & ICE 30 P9"}));
  // Neutral-only input shows nothing; the other three give the asserted shown forms.
  EXPECT_EQ(displayedInput("P5"), "");
  EXPECT_EQ(displayedInput("P6552"), "26");
  EXPECT_EQ(displayedInput("P6525"), "256");
  EXPECT_EQ(displayedInput("P2525"), "22");
}

TEST(SpecialButton, PicksBySideAndHeldDirection) {
  // The list order of specials: 20 first, 21 second, 22 third; 23 is the air move.
  Rig rig({{20, "P236", kCatHigh}, {21, "K236", kCatHigh}, {22, "P214", kCatMiddle}, {23, "P8", kCatAir}});
  GameObject& r = rig.me();
  const std::vector<int> first = sequenceFor("P236", 1), second = sequenceFor("K236", 1),
                         third = sequenceFor("P214", 1);
  // While the robot faces right: neutral picks the first special, forward (RIGHT) the second, back
  // (LEFT) the third, and any other held direction falls back to the first.
  EXPECT_EQ(specialButtonActions(r, NEUTRAL), first);
  EXPECT_EQ(specialButtonActions(r, RIGHT), second);
  EXPECT_EQ(specialButtonActions(r, LEFT), third);
  EXPECT_EQ(specialButtonActions(r, DOWN | RIGHT), first);  // no fourth: the first
  EXPECT_EQ(specialButtonActions(r, UP | RIGHT), first);    // no fifth
  // Airborne, the air move is picked.
  r.setPos(110, 120);
  EXPECT_EQ(specialButtonActions(r, NEUTRAL), sequenceFor("P8", 1));
  // Delivered after the tick's action, the picked move starts.
  r.setPos(110, 190);
  // The tick's own action comes first; the button's actions follow it.
  harAct(r, NEUTRAL);
  for (int a : specialButtonActions(r, RIGHT)) harAct(r, a);
  EXPECT_EQ(rig.started(), 21);
}

TEST(FinisherKeys, ScrapThenDestructionFromOnePress) {
  // The scrap's animation opens its jf2 window after five ticks, which lets the destruction follow
  // it.
  Rig rig({{24, "P252", kCatScrap, 0, 0, "A5-jf2A30"}, {25, "K5215", kCatDestruction}});
  GameObject& r = rig.me();
  FinisherKeys keys;
  // Arguments: the keys state, the robot, the scene id, the key pressed and auto mode. Before the
  // match is decided, a press yields no actions and sets no goal.
  EXPECT_TRUE(finisherKeysPoll(keys, &r, 1, kFinisherKeyDestruction, false).empty());  // undecided
  EXPECT_EQ(keys.goal, 0);
  int winner = 0;
  rig.world.hooks.matchWinner = [&] { return winner; };
  r.har->state = STATE_VICTORY;
  harSetMove(r, kMoveVictory, false);
  auto deliver = [&](const std::vector<int>& actions) {
    for (int a : actions) harAct(r, a);
  };
  // The destruction key sets goal 2, and the actions it returns enter the scrap first.
  deliver(finisherKeysPoll(keys, &r, 1, kFinisherKeyDestruction, false));
  EXPECT_EQ(keys.goal, 2);
  EXPECT_EQ(rig.started(), 24);
  EXPECT_EQ(r.har->state, STATE_SCRAP);
  // Not again within 6 ticks; the goal stays for the scene.
  EXPECT_TRUE(finisherKeysPoll(keys, &r, 1, 0, false).empty());
  // The destruction goes in as soon as the scrap's jf2 window opens.
  for (int i = 0; i < 20 && r.animationId() == 24; ++i) {
    rig.world.tickObjects();
    deliver(finisherKeysPoll(keys, &r, 1, 0, false));
  }
  EXPECT_EQ(rig.started(), 25);
  EXPECT_EQ(r.har->state, STATE_DESTRUCTION);
  // A new scene forgets the goal.
  finisherKeysPoll(keys, &r, 2, 0, false);
  EXPECT_EQ(keys.goal, 0);
  EXPECT_EQ(keys.entered, -1);
}

// In auto mode, a poll with no key gives the scrap's actions and goal 1; once the state is DONE,
// even the fire-and-ice key gives nothing and resets the goal to 0.
TEST(FinisherKeys, AutoModeRisesWithTheState) {
  Rig rig({{24, "P252", kCatScrap}});
  GameObject& r = rig.me();
  rig.world.hooks.matchWinner = [] { return 0; };
  r.har->state = STATE_VICTORY;
  harSetMove(r, kMoveVictory, false);
  FinisherKeys keys;
  EXPECT_EQ(finisherKeysPoll(keys, &r, 1, 0, true), sequenceFor("P252", 1));
  EXPECT_EQ(keys.goal, 1);
  r.har->state = STATE_DONE;
  EXPECT_TRUE(finisherKeysPoll(keys, &r, 1, kFinisherKeyFireAndIce, true).empty());
  EXPECT_EQ(keys.goal, 0);
}

}  // namespace
}  // namespace icx::engine
