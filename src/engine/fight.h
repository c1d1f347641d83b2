#pragma once
// Two robots in an arena, ticked from the players' actions: the deterministic core of a match that
// the fight scene draws and the fight simulator runs headless. Besides the tick it holds the rules
// of a match: the round states (ready, fighting, over), the banners and round markers that pace
// them, the arena's hazards, the scores and statistics fed by the robots' events, how a round and
// the match are decided, the finishers' bonuses, and the next round.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assets/asset_store.h"
#include "engine/har.h"
#include "engine/score.h"
#include "engine/world.h"
#include "formats/bk.h"

namespace icx::engine {

inline constexpr int kArenaCount = 5;  // ARENA0.BK … ARENA4.BK
inline constexpr int kFirstArenaScene = 16;  // the scene id of ARENA0; the others follow

// Round states.
inline constexpr int kRoundStart = 0, kRoundFighting = 1, kRoundOver = 2;
inline constexpr int kReadyDelay = 30;  // ticks before the round banner; fighting starts 60 later
inline constexpr int kEndDelay = 80;    // ticks after the knock-out; the next round or the end 30 later

// The final opponent of the one-player ladder: pilot DERUVURIV on robot DEZU. Beating it leaves no
// finishers, and it falls with its own defeat animation.
inline constexpr int kFinalPilot = 10;

class Hasher;  // checksum.cpp

// A named part of the fight's state and its digest: where two runs part ways.
struct ChecksumPart {
  const char* name;
  uint64_t value;
};

struct FightSetup {
  int arena = 0;
  std::array<int, 2> robots{0, 1};
  std::array<formats::Pilot, 2> pilots;
  uint32_t seed = 0;
  MatchSettings rules;
  bool tournament = false;
  std::array<bool, 2> wayDown{};  // the fire pit's lower level open for the player's robot
  // Human-controlled players. A player is human when a person drives its robot: keyboard, gamepad
  // or touch pad on this machine, or the peer of a network match; a replay keeps the kind the
  // recording gives each player (a recorded computer player stays a computer). Only the computer
  // opponent is not human. Humans earn points for their hits, and the round bonuses go to a human
  // who beats the computer.
  std::array<bool, 2> human{true, true};
  // A one-player match (against the computer): the "you win" banner when player 2 loses, "you
  // lose" when player 1 does (a two-player match always shows "you win"), and the winner's
  // beaten-opponents mask.
  bool onePlayer = false;
  // A mod's arena: its hazards roll (next value >>> 8) mod probability instead of rand(probability).
  bool modArena = false;
  // The fire pit without its globes: its hazard animation 0 never starts.
  bool noGlobes = false;
  // The robots act from the first tick, with no rounds, hazards or round end: set pieces of tools
  // and tests that look at one move or one hit.
  bool freePlay = false;
  // The players' scores (their records keep them for the whole game); null: the fight keeps its own.
  std::array<Score*, 2> scores{};
};

// What a match tells the presentation around it. Both optional.
struct FightHooks {
  // The announcer: "ready", "round1" … "round7", "final", "fight", "ko", "perfect", "scrap",
  // "destruction", "youwin", "youlose", or "win-" and the winning robot's number.
  std::function<void(const std::string& name)> announce;
  // Every robot event, after the rules have taken it.
  std::function<void(const HarEvent& event)> event;
  // A round was decided (`round` from 0, `winner` 0 or 1); `matchDecided` when it decided the match.
  std::function<void(int round, int winner, bool matchDecided)> roundOver;
};

class Fight {
 public:
  // Loads the arena and both robot files from `assets` and places the robots for the first round:
  // player 1 at x 110 facing right, player 2 at x 210 facing left. Throws std::runtime_error naming
  // a missing or unreadable file.
  Fight(assets::AssetStore& assets, const FightSetup& setup);
  Fight(const Fight&) = delete;
  Fight& operator=(const Fight&) = delete;

