#include "engine/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "engine/world.h"
#include "platform/log.h"

namespace icx::engine {
namespace {

using formats::LoadedAnimation;

// A world over an empty asset store, with animations made in the test and the sound and music
// requests written down.
struct Rig {
  platform::MemoryLogger logger;
  assets::AssetStore assets{logger};
  World world{assets, 12345};
  std::vector<std::unique_ptr<LoadedAnimation>> animations;
  std::vector<std::pair<int, SoundOptions>> sounds;
  std::vector<std::string> music;

  Rig() {
    world.hooks.playSound = [this](int id, const SoundOptions& o) { sounds.emplace_back(id, o); };
    world.hooks.playMusic = [this](const char* file) { music.emplace_back(file); };
  }

  // An animation with `sprites` sprites of w × h at (spriteX, spriteY) relative to the object.
  const LoadedAnimation& animation(const std::string& text, int id = 1, int sprites = 26, int w = 4, int h = 4,
                                   int spriteX = 0, int spriteY = 0) {
    auto a = std::make_unique<LoadedAnimation>();
    a->id = id;
    a->animationString = text;
    for (int i = 0; i < sprites; ++i)
      a->sprites.push_back({i, spriteX, spriteY, std::make_shared<formats::Surface>(w, h, uint8_t(i + 1))});
    animations.push_back(std::move(a));
    return *animations.back();
  }

  GameObject& add(const LoadedAnimation& a, double x = 100, double y = 100) {
    auto o = std::make_unique<GameObject>(world, x, y);
    GameObject& ref = *o;
    ref.setAnimation(&a);
    world.addObject(std::move(o));
    return ref;
  }
  GameObject& add(const std::string& text, double x = 100, double y = 100) { return add(animation(text), x, y); }

  // One dynamic tick of one object, in the world's order.
  void tick(GameObject& o) {
    o.snapshotPosition();
    o.dynamicTickAdvance();
    o.move();
    o.dynamicTickApply();
    ++world.tick;
  }
};

// The sprite letter shown after each tick ('.' for none), `n` ticks.
std::string letters(Rig& rig, GameObject& o, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    rig.tick(o);
    s += o.curSpriteId < 0 ? '.' : char('A' + o.curSpriteId);
  }
  return s;
}

formats::SoundTable identityTable() {
  formats::SoundTable t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = uint8_t(i + 1);  // sound n → sample id n
  return t;
}

// ------------------------------------------------------------------------------------- playback

TEST(Playback, CursorArithmetic) {
  struct Case {
    const char* name;
    const char* text;
    bool repeat;
    bool reverseFromEnd;  // plays backwards from the last tick
    const char* expected;
    bool finished;
  };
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& o = rig.add(c.text);
    o.setRepeat(c.repeat);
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
  GameObject& o = rig.add("s1A1-s2B1-s3C2-s4D1-s5E1-s6F1-s7G1-s8H1-s9I20");
  o.soundTranslationTable = identityTable();
  o.hasSoundTable = true;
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
  EXPECT_EQ(perTick, (std::vector<int>{6, 9, 9}));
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
  const LoadedAnimation& move = rig.animation("s3C3-D1");
  o.setAnimation(&move);
  o.playbackTick();
  ASSERT_EQ(rig.sounds.size(), 1u);
  o.dynamicTickApply();  // nothing pending any more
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
    if (++finishes == 1) self.setAnimation(&next);
  };
  EXPECT_EQ(letters(rig, o, 2), "AB");  // finished at the second advance, B starts in the same tick
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(o.playerCurrentTick(), 0);
  EXPECT_EQ(letters(rig, o, 3), "BC.");
  EXPECT_EQ(finishes, 2);
  std::vector<int> ids;
  for (auto& [id, opts] : rig.sounds) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST(Playback, SpawnedObjectsWaitForTheirFirstAdvanceAtTick1) {
  Rig rig;
  GameObject& o = rig.add("A1-B2-C1");
  o.playerInitSpawned();
  o.dynamicTickApply();  // created during a tick: a spawned object does not start in the apply
  EXPECT_EQ(o.animationState.phase, 0);
  EXPECT_EQ(letters(rig, o, 4), "BBC.");
}

}  // namespace
}  // namespace icx::engine
