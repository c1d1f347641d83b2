// SOUNDS.DAT sound effects (recognised by its header: a 0 word, then the header's size).
#include <cstdio>
#include <string>

#include "format.h"
#include "formats/sounds.h"

using namespace icx::formats;

namespace {

// Assembles a little-endian 32-bit value from the four bytes starting at `at`, so bytes 10 00 00
// 00 give 16. It does no bounds check, so the caller must make sure at + 3 is inside the data.
uint32_t word(icxtool::Data d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// A cut-off file is still recognised, so that check reports where it ends.
bool sniffSounds(icxtool::Data d) {
  if (d.size() < 8) return false;
  uint32_t headerSize = word(d, 4);
  // The first word must be 0, and the header size in the second word must be between 8 and 1 MiB
  // and a multiple of 4: a header size of 12 passes, while 10 or 4 fails.
  return word(d, 0) == 0 && headerSize >= 8 && headerSize % 4 == 0 && headerSize <= (1u << 20);
}

std::string checkSounds(icxtool::Data d) {
  auto sounds = parseSounds(d);
  size_t present = 0, samples = 0;
  double seconds = 0;
  for (const auto& s : sounds) {
    // Empty slots still count in the total from sounds.size(), but add nothing to the present,
    // sample or duration totals.
    if (s.empty()) continue;
    ++present;
    samples += s.samples.size();
    // Each sound adds its sample count divided by rate(), so 22050 samples at a rate of 11025 add
    // 2.0 s.
    seconds += double(s.samples.size()) / s.rate();
  }
  char length[32];
  std::snprintf(length, sizeof length, "%.1f", seconds);
  return "SOUNDS.DAT, " + std::to_string(sounds.size()) + " sounds (" + std::to_string(present) + " present), " +
         std::to_string(samples) + " samples, " + length + " s";
}

nlohmann::ordered_json dumpSounds(icxtool::Data d) {
  auto sounds = parseSounds(d);
  nlohmann::ordered_json j;
  j["format"] = "sounds";
  j["headerSize"] = word(d, 4);
  j["count"] = sounds.size();
  auto& list = j["sounds"] = nlohmann::ordered_json::array();
  // Each record's offset is worked out from the sizes: the first starts at the header size.
  size_t offset = word(d, 4);
  for (size_t n = 0; n < sounds.size(); ++n) {
    const auto& s = sounds[n];
    nlohmann::ordered_json sj;
    sj["id"] = n;
    sj["offset"] = offset;
    sj["length"] = s.samples.size();
    if (!s.empty()) {
      sj["rateKey"] = s.rateKey;
      sj["rate"] = s.rate();
      // Integer division truncates, so 1000 samples at 3000 give 333 ms.
      sj["ms"] = s.samples.size() * 1000 / size_t(s.rate());
    }
    // Every record takes 2 bytes, and a non-empty one adds 1 more plus its sample count, so a
    // 100-sample sound at offset 8 puts the next record at 111.
    offset += 2 + (s.empty() ? 0 : 1 + s.samples.size());
    list.push_back(sj);
  }
  return j;
}

}  // namespace

ICXTOOL_FORMAT(sounds, {"sounds", "SOUNDS.DAT sound effects (recognised by its header)", {}, sniffSounds, checkSounds,
                        dumpSounds});
