// ALTPALS.DAT: 11 palettes of 6-bit colours.
#include <string>

#include "format.h"
#include "formats/palette.h"

using namespace icx::formats;

namespace {

// readAltPalettes runs first, so its own errors come before this size check. Any length other than
// 11 × 768 = 8448 bytes is then rejected, even if the reader accepted it.
std::vector<Palette> read(icxtool::Data d) {
  auto pals = readAltPalettes(d);
  if (d.size() != 11 * 768) throw FormatError("ALTPALS.DAT holds " + std::to_string(d.size()) + " bytes (8448 expected)");
  return pals;
}

nlohmann::ordered_json dumpAltpals(icxtool::Data d) {
  auto pals = read(d);
  nlohmann::ordered_json j;
  j["format"] = "altpals";
  // Only palette 0 is dumped, as 16 ramps of 16 entries. Ramp n holds entries 16n to 16n+15; for
  // example, ramp 2 holds entries 32–47.
  auto& ramps = j["ramps"] = nlohmann::ordered_json::array();  // palette 0's 16 robot colour ramps
  for (int n = 0; n < 16; ++n) {
    auto ramp = nlohmann::ordered_json::array();
    for (int i = 16 * n; i < 16 * n + 16; ++i) ramp.push_back({pals[0].r(i), pals[0].g(i), pals[0].b(i)});
    ramps.push_back(ramp);
  }
  return j;
}

// Size alone decides the match, which is why the registration lists no extension.
bool sniffAltpals(icxtool::Data d) { return d.size() == 8448; }

}  // namespace

ICXTOOL_FORMAT(altpals, {"altpals", "ALTPALS.DAT palettes (recognised by its size)", {}, sniffAltpals,
                         [](icxtool::Data d) {
                           read(d);
                           return std::string("ALTPALS.DAT, 11 palettes");
                         },
                         dumpAltpals});
