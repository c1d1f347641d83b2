/*
 * Tests the script parser, ScriptPlayer's per-tick actions and the argument parser on their own,
 * then whole runs through run() against the generated data folder: traces, summaries, full
 * matches, hazards, sampled fields, the move try-out and missing files. The FightsimRun fixture
 * gives each test its own script file and options that point at that folder.
 */
#include "fightsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace icx::fightsim {
namespace {

TEST(Script, ReadsLinesCommentsAndActions) {
  // Covers a comment line, a blank line, a CR LF ending after a comment, leading blanks and tabs,
  // and a last line with no newline.
  const auto lines = parseScript(
      "# a comment\n"
      "\n"
      "0 - R   # walk\r\n"
      "  12\tUR  DLK\n"
      "40 LR -");
  ASSERT_EQ(lines.size(), 3u);
  // '-' is 0 and R is 64; the comment and the CR are gone.
  EXPECT_EQ(lines[0], (ScriptLine{0, {0, 64}}));
  // UR is 8|64 and DLK is 16|32|2.
  EXPECT_EQ(lines[1], (ScriptLine{12, {8 | 64, 16 | 32 | 2}}));
  EXPECT_EQ(lines[2], (ScriptLine{40, {32 | 64, 0}}));
  // Empty text and comment-only text both give no lines.
  EXPECT_TRUE(parseScript("").empty());
  EXPECT_TRUE(parseScript("# only\n\n").empty());
}

TEST(Script, LinesThatDoNotParseNameTheirNumberAndTheFault) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"too few fields", "0 R\n", "script line 1: expected TICK P1 P2, found 2 fields"},
      {"too many fields", "# x\n0 R L P\n", "script line 2: expected TICK P1 P2, found 4 fields"},
      {"tick not a number", "x R L\n", "script line 1: 'x' is not a tick (0 or more)"},
      {"negative tick", "-3 R L\n", "script line 1: '-3' is not a tick (0 or more)"},
      {"tick going back", "5 R L\n5 - -\n", "script line 2: tick 5 does not come after tick 5"},
      {"unknown letter", "0 RX -\n", "script line 1: 'RX' is not an action (- or letters of UDLRPK)"},
      {"lower case", "0 r -\n", "script line 1: 'r' is not an action (- or letters of UDLRPK)"},
      {"letter twice", "0 - PP\n", "script line 1: 'PP' names P twice"},
      {"dash with letters", "0 -R -\n", "script line 1: '-R' is not an action (- or letters of UDLRPK)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseScript(c.text);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(Script, KeysAreHeldUntilTheNextLineAndButtonsPassOnlyWhenPressed) {
  // Lines at ticks 3, 5, 7, 8 and 9. The table gives at() for ticks 0 to 9, each called once and
  // in order.
  ScriptPlayer p(parseScript("3 R -\n5 DP L\n7 P LK\n8 - K\n9 P K\n"));
  const std::vector<std::array<int, 2>> expected = {
      {1, 1},            // 0: nothing held yet: neutral, never 0
      {1, 1},            // 1
      {1, 1},            // 2
      {64, 1},           // 3
      {64, 1},           // 4
      {16 | 4, 32},      // 5: P pressed
      {16, 32},          // 6: P held: masked
      {1, 32 | 2},       // 7: P still held (only the direction went), K pressed
      {1, 1},            // 8: P released; K held
      {4, 1},            // 9: P pressed again; K still held
  };
  // The calls must go in order, since each one updates the held-before state that the next depends
  // on.
  for (size_t t = 0; t < expected.size(); ++t) EXPECT_EQ(p.at(int64_t(t)), expected[t]) << "tick " << t;
}

TEST(Arguments, RangesAndUnknownArguments) {
  // Upper bounds at their limits: arena 4, robot 10, pilot 10 and the largest 32-bit seed.
  const Options o = parseArguments({"--arena", "4", "--h1", "10", "--h2", "0", "--p1", "10", "--seed", "4294967295",
                                    "--ticks", "5", "--trace", "--data", "d", "--script", "s"});
  EXPECT_EQ(o.arena, 4);
  EXPECT_EQ(o.robots, (std::array<int, 2>{10, 0}));
  EXPECT_EQ(o.pilots[0], 10);
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.ticks, 5);
  EXPECT_TRUE(o.trace);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.scriptFile, "s");
  EXPECT_FALSE(o.tryMoves);
  EXPECT_TRUE(parseArguments({"--try-moves"}).tryMoves);
  const std::vector<std::vector<std::string>> bad = {
      {"--arena", "5"}, {"--h1", "11"}, {"--h2", "-1"}, {"--p2", "11"}, {"--ticks"}, {"--seed", "1x"}, {"--fast"}};
  for (const auto& args : bad) EXPECT_THROW(parseArguments(args), std::invalid_argument) << args[0];
}

