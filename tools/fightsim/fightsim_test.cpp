#include "fightsim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace icx::fightsim {
namespace {

TEST(Script, ReadsLinesCommentsAndActions) {
  const auto lines = parseScript(
      "# a comment\n"
      "\n"
      "0 - R   # walk\r\n"
      "  12\tUR  DLK\n"
      "40 LR -");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (ScriptLine{0, {0, 64}}));
  EXPECT_EQ(lines[1], (ScriptLine{12, {8 | 64, 16 | 32 | 2}}));
  EXPECT_EQ(lines[2], (ScriptLine{40, {32 | 64, 0}}));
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
  for (size_t t = 0; t < expected.size(); ++t) EXPECT_EQ(p.at(int64_t(t)), expected[t]) << "tick " << t;
}

TEST(Arguments, RangesAndUnknownArguments) {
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

class FightsimRun : public ::testing::Test {
 protected:
  std::filesystem::path writeScript(const std::string& text) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "fightsim_script.txt";
    std::ofstream(path) << text;
    return path;
  }
  Options options(int64_t ticks) {
    Options o;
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
  Options o = options(120);
  o.trace = true;
  o.scriptFile = writeScript("0 R L\n60 - -\n").string();
  std::ostringstream out, err;
  ASSERT_EQ(run(o, out, err), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 121u);
  EXPECT_EQ(lines[0].substr(0, 2), "0 ");
  EXPECT_EQ(lines[119].substr(0, 4), "119 ");
  EXPECT_EQ(lines[119].size(), 4u + 16u);
  const auto summary = nlohmann::json::parse(lines.back());
  EXPECT_EQ(summary["ticks"], 120);
  EXPECT_EQ(summary["checksum"], lines[119].substr(4));
  ASSERT_EQ(summary["robots"].size(), 2u);
  for (const char* key : {"x", "y", "state", "anim", "health", "endurance"})
    EXPECT_TRUE(summary["robots"][0].contains(key)) << key;
  // The players walked toward each other for 60 ticks, then let go and stand (state 1, move 11).
  EXPECT_GT(summary["robots"][0]["x"].get<double>(), 110);
  EXPECT_LT(summary["robots"][1]["x"].get<double>(), 210);
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(summary["robots"][p]["state"], 1) << p;
    EXPECT_EQ(summary["robots"][p]["anim"], 11) << p;
  }

  std::ostringstream again;
  ASSERT_EQ(run(o, again, err), 0);
  EXPECT_EQ(again.str(), out.str());
}

// Every move of every built-in robot that input can start starts from its own actions.
TEST_F(FightsimRun, EveryBuiltInMoveStartsFromItsOwnInput) {
  Options o = options(0);
  o.tryMoves = true;
  const TryMovesResult r = tryMoves(o);
  EXPECT_EQ(r.failures, std::vector<std::string>{});
  EXPECT_EQ(r.started, r.tried);
  EXPECT_GT(r.tried, 11 * 10);
  // The fire-and-ice moves enter only through their chaining window.
  EXPECT_EQ(r.skipped.size(), 11u);
  std::ostringstream out, err;
  EXPECT_EQ(run(o, out, err), 0);
  EXPECT_NE(out.str().find(std::to_string(r.tried) + " of " + std::to_string(r.tried) +
                           " moves start from their own input\n"),
            std::string::npos);
}

TEST_F(FightsimRun, MissingFilesAreReportedNotCrashedOn) {
  Options o = options(10);
  o.dataDir = (std::filesystem::path(::testing::TempDir()) / "no-such-folder").string();
  std::ostringstream out, err;
  EXPECT_EQ(run(o, out, err), 1);
  EXPECT_NE(err.str().find("cannot read"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace icx::fightsim
