// BK scene files, read strictly as the game reads its own files.
#include <string>

#include "format.h"
#include "formats/anim_json.h"
#include "formats/bk.h"

using namespace icx::formats;

namespace {

// Besides reading the scene, this parses every present animation string, so a malformed one fails
// the check. anims counts only occupied slots.
std::string checkBk(icxtool::Data d) {
  BkRaw bk = readBk(d);
  int anims = 0;
  for (const auto& a : bk.anims)
    if (a) {
      ++anims;
      parseAnimation(a->animation.animString);
    }
  return "BK scene " + std::to_string(bk.fileId) + ", " + std::to_string(bk.width) + "x" + std::to_string(bk.height) +
         ", " + std::to_string(anims) + " animations, " + std::to_string(bk.palettes.size()) + " palettes";
}

nlohmann::ordered_json dumpBk(icxtool::Data d) {
  BkRaw bk = readBk(d);
  nlohmann::ordered_json j;
  j["format"] = "bk";
  j["fileId"] = bk.fileId;
  j["width"] = bk.width;
  j["height"] = bk.height;
  // Only the number of palettes is dumped, not their colours.
  j["palettes"] = bk.palettes.size();
  j["soundTable"] = bk.soundTable;
  auto& anims = j["animations"] = nlohmann::ordered_json::array();
  for (int id = 0; id < kBkAnimSlots; ++id) {
    const auto& a = bk.anims[size_t(id)];
    if (!a) continue;
    nlohmann::ordered_json aj;
    aj["id"] = id;
    aj["chainHit"] = a->chainHit;
    aj["chainNoHit"] = a->chainNoHit;
    aj["probability"] = a->probability;
    aj["hazardDamage"] = a->hazardDamage;
    aj["footerString"] = a->footerString;
    // start is the animation's starting position. hitPoints is only the number of coordinates, not
    // the coordinates themselves.
    aj["start"] = {a->animation.startX, a->animation.startY};
    aj["animString"] = icxtool::animJson(a->animation.animString);
    aj["extraStrings"] = a->animation.extraStrings;
    aj["hitPoints"] = a->animation.coords.size();
    auto& sprites = aj["sprites"] = nlohmann::ordered_json::array();
    // For each sprite the dump gives position, size, index, the missing flag and its data size in
    // bytes; the pixels are not dumped.
    for (const auto& s : a->animation.sprites)
      sprites.push_back({{"pos", {s.posX, s.posY}}, {"size", {s.width, s.height}}, {"index", s.index},
                         {"missing", s.missing}, {"bytes", s.dataSize()}});
    anims.push_back(aj);
  }
  return j;
}

}  // namespace

// This format is matched by the .bk extension only, with no sniff.
ICXTOOL_FORMAT(bk, {"bk", "BK scene", {".bk"}, nullptr, checkBk, dumpBk});
