// The small parts of the game state: generator, timer, scene ids, match settings, the command filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_random.h"
#include "game/input.h"
#include "game/match_settings.h"
#include "game/scene_id.h"
#include "game/tick_length.h"
#include "game/tick_timer.h"

namespace icx::game {
using engine::GameRandom;

namespace {

TEST(GameRandom, FollowsTheLinearCongruentialSequence) {
  GameRandom r(0);
  // From seed 0 the first value is the sequence's increment alone.
  EXPECT_EQ(r.intmax(), 1013904223u);
  EXPECT_EQ(r.intmax(), 1196435762u);
  // clone copies the state, so both then draw the same next value.
  GameRandom copy = r.clone();
  EXPECT_EQ(r.intmax(), 3519870697u);
  EXPECT_EQ(copy.intmax(), 3519870697u);
  EXPECT_EQ(r.integer(0), 0u);
  GameRandom a(7), b(7);
  // integer(n) is the next raw value modulo n, as two generators with the same seed show.
  EXPECT_EQ(a.integer(10), b.intmax() % 10);
}

TEST(GameRandom, TopValueIsExactlyOneAndIndexStaysInRange) {
  // The seed whose next value is 0xFFFFFFFF.
  GameRandom r(653637408u);
  GameRandom same = r.clone();
  // real() of the largest raw value is exactly 1.0, so its range includes 1.
  EXPECT_EQ(same.real(), 1.0);
  // On that same value index(10) gives 9, not 10: index stays below its bound even when real() is
  // 1.
  EXPECT_EQ(r.index(10), 9);
  // seed() returns the current state, here the value just drawn.
  EXPECT_EQ(r.seed(), 0xFFFFFFFFu);
  GameRandom z(0);
  EXPECT_EQ(z.index(0), 0);
  EXPECT_EQ(z.seed(), 1013904223u);  // a draw of an empty range still advances the sequence
}

TEST(TickTimer, RunsDueEntriesInOrderAndCountsDownTheOthers) {
  TickTimer t;
  std::vector<std::string> log;
  t.add(0, [&] { log.push_back("a"); });
  t.add(2, [&] { log.push_back("b"); });
  t.add(1, [&] { log.push_back("c"); });
  t.add(0, [&] { log.push_back("d"); });
  // Entries due at 0 run in adding order; the rest count down by one on each run.
  t.run();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d"}));
  t.run();  // c (now 0) runs; b: 1 → 0
  EXPECT_EQ(log.size(), 3u);
  t.run();  // b runs
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "c", "b"}));
  EXPECT_EQ(t.size(), 0);
}

TEST(TickTimer, CallbacksMayAddOrClear) {
  TickTimer t;
  std::vector<std::string> log;
  t.add(0, [&] {
    log.push_back("first");
    t.add(0, [&] { log.push_back("added"); });
  });
  t.add(0, [&] { log.push_back("second"); });
  t.run();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));  // the new entry waits for the next run
  t.run();
  EXPECT_EQ(log.back(), "added");

  log.clear();
  t.add(0, [&] {
    log.push_back("clears");
    // Clearing inside a callback also drops the entries still waiting in this run.
    t.clear();
  });
  t.add(0, [&] { log.push_back("dropped"); });
  t.add(5, [&] { log.push_back("dropped too"); });
  t.run();
  EXPECT_EQ(log, (std::vector<std::string>{"clears"}));
  EXPECT_EQ(t.size(), 0);
}

TEST(SceneIds, NamesFilesAndArenas) {
  struct Case {
    SceneId id;
    const char* name;
    const char* bk;
  } cases[] = {{SceneId::NONE, "NONE", ""},
               {SceneId::INTRO, "INTRO", "INTRO.BK"},
               {SceneId::MENU, "MENU", "MAIN.BK"},
               {SceneId::SCOREBOARD, "SCOREBOARD", "MAIN.BK"},
               {SceneId::VICTORY, "VICTORY", "VS.BK"},
               {SceneId::TRN_CUTSCENE, "TRN_CUTSCENE", ""},
               {SceneId::ARENA0, "ARENA0", "ARENA0.BK"},
               {SceneId::ARENA8, "ARENA8", "ARENA8.BK"},
               {arenaScene(14), "30", "ARENA14.BK"}};
  // Names fall back to the number: arena 14 is scene id 30, so arenas begin at id 16 and, by the
  // checks below, end at 47.
  for (const auto& c : cases) {
    EXPECT_EQ(sceneName(c.id), c.name);
    EXPECT_EQ(defaultBkFile(c.id), c.bk) << c.name;
  }
  EXPECT_FALSE(isArena(SceneId(15)));
  EXPECT_TRUE(isArena(SceneId(16)));
  EXPECT_TRUE(isArena(SceneId(47)));
  EXPECT_FALSE(isArena(SceneId(48)));
}

TEST(TickLength, MsPerDyntick) {
  struct Case {
    bool arena;
    int speed;
    bool warp;
    int ms;
  } cases[] = {{false, 10, false, 10}, {false, 15, true, 10}, {true, 5, false, 48}, {true, 10, false, 28},
               {true, 15, false, 8},   {true, 0, false, 68},  {true, -3, false, 68}, {true, 10, true, 1}};
  // Outside arenas a tick is 10 ms, warp or not; in arenas it is 68 − 4 × speed with speed clamped
  // at 0 (5 → 48, 15 → 8), and 1 ms under warp.
  for (const auto& c : cases) EXPECT_EQ(msPerDyntick(c.arena, c.speed, c.warp), c.ms) << c.speed;
}

TEST(MatchSettings, ResetReadsTheSettingsDefaultsAreFixed) {
  Settings s;
  s.advanced.throwRange = 140;
  s.advanced.hitPause = 9;
  s.advanced.rehitMode = true;
  s.gameplay.rounds = 3;
  s.gameplay.power2 = 1;
  // Reset copies values from the settings record and clears sim; the defaults ignore the settings.
  MatchSettings m = matchSettingsReset(s);
  EXPECT_EQ(m.throwRange, 140);
  EXPECT_EQ(m.hitPause, 9);
  EXPECT_TRUE(m.rehit);
  EXPECT_EQ(m.rounds, 3);
  EXPECT_EQ(m.power2, 1);
  EXPECT_FALSE(m.sim);
  MatchSettings d = matchSettingsDefaults();
  EXPECT_EQ(d.throwRange, 100);
  EXPECT_EQ(d.hitPause, 4);
  EXPECT_EQ(d.knockDown, KnockDown::NONE);
  EXPECT_TRUE(d.hazards);
  EXPECT_EQ(d.rounds, 1);
}

}  // namespace
}  // namespace icx::game
