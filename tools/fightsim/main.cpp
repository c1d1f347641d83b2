// fightsim: two robots in an arena, ticked headless from a script of actions.
//   fightsim [--arena N] [--h1 R] [--h2 R] [--p1 P] [--p2 P] [--seed N] [--ticks N]
//            [--script FILE] [--data DIR] [--trace]
//   fightsim --try-moves [--data DIR]
// With --trace, one line per tick: the tick and the world's checksum in hex. Always, last, a JSON
// summary: ticks, checksum, and both robots' x, y, state, anim, health and endurance.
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
                 "                [--script FILE] [--data DIR] [--trace]\n"
                 "       fightsim --try-moves [--data DIR]\n";
    return 1;
  }
  const int status = icx::fightsim::run(options, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
