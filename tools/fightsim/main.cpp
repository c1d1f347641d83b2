// fightsim: a match of two robots in an arena, played headless from a script of actions under the
// match rules, until the match ends or the ticks run out.
//   fightsim [--arena N] [--h1 R] [--h2 R] [--p1 P] [--p2 P] [--seed N] [--ticks N]
//            [--script FILE] [--data DIR] [--trace [--trace-every N] [--fields]] [--events]
//            [--matches N] [RULES]
//   fightsim --try-moves [--data DIR]
// RULES: --rounds 1|3|5|7, --hazards on|off, --throw-range N, --jump-height N, --hit-pause N,
// --block-damage N, --vitality N, --knock-down none|kicks|punches|both, --rehit on|off,
// --defensive-throws on|off, --power1 N, --power2 N, --fight-mode normal|hyper, --tournament,
// --cpu 1|2 (that player scores as the computer), --difficulty 0-6 (the score multiplier).
// With --trace, one line per tick: the tick and the fight's checksum in hex (every N-th tick and the
// last with --trace-every; --fields adds the low 32 bits of each part's digest, "clock=… rand=…
// robot1=… robot2=… objects=… match=…", to find what differs). With --events, every
// robot event ("TICK NAME pP [move M] ..."), round end and the match end, one per line. Always,
// last, a JSON summary: ticks run, checksum, both robots' x, y, state, anim, health and endurance,
// winner (0 undecided, else 1 or 2), roundsWon, scores and fightStats (its winner a player index,
// -1 when the match was left undecided). --matches N plays the match N times over (a benchmark):
// only the last one reports.
// With --try-moves, every built-in robot's moves entered from their own input: a line per move
// skipped or not started, then "N of M moves start from their own input" (exit status 1 unless all).
#include <iostream>
#include <string>
#include <vector>

#include "fightsim.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  icx::fightsim::Options options;
  try {
    options = icx::fightsim::parseArguments(args);
  } catch (const std::exception& e) {
    std::cerr << "fightsim: " << e.what() << "\n"
              << "usage: fightsim [--arena N] [--h1 R] [--h2 R] [--p1 P] [--p2 P] [--seed N] [--ticks N]\n"
                 "                [--script FILE] [--data DIR] [--trace [--trace-every N] [--fields]] [--events]\n"
                 "                [--matches N]\n"
                 "                [--rounds 1|3|5|7] [--hazards on|off] [--throw-range N] [--jump-height N]\n"
                 "                [--hit-pause N] [--block-damage N] [--vitality N]\n"
                 "                [--knock-down none|kicks|punches|both] [--rehit on|off]\n"
                 "                [--defensive-throws on|off] [--power1 N] [--power2 N]\n"
                 "                [--fight-mode normal|hyper] [--tournament] [--cpu 1|2] [--difficulty N]\n"
                 "       fightsim --try-moves [--data DIR]\n";
    return 1;
  }
  const int status = icx::fightsim::run(options, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
