// AF robot files, read strictly as the game reads its own files.
#include <string>

#include "format.h"
#include "formats/af.h"
#include "formats/anim_json.h"

using namespace icx::formats;

namespace {

// Besides reading the file, this parses each present move's animation string, so a malformed
// string makes the check throw too. The count covers only occupied move slots.
std::string checkAf(icxtool::Data d) {
  AfRaw af = readAf(d);
  int moves = 0;
  for (const auto& m : af.moves)
    if (m) {
      ++moves;
      parseAnimation(m->animation.animString);
    }
  return "AF robot " + std::to_string(af.fighterId) + ", health " + std::to_string(af.health) + ", endurance " +
         std::to_string(af.endurance) + ", " + std::to_string(moves) + " moves";
}

nlohmann::ordered_json dumpAf(icxtool::Data d) {
  AfRaw af = readAf(d);
  nlohmann::ordered_json j;
  j["format"] = "af";
  j["fighterId"] = af.fighterId;
  j["endurance"] = af.endurance;
  j["health"] = af.health;
  j["forwardSpeed"] = af.forwardSpeed;
  j["reverseSpeed"] = af.reverseSpeed;
  j["jumpSpeed"] = af.jumpSpeed;
  j["fallSpeed"] = af.fallSpeed;
  j["aiProjectileYThreshold"] = af.aiProjectileYThreshold;
  j["soundTable"] = af.soundTable;
  // Moves are listed by slot index and empty slots are skipped, so the ids can have gaps.
  auto& moves = j["moves"] = nlohmann::ordered_json::array();
  for (int id = 0; id < kAfMoveSlots; ++id) {
    const auto& m = af.moves[size_t(id)];
    if (!m) continue;
    // points is multiplied by 400 in the dump, and damage comes from damageAmount. sprites gives
    // only the number of sprites, not their data.
    moves.push_back({{"id", id},
                     {"category", m->category},
                     {"moveString", m->moveString},
                     {"damage", m->damageAmount},
                     {"points", m->points * 400},
                     {"posConstraint", m->posConstraint},
                     {"playIfHit", m->playIfHit},
                     {"footerString", m->footerString},
                     {"sprites", m->animation.sprites.size()},
                     {"animString", icxtool::animJson(m->animation.animString)}});
  }
  return j;
}

}  // namespace

// There is no sniff, so AF files are found only through the .af extension.
ICXTOOL_FORMAT(af, {"af", "AF robot", {".af"}, nullptr, checkAf, dumpAf});
