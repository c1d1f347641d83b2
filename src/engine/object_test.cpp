/*
 * Exercises the GameObject animation player and record through a Rig: a World over an empty asset
 * store whose sound and music hooks are written down, with animations built in place from a string
 * plus numbered solid sprites. Each test adds objects and drives them with Rig::tick in the
 * world's per-object order: snapshot, advance, move, apply. It then checks sprite letters,
 * positions, recorded sound and music requests, spawn callback arguments, draw commands and
 * rendered palettes. Sprite i is read back as letter 'A' + i, so a frame's letter in a string
 * names its sprite index. RobotRig adds a robot file of moves keyed by id, for tests where a frame
 * switches moves or drives the enemy.
 */
#include "engine/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "engine/world.h"
#include "formats/af.h"
#include "platform/log.h"
#include "render/draw_list.h"
#include "render/vga_state.h"

namespace icx::engine {
namespace {

using formats::LoadedAnimation;

// A world over an empty asset store, with animations made in the test and the sound and music
// requests written down.
struct Rig {
  // Members are built in declaration order, so the logger exists before the asset store that takes
  // it, and the store before the world.
  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  // Seed 12345 is what the random draws traced in EntryEffects.SpawnCoordinates depend on.
  World world{assets, 12345};
  // Owns every animation made by animation(). Objects keep raw pointers to these, and unique_ptr
  // keeps each address fixed while the vector grows.
  std::vector<std::unique_ptr<LoadedAnimation>> animations;
  // Every playSound request in order, as sample id plus options.
  std::vector<std::pair<int, SoundOptions>> sounds;
  // Every playMusic file name in order; MusicStopEndsTheApplyBeforeTheMotionStep expects an empty
  // name here for smo0.
  std::vector<std::string> music;

  Rig() {
    // Both lambdas capture this, so requests land in this Rig's vectors instead of being played.
    world.hooks.playSound = [this](int id, const SoundOptions& o) { sounds.emplace_back(id, o); };
    world.hooks.playMusic = [this](const char* file) { music.emplace_back(file); };
  }

  // An animation with `sprites` sprites of w × h at (spriteX, spriteY) relative to the object.
  const LoadedAnimation& animation(const std::string& text, int id = 1, int sprites = 26, int w = 4, int h = 4,
                                   int spriteX = 0, int spriteY = 0) {
    // Sprite i is w × h at (spriteX, spriteY) and filled with colour i + 1. The default 26 sprites
    // cover the letters A to Z.
    auto a = std::make_unique<LoadedAnimation>();
    a->id = id;
    a->animationString = text;
    for (int i = 0; i < sprites; ++i)
      a->sprites.push_back({i, spriteX, spriteY, std::make_shared<formats::Surface>(w, h, uint8_t(i + 1))});
    animations.push_back(std::move(a));
    // The reference stays valid for the Rig's life, because the unique_ptr never moves its target.
    return *animations.back();
  }

  // setAnimation runs before addObject, so the object is already loaded when it joins; addObject
  // gives it its id.
  GameObject& add(const LoadedAnimation& a, double x = 100, double y = 100) {
    auto o = std::make_unique<GameObject>(world, x, y);
    GameObject& ref = *o;
    ref.setAnimation(&a);
    // Ownership passes to the world; the returned reference points at the object now held there.
    world.addObject(std::move(o));
    return ref;
  }
  // A fresh animation with id 1 per call, so two calls never share an animation.
  GameObject& add(const std::string& text, double x = 100, double y = 100) { return add(animation(text), x, y); }

  // One dynamic tick of one object, in the world's order.
  void tick(GameObject& o) {
    // Matches the world's order for one object, but with no collide step and no removal of
    // finished objects.
    o.snapshotPosition();
    o.dynamicTickAdvance();
    o.move();
    o.dynamicTickApply();
    // No world loop runs here, so the world's tick count is advanced by hand; orbit and similar
    // effects read it.
    ++world.tick;
  }
};

// The sprite letter shown after each tick ('.' for none), `n` ticks.
std::string letters(Rig& rig, GameObject& o, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    rig.tick(o);
    // curSpriteId of −1 shows as '.', e.g. once the string has run out without repeat.
    s += o.curSpriteId < 0 ? '.' : char('A' + o.curSpriteId);
  }
  return s;
}

formats::SoundTable identityTable() {
  formats::SoundTable t{};
  // Index i holds i + 1. SoundOptions expects s29 to play and s30 to fall past the table.
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i + 1);  // sound n → sample id n
  return t;
}

// ------------------------------------------------------------------------------------- playback

TEST(Playback, CursorArithmetic) {
  // One row per playback rule; each row runs eight ticks on a fresh Rig.
  struct Case {
    const char* name;
    const char* text;
    bool repeat;
    bool reverseFromEnd;  // plays backwards from the last tick
    const char* expected;
    bool finished;
  };
  // In "A1-B2-d0C1", A holds tick 0, B ticks 1–2 and C tick 3; d0 then goes back to tick 1. That
  // gives A B B C, then B B C B. In "A1-B1-d-2C1" the length is 3, so −2 lands on tick 1.
  const Case cases[] = {
      {"two frames then nothing", "A2-B3", false, false, "AABBB...", true},
      {"repeat starts over at tick 0", "A2-B3", true, false, "AABBBAAB", false},
      {"d0 loops to tick 1: a one-tick first frame shows once", "A1-B2-d0C1", false, false, "ABBCBBCB", false},
      {"negative d counts back from the end", "A1-B1-d-2C1", false, false, "ABCBCBCB", false},
      {"reverse runs off tick 0 and finishes", "A2-B3", false, true, "BBBAA...", true},
      {"reverse with repeat restarts at tick 0", "A2-B3", true, true, "BBBAAAAA", false},
      {"zero and negative lengths hold no tick", "A0-B2-C-1-D2", false, false, "BBD.....", true},
      {"only an empty frame", "A0", false, false, "........", true},
      {"empty string", "", false, false, "........", true},
  };
  // A fresh Rig per case, so object ids, the random seed and the recorded requests never carry
  // over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& o = rig.add(c.text);
    o.setRepeat(c.repeat);
    // Direction 0 plays backwards, and a tick position of −1 starts it from the last tick.
    if (c.reverseFromEnd) {
      o.setPlaybackDirection(0);
      o.setTickPos(-1);
    }
    EXPECT_EQ(letters(rig, o, 8), c.expected);
    EXPECT_EQ(o.isFinished(), c.finished);
  }
}

