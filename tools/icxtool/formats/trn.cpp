// TRN tournaments.
#include <string>

#include "format.h"
#include "formats/pilot_json.h"
#include "formats/text.h"
#include "formats/trn.h"

using namespace icx::formats;

namespace {

std::string checkTrn(icxtool::Data d) {
  // readTrn is given an empty second argument, and every value it cannot read surfaces as its
  // exception, which the caller reports.
  Tournament t = readTrn(d, "");
  // The summary uses the first locale's title, and passes the BK and PIC names through
  // sanitizeUtf8 before they go into the text.
  return "TRN tournament " + std::to_string(t.tournamentId) + " \"" + t.locales[0].title + "\", " +
         std::to_string(t.enemies.size()) + " enemies, BK " + sanitizeUtf8(t.bkName) + ", PIC " + sanitizeUtf8(t.picFile);
}

nlohmann::ordered_json dumpTrn(icxtool::Data d) {
  Tournament t = readTrn(d, "");
  nlohmann::ordered_json j;
  j["format"] = "trn";
  j["tournamentId"] = t.tournamentId;
  j["bkName"] = sanitizeUtf8(t.bkName);
  j["picFile"] = sanitizeUtf8(t.picFile);
  j["winningsMultiplier"] = t.winningsMultiplier;
  j["registrationFee"] = t.registrationFee;
  j["assumedInitialValue"] = t.assumedInitialValue;
  j["unknownA"] = t.unknownA;
  j["unknownB"] = t.unknownB;
  auto& enemies = j["enemies"] = nlohmann::ordered_json::array();
  // Each enemy pilot is written through the shared pilotJson, so pilots look the same in every
  // format that dumps them.
  for (const auto& p : t.enemies) enemies.push_back(icxtool::pilotJson(p));
  auto& locales = j["locales"] = nlohmann::ordered_json::array();
  for (const auto& l : t.locales) {
    nlohmann::ordered_json lj;
    lj["title"] = l.title;
    lj["description"] = l.description;
    // "visible" holds the description with its markup stripped, and "markup" below holds the
    // values read from that markup.
    lj["visible"] = l.strippedDescription;
    lj["markup"] = {{"width", l.descWidth}, {"center", l.descCenter}, {"vmove", l.descVmove},
                    {"size", l.descSize},   {"color", l.descColor}};
    // The logo becomes a two-element array of width, then height.
    lj["logo"] = {l.logo.width, l.logo.height};
    lj["endTexts"] = l.endTexts;
    locales.push_back(lj);
  }
  return j;
}

}  // namespace

// No sniff function is passed, so this format offers only its ".trn" extension.
ICXTOOL_FORMAT(trn, {"trn", "TRN tournament", {".trn"}, nullptr, checkTrn, dumpTrn});
