/*
 * Implements Score's scoring. A hit adds its multiplied points at once and grows two counters: a
 * run that interrupt ends and a combo that endCombo ends. Ends of runs and combos, victories and
 * finishers queue ScoreTexts instead of adding points. tick moves those texts and adds each one's
 * points when it arrives. hit, tick and reset copy score into total.
 */
#include "engine/score.h"

#include <algorithm>

#include "core/numeric.h"

namespace icx::engine {

namespace {

constexpr int kRunTextY = 130;
constexpr int kBonusTextX = 160, kBonusTextY = 100;
constexpr int kTextWaitTicks = 50;  // behind the text before it
constexpr int kTextMoveAfter = 25;
constexpr int kRoundBonus = 200000;
constexpr int kDestructionBonus = 200000;
constexpr int kScrapBonus = 100000;

}  // namespace

// With the tournament table at difficulty 2 and stage 1 this gives 0.5; difficulty 7 or -1 gives
// 1.
double Score::multiplier() const {
  const auto& table = tournament ? kTournamentScoreMultipliers : kScoreMultipliers;
  const double m = difficulty >= 0 && size_t(difficulty) < table.size() ? table[size_t(difficulty)] : 1;
  return m * stageMultiplier;
}

void Score::reset(bool all) {
  if (all) score = 0;
  rounds = 0;
  clearRuns();
  done = scrap = destruction = false;
  texts.clear();
  total = score;
}

void Score::setPos(int px, int py, int dir) {
  x = px;
  y = py;
  direction = dir;
}

// The sum is taken in 64 bits, then wrapped: 2147483000 + 1000 becomes -2147483296.
void Score::add(int64_t points) { score = core::toInt32(double(int64_t(score) + points)); }

void Score::hit(int points) {
  // Truncated: 999 × 0.2 = 199.8 gives 199.
  const int p = core::jsTrunc(points * multiplier());
  add(p);
  consecutiveHitScore += p;
  comboHitScore += p;
  consecutiveHits += 1;
  comboHits += 1;
  total = score;
}

void Score::addText(std::string text, int points, int startX, int startY) {
  texts.push_back({std::move(text), points, startX, startY});
}

void Score::interrupt(int atX) {
  // Only runs of four or more hits make a text, but the counters are cleared either way.
  if (consecutiveHits > 3) {
    std::string text = std::to_string(consecutiveHits) + " consecutive hits";  // always more than one
    if (consecutiveHitScore > 0) text += " " + formatPoints(consecutiveHitScore);
    addText(std::move(text), consecutiveHitScore, atX, kRunTextY);
  }
  consecutiveHits = consecutiveHitScore = 0;
}

void Score::endCombo(int atX) {
  if (comboHits > 1) {
    // Seven hits of 400 give 4 × 2800 = 11,200.
    const int points = 4 * comboHitScore;
    std::string text = std::to_string(comboHits) + " hit combo";
    if (points > 0) text += " " + formatPoints(points);
    addText(std::move(text), points, atX, kRunTextY);
  }
  comboHits = comboHitScore = 0;
}

void Score::endRound(int atX) {
  // The combo text is queued ahead of the run text.
  endCombo(atX);
  interrupt(atX);
}

void Score::victory(int percentage) {
  wins += 1;
  health = percentage;
  const double m = multiplier();
  if (percentage == 100) {
    const int points = core::jsTrunc(kRoundBonus * m);
    addText("perfect round " + formatPoints(points), points, kBonusTextX, kBonusTextY);
  }
  // At difficulty 5, 200000 × 1.5 × 37 / 100 gives 111,000.
  const int points = core::jsTrunc(kRoundBonus * m * percentage / 100);
  addText("vitality " + formatPoints(points), points, kBonusTextX, kBonusTextY);
}

void Score::setDone() {
  if (done) return;
  // Destruction is checked first, so it replaces scrap, but the scrap flag stays set and pays
  // after clearDone.
  if (destruction) {
    const int points = core::jsTrunc(kDestructionBonus * multiplier());
    addText("destruction bonus " + formatPoints(points), points, kBonusTextX, kBonusTextY);
    destruction = false;
    done = true;
  } else if (scrap) {
    const int points = core::jsTrunc(kScrapBonus * multiplier());
    addText("scrap bonus " + formatPoints(points), points, kBonusTextX, kBonusTextY);
    scrap = false;
    done = true;
  }
}

void Score::clearRuns() { consecutiveHits = consecutiveHitScore = comboHits = comboHitScore = 0; }

void Score::tick() {
  for (size_t i = 0; i < texts.size();) {
    if (i > 0 && texts[i - 1].age < kTextWaitTicks) break;  // and every text after it waits too
    ScoreText& t = texts[i];
    // The age is checked before it is incremented, so a text moves from its 27th tick and passes 0
    // on its 127th.
    if (t.age > kTextMoveAfter) t.position -= 1;
    t.age += 1;
    if (t.position < 0) {
      add(t.points);
      total = score;
      // There is no increment here, because the next text has moved down to index i.
      texts.erase(texts.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

std::string formatPoints(int64_t n) {
  const bool negative = n < 0;
  // Negating in unsigned arithmetic also works for the most negative int64_t.
  const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each group of three digits counted from the right.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

ScorePoint scoreTextPoint(const ScoreText& text, int width, int player) {
  // std::max keeps the upper bound at least 2 when the text is wider than 316 pixels.
  const int startX = std::clamp(text.startX - width / 2, 2, std::max(2, 318 - width));
  const int totalX = player == 0 ? kScoreTotalLeftX : kScoreTotalRightX - width;
  const double f = text.position / 100.0;
  // At position 50 the point is halfway: x = 4 + (140 − 4) × 0.5 = 72.
  return {core::jsTrunc(totalX + (startX - totalX) * f), core::jsTrunc(kScoreTotalY + (text.startY - kScoreTotalY) * f)};
}

}  // namespace icx::engine
