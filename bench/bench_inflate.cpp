// Inflate throughput: our inflate against the system zlib on the same raw-deflate inputs. Prints
// MB/s of output for both and the ratio (ours / zlib). Figures only; nothing is asserted.
//   build/bin/bench_inflate [seconds per case, default 0.5]
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/inflate.h"
#include "formats/testing/fixtures.h"

using namespace icx::formats;
using Clock = std::chrono::steady_clock;

namespace {

// Calls run once untimed, then repeats it until `seconds` have passed; the do-while times at least
// one run. The result is outBytes times repetitions over elapsed time, in 1e6 bytes per second: 8
// MiB out, 10 runs in 0.5 s gives 8388608*10/0.5/1e6 ≈ 167.8 MB/s.
template <typename F>
double mbPerSecond(size_t outBytes, double seconds, F&& run) {
  run();  // warm up
  size_t reps = 0;
  auto start = Clock::now();
  double elapsed = 0;
  do {
    run();
    ++reps;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  return double(outBytes) * double(reps) / elapsed / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument each case gets 0.5 seconds; a non-numeric argument gives 0, which still times
  // one run after the warm-up.
  double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
  struct Case {
    const char* name;
    int kind;
    int level;
  };
  // kind selects the sample data named in each case, and level is the deflate level it is packed
  // with.
  const Case cases[] = {{"text, level 6", 0, 6},      {"text, level 9", 0, 9},   {"sprites, level 6", 2, 6},
                        {"random, level 6", 1, 6},    {"zeros, level 6", 3, 6},  {"text, level 1", 0, 1}};
  // 8 << 20 is 8 MiB, the unpacked size every case must reproduce exactly.
  const size_t size = 8 << 20;
  std::printf("%-18s %10s %12s %12s %7s\n", "input (8 MiB)", "packed", "ours MB/s", "zlib MB/s", "ratio");
  double logSum = 0;
  for (const Case& c : cases) {
    auto data = testing::sampleData(size, c.kind, 11);
    auto packed = testing::deflateRaw(data, c.level);
    std::vector<uint8_t> out;
    double ours = mbPerSecond(size, seconds, [&] {
      // A failed inflate or a short output aborts the program, so a wrong result is never reported
      // as a speed.
      if (inflateRaw(packed, out, size).status != InflateStatus::kDone || out.size() != size) std::abort();
    });
    std::vector<uint8_t> zout(size);
    double ref = mbPerSecond(size, seconds, [&] {
      z_stream z{};
      // Window bits of -15 make zlib read raw deflate with no header, the same input inflateRaw
      // gets.
      inflateInit2(&z, -15);
      z.next_in = packed.data();
      z.avail_in = uInt(packed.size());
      z.next_out = zout.data();
      z.avail_out = uInt(zout.size());
      if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
      inflateEnd(&z);
    });
    // Both outputs are checked against the original only after timing, so the comparison is not
    // part of the figures.
    if (out != data || zout != data) std::abort();
    std::printf("%-18s %10zu %12.1f %12.1f %7.2f\n", c.name, packed.size(), ours, ref, ours / ref);
    // The exp of the mean log ratio is the geometric mean, where one very fast or slow case weighs
    // no more than the others.
    logSum += std::log(ours / ref);
  }
  std::printf("geometric mean ratio (ours / zlib): %.2f\n", std::exp(logSum / double(std::size(cases))));
  return 0;
}