TEST(Arguments, MatchRules) {
  const Options o = parseArguments({"--rounds", "5", "--hazards", "off", "--throw-range", "300", "--jump-height", "80",
                                    "--hit-pause", "0", "--block-damage", "35", "--vitality", "400", "--knock-down",
                                    "punches", "--rehit", "on", "--defensive-throws", "on", "--power1", "8",
                                    "--power2", "0", "--fight-mode", "hyper", "--tournament", "--cpu", "2",
                                    "--difficulty", "6", "--events"});
  engine::MatchSettings m;
  // --rounds 5 is stored as 2, and hyper is fight mode 1, its index in the choice list.
  m.rounds = 2;
  m.hazards = false;
  m.throwRange = 300;
  m.jumpHeight = 80;
  m.hitPause = 0;
  m.blockDamage = 35;
  m.vitality = 400;
  m.knockDown = engine::KnockDown::PUNCHES;
  m.rehit = true;
  m.defensiveThrows = true;
  m.power1 = 8;
  m.power2 = 0;
  m.fightMode = 1;
  EXPECT_EQ(o.rules, m);
  EXPECT_TRUE(o.tournament);
  EXPECT_EQ(o.computer, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(o.difficulty, 6);
  EXPECT_TRUE(o.events);
  EXPECT_EQ(parseArguments({}).rules, engine::MatchSettings{}) << "the menus' defaults";

  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  // Exact messages: an even count fails the odd check, while 9 fails the range check first.
  const Bad bad[] = {
      {{"--rounds", "2"}, "--rounds takes 1, 3, 5 or 7"},
      {{"--rounds", "9"}, "--rounds takes a number from 1 to 7"},
      {{"--hazards", "yes"}, "--hazards takes off or on"},
      {{"--knock-down", "all"}, "--knock-down takes none, kicks, punches or both"},
      {{"--vitality", "0"}, "--vitality takes a number from 1 to 1000"},
      {{"--power1", "9"}, "--power1 takes a number from 0 to 8"},
      {{"--cpu", "3"}, "--cpu takes a number from 1 to 2"},
      {{"--fight-mode"}, "--fight-mode needs a value"},
  };
  for (const Bad& b : bad) {
    try {
      parseArguments(b.args);
      ADD_FAILURE() << b.args[0] << ": no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), b.message);
    }
  }
}

class FightsimRun : public ::testing::Test {
 protected:
  // Writes `text` to a file under gtest's temp dir, named after the current test, and returns its
  // path.
  std::filesystem::path writeScript(const std::string& text) {
    // One file per test: ctest runs the tests of this binary side by side.
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      (std::string("fightsim_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    std::ofstream(path) << text;
    return path;
  }
  Options options(int64_t ticks) {
    Options o;
    // Runs read their data files from the ICX_DATAGEN_SET_DIR folder.
    o.dataDir = ICX_DATAGEN_SET_DIR;
    o.ticks = ticks;
    return o;
  }
};

TEST_F(FightsimRun, AMalformedScriptPrintsOnlyItsMessageAndExitsWith2) {
  Options o = options(100);
  o.trace = true;
  o.scriptFile = writeScript("0 R -\n10 R\n").string();
  std::ostringstream out, err;
  EXPECT_EQ(run(o, out, err), 2);
  EXPECT_EQ(out.str(), "script line 2: expected TICK P1 P2, found 2 fields\n");
}

TEST_F(FightsimRun, TracesEveryTickAndEndsWithTheSummary) {
  Options o = options(210);
  o.trace = true;
  // The round starts 90 ticks in: the robots take no input before.
  o.scriptFile = writeScript("0 R L\n90 R L\n150 - -\n").string();
  std::ostringstream out, err;
  ASSERT_EQ(run(o, out, err), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // 210 trace lines, one for each tick 0 to 209, plus the summary.
  ASSERT_EQ(lines.size(), 211u);
  EXPECT_EQ(lines[0].substr(0, 2), "0 ");
  EXPECT_EQ(lines[209].substr(0, 4), "209 ");
  // "209 " followed by 16 hex digits.
  EXPECT_EQ(lines[209].size(), 4u + 16u);
  const auto summary = nlohmann::json::parse(lines.back());
  EXPECT_EQ(summary["ticks"], 210);
  // The summary's checksum equals the one traced for the last tick.
  EXPECT_EQ(summary["checksum"], lines[209].substr(4));
  ASSERT_EQ(summary["robots"].size(), 2u);
  for (const char* key : {"x", "y", "state", "anim", "health", "endurance"})
    EXPECT_TRUE(summary["robots"][0].contains(key)) << key;
  // The players walked toward each other for 60 ticks, then let go and stand (state 1, move 11).
  // Nobody was hit: the match is undecided and was left so.
  EXPECT_EQ(summary["winner"], 0);
  EXPECT_EQ(summary["roundsWon"], nlohmann::json::parse("[0, 0]"));
  // fightStats keeps -1 for no winner, while the top-level winner adds 1 to it.
  EXPECT_EQ(summary["fightStats"]["winner"], -1);
  EXPECT_GT(summary["robots"][0]["x"].get<double>(), 110);
  EXPECT_LT(summary["robots"][1]["x"].get<double>(), 210);
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(summary["robots"][p]["state"], 1) << p;
    EXPECT_EQ(summary["robots"][p]["anim"], 11) << p;
  }

  // A second run with the same options must give byte-identical output.
  std::ostringstream again;
  ASSERT_EQ(run(o, again, err), 0);
  EXPECT_EQ(again.str(), out.str());
}

// Player 1 walks in and punches and kicks until player 2 falls, round after round.
TEST_F(FightsimRun, PlaysAWholeMatchUnderTheRulesAndStopsAtItsEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int64_t ticks;
    int winner;
    const char* roundsWon;
    int statsWinner;
  };
  // --rounds 3 needs two round wins. The third case stops at 300 ticks, before any knock-out.
  const Case cases[] = {
      {"best of 3 against the computer", {"--rounds", "3", "--cpu", "2"}, 20000, 1, "[2, 0]", 0},
      {"one round", {"--rounds", "1", "--cpu", "2"}, 20000, 1, "[1, 0]", 0},
      {"stopped before the first knock-out: left undecided", {"--rounds", "3"}, 300, 0, "[0, 0]", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // hits.txt from ICX_FIGHTSIM_SCRIPTS drives player 1, and events are on so the event lines can
    // be checked.
    for (const char* a : {"--events", "--script", ICX_FIGHTSIM_SCRIPTS "/hits.txt", "--data", ICX_DATAGEN_SET_DIR})
      args.push_back(a);
    Options o = parseArguments(args);
    o.ticks = c.ticks;
    std::ostringstream out, err;
    ASSERT_EQ(run(o, out, err), 0) << err.str();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const auto summary = nlohmann::json::parse(lines.back());
    EXPECT_EQ(summary["winner"], c.winner);
    EXPECT_EQ(summary["roundsWon"], nlohmann::json::parse(c.roundsWon));
    const auto& stats = summary["fightStats"];
    EXPECT_EQ(stats["winner"], c.statsWinner);
    for (const char* key : {"finish", "hitsLanded", "totalAttacks", "averageDamage", "hitMissRatio", "arena", "plugText",
                            "sold", "winnings", "bonuses", "repairCost", "profit", "hp", "maxHp", "challenger"})
      EXPECT_TRUE(stats.contains(key)) << key;
    // Undecided runs play every tick, while decided ones stop early.
    if (c.winner == 0) {
      EXPECT_EQ(summary["ticks"], c.ticks);
      continue;
    }
    EXPECT_LT(summary["ticks"].get<int64_t>(), c.ticks) << "the run stops at the match end";
    // Only the human's hits score; the computer was never hit back.
    EXPECT_GT(summary["scores"][0].get<int64_t>(), 0);
    EXPECT_EQ(summary["scores"][1], 0);
    EXPECT_GT(stats["hitsLanded"][0].get<int>(), 0);
    EXPECT_GE(stats["totalAttacks"][0], stats["hitsLanded"][0]);
    EXPECT_EQ(stats["hp"], summary["robots"][0]["health"]);
    // The events: hits, knock-downs, the round ends, the match's end last.
    const auto has = [&](const std::string& text) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    };
    EXPECT_TRUE(has(" TAKE_HIT p2 move ")) << "hits name their move";
    EXPECT_TRUE(has(" LAND_HIT p1 move "));
    EXPECT_TRUE(has(" DEFEAT p2"));
    // Character 1 of "[2, 0]" is '2', so a best of 3 is decided in round 2 and a single round in
    // round 1.
    const std::string decidedIn = c.roundsWon[1] == '2' ? "2" : "1";
    EXPECT_TRUE(has(" ROUND_END round " + decidedIn + " winner p1 match decided"));
    ASSERT_GE(lines.size(), 2u);
    // MATCH_END is the line just before the summary and carries ticks - 1.
    EXPECT_EQ(lines[lines.size() - 2], std::to_string(summary["ticks"].get<int64_t>() - 1) + " MATCH_END winner p1");
  }
}

TEST_F(FightsimRun, HazardsFollowTheRule) {
  for (const char* hazards : {"on", "off"}) {
    // Arena 1 with no script for 5000 ticks; only the hazard rule differs between the two runs.
    Options o = parseArguments({"--arena", "1", "--events", "--hazards", hazards, "--data", ICX_DATAGEN_SET_DIR});
    o.ticks = 5000;
    std::ostringstream out, err;
    ASSERT_EQ(run(o, out, err), 0) << err.str();
    const bool hit = out.str().find(" HAZARD_HIT p") != std::string::npos;
    EXPECT_EQ(hit, std::string(hazards) == "on") << hazards;
  }
}

TEST_F(FightsimRun, SampledTracesNameThePartsOfTheState) {
  Options o = parseArguments({"--trace", "--trace-every", "100", "--fields"});
  o.dataDir = ICX_DATAGEN_SET_DIR;
  o.ticks = 210;
  std::ostringstream out, err;
  ASSERT_EQ(run(o, out, err), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u) << "ticks 99, 199, the last one, and the summary";
  EXPECT_EQ(lines[2].substr(0, 4), "209 ");
  std::istringstream fields(lines[0]);
  std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
  // The tick, the full checksum, then six name=value parts.
  ASSERT_EQ(f.size(), 8u);
  const char* names[] = {"clock=", "rand=", "robot1=", "robot2=", "objects=", "match="};
  // The parts appear in this order, each with 8 hex digits after its name.
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(f[i + 2].rfind(names[i], 0), 0u) << f[i + 2];
    EXPECT_EQ(f[i + 2].size(), std::string(names[i]).size() + 8) << "32 bits in hex";
  }
}

// Every move of every built-in robot that input can start starts from its own actions.
TEST_F(FightsimRun, EveryBuiltInMoveStartsFromItsOwnInput) {
  Options o = options(0);
  o.tryMoves = true;
  // tryMoves loads every arena and robot itself; options() supplies only the data folder.
  const TryMovesResult r = tryMoves(o);
  EXPECT_EQ(r.failures, std::vector<std::string>{});
  EXPECT_EQ(r.started, r.tried);
  // More than ten moves per robot on average across the eleven robots.
  EXPECT_GT(r.tried, 11 * 10);
  // The fire-and-ice moves enter only through their chaining window.
  EXPECT_EQ(r.skipped.size(), 11u);
  std::ostringstream out, err;
  // run reports the same try-out on out and exits 0 because every move started.
  EXPECT_EQ(run(o, out, err), 0);
  EXPECT_NE(out.str().find(std::to_string(r.tried) + " of " + std::to_string(r.tried) +
                           " moves start from their own input\n"),
            std::string::npos);
}

TEST_F(FightsimRun, MissingFilesAreReportedNotCrashedOn) {
  Options o = options(10);
  // readFile fails on the first file, so run returns 1 with the message on err and nothing on out.
  o.dataDir = (std::filesystem::path(::testing::TempDir()) / "no-such-folder").string();
  std::ostringstream out, err;
  EXPECT_EQ(run(o, out, err), 1);
  EXPECT_NE(err.str().find("cannot read"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace icx::fightsim
