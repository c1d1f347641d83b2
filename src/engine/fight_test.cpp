// The rules of a match over the generated arenas and robots: best of N, round pacing and the
// announcer, hit accounting, round bonuses and the hold they put on the round end, the final
// opponent, and the end-of-match statistics.
#include "engine/fight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/af.h"
#include "platform/log.h"
#include "engine/pilot_table.h"
#include "testing/written_set.h"

namespace icx::engine {
namespace {

constexpr int NEUTRAL = 1, RIGHT = 64;
// Caps every helper loop below, so a rule that never reaches the awaited state ends the wait and
// lets the expectations fail instead of hanging the test.
constexpr int kTickLimit = 5000;

// Builds a real Fight over the generated robot and arena files and records every announcement in
// order. Each test owns its rigs, so matches never share state.
struct MatchRig {
  explicit MatchRig(FightSetup setup = {}) {
    // Only the generated files whose names start with FIGHTR or ARENA are registered, on the
    // built-in layer. The Fight constructor throws if the arena or a robot file it needs is not
    // among them.
    for (const auto& f : datagen::testing::writtenFiles(
             [](std::string_view n) { return n.starts_with("FIGHTR") || n.starts_with("ARENA"); }))
      assets.registerFile(assets::Layer::BUILT_IN, f.name, f.bytes);
    // An empty first pilot name means the case chose no pilots, so classic pilots 0 and 1 fill
    // both seats. A case that sets its own pilots, like the final opponent, keeps them.
    if (setup.pilots[0].name.empty()) setup.pilots = {classicPilot(0), classicPilot(1)};
    fight = std::make_unique<Fight>(assets, setup);
    // The hook is installed only after construction, so `said` holds only what is announced while
    // ticking; the pacing test compares that whole list.
    fight->hooks.announce = [this](const std::string& name) { said.push_back(name); };
  }

  // Ticks with neutral input until the round is on; returns the ticks it took.
  int untilFighting() {
    int n = 0;
    // Returns at once, with 0, when the round is already on.
    while (fight->state() != kRoundFighting && n < kTickLimit) {
      fight->tick({NEUTRAL, NEUTRAL});
      ++n;
    }
    return n;
  }
  // Ticks with neutral input until the next round starts or the match ends.
  int untilNextRound() {
    const int round = fight->round();
    int n = 0;
    // Stops when round() moves past the remembered round or when the match has ended after its
    // last round, whichever comes first.
    while (fight->round() == round && !fight->ended() && n < kTickLimit) {
      fight->tick({NEUTRAL, NEUTRAL});
      ++n;
    }
    return n;
  }
  // Ticks with neutral input until the announcer has said `name`.
  void untilSaid(const std::string& name) {
    // Compares only the latest name: if `name` was said earlier and something else came since,
    // ticking goes on.
    for (int n = 0; n < kTickLimit && (said.empty() || said.back() != name); ++n) fight->tick({NEUTRAL, NEUTRAL});
  }
  // The robot falls with no health left: its defeat animation, and DEFEAT.
  void knockOut(int player) {
    GameObject& r = fight->robot(player);
    // With health 0, a standing robot's harFinished takes its defeat branch: STATE_DEFEAT, the
    // defeat animation (or the robot's custom one), and harDefeated. No hit is needed.
    r.har->health = 0;
    harFinished(r);
  }