TEST(Playback, StrideAppliesTheEntryEffectsOfEveryFrameCrossed) {
  Rig rig;
  // Each frame's entry plays its own sound, s1 to s9, so the sound list shows which entries were
  // applied.
  GameObject& o = rig.add("s1A1-s2B1-s3C2-s4D1-s5E1-s6F1-s7G1-s8H1-s9I20");
  o.soundTranslationTable = identityTable();
  o.hasSoundTable = true;
  // Each tick now moves the cursor seven playback ticks and applies every frame entered on the
  // way.
  o.setStride(7);
  std::vector<int> perTick;
  for (int t = 0; t < 3; ++t) {
    rig.tick(o);
    perTick.push_back(int(rig.sounds.size()));
  }
  std::vector<int> ids;
  for (auto& [id, opts] : rig.sounds) ids.push_back(id);
  // Seven applies per tick: ticks 0–6 (C lasts two), then 7–13 (G, H, then I from tick 9 on).
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The first tick enters A to F, six sounds, with C entered only once though it lasts two ticks.
  // The second tick adds G, H and I. The third tick stays inside I.
  EXPECT_EQ(perTick, (std::vector<int>{6, 9, 9}));
  // Three strides of seven cover playback ticks 0 to 20.
  EXPECT_EQ(o.playerCurrentTick(), 20);
  EXPECT_EQ(o.spriteState.timer, 12);  // I entered at tick 9, applied on 9 … 20
}

TEST(Playback, AMoveStartedMidTickIsEnteredOnce) {
  // Like a robot starting a move from its input: advance and apply at once, then the tick runs.
  Rig rig;
  GameObject& o = rig.add("A1-B1");
  o.soundTranslationTable = identityTable();
  o.hasSoundTable = true;
  rig.tick(o);
  // The move's first frame plays sound 3 on entry, so the sound count shows how many times it was
  // entered.
  const LoadedAnimation& move = rig.animation("s3C3-D1");
  o.setAnimation(&move);
  // Advances to tick 0 of the new string and applies it at once, so C's entry sound plays here.
  o.playbackTick();
  ASSERT_EQ(rig.sounds.size(), 1u);
  o.dynamicTickApply();  // nothing pending any more
  // This tick only advances to tick 1, which is still inside C, so the entry is not repeated.
  rig.tick(o);
  EXPECT_EQ(rig.sounds.size(), 1u);
  EXPECT_EQ(o.curSpriteId, 2);
  EXPECT_EQ(o.playerCurrentTick(), 1);
}

