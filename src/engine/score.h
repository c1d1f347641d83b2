#pragma once
// A player's points: hits, runs of consecutive hits, combos, the round and finisher bonuses, and the
// floating texts that carry a bonus into the total. A Score lives in the player's record for the
// whole game; the fight calls it from the robots' events and ticks it once per fight tick. The
// texts are part of the fight's state: a text still on screen holds the end of a round back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace icx::engine {

// Score difficulty: the computer's difficulty setting (PUNCHING_BAG 0 … ULTIMATE 6) in one-player
// matches, CHAMPION in two-player and network matches.
inline constexpr int kDifficultyChampion = 4;

inline constexpr std::array<double, 7> kScoreMultipliers = {0.2, 0.4, 0.6, 0.8, 1, 1.5, 2};
inline constexpr std::array<double, 7> kTournamentScoreMultipliers = {0, 0, 0.5, 0, 1, 1.5, 2};

// A bonus on its way into the total: it starts at (startX, startY) — startX is the centre the text
// was asked for — and flies to the total while `position` runs from 100 down past 0 (hundredths, so
// that every build counts the same number of steps).
struct ScoreText {
  std::string text;
  int points = 0;
  int startX = 0, startY = 0;
  int position = 100;
  int age = 0;
  bool operator==(const ScoreText&) const = default;
};

class Score {
 public:
  int32_t score = 0;  // wraps as a 32-bit number
  int rounds = 0;     // rounds won in this match
  int wins = 0;       // matches won since the last resetWins
  int health = 0;     // health percentage at the last round won
  int difficulty = kDifficultyChampion;
  bool tournament = false;  // the tournament multiplier table
  double stageMultiplier = 1;
  int consecutiveHits = 0, consecutiveHitScore = 0;
  int comboHits = 0, comboHitScore = 0;
  bool done = false, scrap = false, destruction = false;
  std::vector<ScoreText> texts;
  int32_t total = 0;  // the displayed total
  // Whether the player is human-controlled: only humans earn points for hits and the round bonuses
  // against the computer, and only their totals are drawn. See `FightSetup::human`.
  bool human = true;
  int x = 0, y = 0, direction = 1;  // where the robot stood at the last setPos

  // `multipliers`[`difficulty`] (1 out of range) × `stageMultiplier`.
  double multiplier() const;

  // A new match (`all`: a new game, the points too): rounds, runs, finisher state and texts cleared.
  void reset(bool all);
  void resetWins() { wins = 0; }
  void setDifficulty(int d) { difficulty = d; }
  void setTournamentMode(bool on) { tournament = on; }
  void setPos(int px, int py, int dir);

  // A hit worth `points` before the multiplier (0 for a computer player's hit, which still counts).
  void hit(int points);
  // The player was hit: a run of more than three consecutive hits becomes a text at (x, 130).
  void interrupt(int x);
  // The victim recovered: a combo of more than one hit becomes a text worth four times its points.
  void endCombo(int x);
  // The round's winner, a tick after the knock-out: the combo, then the run.
  void endRound(int x);
  // A round won by a human against the computer with `percentage` of its health left.
  void victory(int percentage);
  void setScrap() { scrap = true; }
  void setDestruction() { destruction = true; }
  // The finisher bonus, once a round: destruction replaces scrap.
  void setDone();
  void clearDone() { done = false; }
  void clearRuns();
  // One fight tick of the texts: each waits until the one before it is 50 ticks old, moves after
  // 25 ticks, and adds its points to the score once it arrives.
  void tick();
  // Whether the total is drawn (human players only), and whether texts are still on screen.
  bool render() const { return human; }
  bool onscreen() const { return !texts.empty(); }

 private:
  void addText(std::string text, int points, int startX, int startY);
  void add(int64_t points);
};

// "1,234,567"; a leading "-" for negative numbers.
std::string formatPoints(int64_t n);

// Where a text of `width` pixels is drawn for player `player` (0 or 1): its start (centred on the
// requested x, kept within 2 … 318 − width) moved toward the player's total by its position.
struct ScorePoint {
  int x = 0, y = 0;
  bool operator==(const ScorePoint&) const = default;
};
ScorePoint scoreTextPoint(const ScoreText& text, int width, int player);
// The total's anchor: player 1's left-aligned at (4, 32), player 2's right-aligned at (316, 32)
// within 155 pixels.
inline constexpr int kScoreTotalY = 32, kScoreTotalLeftX = 4, kScoreTotalRightX = 316, kScoreTotalWidth = 155;

}  // namespace icx::engine
