// Pilot records (".pilot"): 43 bytes are the player part of a save, 428 bytes the whole record,
// anything else a tournament enemy (scrambled record and quotes).
#include <string>

#include "format.h"
#include "formats/pilot_json.h"

using namespace icx::formats;

namespace {

struct Loaded {
  Pilot pilot;
  const char* form;
};

Loaded load(icxtool::Data d) {
  Loaded l;
  ByteReader r(d);
  if (d.size() == kPilotPlayerSize) {
    l.pilot.loadPlayer(r);
    l.form = "player part";
  } else if (d.size() == kPilotRecordSize) {
    l.pilot.loadFull(r);
    l.form = "full record";
  } else {
    l.pilot.loadTrnPilot(r);
    l.form = "tournament enemy";
  }
  return l;
}

std::string checkPilot(icxtool::Data d) {
  Loaded l = load(d);
  return std::string("pilot ") + l.form + " \"" + l.pilot.name + "\", robot " + std::to_string(l.pilot.harId);
}

nlohmann::ordered_json dumpPilot(icxtool::Data d) {
  Loaded l = load(d);
  nlohmann::ordered_json j;
  j["format"] = "pilot";
  j["form"] = l.form;
  j["pilot"] = icxtool::pilotJson(l.pilot, d.size() == kPilotPlayerSize);
  return j;
}

}  // namespace

ICXTOOL_FORMAT(pilot, {"pilot", "pilot record (43-byte player part, 428-byte record or tournament enemy)", {".pilot"},
                       nullptr, checkPilot, dumpPilot});
