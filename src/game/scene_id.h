#pragma once
// Scene ids. Ids 16 to 47 are arenas: arena id N uses arena number N − 16 and ARENA<N−16>.BK.
#include <string>

namespace icx::game {

// The numbers are fixed: the launch parameter `scene` takes them.
enum class SceneId : int {
  NONE = 0, INTRO = 1, OPENICX = 2, MENU = 3, END = 4, END1 = 5, END2 = 6, CREDITS = 7, MECHLAB = 8, VS = 9,
  MELEE = 10, NEWSROOM = 11, TRN_CUTSCENE = 12, SCOREBOARD = 13, LOBBY = 14, VICTORY = 15,
  ARENA0 = 16, ARENA1, ARENA2, ARENA3, ARENA4, ARENA5, ARENA6, ARENA7, ARENA8,
};
inline constexpr int kFirstArena = 16;
inline constexpr int kArenaEnd = 48;  // one past the last arena id

constexpr bool isArena(SceneId id) { return int(id) >= kFirstArena && int(id) < kArenaEnd; }
// The scene of arena number `arena` (0..31).
constexpr SceneId arenaScene(int arena) { return SceneId(kFirstArena + arena); }
// The member name ("INTRO", "ARENA3"); ids without a name print as their number.
std::string sceneName(SceneId id);
// The BK file a scene id uses by default; empty when it has none (NONE, OPENICX, LOBBY, TRN_CUTSCENE).
std::string defaultBkFile(SceneId id);

}  // namespace icx::game
