#pragma once
// fightsim: two robots in an arena, run headless from a scripted list of actions.
//
// A script is text, one line per change of the players' actions: `TICK P1 P2`, each action `-`
// (nothing) or letters of `U D L R P K` (up, down, left, right, punch, kick), held from that tick until
// the next line's. `#` starts a comment; blank lines are skipped. Ticks must increase from line to line.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/match_settings.h"

namespace icx::fightsim {

// A line that does not parse: "script line N: what is wrong".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptLine {
  int64_t tick = 0;
  std::array<int, 2> actions{};  // action bits; 0 for `-`
  bool operator==(const ScriptLine&) const = default;
};

std::vector<ScriptLine> parseScript(std::string_view text);

// The actions a tick delivers, as a controller would from the keys the script holds: the held keys are
// those of the last line at or before the tick (none before the first line); punch and kick pass only
// on the tick they are pressed (held buttons are masked, so holding P through two lines is one press);
// a tick with nothing left is neutral (1), never 0.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptLine> lines) : lines_(std::move(lines)) {}
  std::array<int, 2> at(int64_t tick);  // ticks asked in increasing order, each once

 private:
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  std::array<int, 2> held_{};
  std::array<int, 2> heldBefore_{};
};

struct Options {
  int arena = 0;
  std::array<int, 2> robots{0, 1};
  std::array<int, 2> pilots{0, 1};
  uint32_t seed = 0;
  int64_t ticks = 1000;
  std::optional<std::string> scriptFile;
  std::optional<std::string> dataDir;  // none: the built-in set, generated in memory
  bool trace = false;
  int64_t traceEvery = 1;  // trace every n-th tick (and always the last)
  bool fields = false;     // trace lines name the parts' digests too
  bool events = false;
  int64_t matches = 1;  // the match played this many times over (a benchmark); the last one reports  // every robot event and round end, one per line
  bool tryMoves = false;
  engine::MatchSettings rules;  // the defaults of the game's menus
  bool tournament = false;
  // Players marked as the computer for scoring (their actions still come from the script). A human
  // player 1 against a computer player 2 is a one-player match.
  std::array<bool, 2> computer{};
  int difficulty = 4;  // the score multiplier's index (CHAMPION)
};

// Reads the command line (without the program name); throws std::invalid_argument with the message.
Options parseArguments(const std::vector<std::string>& args);

// --try-moves: every move with an input string of every built-in robot, entered with its own actions
// in the situation its start conditions need. Moves only chaining or `jn` can start are skipped.
struct TryMovesResult {
  int tried = 0, started = 0;
  std::vector<std::string> failures;  // one line per move that did not start
  std::vector<std::string> skipped;
};
TryMovesResult tryMoves(const Options& options);

// The whole run: prints the trace (if asked) and the JSON summary on `out`. Returns the exit status:
// 0, 2 for a script line that does not parse (its message alone on `out`), 1 for other failures
// (the message on `err`).
int run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace icx::fightsim