  World& world() { return world_; }
  const World& world() const { return world_; }
  GameObject& robot(int player) { return *world_.robot(player); }
  const GameObject& robot(int player) const { return *const_cast<World&>(world_).robot(player); }
  const formats::BkFile& arena() const { return *bk_; }

  // One dynamic tick: nothing but the hit pause's countdown while it runs; otherwise the robots are
  // pushed apart, the match rules run (round states, score texts, hazards), each robot gets its
  // player's action (bits: 1 neutral, 2 kick, 4 punch, 8 up, 16 down, 32 left, 64 right), and the
  // objects tick. Nothing after the match has ended.
  void tick(const std::array<int, 2>& actions);

  // --- the match
  int state() const { return state_; }
  int stateTicks() const { return stateTicks_; }
  int round() const { return round_; }
  int rounds() const { return rounds_; }  // 1, 3, 5 or 7
  // The winner (0 or 1) once the match is decided, else -1.
  int winner() const { return over_ ? winner_ : -1; }
  // The match is over and its end has been reached (the end delay after the last knock-out).
  bool ended() const { return ended_; }
  Score& score(int player) { return *scores_[size_t(player & 1)]; }
  const Score& score(int player) const { return *scores_[size_t(player & 1)]; }
  // The statistics (the fight's own; the owner copies them out).
  FightStats stats;
  // Pilot bits the players beat in this one-player match, for their beaten-opponents masks.
  std::array<int, 2> beaten{};
  FightHooks hooks;
  // Rounds needed to win: ceil(rounds / 2).
  int roundsToWin() const { return (rounds_ + 1) / 2; }
  // Gives up an undecided match (a run stopped early): the statistics' winner becomes -1.
  void abandon();

  // The world's checksum followed by the match's state: what peers and replays compare.
  uint64_t checksum() const;
  // Digests of the parts of the state, to name what differs: "clock" (tick and hit pause), "rand"
  // (the match generator), "robot1", "robot2" (each robot's object and record), "objects" (every
  // other object) and "match" (rounds, scores, statistics).
  std::array<ChecksumPart, 6> checksumParts() const;

 private:
  void onEvent(const HarEvent& e);
  void hitAccounting(int victim, const formats::MoveRecord* move);
  void roundEnd(int loser);
  void matchEnd();
  void nextRound();
  void placeRobots();
  void roundStartTick();
  void roundOverTick();
  void spawnHazards();
  GameObject* addBanner(int animId);
  void announce(const std::string& name);
  void hashMatch(Hasher& h) const;

  std::unique_ptr<formats::BkFile> bk_;  // before the world: its objects point into it
  World world_;
  FightSetup setup_;
  std::array<Score, 2> ownScores_;
  std::array<Score*, 2> scores_{};
  std::array<std::array<int, 4>, 2> markers_{};  // round marker object ids (0 none)

  int state_ = kRoundStart;
  int stateTicks_ = 0;
  int round_ = 0, rounds_ = 1;
  int winner_ = -1;
  bool over_ = false, ended_ = false;
  int winState_ = 0;  // 0 none, 1 show "you lose", 2 show "you win", 3 the banner is done
  bool bannerStarted_ = false;  // the round's win or lose banner
  int roundWinner_ = -1;
  bool roundOverPending_ = false;  // told to `hooks.roundOver` after the DEFEAT event itself
  bool finishing_ = false;
  int runsToScore_ = -1;
  int fightBannerIn_ = -1;  // ticks until the fight banner (-1 none)
};

// The bit a win adds to the winner's beaten-opponents mask: 2 << the loser's pilot id, or 1 when
// that is 0 and player 2 won.
int beatenOpponentBit(int loserPilotId, int winner);
// The end-of-match figures: average damage (the opponent's health lost per hit landed, single
// precision) and hit/miss ratio (percent of attacks that hit) per side, from the robots' health.
void finishFightStats(FightStats& stats, const std::array<int, 2>& healthMax, const std::array<int, 2>& health);

}  // namespace icx::engine
