// libFuzzer target: parseAnimation on arbitrary text, with the script's invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/anim_script.h"
#include "formats/errors.h"
#include "formats/fuzz/fuzz_check.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

// Parses the input as animation text. Only the decode error may escape, and a parsed script must
// keep its frames, starts and totals consistent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  AnimationScript s;
  try {
    s = parseAnimation(text);
  } catch (const FormatError& e) {
    check(std::string_view(e.what()).starts_with("Failed to decode animation string '"), "parse text", e.what());
    return 0;
  }
  check(s.starts.size() == s.frames.size(), "starts");
  int64_t total = 0;
  for (size_t i = 0; i < s.frames.size(); ++i) {
    const auto& f = s.frames[i];
    check(f.sprite >= 0 && f.sprite <= 25, "sprite");
    check(f.tickLen >= -32768 && f.tickLen <= 32767, "tickLen");
    // Each frame's start must equal the sum of the tick lengths before it, and totalTicks must
    // equal the sum of all of them. The sum is kept in int64_t.
    check(s.starts[i] == total, "start");
    total += f.tickLen;
    for (const auto& t : f.tags) {
      check(t.key < kTagCount || t.key == INVALID, "tag key");
      check(f.has(t.key), "has");
    }
  }
  check(s.totalTicks == total, "total");
  // Probes the lookups at the ends of the timeline, before its start and past its end.
  // frameIndexAt must stay within −1 … frameCount − 1.
  for (int64_t t : {int64_t(-1), int64_t(0), total / 2, total - 1, total, total + 1}) {
    int i = s.frameIndexAt(t);
    check(i >= -1 && i < s.frameCount(), "frameIndexAt");
    s.nextFrameWithSprite(0, t);
    s.nextFrameWithTag(S, t);
  }
  s.lastFrameSprite();
  FrameCursor c;
  c.load(&s);
  // The step depends on the input size and is negative for inputs under 3 bytes.
  c.advance(int64_t(size) - 3);
  c.frameChanged();
  c.get(S);
  return 0;
}