  platform::MemoryLogger logger;
  // Initialised from `logger`, so `logger` must stay declared above it.
  assets::AssetStore assets{logger};
  std::unique_ptr<Fight> fight;
  std::vector<std::string> said;
};

TEST(Match, BestOfNIsDecidedByAMajorityOfRounds) {
  struct Case {
    const char* name;
    int roundsSetting;
    const char* winners;  // the winner of each round
    int expectedWinner;
    std::array<int, 2> roundsWon;
  };
  // Rounds setting s gives 1 + 2s rounds. For example, "1101" with setting 2 gives five rounds and
  // three to win. Player 2 takes rounds 0, 1 and 3 and decides the match in the fourth, so the
  // string ends there with {1, 3} rounds won.
  const Case cases[] = {
      {"one round", 0, "0", 0, {1, 0}},
      {"best of 3, straight", 1, "11", 1, {0, 2}},
      {"best of 3, decided in the third", 1, "010", 0, {2, 1}},
      {"best of 5", 2, "1101", 1, {1, 3}},
      {"best of 7", 3, "0000", 0, {4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FightSetup setup;
    setup.rules.rounds = c.roundsSetting;
    MatchRig rig(setup);
    Fight& f = *rig.fight;
    EXPECT_EQ(f.rounds(), 1 + 2 * c.roundsSetting);
    const std::string winners = c.winners;
    for (size_t i = 0; i < winners.size(); ++i) {
      // Turns a digit of the case string into a player index: 0 or 1.
      const int w = winners[i] - '0';
      const bool last = i + 1 == winners.size();
      rig.untilFighting();
      // Knocks out the loser. The round ends at once, before the next tick.
      rig.knockOut(1 - w);
      EXPECT_EQ(f.state(), kRoundOver);
      EXPECT_EQ(f.stats.winner, w);
      // A round short of the match leaves the winner DONE; the deciding one opens the finishers.
      EXPECT_EQ(f.robot(w).har->state, last ? STATE_VICTORY : STATE_DONE) << "round " << i;
      EXPECT_EQ(f.winner(), last ? w : -1) << "round " << i;
      rig.untilNextRound();
      if (!last) {
        EXPECT_EQ(f.round(), int(i) + 1);
        for (int p = 0; p < 2; ++p) {
          EXPECT_EQ(f.robot(p).har->health, f.robot(p).har->healthMax) << "a new round starts afresh";
          // placeRobots restores the opening spots: player 1 at 110, player 2 at 210.
          EXPECT_EQ(f.robot(p).posX, p == 0 ? 110 : 210);
        }
      }
    }
    EXPECT_TRUE(f.ended());
    EXPECT_EQ(f.winner(), c.expectedWinner);
    EXPECT_EQ(f.stats.winner, c.expectedWinner);
    EXPECT_EQ((std::array<int, 2>{f.score(0).rounds, f.score(1).rounds}), c.roundsWon);
    EXPECT_EQ(f.score(c.expectedWinner).wins, 1) << "two humans: only the match counts as a win";
    EXPECT_EQ(f.score(1 - c.expectedWinner).wins, 0);
    // After the end, tick does nothing. Even input that would walk both robots must leave every
    // hashed part unchanged.
    const auto before = f.checksum();
    f.tick({RIGHT, RIGHT});
    EXPECT_EQ(f.checksum(), before) << "nothing moves after the end";
  }
}

TEST(Match, RoundsArePacedByBannersAndTheAnnouncer) {
  FightSetup setup;
  // Setting 1 makes three rounds; player 1 wins two and ends the match.
  setup.rules.rounds = 1;
  MatchRig rig(setup);
  Fight& f = *rig.fight;
  // Before the round starts the robots take no input.
  for (int t = 0; t < 89; ++t) f.tick({RIGHT, NEUTRAL});
  EXPECT_EQ(f.state(), kRoundStart);
  EXPECT_EQ(f.robot(0).posX, 110);
  f.tick({RIGHT, NEUTRAL});
  EXPECT_EQ(f.state(), kRoundFighting) << "90 ticks after the round began";
  // The first tick in kRoundFighting passes the action through, so the robot walks off 110.
  f.tick({RIGHT, NEUTRAL});
  EXPECT_GT(f.robot(0).posX, 110);
  // The fight banner and its word may come after the state change, so the test waits for the word
  // itself.
  rig.untilSaid("fight");

  rig.knockOut(1);
  // Two humans: no round bonuses, nothing holds the end: the next round 110 ticks after the KO.
  EXPECT_EQ(rig.untilNextRound(), kEndDelay + 30);
  rig.untilFighting();
  rig.untilSaid("fight");
  rig.knockOut(1);
  rig.untilNextRound();
  EXPECT_TRUE(f.ended());
  // "perfect" follows each KO because the winner never lost health.
  const std::vector<std::string> expected = {"round1", "fight", "perfect", "win-0", "round2", "fight", "perfect",
                                             "win-0"};
  EXPECT_EQ(rig.said, expected);
}

TEST(Match, HitsAttacksAndRecoveriesFeedScoresAndStatistics) {
  FightSetup setup;
  // Player 2 is the computer: only player 1's hits earn points.
  setup.human = {true, false};
  MatchRig rig(setup);
  Fight& f = *rig.fight;
  rig.untilFighting();
  formats::MoveRecord punch;
  punch.id = 20;
  punch.points = 2;  // 800 points
  formats::MoveRecord pointless = punch;
  pointless.points = 0;
  formats::MoveRecord fireAndIce = punch;
  fireAndIce.posConstraints = 64;
  GameObject& p1 = f.robot(0);
  GameObject& p2 = f.robot(1);

  // One ATTACK but five hits landed. totalAttacks is raised to the hits landed, so the ratio can't
  // exceed 100%.
  harEvent(p1, {.type = HarEventType::ATTACK, .move = &punch});
  for (int i = 0; i < 4; ++i) harEvent(p2, {.type = HarEventType::TAKE_HIT, .move = &punch});
  // The projectile hit counts in hitsLanded, but with 0 points it neither scores nor extends the
  // consecutive run.
  harEvent(p2, {.type = HarEventType::TAKE_HIT_PROJECTILE, .move = &pointless});
  EXPECT_EQ(f.stats.hitsLanded[0], 5);
  EXPECT_EQ(f.stats.totalAttacks[0], 5) << "raised to the hits landed";
  // 4 hits × 800 points each.
  EXPECT_EQ(f.score(0).score, 3200);
  EXPECT_EQ(f.score(0).consecutiveHits, 4) << "a move without points counts in the statistics only";

  // The computer's hits score nothing but still break the human's run and build its own combo.
  harEvent(p1, {.type = HarEventType::TAKE_HIT, .move = &punch});
  harEvent(p1, {.type = HarEventType::TAKE_HIT, .move = &punch});
  EXPECT_EQ(f.score(1).score, 0);
  EXPECT_EQ(f.score(1).comboHits, 2);
  ASSERT_EQ(f.score(0).texts.size(), 1u);
  // Breaking the run emits player 1's text with its points.
  EXPECT_EQ(f.score(0).texts[0].text, "4 consecutive hits 3,200");
  // Player 1 recovers: player 2's combo ends, a text without points.
  harEvent(p1, {.type = HarEventType::RECOVER});
  ASSERT_EQ(f.score(1).texts.size(), 1u);
  EXPECT_EQ(f.score(1).texts[0].text, "2 hit combo");

  // A fire-and-ice move settles a pending finisher bonus when it starts.
  f.score(0).setScrap();
  // With a scrap bonus pending, starting a move whose posConstraints has bit 64 pays it out at
  // once and still counts as an attack: 6.
  harEvent(p1, {.type = HarEventType::ATTACK, .move = &fireAndIce});
  EXPECT_EQ(f.stats.totalAttacks[0], 6);
  EXPECT_EQ(f.score(0).texts.back().text, "scrap bonus 100,000");

  // Finishers: scrap, then destruction, then the end of it; the destruction bonus replaces scrap.
  f.score(0).clearDone();
  harEvent(p1, {.type = HarEventType::SCRAP, .move = &punch});
  EXPECT_EQ(f.stats.finish, 1);
  harEvent(p1, {.type = HarEventType::DESTRUCTION, .move = &punch});
  EXPECT_EQ(f.stats.finish, 2);
  // DONE settles the finisher. Destruction pays 200,000 in place of scrap's 100,000.
  harEvent(p1, {.type = HarEventType::DONE});
  EXPECT_EQ(f.score(0).texts.back().text, "destruction bonus 200,000");
  ASSERT_GE(rig.said.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(rig.said.end() - 2, rig.said.end()),
            (std::vector<std::string>{"scrap", "destruction"}));
}

TEST(Match, RoundBonusesGoToAHumanWhoBeatsTheComputerAndHoldTheRoundEnd) {
  struct Case {
    const char* name;
    std::array<bool, 2> human;
    int winner;
    size_t texts;
  };
  const Case cases[] = {
      {"human beats the computer, perfect", {true, false}, 0, 2},
      {"the computer wins", {true, false}, 1, 0},
      {"two humans", {true, true}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FightSetup setup;
    setup.rules.rounds = 0;
    setup.human = c.human;
    // A one-player match only when player 1 is human and player 2 is the computer.
    setup.onePlayer = c.human[0] && !c.human[1];
    MatchRig rig(setup);
    Fight& f = *rig.fight;
    rig.untilFighting();
    rig.knockOut(1 - c.winner);
    // Two texts for a perfect round: the perfect and vitality bonuses.
    EXPECT_EQ(f.score(c.winner).texts.size(), c.texts);
    const int ticks = rig.untilNextRound();
    EXPECT_TRUE(f.ended());
    if (c.texts) {
      // The texts must finish showing, so the round end takes longer than the plain 110 ticks.
      EXPECT_GT(ticks, kEndDelay + 30) << "the texts hold the round end";
      EXPECT_EQ(f.score(c.winner).score, 400000) << "perfect round and vitality, both arrived";
      // Against the computer each round won counts as a win, and so does the match: 1 + 1.
      EXPECT_EQ(f.score(c.winner).wins, 2) << "the round won against the computer, and the match";
    } else {
      EXPECT_EQ(ticks, kEndDelay + 30);
    }
  }
}

TEST(Match, AScrapAfterTheDecidingRoundPaysItsBonusBeforeTheMatchEnds) {
  FightSetup setup;
  setup.rules.rounds = 0;
  MatchRig rig(setup);
  Fight& f = *rig.fight;
  GameObject& me = f.robot(0);
  const formats::MoveRecord* scrap = nullptr;
  // Searches the attack moves up to id 69 for a scrap move whose input string sequenceFor can turn
  // into actions for the robot's facing.
  for (int id = kMoveFirstAttack; id <= 69 && !scrap; ++id) {
    const formats::MoveRecord* m = me.har->afData->move(id);
    if (m && m->category == kCatScrap && plainMoveString(m->moveString)) scrap = m;
  }
  ASSERT_NE(scrap, nullptr);
  rig.untilFighting();
  rig.knockOut(1);
  // The winner turns to the fallen loser, strikes its pose, and the pose opens the finisher.
  for (int n = 0; n < 400 && !me.frameIsSet(formats::JF); ++n) f.tick({NEUTRAL, NEUTRAL});
  ASSERT_TRUE(me.frameIsSet(formats::JF));
  for (int action : sequenceFor(scrap->moveString, me.direction)) f.tick({action, NEUTRAL});
  EXPECT_EQ(me.har->state, STATE_SCRAP);
  EXPECT_EQ(f.stats.finish, 1);
  EXPECT_EQ(rig.said.back(), "scrap");
  rig.untilNextRound();
  ASSERT_TRUE(f.ended());
  // When the scrap animation finishes, harFinished moves SCRAP to DONE and sends DONE, which pays
  // the bonus.
  EXPECT_EQ(me.har->state, STATE_DONE);
  EXPECT_EQ(f.score(0).score, 100000) << "the scrap bonus arrived before the end";
  EXPECT_FALSE(f.score(0).onscreen());
}

TEST(Match, OnlyTheFirstDefeatOfARoundCounts) {
  FightSetup setup;
  setup.rules.rounds = 0;
  MatchRig rig(setup);
  Fight& f = *rig.fight;
  rig.untilFighting();
  rig.knockOut(1);
  // The round is already decided: this second defeat changes neither the winner nor the rounds
  // won.
  rig.knockOut(0);
  EXPECT_EQ(f.stats.winner, 0);
  EXPECT_EQ(f.score(0).rounds, 1);
  EXPECT_EQ(f.score(1).rounds, 0);
  EXPECT_EQ(f.winner(), 0);
}

TEST(Match, TheFinalOpponentFallsWithoutFinishers) {
  FightSetup setup;
  setup.robots = {0, kRobotDezu};
  setup.pilots = {classicPilot(3), classicPilot(kFinalPilot)};
  setup.human = {true, false};
  setup.onePlayer = true;
  setup.rules.rounds = 0;
  MatchRig rig(setup);
  Fight& f = *rig.fight;
  rig.untilFighting();
  rig.knockOut(1);
  EXPECT_EQ(f.winner(), 0);
  EXPECT_EQ(f.robot(0).har->state, STATE_DONE) << "no finishers against the final opponent";
  EXPECT_EQ(f.robot(1).animationId(), kMoveFinalDefeat);
  // The final pilot's bit, 2 << 10, goes to player 1's mask.
  EXPECT_EQ(f.beaten, (std::array<int, 2>{2 << kFinalPilot, 0}));

  // Any other loser leaves the winner in VICTORY.
  FightSetup other = setup;
  // Same pilot, robot 3: the ordinary defeat and VICTORY come back, so the pilot alone does not
  // remove the finishers.
  other.robots = {0, 3};
  MatchRig rig2(other);
  rig2.untilFighting();
  rig2.knockOut(1);
  EXPECT_EQ(rig2.fight->robot(0).har->state, STATE_VICTORY);
  EXPECT_EQ(rig2.fight->robot(1).animationId(), kMoveDefeat);
}

TEST(Match, StatisticsAtTheEnd) {
  // 2 << 3 = 16.
  EXPECT_EQ(beatenOpponentBit(3, 0), 16);
  // Pilot 31 leaves no bit: player 2's win still marks 1, player 1's marks 0.
  EXPECT_EQ(beatenOpponentBit(31, 1), 1) << "no bit left: player 2's win still marks";
  EXPECT_EQ(beatenOpponentBit(31, 0), 0);

  FightStats s;
  s.hitsLanded = {4, 0};
  s.totalAttacks = {6, 3};
  // Player 1's hits cost the opponent 200 − 50 = 150 health: 150 / 4 = 37.5. The ratio 4 / 6 is
  // kept as 66. Player 2 landed no hits: 0 for both figures.
  finishFightStats(s, {100, 200}, {100, 50});
  EXPECT_EQ(s.averageDamage, (std::array<double, 2>{37.5, 0}));
  EXPECT_EQ(s.hitMissRatio, (std::array<double, 2>{66, 0}));

  // A whole match fills the winner's health.
  FightSetup one;
  one.rules.rounds = 0;
  MatchRig rig(one);
  Fight& f = *rig.fight;
  rig.untilFighting();
  f.robot(0).har->health -= 7;
  rig.knockOut(1);
  rig.untilNextRound();
  ASSERT_TRUE(f.ended());
  // stats.hp is the winner's health at the end, 7 below its maximum.
  EXPECT_EQ(f.stats.hp, f.robot(0).har->healthMax - 7);
  EXPECT_EQ(f.stats.maxHp, f.robot(0).har->healthMax);

  // A simulated tournament fight counts no win.
  FightSetup sim = one;
  // A simulated fight still runs to its end, but it adds no win to the score.
  sim.rules.sim = true;
  MatchRig simRig(sim);
  simRig.untilFighting();
  simRig.knockOut(1);
  simRig.untilNextRound();
  ASSERT_TRUE(simRig.fight->ended());
  EXPECT_EQ(simRig.fight->score(0).wins, 0);
}

TEST(Match, TheChecksumCoversTheMatch) {
  MatchRig a, b;
  EXPECT_EQ(a.fight->checksum(), b.fight->checksum());
  // Only a score changes here: the match part of the checksum must see it.
  b.fight->score(0).hit(400);
  EXPECT_NE(a.fight->checksum(), b.fight->checksum());
  MatchRig c;
  c.fight->tick({NEUTRAL, NEUTRAL});
  MatchRig d;
  d.fight->tick({NEUTRAL, NEUTRAL});
  EXPECT_EQ(c.fight->checksum(), d.fight->checksum());
  // The match state is mixed in after the world's own checksum, so the two values differ.
  EXPECT_NE(c.fight->checksum(), c.fight->world().checksum()) << "the match state is hashed on top";
}

}  // namespace
}  // namespace icx::engine
