// Scores: the multiplier tables, hits, runs and combos, the round and finisher bonuses, the texts'
// journey into the total, and where a text is drawn.
#include "engine/score.h"

#include <gtest/gtest.h>

namespace icx::engine {
namespace {

// Ticks the score until its texts have all arrived; returns how many ticks that took.
int settle(Score& s) {
  int ticks = 0;
  while (s.onscreen() && ticks < 10000) {
    s.tick();
    ++ticks;
  }
  return ticks;
}

TEST(Score, MultiplierTables) {
  struct Case {
    const char* name;
    bool tournament;
    int difficulty;
    double stage;
    int pointsOf1000;
  };
  const Case cases[] = {
      {"punching bag", false, 0, 1, 200},
      {"champion", false, 4, 1, 1000},
      {"ultimate", false, 6, 1, 2000},
      {"out of range counts 1", false, 7, 1, 1000},
      {"negative counts 1", false, -1, 1, 1000},
      {"tournament punching bag: nothing", true, 0, 1, 0},
      {"tournament rookie: nothing", true, 1, 1, 0},
      {"tournament veteran halves", true, 2, 1, 500},
      {"tournament world class: nothing", true, 3, 1, 0},
      {"tournament deadly", true, 5, 1, 1500},
      {"the fire stage's factor", false, 4, 5, 5000},
      {"truncated: 0.2 x 999", false, 0, 1, 199},
  };
  for (const Case& c : cases) {
    Score s;
    s.setTournamentMode(c.tournament);
    s.setDifficulty(c.difficulty);
    s.stageMultiplier = c.stage;
    s.hit(c.pointsOf1000 == 199 ? 999 : 1000);
    EXPECT_EQ(s.score, c.pointsOf1000) << c.name;
    EXPECT_EQ(s.total, s.score) << c.name;
  }
}

TEST(Score, ConsecutiveHitsNeedMoreThanThreeAndComboMoreThanOne) {
  Score s;
  for (int i = 0; i < 3; ++i) s.hit(400);
  s.interrupt(100);
  EXPECT_FALSE(s.onscreen()) << "three hits in a row make no text";
  EXPECT_EQ(s.consecutiveHits, 0) << "the run is over all the same";

  for (int i = 0; i < 4; ++i) s.hit(400);
  s.interrupt(120);
  ASSERT_EQ(s.texts.size(), 1u);
  EXPECT_EQ(s.texts[0], (ScoreText{"4 consecutive hits 1,600", 1600, 120, 130}));

  // The combo counts every hit since the victim's last recovery (seven here), worth four times.
  s.endCombo(90);
  ASSERT_EQ(s.texts.size(), 2u);
  EXPECT_EQ(s.texts[1], (ScoreText{"7 hit combo 11,200", 11200, 90, 130}));
  s.hit(400);
  s.endCombo(90);
  EXPECT_EQ(s.texts.size(), 2u) << "one hit is no combo";
  EXPECT_EQ(s.comboHits, 0);

  // A computer's hits count for runs and combos but are worth nothing: the texts carry no number.
  Score cpu;
  for (int i = 0; i < 5; ++i) cpu.hit(0);
  cpu.endRound(200);
  ASSERT_EQ(cpu.texts.size(), 2u);
  EXPECT_EQ(cpu.texts[0].text, "5 hit combo");
  EXPECT_EQ(cpu.texts[1].text, "5 consecutive hits");
  EXPECT_EQ(cpu.texts[1].points, 0);
}

TEST(Score, RoundBonusesAndFinishers) {
  Score perfect;
  perfect.victory(100);
  ASSERT_EQ(perfect.texts.size(), 2u);
  EXPECT_EQ(perfect.texts[0], (ScoreText{"perfect round 200,000", 200000, 160, 100}));
  EXPECT_EQ(perfect.texts[1], (ScoreText{"vitality 200,000", 200000, 160, 100}));
  EXPECT_EQ(perfect.wins, 1);
  EXPECT_EQ(perfect.health, 100);

  Score hurt;
  hurt.setDifficulty(5);  // 1.5
  hurt.victory(37);
  ASSERT_EQ(hurt.texts.size(), 1u);
  EXPECT_EQ(hurt.texts[0], (ScoreText{"vitality 111,000", 111000, 160, 100}));

  Score scrap;
  scrap.setDone();
  EXPECT_FALSE(scrap.onscreen()) << "nothing to reward yet: the round's bonus is still open";
  scrap.setScrap();
  scrap.setDone();
  scrap.setDone();
  ASSERT_EQ(scrap.texts.size(), 1u);
  EXPECT_EQ(scrap.texts[0], (ScoreText{"scrap bonus 100,000", 100000, 160, 100}));

  // A destruction in the same round replaces the scrap bonus.
  Score destroyed;
  destroyed.setScrap();
  destroyed.setDestruction();
  destroyed.setDone();
  destroyed.setDone();
  ASSERT_EQ(destroyed.texts.size(), 1u);
  EXPECT_EQ(destroyed.texts[0].text, "destruction bonus 200,000");
  destroyed.clearDone();
  destroyed.setDone();
  EXPECT_EQ(destroyed.texts.size(), 2u) << "the scrap left over pays in a later round";
}

TEST(Score, TextsQueueThenFlyIntoTheTotal) {
  Score s;
  s.victory(100);  // two texts of 200,000
  EXPECT_EQ(s.score, 0);
  // The first text moves after 25 ticks, one hundredth a tick, and arrives when it passes 0.
  for (int t = 0; t < 126; ++t) s.tick();
  EXPECT_EQ(s.texts.front().position, 0);
  EXPECT_EQ(s.texts.back().age, 77) << "the second waited until the first was 50 ticks old";
  s.tick();
  EXPECT_EQ(s.score, 200000);
  EXPECT_EQ(s.total, 200000);
  ASSERT_EQ(s.texts.size(), 1u);
  EXPECT_EQ(settle(s), 49);
  EXPECT_EQ(s.score, 400000);

  // reset(false) keeps the points and drops the rest; reset(true) starts a new game.
  s.rounds = 2;
  s.victory(50);
  s.hit(400);
  s.reset(false);
  EXPECT_EQ(s.score, 400400);
  EXPECT_EQ(s.rounds, 0);
  EXPECT_FALSE(s.onscreen());
  EXPECT_EQ(s.consecutiveHits, 0);
  EXPECT_EQ(s.wins, 2);
  s.reset(true);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.total, 0);
}

TEST(Score, ThePointsWrapAsA32BitNumber) {
  Score s;
  s.score = 2147483000;
  s.hit(1000);
  EXPECT_EQ(s.score, -2147483296);
}

TEST(Score, NumbersAndTextPositions) {
  EXPECT_EQ(formatPoints(0), "0");
  EXPECT_EQ(formatPoints(999), "999");
  EXPECT_EQ(formatPoints(1000), "1,000");
  EXPECT_EQ(formatPoints(-1234567), "-1,234,567");
  EXPECT_EQ(formatPoints(-2147483648LL), "-2,147,483,648");

  struct Case {
    const char* name;
    int startX, position, width, player;
    ScorePoint expected;
  };
  const Case cases[] = {
      {"at the start, centred", 160, 100, 40, 0, {140, 130}},
      {"kept off the left edge", 10, 100, 40, 0, {2, 130}},
      {"kept off the right edge", 310, 100, 40, 0, {278, 130}},
      {"halfway to player 1's total", 160, 50, 40, 0, {72, 81}},
      {"arrived at player 2's right-aligned total", 160, 0, 40, 1, {276, 32}},
  };
  for (const Case& c : cases) {
    ScoreText t{"x", 0, c.startX, 130, c.position};
    EXPECT_EQ(scoreTextPoint(t, c.width, c.player), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace icx::engine
