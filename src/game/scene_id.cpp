/*
 * Turns scene ids into display names and default BK file names. Ids 0 to 15 are looked up in two
 * tables indexed by the id's number, and arena ids are computed from their offset past
 * kFirstArena.
 */
#include "game/scene_id.h"

namespace icx::game {

namespace {
// Indexed by the id's number, so the order has to follow the enum's, with 16 entries for ids 0 to
// 15.
const char* const kNames[] = {"NONE", "INTRO",    "OPENICX",  "MENU",         "END",        "END1",
                              "END2", "CREDITS",  "MECHLAB",  "VS",           "MELEE",      "NEWSROOM",
                              "TRN_CUTSCENE", "SCOREBOARD", "LOBBY", "VICTORY"};
// Parallel to kNames. An empty entry means the scene has no file of its own, and MENU and
// SCOREBOARD share one file, as do VS and VICTORY.
const char* const kBkFiles[] = {"",       "INTRO.BK",   "",         "MAIN.BK",  "END.BK",      "END1.BK",
                                "END2.BK", "CREDITS.BK", "MECHLAB.BK", "VS.BK", "MELEE.BK",    "NEWSROOM.BK",
                                "",       "MAIN.BK",    "",         "VS.BK"};
}  // namespace

std::string sceneName(SceneId id) {
  const int n = int(id);
  if (n >= 0 && n < kFirstArena) return kNames[n];
  // Only ARENA0 to ARENA8 get a name: id 20 prints "ARENA4", while id 30 falls through and prints
  // "30".
  if (id >= SceneId::ARENA0 && id <= SceneId::ARENA8) return "ARENA" + std::to_string(n - kFirstArena);
  return std::to_string(n);
}

std::string defaultBkFile(SceneId id) {
  const int n = int(id);
  if (n >= 0 && n < kFirstArena) return kBkFiles[n];
  // Unlike sceneName, this covers every arena id up to 47: id 30 gives "ARENA14.BK".
  if (isArena(id)) return "ARENA" + std::to_string(n - kFirstArena) + ".BK";
  return "";
}

}  // namespace icx::game
