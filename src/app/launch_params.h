#pragma once
// Launch parameters of the game page and the test hooks warp, seed and probe, parsed
// from the page address's query string into a plain record. The boot decides what they do.
//
// Rules (URLSearchParams semantics):
// - The text may start with "?"; a "#fragment" is cut off; pieces are split at "&", names and
//   values at the first "=", "+" and percent escapes are decoded (a malformed escape stays as it
//   is). Names are case-sensitive. For a repeated name the first occurrence counts. Unknown names
//   are ignored.
// - Flags (modtest, viewer, noaudio, ai, watch, training, nopause, nosetup, credits, import, warp, probe)
//   are on when the name is present, whatever the value.
// - A value that is malformed or out of its range leaves the parameter as if it were absent (its
//   default), and is listed in `rejected`; only `fight` is clamped (to 0..31).
//   Numbers are optional sign and decimal digits (surrounding blanks allowed); no value reaches an
//   int conversion unchecked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/scene_id.h"

namespace icx {

// What `t` asks a mod test to start with: any value other than the named ones is a fight.
enum class ModTestStart { FIGHT, TRAINING, SELECT, VS, ENDING, WATCH };

inline constexpr int kLastArenaNumber = game::kArenaEnd - game::kFirstArena - 1;
inline constexpr int kLastSceneId = game::kArenaEnd - 1;
inline constexpr int kMaxPilotOrRobot = 255;  // index range accepted for p1, p2, h1, h2

struct LaunchParams {
  std::optional<std::string> lang;  // language code: letters, digits, "-" and "_", 1..35 characters
  bool modtest = false;
  bool viewer = false;
  bool noaudio = false;
  std::optional<int> scene;  // scene id 1..47: a name of the scene enumeration (any letter case) or a number
  std::optional<int> fight;  // arena number, clamped to 0..31
  std::optional<int> p1;     // pilots and robots 0..255 (the boot checks them against what is loaded)
  std::optional<int> p2;
  std::optional<int> h1;
  std::optional<int> h2;
  bool ai = false;
  bool watch = false;
  bool training = false;
  std::optional<ModTestStart> t;
  bool nopause = false;
  bool nosetup = false;
  bool credits = false;
  bool import = false;  // open the import panel on purpose at start-up
  // Test hooks.
  bool warp = false;                   // sets GameState.warpSpeed
  std::optional<std::uint32_t> seed;   // fixes the match and presentation generators: 0..4294967295 or 0x + 1..8 hex digits
  bool probe = false;                  // enables the state probe for automated runs
  // Parameters given with an unusable value, as "name=value", for the boot to log.
  std::vector<std::string> rejected;

  // The fight's pilots and robots with their defaults (pilots 0 and 1, robots 0 and 5).
  int pilot1() const { return p1.value_or(0); }
  int pilot2() const { return p2.value_or(1); }
  int robot1() const { return h1.value_or(0); }
  int robot2() const { return h2.value_or(5); }
  // The first-run setup is skipped when scene, fight, training, credits or nosetup is given.
  bool skipsSetup() const { return scene || fight || training || credits || nosetup; }
};

LaunchParams parseLaunchParams(std::string_view query);

// The scene id of a name of the scene enumeration (INTRO ... VICTORY, ARENA0 ... ARENA8), in any
// letter case; NONE (switching to it quits) and unknown names give nothing.
std::optional<int> sceneIdFromName(std::string_view name);

// Decodes one query component: "+" is a blank, "%XX" a byte; other "%" stay as they are.
std::string decodeQueryComponent(std::string_view text);

}  // namespace icx
