#pragma once
// Two robots in an arena, ticked from the players' actions: the deterministic core of a fight that
// the fight scene draws and the fight simulator runs headless. Rounds, hits and scores join it as
// the rules come in.
#include <array>
#include <cstdint>
#include <memory>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "engine/world.h"
#include "formats/bk.h"

namespace icx::engine {

inline constexpr int kArenaCount = 5;  // ARENA0.BK … ARENA4.BK
inline constexpr int kFirstArenaScene = 16;  // the scene id of ARENA0; the others follow

struct FightSetup {
  int arena = 0;
  std::array<int, 2> robots{0, 1};
  std::array<formats::Pilot, 2> pilots;
  uint32_t seed = 0;
  MatchSettings rules;
  bool tournament = false;
  std::array<bool, 2> wayDown{};  // the fire pit's lower level open for the player's robot
};

class Fight {
 public:
  // Loads the arena and both robot files from `assets` and places the robots for the first round:
  // player 1 at x 110 facing right, player 2 at x 210 facing left. Throws std::runtime_error naming
  // a missing or unreadable file.
  Fight(assets::AssetStore& assets, const FightSetup& setup);

  World& world() { return world_; }
  const World& world() const { return world_; }
  GameObject& robot(int player) { return *world_.robot(player); }
  const formats::BkFile& arena() const { return *bk_; }

  // One dynamic tick: nothing but the hit pause's countdown while it runs; otherwise the robots are
  // pushed apart, each gets its player's action (bits: 1 neutral, 2 kick, 4 punch, 8 up, 16 down,
  // 32 left, 64 right), and the objects tick.
  void tick(const std::array<int, 2>& actions);

 private:
  std::unique_ptr<formats::BkFile> bk_;  // before the world: its objects point into it
  World world_;
};

}  // namespace icx::engine
