// libFuzzer target: parseSounds, with a write → read oracle.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/fuzz/fuzz_check.h"
#include "formats/sounds.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Sound> sounds;
  try {
    sounds = parseSounds(ByteView(data, size));
  } catch (const FormatError& e) {
    std::string_view m = e.what();
    // Expected rejections are the fixed header text or a read-past-end message starting with "Read
    // of ".
    check(m == "SOUNDS.DAT: bad header" || m.starts_with("Read of "), "parseSounds text", m);
    return 0;
  }
  check(!sounds.empty(), "a file without sounds was accepted");
  // An accepted bank must have at least one sound, and none longer than kMaxSoundSamples.
  for (const auto& s : sounds) check(s.samples.size() <= kMaxSoundSamples, "an over-long sound was accepted");
  // Writing then parsing must give equal sounds, so writeSounds must keep every field parseSounds
  // reads.
  check(parseSounds(writeSounds(sounds)) == sounds, "sounds changed in a write-read cycle");
  return 0;
}
