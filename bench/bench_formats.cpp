// BK and AF parse throughput: build/bin/bench_formats prints MB/s of readBk and readAf over
// generated files (fixtures from the game's own writers).
#include <chrono>
#include <cstdio>
#include <vector>

#include "formats/af.h"
#include "formats/bk.h"
#include "formats/testing/game_fixtures.h"

using namespace icx::formats;
using Clock = std::chrono::steady_clock;

// Runs parse in batches of 20 until at least one second has passed, so the clock is read once per
// batch. The figure is bytes parsed over elapsed seconds, in decimal megabytes (1e6).
template <typename F>
void measure(const char* name, const std::vector<uint8_t>& bytes, F&& parse) {
  size_t rounds = 0, total = 0;
  auto start = Clock::now();
  double secs = 0;
  while (secs < 1.0) {
    for (int i = 0; i < 20; ++i) parse(bytes), total += bytes.size(), ++rounds;
    secs = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("%-6s %8zu bytes  %6zu parses  %8.1f MB/s\n", name, bytes.size(), rounds, double(total) / secs / 1e6);
}

// The BK fixture gets the 25 even slots 0 to 48 and the AF fixture moves 1 to 69. Each lambda
// returns one field of the parsed result.
int main() {
  std::vector<int> slots;
  for (int i = 0; i < 50; i += 2) slots.push_back(i);
  auto bk = writeBk(testing::sampleBk(8, slots, 3, 7));
  std::vector<int> moves;
  for (int i = 1; i < 70; ++i) moves.push_back(i);
  auto af = writeAf(testing::sampleAf(0, moves, 7));
  measure("readBk", bk, [](const auto& b) { return readBk(b).fileId; });
  measure("readAf", af, [](const auto& b) { return readAf(b).health; });
  return 0;
}
