#include "game/scene_id.h"

namespace icx::game {

namespace {
const char* const kNames[] = {"NONE", "INTRO",    "OPENICX",  "MENU",         "END",        "END1",
                              "END2", "CREDITS",  "MECHLAB",  "VS",           "MELEE",      "NEWSROOM",
                              "TRN_CUTSCENE", "SCOREBOARD", "LOBBY", "VICTORY"};
const char* const kBkFiles[] = {"",       "INTRO.BK",   "",         "MAIN.BK",  "END.BK",      "END1.BK",
                                "END2.BK", "CREDITS.BK", "MECHLAB.BK", "VS.BK", "MELEE.BK",    "NEWSROOM.BK",
                                "",       "MAIN.BK",    "",         "VS.BK"};
}  // namespace

std::string sceneName(int id) {
  if (id >= 0 && id < kFirstArena) return kNames[id];
  if (id >= ARENA0 && id <= ARENA8) return "ARENA" + std::to_string(id - kFirstArena);
  return std::to_string(id);
}

std::string defaultBkFile(int id) {
  if (id >= 0 && id < kFirstArena) return kBkFiles[id];
  if (isArena(id)) return "ARENA" + std::to_string(id - kFirstArena) + ".BK";
  return "";
}

}  // namespace icx::game