TEST(Playback, OnFinishStartingAnotherAnimationEndsTheAdvance) {
  Rig rig;
  const LoadedAnimation& next = rig.animation("s2B2-C1");
  GameObject& o = rig.add("s1A1");
  o.soundTranslationTable = identityTable();
  o.hasSoundTable = true;
  int finishes = 0;
  o.onFinish = [&](GameObject& self) {
    // Only the first finish starts `next`. The second finish leaves the object finished, so the
    // letters end in '.'.
    if (++finishes == 1) self.setAnimation(&next);
  };
  EXPECT_EQ(letters(rig, o, 2), "AB");  // finished at the second advance, B starts in the same tick
  EXPECT_EQ(finishes, 1);
  // `next` started at tick 0 within the same tick in which A ran out.
  EXPECT_EQ(o.playerCurrentTick(), 0);
  EXPECT_EQ(letters(rig, o, 3), "BC.");
  EXPECT_EQ(finishes, 2);
  std::vector<int> ids;
  for (auto& [id, opts] : rig.sounds) ids.push_back(id);
  // Each frame's sound was requested exactly once, across the restart as well.
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST(Playback, HaltAndAttachment) {
  Rig rig;
  // The leader's fractional position shows that the follower takes it truncated: 50.7 → 50 and
  // 120.2 → 120.
  GameObject& leader = rig.add("A99", 50.7, 120.2);
  leader.direction = -1;
  GameObject& o = rig.add("A1-B1-C1-D1");
  // Attachment stores only the leader's id; the follower copies the leader's position and facing
  // on its tick.
  o.attachTo(leader);
  EXPECT_EQ(letters(rig, o, 1), "A");
  EXPECT_EQ(std::make_tuple(o.posX, o.posY, o.direction), std::make_tuple(50.0, 120.0, -1));
  o.setHaltTicks(2);
  EXPECT_EQ(letters(rig, o, 4), "ABCD");  // the countdown releases the halt within the second tick
  // A halt of 1 freezes the cursor, so D is shown again while its one tick has already passed.
  o.setHalt(1);
  EXPECT_EQ(letters(rig, o, 2), "DD");
  // Once released, D's single tick is over and the string ends.
  o.setHalt(0);
  EXPECT_EQ(letters(rig, o, 1), ".");
}

TEST(Playback, SpawnedObjectsWaitForTheirFirstAdvanceAtTick1) {
  Rig rig;
  GameObject& o = rig.add("A1-B2-C1");
  // Marks the object as spawned, so the apply of the tick that created it does not start playback.
  o.playerInitSpawned();
  o.dynamicTickApply();  // created during a tick: a spawned object does not start in the apply
  EXPECT_EQ(o.animationState.phase, 0);
  // The first advance lands on tick 1 and skips A at tick 0: B, B, C, then finished.
  EXPECT_EQ(letters(rig, o, 4), "BBC.");
}


// ------------------------------------------------------------------------------------- movement

TEST(Movement, StepsWallsAndVelocity) {
  struct Case {
    const char* name;
    const char* text;
    int group;
    double x;
    float modifier;
    double wantX, wantVelX, wantVelY;
    bool wall;
  };
  // A robot at 22 stepping −5 would reach 17; the wall at 20 stops it and sets wallCollision. At
  // 298, +5 stops at 300. With modifier 0.5, v's −5 and −2 become −2.5 and −1, and the position
  // stays at 100.
  const Case cases[] = {
      {"a robot stops at the left wall", "x-5A1", kGroupRobot, 22, 1, 20, 0, 0, true},
      {"ab lets it through", "abx-5A1", kGroupRobot, 22, 1, 17, 0, 0, false},
      {"scenery has no walls", "x-5A1", kGroupScenery, 22, 1, 17, 0, 0, false},
      {"the right wall", "x+5A1", kGroupRobot, 298, 1, 300, 0, 0, true},
      {"mp bit 32 mirrors the step", "mp32x+5A1", kGroupScenery, 100, 1, 95, 0, 0, false},
      {"v: velocities scaled by the horizontal modifier", "vx-5y-2A1", kGroupScenery, 100, 0.5f, 100, -2.5, -1, false},
      {"x- wins over x+", "x-3x+9A1", kGroupScenery, 100, 1, 97, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& o = rig.add(c.text, c.x, 150);
    // The group is set after add, so it counts from the first tick.
    o.group = c.group;
    o.horizontalVelocityModifier = c.modifier;
    rig.tick(o);
    EXPECT_EQ(o.posX, c.wantX);
    EXPECT_EQ(o.velX, c.wantVelX);
    EXPECT_EQ(o.velY, c.wantVelY);
    EXPECT_EQ(o.wallCollision, c.wall);
  }
}

TEST(Movement, EnemyTags) {
  Rig rig;
  GameObject& enemy = rig.add("A99", 298, 190);
  GameObject& o = rig.add("agex-5A1-A5", 100, 150);
  o.group = kGroupRobot;
  // The object the tags treat as the enemy is given by this id.
  o.animationState.enemyObjId = enemy.id();
  rig.tick(o);
  // Snapped onto the enemy facing away from it (−1), stepped 5 back (+x) into the wall: the wall
  // takes 3 back and the held enemy gives way by as much.
  EXPECT_EQ(o.direction, -1);
  // o snaps to the enemy's 298 and steps +5 to 303. The wall at 300 takes back 3.
  EXPECT_EQ(o.posX, 300);
  EXPECT_EQ(o.posY, 190);
  EXPECT_TRUE(o.wallCollision);
  // The enemy gives way by the same 3: 298 − 3.
  EXPECT_EQ(enemy.posX, 295);
  EXPECT_TRUE(enemy.crossupProtection);
  rig.tick(o);
  EXPECT_FALSE(enemy.crossupProtection);  // tested every tick
  // A robot with an enemy stays within the walls even without a step.
  o.posX = 310;
  rig.tick(o);
  EXPECT_EQ(o.posX, 300);
}

TEST(Movement, AbsolutePositionsSlideToTheNextTarget) {
  struct Case {
    const char* name;
    const char* text;
    int direction;
    std::vector<double> xs, ys;
  };
  // x=10 at tick 0 puts the object at 100 + 10. x=30 is reached at tick 4, after A2 and B2, so the
  // 20 between is covered at 5 per tick over ticks 1–4. In the y case the second y=10 repeats the
  // first; only the move to −10, from tick 2 to 4, slides, at 10 per tick.
  const Case cases[] = {
      {"x= slides to arrive on the target's first tick", "x=10A2-B2-x=30C1", 1, {110, 115, 120, 125, 130}, {}},
      {"x= is mirrored by the facing", "x=10A2-B2-x=30C1", -1, {90, 85, 80, 75, 70}, {}},
      {"y= is not; an unchanged target does not slide", "y=10A2-y=10B2-y=-10C1", -1, {}, {110, 110, 110, 100, 90}},
      {"without a later target the position holds", "x=10A1-B3", 1, {110, 110, 110}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& o = rig.add(c.text, 100, 100);
    o.direction = c.direction;
    // A nonzero velocity, which absolute positioning is expected to clear: the check after the
    // loop wants velX at 0.
    o.setVel(3, 3);
    std::vector<double> xs, ys;
    // One tick per expected value of the longer list.
    for (size_t i = 0; i < std::max(c.xs.size(), c.ys.size()); ++i) {
      rig.tick(o);
      xs.push_back(o.posX);
      ys.push_back(o.posY);
    }
    if (!c.xs.empty()) {
      EXPECT_EQ(xs, c.xs);
    }
    if (!c.ys.empty()) {
      EXPECT_EQ(ys, c.ys);
    }
    EXPECT_EQ(o.velX, 0);
  }
}

TEST(Movement, OrbitPositions) {
  // Golden values computed once at high precision from the orbit formula.
  struct Case {
    int orbVal;
    int64_t tick;
    double x, y;
  };
  // Each case sets the world tick and orbVal; the orbit takes the object off its start point and
  // zeroes its velocity.
  const Case cases[] = {
      {3, 100, 240.67556033110162, 118.8058472382797},
      {-6, 100, 164.58535857633143, 40.00965873980582},
      {0, 7, 235.41873926565955, 95.34074169477007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbVal);
    Rig rig;
    GameObject& o = rig.add("asA5");
    o.orbVal = c.orbVal;
    o.setVel(1, 1);
    // The orbit position depends on the world tick, so each case places it before ticking.
    rig.world.tick = c.tick;
    rig.tick(o);
    EXPECT_NEAR(o.posX, c.x, 1e-9);
    EXPECT_NEAR(o.posY, c.y, 1e-9);
    EXPECT_EQ(o.velX, 0);
    EXPECT_EQ(o.velY, 0);
  }
}

TEST(Movement, MusicStopEndsTheApplyBeforeTheMotionStep) {
  Rig rig;
  // smo0 comes before the as tag in the same frame.
  GameObject& o = rig.add("smo0asA3");
  rig.world.tick = 100;
  rig.tick(o);
  // The stop is requested as an empty file name.
  EXPECT_EQ(rig.music, (std::vector<std::string>{""}));
  EXPECT_EQ(o.posX, 100);  // no orbit
  // The apply stopped before the frame's timer counted this tick, and before the orbit step.
  EXPECT_EQ(o.spriteState.timer, 0);
  rig.tick(o);
  // The next tick does not run the entry effects again, so smo0 no longer stops it and the orbit
  // moves the object.
  EXPECT_NE(o.posX, 100);
  EXPECT_EQ(o.spriteState.timer, 1);
  EXPECT_EQ(rig.music.size(), 1u);  // entry only
}

TEST(Movement, MusicList) {
  Rig rig;
  // Each object is added and ticked once. The last string requests twice, which is why six names
  // come from five strings.
  for (const char* text : {"smo3A1", "smo7A1", "smo8A1", "smo-1A1", "smo2smfA1"}) rig.tick(rig.add(text));
  EXPECT_EQ(rig.music,
            (std::vector<std::string>{"ARENA0.PSM", "ARENA4.PSM", "END.PSM", "END.PSM", "MENU.PSM", ""}));
}

TEST(Movement, Steering) {
  struct Case {
    const char* text;
    bool vertical;
    int input;
    double cvelX, cvelY;
  };
  // cvelY starts at 5, set below, so a 5 means vertical steering left it alone, while 4.3, 5.7 and
  // 6 show it was changed.
  const Case cases[] = {
      {"cx20A9", false, 4, -1, 5},  // n = 2 × modifier 0.5; cvelY untouched without vertical steering
      {"cx20A9", false, 9, 0.7, 5},
      {"cx20cy10A9", true, 9, 1.4, 4.3},  // vertical steering: no modifier
      {"cx20cy10A9", true, 2, 0, 6},
      {"cx20cy10A9", true, 1, -1.4, 5.7},
      {"cx20A9", true, 8, 0, 5},  // no cy
      {"A9", false, 6, 0, 0},     // no cx: both stop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " input " + std::to_string(c.input));
    Rig rig;
    GameObject& o = rig.add(c.text);
    o.horizontalVelocityModifier = 0.5f;
    o.cvelY = 5;
    // The tick applies the frame first, so its cx and cy values are in place before steering reads
    // them.
    rig.tick(o);
    o.applyControllableVelocity(c.vertical, c.input);
    EXPECT_DOUBLE_EQ(o.cvelX, c.cvelX);
    EXPECT_DOUBLE_EQ(o.cvelY, c.cvelY);
  }
}

// ---------------------------------------------------------------------------------- entry effects

struct SpawnCall {
  int animId, x, y;
  double velX, velY;
  int mp;
  bool ms;
  int mg;
  // The defaulted == lets whole lists of calls be compared with EXPECT_EQ.
  bool operator==(const SpawnCall&) const = default;
};

TEST(EntryEffects, SpawnCoordinates) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<SpawnCall> calls;
  };
  // Match generator seeded 12345: its first draws are 87628868, 71072467, 2332836374, 2726892157.
  const Case cases[] = {
      {"offsets from the start point, mirrored x, angle, flags; three copies",
       "m5mx10my-20mi3ma2mp289msmg40A1",
       std::vector<SpawnCall>(3, {5, 90, 130, -0.416146844625473, 0.9092974066734314, 33, true, 40})},
      {"no offsets give 0: the spawner's own position", "m6mi0A1", {{6, 0, 0, 0, 0, 0, false, 0}}},
      {"mrx: rand(320 − 2·20) + 20", "m5mi3mrx20A1",
       {{5, 88, 0, 0, 0, 0, false, 0}, {5, 87, 0, 0, 0, 0, false, 0}, {5, 154, 0, 0, 0, 0, false, 0}}},
      {"mm sets the margin; mry keeps the 320", "m5mi2mm100mrx20mry-100A1",
       {{5, 88, -33, 0, 0, 0, false, 0}, {5, 34, -63, 0, 0, 0, false, 0}}},
      {"a margin past the middle draws nothing", "m5mry200A1", {{5, 0, 200, 0, 0, 0, false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& o = rig.add(c.text, 100, 150);
    o.direction = -1;
    std::vector<SpawnCall> calls;
    // Records every spawn request and checks that the spawner passes itself as the parent.
    o.animationState.spawn = [&](GameObject& parent, int id, int x, int y, double vx, double vy, int mp, bool ms,
                                 int mg) {
      EXPECT_EQ(&parent, &o);
      calls.push_back({id, x, y, vx, vy, mp, ms, mg});
    };
    rig.tick(o);
    EXPECT_EQ(calls, c.calls);
    rig.tick(o);  // entry effects only on entry
    EXPECT_EQ(calls.size(), c.calls.size());
  }
  // A separate Rig checks the generator alone: its seed still being 12345 after the tick shows no
  // number was drawn.
  Rig rig;
  GameObject& o = rig.add("m5mry200A1");
  o.animationState.spawn = [](GameObject&, int, int, int, double, double, int, bool, int) {};
  rig.tick(o);
  EXPECT_EQ(rig.world.rand.seed(), 12345u);
}

TEST(EntryEffects, SoundOptions) {
  struct Want {
    int id;
    // The defaults are what a plain s12 at x = 100 is expected to produce. Moving it to x = 300
    // changes only the panning.
    int volume = 127, panning = -37, panningEnd = 0, pitch = 0, priority = 10, channel = -1;
    bool skip = false, stop = false, sweep = false, follow = false;
  };
  struct Case {
    const char* text;
    std::optional<Want> want;
    double x = 100;
    int hitPause = 0;
    bool table = true;
  };
  // l20 gives volume 40. sb−150 and se−150 are both held at −100. sc3 and sc9 both pick channel 2,
  // sc1 channel 0, and sc0 asks to stop duplicates. ts plays only while the world is in hit pause.
  const Case cases[] = {
      {"s12A1", Want{12}},
      {"s12A1", Want{.id = 12, .panning = 87}, 300},
      {"s1A1", Want{.id = 1, .follow = true}},  // ids below 10 follow their object
      {"s12saA1", Want{.id = 12, .follow = true}},
      {"s12l20sb-150sf5sp3sdA1", Want{.id = 12, .volume = 40, .panning = -100, .pitch = 5, .priority = 3, .skip = true}},
      {"s12l100sc0A1", Want{.id = 12, .stop = true}},
      {"s12sc3A1", Want{.id = 12, .channel = 2}},
      {"s12sc9A1", Want{.id = 12, .channel = 2}},
      {"s12sc1A1", Want{.id = 12, .channel = 0}},
      {"s12sl50se-20A1", Want{.id = 12, .panningEnd = 50, .sweep = true}},
      {"s12se-150A1", Want{.id = 12, .panningEnd = -100, .sweep = true}},
      {"s29A1", Want{29}},
      {"s30A1", std::nullopt},  // past the table
      {"s12A1", std::nullopt, 100, 0, false},
      {"ts12A1", std::nullopt},  // no enemy being hit, no hit pause
      {"ts12A1", Want{12}, 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rig rig;
    GameObject& o = rig.add(c.text, c.x);
    o.soundTranslationTable = identityTable();
    o.hasSoundTable = c.table;
    // Hit pause is a world value; ts reads it during the apply.
    rig.world.hitPauseTicks = c.hitPause;
    rig.tick(o);
    // An empty expectation means no request was made at all.
    if (!c.want) {
      EXPECT_TRUE(rig.sounds.empty());
      continue;
    }
    ASSERT_EQ(rig.sounds.size(), 1u);
    const auto& [id, s] = rig.sounds[0];
    const Want& w = *c.want;
    EXPECT_EQ(std::tie(id, s.volume, s.panning, s.panningEnd, s.pitch, s.priority, s.channel),
              std::tie(w.id, w.volume, w.panning, w.panningEnd, w.pitch, w.priority, w.channel));
    EXPECT_EQ(std::tie(s.skipDuplicate, s.stopDuplicate, s.hasPanningSweep), std::tie(w.skip, w.stop, w.sweep));
    // A following sound carries the object's id; any other sound carries 0.
    EXPECT_EQ(s.followObjectId, w.follow ? o.id() : 0);
  }
}

TEST(EntryEffects, PresentationState) {
  Rig rig;
  // One frame packing most presentation tags, then -A1 as the next frame. A5 gives the first frame
  // five ticks, so the sixth tick enters A1 and clears the frame state.
  GameObject& o = rig.add("bb3bl2bs10bf20bpd7bps30bpn4bpp32bpb16bzbdba2bi5bc6bwbo-4ox2oy-3y50q2btbrubbgnmcuduzA5-A1");
  rig.tick(o);
  const SpriteState& s = o.spriteState;
  EXPECT_EQ(std::tie(s.screenShakeVertical, s.screenShakeHorizontal, s.blendStart, s.blendFinish),
            std::make_tuple(3, 2, 10, 20));
  // 6-bit levels widened as the palette files are: 32 → 130, 16 → 65.
  EXPECT_EQ(std::tie(s.palRefIndex, s.palStartIndex, s.palEntryCount, s.palBegin, s.palEnd, s.palTint),
            std::make_tuple(7, 30, 4, 65, 130, 1));
  EXPECT_EQ(std::tie(s.palTricksOff, s.bdFlag, s.oCorrectionX, s.oCorrectionY), std::make_tuple(false, true, 2, -3));
  const AnimationState& a = o.animationState;
  EXPECT_EQ(std::tie(a.palCopyCount, a.palCopyStart, a.palCopyEntries), std::make_tuple(2, 5, 6));
  // The shadow and its correction are object fields, not frame state, so they are expected to
  // survive the next frame.
  EXPECT_TRUE(o.castShadow);
  EXPECT_EQ(o.oShadowCorrection, -4);
  // y50 is stored as the fraction 0.5.
  EXPECT_EQ(o.yPercent, 0.5);
  EXPECT_EQ(std::tie(o.qVal, o.canHit), std::make_tuple(2, 1));
  EXPECT_EQ(o.frameVideoEffects, kFxDarkTint | kFxRemap | kFxTrail | kFxAdditive);
  EXPECT_TRUE(o.hitPixelsDisabled);
  EXPECT_EQ(o.objectFlags, kFlagMc | kFlagUd | kFlagUz);
  // A5 gives the frame a length of five ticks.
  EXPECT_EQ(s.duration, 5);
  rig.tick(o);
  rig.tick(o);
  rig.tick(o);
  rig.tick(o);
  rig.tick(o);  // the next frame clears the frame's state, not the object's flags
  EXPECT_EQ(o.spriteState.blendStart, 255);
  EXPECT_EQ(o.spriteState.palEntryCount, 0);
  EXPECT_EQ(o.frameVideoEffects, 0);
  EXPECT_FALSE(o.hitPixelsDisabled);
  EXPECT_EQ(o.objectFlags, kFlagMc | kFlagUd | kFlagUz);
  EXPECT_EQ(rig.world.screenShakeVertical, 12);  // four times the frame's value, taken on the next apply
  EXPECT_EQ(rig.world.screenShakeHorizontal, 8);
}

TEST(EntryEffects, OwnPaletteBand) {
  struct Case {
    const char* name;
    int robotPlayer, projectilePlayer;  // −1: none
    int start, count;
  };
  const Case cases[] = {
      {"player 1's robot", 0, -1, 1, 47},
      {"player 2's robot", 1, -1, 48, 48},
      {"player 1's projectile", -1, 0, 1, 47},
      {"anything else", -1, -1, 48, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& o = rig.add("bpfA1");
    if (c.robotPlayer >= 0) {
      // Only the object's userdata decides the band, so a projectile and a robot of the same
      // player get the same band.
      o.har = std::make_unique<Har>();
      o.har->playerId = c.robotPlayer;
    }
    if (c.projectilePlayer >= 0) {
      o.projectile = std::make_unique<ProjectileData>();
      o.projectile->playerId = c.projectilePlayer;
    }
    rig.tick(o);
    EXPECT_EQ(o.spriteState.palStartIndex, c.start);
    EXPECT_EQ(o.spriteState.palEntryCount, c.count);
  }
}

// --------------------------------------------------------------------------- robots and re-entry

// A robot of its own file: moves are added as (id, string) pairs.
struct RobotRig : Rig {
  // Shared with every robot's Har, so moves can look up other moves of the same file.
  std::shared_ptr<formats::AfFile> af = std::make_shared<formats::AfFile>();

  void move(int id, const std::string& text, const std::string& footer = {}) {
    formats::MoveRecord m;
    m.id = id;
    // The animation is copied into the record. Robots then point at the record's copy, which the
    // shared file keeps alive.
    m.ani = animation(text, id);
    m.footerString = footer;
    // Stored under its id, so move(id) and a tag naming a move id find it.
    af->moves[size_t(id)] = std::move(m);
  }
  GameObject& robot(int moveId, double x = 100, int player = 0) {
    // Robots stand on the ground line, y = 190, facing right unless a test changes it.
    GameObject& o = add(af->move(moveId)->ani, x, 190);
    o.group = kGroupRobot;
    o.har = std::make_unique<Har>();
    o.har->afData = af;
    o.har->playerId = player;
    o.soundTranslationTable = identityTable();
    o.hasSoundTable = true;
    return o;
  }
};

TEST(Reentry, ContinuingAsAnotherMoveAppliesNothingMoreOfTheOldFrame) {
  RobotRig rig;
  // B's bj21 comes before its s2 and x+5, so nothing after the jump to move 21 may apply.
  rig.move(20, "s1A1-bj21s2x+5B3");
  rig.move(21, "s3C2-D1");
  GameObject& o = rig.robot(20);
  rig.tick(o);
  rig.tick(o);
  EXPECT_EQ(o.animationId(), 21);
  EXPECT_EQ(o.curSpriteId, 2);
  // x+5 never applied.
  EXPECT_EQ(o.posX, 100);
  std::vector<int> ids;
  for (auto& [id, opts] : rig.sounds) ids.push_back(id);
  // Sound 1 is A's entry and sound 3 is C's entry from move 21; s2 of the old frame was dropped.
  EXPECT_EQ(ids, (std::vector<int>{1, 3}));
  rig.tick(o);
  EXPECT_EQ(o.playerCurrentTick(), 1);  // the new move's entry tick was this tick's only apply
  // No entry was replayed on the following tick.
  EXPECT_EQ(rig.sounds.size(), 2u);
}

TEST(Reentry, WalkingToTheCornerFirst) {
  RobotRig rig;
  rig.move(kMoveWalk, "s4W4");
  rig.move(20, "bm10cfs1A1");
  // The enemy is player 2's robot at 200, facing right.
  GameObject& enemy = rig.robot(20, 200, 1);
  GameObject& o = rig.robot(kMoveWalk, 100);
  o.animationState.enemyObjId = enemy.id();
  // A nonzero forward speed for the walk that bm starts.
  o.har->fwdSpeed = 2;
  o.setAnimation(&rig.af->move(20)->ani);
  rig.tick(o);
  // The enemy faces right: the corner is the right wall; the walk starts and this frame stops.
  EXPECT_EQ(o.animationId(), kMoveWalk);
  // 300 is kWallRight, the corner behind an enemy that faces right.
  EXPECT_EQ(o.har->walkDestination, 300);
  EXPECT_TRUE(o.animationState.shadowCornerHack);
  // The walk was loaded but not started in this apply, so its first advance still lies ahead.
  EXPECT_EQ(o.animationState.phase, 0);
  EXPECT_EQ(o.direction, 1);
  std::vector<int> ids;
  for (auto& [id, opts] : rig.sounds) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{4}));  // the walk's entry; nothing after bm in the old frame
}

TEST(Reentry, DestroyingItselfEndsTheApply) {
  Rig rig;
  GameObject& o = rig.add("md1s1A1");
  o.soundTranslationTable = identityTable();
  o.hasSoundTable = true;
  // Removes the object from inside its own apply: free changes the load serial, so the rest of the
  // frame sees that playback ended.
  o.animationState.destroy = [](GameObject& self, int) {
    self.alive = false;
    self.free();
  };
  rig.tick(o);
  // s1 follows md1 in the same frame and is never requested.
  EXPECT_TRUE(rig.sounds.empty());
  // The object was freed before any sprite was selected.
  EXPECT_EQ(o.curSpriteId, -1);
}

TEST(Reentry, ThrowReactionPlaysInLockstep) {
  RobotRig rig;
  rig.move(kMoveRecoil, "L9");
  rig.move(kMoveStand, "A9");
  // Move 30's footer string is what the enemy plays during the throw.
  rig.move(30, "A4-uaB2-C2", "K3-L3-M3");
  GameObject& enemy = rig.robot(kMoveStand, 150, 1);
  GameObject& o = rig.robot(30);
  o.animationState.enemyObjId = enemy.id();
  // A4 covers ticks 0–3, so the fifth tick enters B and its ua tag.
  for (int i = 0; i < 5; ++i) rig.tick(o);  // B entered on tick 4
  EXPECT_EQ(enemy.animationId(), kMoveRecoil);
  EXPECT_EQ(enemy.har->state, STATE_RECOIL);
  // The enemy was loaded with the thrower's footer and placed at the thrower's tick 4: K covers
  // 0–2 and L covers 3–5.
  EXPECT_EQ(enemy.animationState.reader.script->source, "K3-L3-M3");
  EXPECT_EQ(enemy.playerCurrentTick(), 4);
  EXPECT_FALSE(enemy.getRepeat());
  rig.tick(enemy);  // its first advance starts where the thrower is: L
  // Sprite 11 is L.
  EXPECT_EQ(enemy.curSpriteId, 11);
}

// ---------------------------------------------------------------------------------------- drawing

TEST(Drawing, DrawCommandFields) {
  struct Case {
    const char* name;
    const char* text;
    int direction = 1;
    int animId = 5;
    int effects = 0;
    int x, y, w = 10, h = 6, flip = 0;
    int remapOffset = 0, remapRounds = 0;
    uint32_t options = 0;
    int opacity = 255;
  };
  // Sprite 10 × 6 at (−3, −6) from an object at (100, 150).
  const Case cases[] = {
      {.name = "plain", .text = "A1", .x = 97, .y = 144},
      {.name = "facing left mirrors", .text = "A1", .direction = -1, .x = 93, .y = 144, .flip = 1},
      {.name = "r mirrors", .text = "rA1", .x = 93, .y = 144, .flip = 1},
      {.name = "r facing left cancels", .text = "rA1", .direction = -1, .x = 97, .y = 144},
      {.name = "f flips vertically about the position", .text = "fA1", .x = 97, .y = 150, .flip = 2},
      {.name = "the jump's vertical flip is 120 higher", .text = "fA1", .animId = 1, .x = 97, .y = 30, .flip = 2},
      {.name = "offset correction", .text = "ox2oy3A1", .x = 99, .y = 147},
      {.name = "offset correction mirrored", .text = "ox2oy3A1", .direction = -1, .x = 91, .y = 147, .flip = 1},
      {.name = "vertical scale", .text = "y50A1", .x = 97, .y = 147, .h = 3},
      {.name = "bt dark tint", .text = "btA1", .x = 97, .y = 144, .remapOffset = 5, .options = 17},
      {.name = "robots keep high indices", .text = "btA1", .effects = kFxRobot, .x = 97, .y = 144, .remapOffset = 5,
       .options = 25},
      {.name = "stasis", .text = "A1", .effects = kFxStasis, .x = 97, .y = 144, .remapOffset = 5, .options = 17},
      {.name = "br remap", .text = "brA1", .x = 97, .y = 144, .remapOffset = 3, .remapRounds = 1},
      {.name = "br on a scene spawn: ten rounds", .text = "brA1", .effects = kFxSceneSpawn, .x = 97, .y = 144,
       .remapOffset = 3, .remapRounds = 10},
      {.name = "bg additive", .text = "bgA1", .x = 97, .y = 144, .options = 4},
      {.name = "remap wins", .text = "brbtbgA1", .x = 97, .y = 144, .remapOffset = 3, .remapRounds = 1},
      {.name = "a trail ghost's level from its opacity", .text = "bs200bf200A4", .effects = kFxTrailGhost, .x = 97,
       .y = 144, .remapOffset = 2, .remapRounds = 1},
      {.name = "opacity ramp", .text = "bs0bf200A4", .x = 97, .y = 144, .opacity = 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // Two sprites of 10 × 6 at (−3, −6), with the case's animation id.
    GameObject& o = rig.add(rig.animation(c.text, c.animId, 2, 10, 6, -3, -6), 100, 150);
    o.direction = c.direction;
    o.animationVideoEffects = c.effects;
    // Palette offset and limit are expected in every command unchanged.
    o.palOffset = 48;
    o.palLimit = 95;
    rig.tick(o);
    render::DrawList dl;
    dl.begin();
    o.render(dl);
    ASSERT_EQ(dl.count(), 1);
    const render::DrawCommand& d = dl.cmd(0);
    EXPECT_EQ(std::tie(d.x, d.y, d.w, d.h, d.flip), std::tie(c.x, c.y, c.w, c.h, c.flip));
    EXPECT_EQ(std::tie(d.remapOffset, d.remapRounds, d.options, d.opacity),
              std::tie(c.remapOffset, c.remapRounds, c.options, c.opacity));
    EXPECT_EQ(std::tie(d.palOffset, d.palLimit), std::make_tuple(48, 95));
  }
}

TEST(Drawing, OpacityRamp) {
  Rig rig;
  // Only two sprites, so Z (index 25) names none. Opacity starts at 0 and reaches 200 over A's
  // four ticks, 50 per tick.
  GameObject& o = rig.add(rig.animation("bs0bf200A4-bf300Z3", 1, 2));
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    rig.tick(o);
    seen.push_back(o.opacity());
  }
  // Over A's four ticks; Z names no sprite, so the frame has no length and its finish (clamped) holds.
  EXPECT_EQ(seen, (std::vector<int>{50, 100, 150, 200, 255}));
}

TEST(Drawing, ShadowAndInterpolation) {
  Rig rig;
  // One sprite at (−3, −6). A's x+4 steps each of its five ticks; B's x+50 is one large step.
  GameObject& o = rig.add(rig.animation("bwx+4A5-bo8x+50A5", 5, 1, 10, 6, -3, -6), 100, 150);
  rig.tick(o);
  render::DrawList dl;
  dl.begin();
  // With alpha 0.25 the sprite is drawn at 100 + 4 × 0.25 − 3, truncated to 98.
  o.render(dl, 0.25);
  o.renderShadow(dl, 0.25);
  ASSERT_EQ(dl.count(), 2);
  // Moved 4 this tick: drawn three quarters of that back.
  EXPECT_EQ(dl.cmd(0).x, 98);
  EXPECT_EQ(dl.cmd(0).fx, 98);
  const render::DrawCommand& s = dl.cmd(1);
  EXPECT_EQ(std::tie(s.x, s.y, s.w, s.h), std::make_tuple(98, 188, 10, 1));  // y = 190 + (−6) / 4, cut
  EXPECT_EQ(std::tie(s.remapOffset, s.remapRounds, s.palOffset, s.palLimit, s.options),
            std::make_tuple(-1, 1, 0, 0, formats::kDrawShadow));
  EXPECT_EQ(s.mode, formats::BlendMode::SHADOW);
  for (int i = 0; i < 5; ++i) rig.tick(o);  // into the second frame: a 50-pixel step is not smoothed
  dl.begin();
  o.render(dl, 0.25);
  o.renderShadow(dl, 0.25);
  ASSERT_EQ(dl.count(), 2);
  // Five ticks of +4 and then +50 put the object at 170. The sprite is drawn at 170 − 3 with no
  // interpolation.
  EXPECT_EQ(dl.cmd(0).x, 97 + 5 * 4 + 50);
  EXPECT_EQ(dl.cmd(1).y, 190);  // 190 + (−6 + 8) / 4
  o.castShadow = false;
  dl.begin();
  o.renderShadow(dl);
  EXPECT_EQ(dl.count(), 0);
}

// ------------------------------------------------------------------------------- palette effects

formats::Palette testPalette() {
  formats::Palette p;
  // Entry 0 is white, and entries 10 and 11 are the colours that the effects below change.
  p.set(0, 255, 255, 255);
  p.set(10, 100, 50, 200);
  p.set(11, 20, 40, 60);
  return p;
}

std::array<int, 3> rgb(const formats::Palette& p, int i) { return {p.r(i), p.g(i), p.b(i)}; }

formats::Palette runPalette(GameObject& o) {
  // A fresh VgaState per call, so one object's registered effects never mix with another's.
  render::VgaState vga;
  vga.setBasePalette(testPalette());
  o.paletteTransformRegister(vga);
  vga.render();
  return vga.current;
}

TEST(PaletteEffects, SceneWideFade) {
  // Level from 0 to 130 over four ticks: a quarter after the entry tick, 32.
  struct Case {
    const char* text;
    std::array<int, 3> entry10, entry11;
  };
  const Case cases[] = {
      {"bpd0bps10bpn1bpp32bpb0A4", {118, 75, 206}, {20, 40, 60}},  // blend toward entry 0 (white)
      {"bpd0bps10bpn2bpp32bpb0bzA4", {115, 70, 205}, {26, 45, 65}},  // tint by brightness
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rig rig;
    GameObject& o = rig.add(c.text);
    rig.tick(o);
    const formats::Palette p = runPalette(o);
    EXPECT_EQ(rgb(p, 10), c.entry10);
    EXPECT_EQ(rgb(p, 11), c.entry11);
  }
}

TEST(PaletteEffects, PaletteCopies) {
  Rig rig;
  // Grey targets; s = (0 + 255 × 1/4) / 255 = 1/4: each channel moves a quarter toward the target,
  // only upward.
  GameObject& o = rig.add("bpobdba3bi10bc2bpp63bpb0A4");
  rig.tick(o);
  formats::Palette p = runPalette(o);
  // 57 is 50 moved a quarter of the way toward 80; 100 and 200 do not move, since a channel only
  // goes up.
  EXPECT_EQ(rgb(p, 12), (std::array<int, 3>{100, 57, 200}));  // entry 10 toward 80
  EXPECT_EQ(rgb(p, 13), (std::array<int, 3>{35, 50, 65}));    // entry 11 toward 80
  EXPECT_EQ(rgb(p, 14), (std::array<int, 3>{116, 78, 200}));  // toward 164
  EXPECT_EQ(rgb(p, 17), (std::array<int, 3>{78, 93, 108}));   // entry 11 toward 255
  EXPECT_EQ(rgb(p, 10), (std::array<int, 3>{100, 50, 200}));  // the source stays

  // Black targets copy the source as it is; writing stops at the last entry.
  Rig rig2;
  // Copies starting at 253, written into the entries after it.
  GameObject& b = rig2.add("bpoba3bi253bc2A4");
  rig2.tick(b);
  render::VgaState vga;
  formats::Palette base = testPalette();
  // Distinct colours at 253 and 254, so it shows which source reached which entry.
  base.set(253, 1, 2, 3);
  base.set(254, 4, 5, 6);
  vga.setBasePalette(base);
  b.paletteTransformRegister(vga);
  vga.render();
  EXPECT_EQ(rgb(vga.current, 255), (std::array<int, 3>{1, 2, 3}));
  // 254 is also a source, and it keeps its own colour.
  EXPECT_EQ(rgb(vga.current, 254), (std::array<int, 3>{4, 5, 6}));
}

TEST(PaletteEffects, CallbackFirst) {
  Rig rig;
  // At level 63 the fade copies the reference entry 0 in full.
  GameObject& o = rig.add("bpd0bps10bpn1bpp63A4");
  // Turns the reference entry 0 black before the object's own palette effects read it.
  o.paletteTransform = [](GameObject&, formats::Palette& p) { p.set(0, 0, 0, 0); };
  rig.tick(o);
  // The callback blackens the reference before the fade (level 255) copies it.
  EXPECT_EQ(rgb(runPalette(o), 10), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace icx::engine
