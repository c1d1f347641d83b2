// PLAYERS.PIC and the four tournaments. Each tournament is described in content/tournaments/ (its
// header fields, logo, texts in English and German, pilots and end texts) and its pilots' photos
// in content/portraits/. Pilot ranks follow the order of the description: the first pilot that is
// not secret is the champion; secret pilots come last, where the game looks for challengers.
#include "tournaments.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "content.h"
#include "datagen.h"
#include "core/content_math.h"
#include "formats/codepage.h"
#include "formats/sprite.h"
#include "preview.h"

namespace icx::datagen {

namespace {

using formats::Pilot;
using formats::Tournament;
using formats::TrnLocale;

// ---- Economy ----------------------------------------------------------------------------------

struct RobotEconomy {
  // Price base for this robot; upgradesValue multiplies it by a level factor and by the upgrade's
  // multiplier.
  int upgradeBase;
  // Highest level each upgrade may reach. parseTournament enforces these limits through
  // upgradeMaximum.
  int maximum[6];  // arm power, arm speed, leg power, leg speed, armour, stun resistance
};
// One entry per robot, indexed by the same number robotId returns for a name in kRobotNames, so
// both lists must keep the same order.
constexpr RobotEconomy kEconomy[kRobotCount] = {
    {380, {5, 6, 6, 8, 5, 8}}, {400, {5, 8, 6, 9, 7, 6}}, {350, {9, 4, 8, 5, 7, 8}}, {400, {8, 6, 4, 6, 8, 6}},
    {500, {4, 9, 5, 8, 6, 7}}, {330, {6, 7, 7, 8, 8, 6}}, {420, {6, 8, 5, 7, 6, 6}}, {370, {5, 6, 7, 6, 9, 7}},
    {450, {5, 9, 6, 7, 6, 7}}, {360, {6, 6, 7, 5, 6, 7}}, {700, {7, 7, 7, 6, 7, 6}},
};
// Weight of each level step. upgradesValue adds the factors 1 … level−1, so level 3 adds 1 + 3 =
// 4, and levels 0 and 1 add nothing.
constexpr int kLevelFactor[10] = {0, 1, 3, 7, 12, 18, 30, 50, 75, 120};
// One multiplier per upgrade, in the order of maximum: armour steps cost 5 times the base, stun
// resistance 3 times, the rest twice.
constexpr int kUpgradeMultiplier[6] = {2, 2, 2, 2, 5, 3};

// Maps an upgrade index k, which must be 0 … 5 in the order of maximum, to the pilot's level for
// that upgrade.
int upgradeLevel(const Pilot& p, int k) {
  const int levels[6] = {p.armPower, p.armSpeed, p.legPower, p.legSpeed, p.armor, p.stunResistance};
  return levels[k];
}

}  // namespace

// Both indices are clamped, so a robot or upgrade number outside the table reads the last entry
// instead of running past it.
int upgradeMaximum(int robot, int upgrade) {
  return kEconomy[std::clamp(robot, 0, kRobotCount - 1)].maximum[std::clamp(upgrade, 0, 5)];
}

// Worked example: robot 0 (base 380) with arm power 3 and every other upgrade 0 gives 380·(1+3)·2
// = 3040, and 70% of that, truncated, is 2128.
uint32_t upgradesValue(const Pilot& p) {
  // A robot number past the table is priced as the last robot.
  const int robot = std::min<int>(p.harId, kRobotCount - 1);
  int64_t sum = 0;
  // The k < 10 bound keeps a level above 10 from reading past kLevelFactor.
  for (int u = 0; u < 6; ++u)
    for (int k = 1; k <= upgradeLevel(p, u) - 1 && k < 10; ++k)
      sum += int64_t(kEconomy[robot].upgradeBase) * kLevelFactor[k] * kUpgradeMultiplier[u];
  // The sum is held in 64 bits so the multiply by 70 cannot overflow before it is scaled down; the
  // division truncates toward zero.
  return uint32_t(sum * 70 / 100);
}

// ---- Styles -----------------------------------------------------------------------------------

namespace {

// Each piece is trimmed and empty pieces are dropped, so "a,,b , " gives {"a", "b"}. The loop runs
// while p <= size so the text after the last separator is still taken. The views point into v,
// which must outlive the result.
std::vector<std::string_view> splitList(std::string_view v, char sep) {
  std::vector<std::string_view> out;
  for (size_t p = 0; p <= v.size();) {
    size_t e = v.find(sep, p);
    if (e == std::string_view::npos) e = v.size();
    auto item = trimmed(v.substr(p, e - p));
    if (!item.empty()) out.push_back(item);
    p = e + 1;
  }
  return out;
}

// "word number, word number, ..." into named fields.
template <typename T>
struct Named {
  // Keyword as written in the description.
  std::string_view word;
  // Field the keyword's number is stored into.
  T* field;
};
// Each comma-separated item is "word number". The word is everything before the last space, so
// "jump 30" sets the jump field to 30. An unknown word or a missing number is reported with the
// list of known words. A repeated word overwrites the earlier value. Fields that are not mentioned
// keep their values, which lets a pilot block change single numbers of a named style.
template <typename T>
void namedNumbers(std::string_view file, const DescLine& l, std::initializer_list<Named<T>> names, int lo, int hi) {
  for (auto item : splitList(l.value, ',')) {
    size_t sp = item.rfind(' ');
    std::string_view word = sp == std::string_view::npos ? item : trimmed(item.substr(0, sp));
    auto it = std::find_if(names.begin(), names.end(), [&](const Named<T>& n) { return n.word == word; });
    if (it == names.end() || sp == std::string_view::npos) {
      std::string known;
      for (const auto& n : names) known += (known.empty() ? "" : ", ") + std::string(n.word);
      contentError(file, l.line, "\"" + std::string(item) + "\" is not one of " + known + " with a number");
    }
    *it->field = T(descInt(file, l, item.substr(sp + 1), lo, hi));
  }
}

// A fraction written with at most two decimals ("1.5", "0.25"), as float(hundredths) / 100.
float hundredths(std::string_view file, const DescLine& l, int hiHundredths) {
  // Example: "1.5" gives 100 + 50 = 150 hundredths, which is 1.5f, and "0.25" gives 25. The whole
  // part is limited to four digits so n stays small.
  std::string_view v = trimmed(l.value);
  size_t dot = v.find('.');
  std::string_view whole = v.substr(0, dot), part = dot == std::string_view::npos ? "" : v.substr(dot + 1);
  // Rejects ".5" (no whole part), "1.234" (three decimals), signs and any other character.
  if (whole.empty() || part.size() > 2 ||
      !std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) || whole.size() > 4)
    contentError(file, l.line, "\"" + l.key + "\" needs a number with at most two decimals");
  int n = 0;
  for (char c : whole) n = n * 10 + (c - '0');
  n *= 100;
  // A single decimal counts as tenths, so "1.5" adds 50, not 5.
  if (part.size() >= 1) n += (part[0] - '0') * 10;
  if (part.size() == 2) n += part[1] - '0';
  // The message divides by 100, so a limit of 500 hundredths is shown as 5.
  if (n > hiHundredths)
    contentError(file, l.line, "\"" + l.key + "\" must be at most " + std::to_string(hiHundredths / 100));
  return float(n) / 100.0f;
}

// A style field; false when the key is not one.
bool styleField(std::string_view file, const DescLine& l, PilotStyle& s) {
  // Attitude weights lie in 0 … 100; likes and moves lie in −100 … 100; learning is at most 5.00
  // and forget at most 1.00. A false return lets parseStyles and the pilot blocks each decide what
  // an unknown key means.
  if (l.key == "attitude") {
    namedNumbers<uint8_t>(file, l,
                          {{"normal", &s.attNormal},
                           {"hyper", &s.attHyper},
                           {"jump", &s.attJump},
                           {"defence", &s.attDef},
                           {"sniper", &s.attSniper}},
                          0, 100);
  } else if (l.key == "likes") {
    namedNumbers<int16_t>(file, l,
                          {{"close", &s.apClose},
                           {"throw", &s.apThrow},
                           {"special", &s.apSpecial},
                           {"jump", &s.apJump},
                           {"high", &s.apHigh},
                           {"low", &s.apLow},
                           {"middle", &s.apMiddle}},
                          -100, 100);
  } else if (l.key == "moves") {
    namedNumbers<int16_t>(file, l, {{"jump", &s.prefJump}, {"forward", &s.prefFwd}, {"back", &s.prefBack}}, -100, 100);
  } else if (l.key == "learning") {
    s.learning = hundredths(file, l, 500);
  } else if (l.key == "forget") {
    s.forget = hundredths(file, l, 100);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Each block must open with "style: NAME", and each name may be used only once. Fields start from
// a default PilotStyle, so any field a block leaves out keeps its default value.
StyleTable parseStyles(std::string_view text, std::string_view file) {
  StyleTable table;
  for (const auto& b : readDescription(text, file)) {
    if (b.head.key != "style") contentError(file, b.head.line, "expected \"style: NAME\"");
    if (table.count(b.head.value)) contentError(file, b.head.line, "style \"" + b.head.value + "\" described twice");
    PilotStyle s;
    for (const auto& f : b.fields)
      if (!styleField(file, f, s)) contentError(file, f.line, "unknown field \"" + f.key + "\"");
    table.emplace(b.head.value, s);
  }
  return table;
}

// ---- Checks the game's use needs --------------------------------------------------------------

namespace {

// Non-secret pilots are the ones that receive rank numbers.
int rankedCount(const Tournament& t) {
  return int(std::count_if(t.enemies.begin(), t.enemies.end(), [](const Pilot& p) { return !p.secret; }));
}

// The player ranks (after a won fight) at which secret enemy `index` can turn up; empty when none.
std::set<int> challengeRanks(const Tournament& t, size_t index, std::set<size_t>& visiting, std::string& why) {
  // The possible ranks start as every rank 1 … ranked. They are narrowed by the exact-rank and
  // max-rank requirements. Then requirements no fight can meet are rejected. Finally the ranks are
  // intersected with those at which the required enemy gets beaten. A secret required enemy is
  // resolved recursively; visiting holds the chain being resolved so that a loop is reported.
  const Pilot& p = t.enemies[index];
  const int ranked = rankedCount(t);
  std::set<int> ranks;
  if (!p.secret) return why = "it is not secret", ranks;
  // parseTournament keeps every ranked pilot ahead of the secret ones, so secret pilots normally
  // sit at index ranked or later and pass this test.
  if (int(index) < ranked - 1)
    return why = "it stands before the ranked pilots, where no one looks for challengers", ranks;
  for (int r = 1; r <= ranked; ++r) ranks.insert(r);  // a win always leaves the player in 1 … ranked
  // An exact rank replaces the whole set. With 8 ranked pilots, rank 3 leaves {3}, and rank 10
  // leaves nothing.
  if (p.reqRank) ranks = p.reqRank <= ranked ? std::set<int>{p.reqRank} : std::set<int>{};
  // Max rank 4 cuts {1 … 8} down to {1 … 4}.
  if (p.reqMaxRank) std::erase_if(ranks, [&](int r) { return r > p.reqMaxRank; });
  if (ranks.empty()) return why = "no rank the player can hold meets its rank requirements", ranks;
  // These numeric checks do not depend on rank, so failing any of them returns an empty set at
  // once.
  if (p.reqVitality > 100) return why = "it needs more than 100% health left", std::set<int>{};
  if (p.reqAccuracy > 100) return why = "it needs a hit ratio above 100%", std::set<int>{};
  if (p.reqAvgDmg > 30) return why = "it needs an average damage no robot deals", std::set<int>{};
  // Difficulty is the index in VETERAN, CHAMPION, DEADLY, ULTIMATE, so 3 is the highest.
  if (p.reqDifficulty > 3) return why = "it needs a difficulty above ULTIMATE", std::set<int>{};
  if (p.reqFighter >= kRobotCount) return why = "it needs a robot that does not exist", std::set<int>{};
  if (p.reqEnemy) {
    // reqEnemy is stored one-based, with 0 meaning no enemy, so 1 refers to index 0.
    size_t e = size_t(p.reqEnemy - 1);
    if (e >= t.enemies.size() || e == index) return why = "it needs a beaten enemy that cannot be", std::set<int>{};
    const Pilot& beaten = t.enemies[e];
    std::set<int> when;
    if (!beaten.secret) {
      // Ranked pilots never pass each other, so beating the one at rank r leaves the player at r.
      when = {
          int(std::count_if(t.enemies.begin(), t.enemies.begin() + long(e), [](const Pilot& q) { return !q.secret; })) +
          1};
    } else {
      // Reaching an enemy that is already in the chain means the requirements loop back on
      // themselves.
      if (visiting.count(e)) return why = "its required enemies require each other", std::set<int>{};
      visiting.insert(e);
      std::string inner;
      when = challengeRanks(t, e, visiting, inner);
      // The enemy is removed again after its check, so an enemy reached along two separate paths
      // is not taken for a loop.
      visiting.erase(e);
      if (when.empty()) return why = "the enemy it needs beaten never turns up (" + inner + ")", std::set<int>{};
    }
    // Keeps only the ranks at which the required enemy can actually be beaten.
    std::erase_if(ranks, [&](int r) { return !when.count(r); });
    if (ranks.empty()) return why = "the enemy it needs beaten is never beaten at a rank it accepts", ranks;
  }
  return ranks;
}

// Word-wrapped line count of a text in the small font (6 pixels a character).
int wrappedLines(std::string_view text, int width) {
  // Characters per line. A width of 60 holds 10; widths below 6 are clamped to 1 so a line always
  // holds something.
  const size_t perLine = size_t(std::max(1, width / 6));
  int lines = 0;
  // Each non-empty paragraph starts a new line. Empty paragraphs are dropped by splitList and add
  // no lines.
  for (auto para : splitList(text, '\n')) {
    size_t used = 0;
    ++lines;
    for (auto word : splitList(para, ' ')) {
      // A word that starts a line always stays on it, even if it is longer than the line. Example
      // with 10 per line, "abcd efgh ij": 4, then 9, then 12 > 10, so "ij" wraps, giving 2 lines.
      // panelPng wraps by the same rule.
      size_t need = used == 0 ? word.size() : used + 1 + word.size();
      if (need > perLine && used > 0)
        ++lines, used = word.size();
      else
        used = need;
    }
  }
  return lines;
}

}  // namespace

// Returns an empty string when the secret pilot can turn up, otherwise the reason it cannot.
// visiting starts with the pilot itself, so a chain that leads back to it counts as a loop.
std::string unreachableChallenger(const Tournament& t, size_t index) {
  if (index >= t.enemies.size()) return "no such enemy";
  std::set<size_t> visiting{index};
  std::string why;
  return challengeRanks(t, index, visiting, why).empty() ? why : "";
}

// Checks the layout markers parsed from the description against a 320-pixel-wide screen. The
// parsing is done on a copy, so l is left unchanged. The text must fit its box at 7 pixel rows per
// line: with VMOVE 20 the box is 110 rows high and holds at most 15 lines.
std::string descriptionProblem(const TrnLocale& l) {
  if (l.description.empty() || l.description[0] != '{') return "the description starts with its layout markers";
  TrnLocale parsed = l;
  formats::parseMarkup(parsed);
  const std::string& v = parsed.strippedDescription;
  if (v.empty() || v.find_first_of("{}") != std::string::npos) return "the markers must all come first";
  if (parsed.descWidth < 60 || parsed.descWidth > 320) return "WIDTH must lie in 60 … 320";
  if (parsed.descVmove < 0 || parsed.descVmove > 100) return "VMOVE must lie in 0 … 100";
  if (parsed.descColor != -1 && (parsed.descColor < formats::kTrnPaletteFirst ||
                                 parsed.descColor >= formats::kTrnPaletteFirst + formats::kTrnPaletteCount))
    return "COLOR must be one of the tournament's colours 128 … 167";
  // A center of 0 means centred on the screen: a width of 200 gives left 60. Otherwise left is the
  // centre minus half the width, so center 100 with width 240 gives −20, which is rejected below.
  int left = parsed.descCenter == 0 ? (320 - parsed.descWidth) / 2 : parsed.descCenter - parsed.descWidth / 2;
  if (left < 0 || left + parsed.descWidth > 320) return "the text box leaves the screen";
  int lines = wrappedLines(v, parsed.descWidth);
  if (lines * 7 > 130 - parsed.descVmove)
    return "the text needs " + std::to_string(lines) + " lines, more than its box holds";
  return "";
}

// ---- Logos ------------------------------------------------------------------------------------

namespace {

// The tournament's palette block 128 … 167: the logo's main ramp (128 …), its accent ramp (144 …),
// four dark neutrals (160 …) and four text colours: 164 shadow, 165 labels, 166 mid, 167 bright.
constexpr int kMain = 128, kAccent = 144, kDark = 160;

// Fills palette entries 128 … 143 with the main ramp, 144 … 159 with the accent ramp and 160 … 163
// with the dark neutrals. The four text colours 164 … 167 are taken from points on the two ramps.
void setBlock(Tournament& t, const ColourRamp& main, const ColourRamp& accent) {
  for (int i = 0; i < 16; ++i) {
    auto m = rampColour(main, i), a = rampColour(accent, i);
    t.palette.set(kMain + i, m[0], m[1], m[2]);
    t.palette.set(kAccent + i, a[0], a[1], a[2]);
  }
  const uint8_t darks[4] = {0, 8, 20, 36};
  // The darks are grey, except that every entry but the first has its blue raised by 4; entry 161,
  // for example, is (8, 8, 12).
  for (int i = 0; i < 4; ++i) t.palette.set(kDark + i, darks[i], darks[i], uint8_t(darks[i] + (i ? 4 : 0)));
  auto shadow = rampColour(accent, 2), label = rampColour(accent, 15), mid = rampColour(main, 11),
       bright = rampColour(main, 15);
  t.palette.set(164, shadow[0], shadow[1], shadow[2]);
  t.palette.set(165, label[0], label[1], label[2]);
  t.palette.set(166, mid[0], mid[1], mid[2]);
  t.palette.set(167, bright[0], bright[1], bright[2]);
}

// A row-major on/off grid. get is false outside the grid and set ignores pixels outside it, so the
// shapes and emboss can probe neighbours past the edges.
struct Mask {
  int w, h;
  std::vector<uint8_t> on;
  Mask(int w_, int h_) : w(w_), h(h_), on(size_t(w_) * size_t(h_)) {}
  bool get(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * size_t(w) + size_t(x)]; }
  void set(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) on[size_t(y) * size_t(w) + size_t(x)] = 1;
  }
};

// Emblems in a size × size box.
Mask emblem(std::string_view kind, int size) {
  // Pixels are sampled at their centres (+0.5). c is the box centre and r a radius one pixel
  // inside the box. Any kind not matched below is drawn as the shield; parseTournament only lets
  // the five known names through.
  Mask m(size, size);
  const double c = size / 2.0, r = size / 2.0 - 1;
  // Even-odd rule: a pixel is inside when a ray to its right crosses the outline an odd number of
  // times.
  auto polygon = [&](const std::vector<std::pair<double, double>>& pts) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double px = x + 0.5, py = y + 0.5;
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          auto [xi, yi] = pts[i];
          auto [xj, yj] = pts[j];
          // The test that exactly one end of the edge lies above py also keeps a horizontal edge
          // out of the division.
          if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        if (in) m.set(x, y);
      }
  };
  // A ring between 0.3 r and 0.78 r, plus ten teeth spaced evenly around it.
  if (kind == "cog") {
    const int teeth = 10;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double dx = x + 0.5 - c, dy = y + 0.5 - c, d = std::sqrt(dx * dx + dy * dy);
        bool on = d <= r * 0.78 && d >= r * 0.3;
        for (int k = 0; k < teeth && !on; ++k) {
          double a = 2 * core::content::kPi * k / teeth, ux = core::content::cos(a), uy = core::content::sin(a);
          double along = dx * ux + dy * uy, across = std::fabs(-dx * uy + dy * ux);
          // A tooth covers points that lie beyond 0.6 r and up to r along its direction, and
          // within 0.16 r to either side of that direction.
          on = along > r * 0.6 && along <= r && across <= r * 0.16;
        }
        if (on) m.set(x, y);
      }
  } else if (kind == "star") {
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k < 10; ++k) {
      // Ten points alternate between the outer radius r and the inner radius 0.42 r, starting
      // straight up at −π/2; the whole star is shifted one pixel down.
      double a = -core::content::kPi / 2 + core::content::kPi * k / 5, rr = k % 2 ? r * 0.42 : r;
      pts.push_back({c + rr * core::content::cos(a), c + 1 + rr * core::content::sin(a)});
    }
    polygon(pts);
  } else if (kind == "globe") {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double dx = x + 0.5 - c, dy = y + 0.5 - c, d = std::sqrt(dx * dx + dy * dy);
        if (d > r) continue;
        // Meridians and parallels are gaps, so the ball reads as a globe.
        double lat = dy / r, lon = dx / (r * std::sqrt(std::max(0.02, 1 - lat * lat)));
        // Gaps appear where lat·3 or lon·2 lies near a whole number, giving parallels at thirds of
        // the radius and meridians at halves.
        bool line = std::fabs(lat * 3 - std::floor(lat * 3 + 0.5)) < 0.09 ||
                    std::fabs(lon * 2 - std::floor(lon * 2 + 0.5)) < 0.1;
        // The outer 1.5 pixels are always drawn, so the outline stays closed across the gaps.
        if (!line || d > r - 1.5) m.set(x, y);
      }
  } else if (kind == "bolt") {
    // The bolt is drawn on a 36-unit grid scaled to the box; paintLogo's 34-pixel emblem gives s ≈
    // 0.944.
    const double s = size / 36.0;
    polygon({{22 * s, 1 * s},
             {6 * s, 20 * s},
             {16 * s, 20 * s},
             {11 * s, 35 * s},
             {30 * s, 13 * s},
             {19 * s, 13 * s},
             {26 * s, 1 * s}});
  } else {  // shield
    // The shield has a flat top 3 pixels in from the edges, straight sides down to half the
    // height, and a point at the bottom centre.
    polygon({{3, 3}, {size - 3.0, 3}, {size - 3.0, size * 0.5}, {c, size - 1.0}, {3, size * 0.5}});
  }
  return m;
}

// The text is converted to the game's code page, and each byte gets a square glyph cell of
// font.size·scale pixels, enlarged by repeating pixels. The mask is therefore
// bytes·font.size·scale wide.
Mask textMask(const formats::Font& font, std::string_view utf8, int scale) {
  std::string bytes = formats::toCodePage(utf8);
  Mask m(int(bytes.size()) * font.size * scale, font.size * scale);
  for (size_t i = 0; i < bytes.size(); ++i)
    for (int y = 0; y < font.size * scale; ++y)
      for (int x = 0; x < font.size * scale; ++x)
        if (font.pixel(uint8_t(bytes[i]), x / scale, y / scale)) m.set(int(i) * font.size * scale + x, y);
  return m;
}

// Logo block values; emblem defaults to "cog", and main and accent are names of ramps in
// namedRamps.
struct LogoDesc {
  int line = 0;
  std::string text, subtitle, emblem = "cog", main, accent;
};

// The plate is 44 pixels high and wide enough for the emblem and the wider of the two texts. With
// a 100-pixel title it is 6 + 34 + 8 + 100 + 6 + 2 = 156 wide. The cut corners stay at index 0,
// which panelPng does not draw.
formats::Sprite paintLogo(const LogoDesc& logo) {
  const formats::Font big = bigFont();
  Mask title = textMask(big, logo.text, 2), sub = textMask(big, logo.subtitle, 1);
  const int kEmblem = 34, pad = 6;
  const int textW = std::max(title.w, sub.w);
  const int w = pad + kEmblem + 8 + textW + pad + 2, h = 44;
  std::vector<uint8_t> px(size_t(w) * size_t(h), 0);
  auto put = [&](int x, int y, int index) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = uint8_t(index);
  };
  // The plate: brushed accent metal with a bevel and rivets.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Cuts a small diagonal off each of the four corners.
      bool corner = (x < 3 && y < 3 - x) || (x >= w - 3 && y < x - (w - 4)) || (x < 3 && y >= h - 3 + x) ||
                    (x >= w - 3 && y >= h - 3 + (w - 1 - x));
      if (corner) continue;
      // The base shade rises from 4 to 6 down the plate. The noise is seeded by the row only, so
      // each row gets one value, which gives horizontal streaks and the same image on every run.
      int shade = 4 + (y * 3) / h + int(core::content::Random(uint64_t(y) * 977 + 5).next() % 2);
      // Bevel: the outer top and left edges are light (10) and the bottom and right dark (1), with
      // a second, softer ring inside (8 and 2).
      if (x == 0 || y == 0)
        shade = 10;
      else if (x == w - 1 || y == h - 1)
        shade = 1;
      else if (x == 1 || y == 1)
        shade = 8;
      else if (x == w - 2 || y == h - 2)
        shade = 2;
      put(x, y, kAccent + shade);
    }
  // Four rivets, each 4 pixels in from a corner, with a bright centre and a dark lower-right
  // pixel.
  for (auto [rx, ry] : {std::pair{4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}}) {
    put(rx, ry, kAccent + 12), put(rx + 1, ry + 1, kDark + 1), put(rx + 1, ry, kAccent + 9),
        put(rx, ry + 1, kAccent + 9);
  }
  // Embossed shapes: lit from the upper left, dark outline, drop shadow.
  auto emboss = [&](const Mask& m, int ox, int oy, int ramp, bool gradient) {
    // First pass over the ring around the shape: empty pixels that touch the shape side by side
    // become the dark outline, and those that touch it only diagonally from the upper left become
    // the shadow.
    for (int y = -1; y <= m.h + 1; ++y)
      for (int x = -1; x <= m.w + 1; ++x) {
        if (m.get(x, y)) continue;
        bool edge = m.get(x - 1, y) || m.get(x + 1, y) || m.get(x, y - 1) || m.get(x, y + 1);
        if (m.get(x - 1, y - 1) && !edge) put(ox + x, oy + y, kDark + 1);  // shadow
        if (edge) put(ox + x, oy + y, kDark);
      }
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        if (!m.get(x, y)) continue;
        // The gradient runs from 15 at the top row to 8 at the bottom; with h = 17, row 16 gives
        // 15 − 7 = 8.
        int shade = gradient ? 15 - (y * 7) / std::max(1, m.h - 1) : 10;
        // Pixels with an empty neighbour above or to the left are brightened by 3 (at most 15);
        // those with an empty neighbour below or to the right are darkened by 5 (at least 2).
        if (!m.get(x - 1, y - 1) || !m.get(x, y - 1))
          shade = std::min(15, shade + 3);
        else if (!m.get(x + 1, y + 1) || !m.get(x, y + 1))
          shade = std::max(2, shade - 5);
        put(ox + x, oy + y, ramp + shade);
      }
  };
  // The emblem is centred vertically: (44 − 34) / 2 = 5.
  emboss(emblem(logo.emblem, kEmblem), pad, (h - kEmblem) / 2, kMain, true);
  int tx = pad + kEmblem + 8;
  // Title and subtitle are each centred in the text column; the title starts at row 5 and the
  // subtitle ends 7 rows above the bottom.
  emboss(title, tx + (textW - title.w) / 2, 5, kMain, true);
  emboss(sub, tx + (textW - sub.w) / 2, h - sub.h - 7, kAccent, false);
  formats::Sprite s;
  s.width = uint16_t(w), s.height = uint16_t(h);
  // The sprite is centred across the 320-pixel screen, 6 rows from the top.
  s.posX = int16_t((320 - w) / 2), s.posY = 6;
  s.data = std::make_shared<const std::vector<uint8_t>>(formats::encodeSpritePixels(px, w, h));
  return s;
}

// ---- Tournament descriptions ------------------------------------------------------------------

bool fitsCodePage(std::string_view text) { return formats::fromCodePage(formats::toCodePage(text)) == text; }

// Counts UTF-8 code points by skipping the continuation bytes 10xxxxxx, so "Ö" (two bytes) counts
// as one character.
size_t characters(std::string_view utf8) {
  return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// A text must be non-empty, survive a round trip through the game's code page unchanged, and stay
// within maxChars characters.
std::string checkedText(std::string_view file, const DescLine& l, size_t maxChars) {
  if (l.value.empty()) contentError(file, l.line, "\"" + l.key + "\" is empty");
  if (!fitsCodePage(l.value)) contentError(file, l.line, "\"" + l.key + "\" has characters the game's fonts cannot show");
  if (characters(l.value) > maxChars)
    contentError(file, l.line, "\"" + l.key + "\" is longer than " + std::to_string(maxChars) + " characters");
  return l.value;
}

// Names must match kRobotNames exactly, case included; ending keys are upper-cased before they get
// here.
int robotId(std::string_view file, const DescLine& l, std::string_view name) {
  for (int r = 0; r < kRobotCount; ++r)
    if (name == kRobotNames[r]) return r;
  contentError(file, l.line, "unknown robot \"" + std::string(name) + "\"");
}

}  // namespace

// First reads every block, then resolves ranks, required enemies by name and palettes in a second
// pass, so a pilot may require one that is described later. The logo, the palette block and the
// end texts are built last.
Tournament parseTournament(std::string_view text, std::string_view file, const PicSource& pic,
                           const StyleTable& styles) {
  Tournament t;
  bool header = false, logo = false;
  LogoDesc logoDesc;
  std::vector<int> pilotLines;
  // One entry per pilot, in the order of enemies; the name is empty when the pilot requires no
  // enemy.
  std::vector<std::pair<int, std::string>> requiredEnemies;  // per pilot: the line and name it requires
  // Each photo of the PIC has to belong to some pilot; this is checked after all blocks are read.
  std::vector<bool> photoUsed(pic.photos.size());
  // Per language: the shared ending lines, with "*" marking where each robot's own lines go.
  std::array<std::vector<std::string>, 2> endingLines;
  // Per language and robot: that robot's own ending lines.
  std::array<std::array<std::vector<std::string>, kRobotCount>, 2> robotLines;
  std::array<bool, 2> endingSeen{};
  const char* languages[2] = {"en", "de"};

  for (const auto& b : readDescription(text, file)) {
    const DescLine& head = b.head;
    if (head.key == "tournament") {
      if (header) contentError(file, head.line, "a second \"tournament\" block");
      header = true;
      t.filename = head.value;
      // Tracks id, fee, assumed value and winnings multiplier, in that order.
      bool have[4] = {};
      for (const auto& f : b.fields) {
        if (f.key == "pic") {
          if (f.value != pic.fileName) contentError(file, f.line, "the photos are " + pic.fileName);
          t.picFile = f.value;
        } else if (f.key == "bk") {
          if (f.value.size() > 13) contentError(file, f.line, "the BK name holds at most 13 characters");
          t.bkName = f.value;
        } else if (f.key == "id") {
          t.tournamentId = descInt(file, f, f.value, 0, 1000), have[0] = true;
        } else if (f.key == "fee") {
          t.registrationFee = descInt(file, f, f.value, 0, 1000000), have[1] = true;
        } else if (f.key == "assumed value") {
          t.assumedInitialValue = descInt(file, f, f.value, 0, 10000000), have[2] = true;
        } else if (f.key == "winnings multiplier") {
          // A multiplier with up to two decimals, at most 10.00.
          t.winningsMultiplier = hundredths(file, f, 1000), have[3] = true;
        } else if (f.key.rfind("title.", 0) == 0 || f.key.rfind("description.", 0) == 0) {
          // The language is the part of the key after the first dot.
          std::string lang = f.key.substr(f.key.find('.') + 1);
          int li = lang == "en" ? 0 : lang == "de" ? 1 : -1;
          if (li < 0) contentError(file, f.line, "texts are in \"en\" or \"de\"");
          TrnLocale& l = t.locales[size_t(li)];
          // Only "title." starts with 't', which tells titles apart from descriptions.
          if (f.key[0] == 't') {
            l.title = checkedText(file, f, 30);
          } else {
            l.description = checkedText(file, f, 600);
            // Parsing fills in l's stripped text and layout fields, which are stored with the
            // tournament; descriptionProblem checks a parsed copy.
            formats::parseMarkup(l);
            if (auto why = descriptionProblem(l); !why.empty()) contentError(file, f.line, why);
          }
        } else {
          contentError(file, f.line, "unknown field \"" + f.key + "\"");
        }
      }
      if (t.picFile.empty() || t.bkName.empty() || !have[0] || !have[1] || !have[2] || !have[3])
        contentError(file, head.line, "a tournament needs pic, bk, id, fee, assumed value and winnings multiplier");
      for (int li = 0; li < 2; ++li)
        if (t.locales[size_t(li)].title.empty() || t.locales[size_t(li)].description.empty())
          contentError(file, head.line,
                    std::string("a tournament needs title.") + languages[li] + " and description." + languages[li]);
    } else if (head.key == "logo") {
      logo = true;
      logoDesc.line = head.line;
      // The head value is the logo title, at most 12 characters, since textMask draws it at double
      // size.
      logoDesc.text = checkedText(file, head, 12);
      for (const auto& f : b.fields) {
        if (f.key == "subtitle") {
          logoDesc.subtitle = checkedText(file, f, 26);
        } else if (f.key == "emblem") {
          if (f.value != "cog" && f.value != "star" && f.value != "globe" && f.value != "bolt" && f.value != "shield")
            contentError(file, f.line, "emblem is cog, star, globe, bolt or shield");
          logoDesc.emblem = f.value;
        } else if (f.key == "colours") {
          auto names = splitList(f.value, ' ');
          // Both ramps must be named in namedRamps; setBlock later looks them up with at().
          if (names.size() != 2 || !namedRamps().count(names[0]) || !namedRamps().count(names[1]))
            contentError(file, f.line, "colours are two ramps of portraits/ramps.txt: the main one and the accent");
          logoDesc.main = std::string(names[0]), logoDesc.accent = std::string(names[1]);
        } else {
          contentError(file, f.line, "unknown field \"" + f.key + "\"");
        }
      }
      // Colours are required because the palette block is built from these two ramps.
      if (logoDesc.main.empty()) contentError(file, head.line, "a logo needs colours");
    } else if (head.key == "pilot") {
      Pilot p;
      // The name is at most 17 characters, unique in the tournament, and must equal the name of a
      // portrait. photoId is that portrait's position in the PIC.
      p.name = checkedText(file, head, 17);
      for (const auto& q : t.enemies)
        if (q.name == p.name) contentError(file, head.line, "pilot \"" + p.name + "\" named twice");
      auto photo = std::find_if(pic.portraits.begin(), pic.portraits.end(),
                                [&](const PortraitDesc& s) { return s.name == p.name; });
      if (photo == pic.portraits.end()) contentError(file, head.line, "no photo of " + p.name + " in " + pic.fileName);
      p.photoId = uint16_t(photo - pic.portraits.begin());
      photoUsed[p.photoId] = true;
      PilotStyle style;
      bool haveStyle = false, haveRobot = false, haveColours = false;
      std::string requirements;
      int requiresLine = 0, enhancement = 0;
      // Levels default to 0 and are checked against the robot's maxima after the block is read,
      // because "robot" may come after "upgrades".
      std::array<int, 6> upgrades{};
      DescLine upgradesLine;
      for (const auto& f : b.fields) {
        if (f.key == "style") {
          auto it = styles.find(f.value);
          if (it == styles.end()) contentError(file, f.line, "unknown style \"" + f.value + "\"");
          // Overrides must follow "style", because this line replaces the whole copy and would
          // erase any earlier override.
          style = it->second, haveStyle = true;
        } else if (styleField(file, f, style)) {
          if (!haveStyle) contentError(file, f.line, "\"" + f.key + "\" changes the style, which comes first");
        } else if (f.key == "robot") {
          p.harId = uint8_t(robotId(file, f, f.value)), haveRobot = true;
        } else if (f.key == "colours") {
          auto items = splitList(f.value, ' ');
          if (items.size() != 3)
            contentError(file, f.line, "colours are three robot colour numbers 0 … 15: first, second, third");
          p.color1 = uint8_t(descInt(file, f, items[0], 0, 15));
          p.color2 = uint8_t(descInt(file, f, items[1], 0, 15));
          p.color3 = uint8_t(descInt(file, f, items[2], 0, 15));
          haveColours = true;
        } else if (f.key == "record") {
          auto items = splitList(f.value, ' ');
          if (items.size() != 2) contentError(file, f.line, "record is wins and losses");
          p.wins = uint16_t(descInt(file, f, items[0], 0, 999)),
          p.losses = uint16_t(descInt(file, f, items[1], 0, 999));
        } else if (f.key == "stats") {
          auto items = splitList(f.value, ' ');
          if (items.size() != 3) contentError(file, f.line, "stats are power, agility and endurance");
          p.power = uint8_t(descInt(file, f, items[0], 1, 24));
          p.agility = uint8_t(descInt(file, f, items[1], 1, 24));
          p.endurance = uint8_t(descInt(file, f, items[2], 1, 24));
        } else if (f.key == "upgrades") {
          auto items = splitList(f.value, ' ');
          if (items.size() != 6)
            contentError(file, f.line,
                      "upgrades are six levels: arm power, arm speed, leg power, leg speed, armour, stun");
          for (size_t k = 0; k < 6; ++k) upgrades[k] = descInt(file, f, items[k], 0, 9);
          upgradesLine = f;
        } else if (f.key == "money") {
          p.money = descInt(file, f, f.value, 0, 200000);
        } else if (f.key == "winnings") {
          p.winnings = uint32_t(descInt(file, f, f.value, 0, 20000));
        } else if (f.key == "secret") {
          if (f.value != "yes" && f.value != "no") contentError(file, f.line, "secret is yes or no");
          p.secret = f.value == "yes";
        } else if (f.key == "fights once") {
          if (f.value != "yes" && f.value != "no") contentError(file, f.line, "fights once is yes or no");
          p.onlyFightOnce = f.value == "yes";
        } else if (f.key == "requires") {
          requirements = f.value, requiresLine = f.line;
        } else if (f.key == "enhancement") {
          enhancement = descInt(file, f, f.value, 0, 3);
        } else if (f.key == "quote.en" || f.key == "quote.de") {
          p.quotes[f.key == "quote.en" ? 0 : 1] = checkedText(file, f, 110);
        } else {
          contentError(file, f.line, "unknown field \"" + f.key + "\"");
        }
      }
      // Stats lie in 1 … 24, so a power of 0 means the "stats" line was missing.
      if (!haveStyle || !haveRobot || !haveColours || p.power == 0)
        contentError(file, head.line, "pilot " + p.name + " needs a style, a robot, colours and stats");
      if (p.quotes[0].empty() || p.quotes[1].empty())
        contentError(file, head.line, "pilot " + p.name + " needs quote.en and quote.de");
      // Example: robot 2 allows arm speed up to 4 only, so an arm speed of 5 is reported on the
      // upgrades line.
      for (int k = 0; k < 6; ++k)
        if (upgrades[size_t(k)] > upgradeMaximum(p.harId, k))
          contentError(file, upgradesLine.line,
                    std::string(kRobotNames[p.harId]) + " upgrades only to level " +
                        std::to_string(upgradeMaximum(p.harId, k)) + " there");
      p.armPower = uint8_t(upgrades[0]), p.armSpeed = uint8_t(upgrades[1]), p.legPower = uint8_t(upgrades[2]);
      p.legSpeed = uint8_t(upgrades[3]), p.armor = uint8_t(upgrades[4]), p.stunResistance = uint8_t(upgrades[5]);
      // Secret pilots use one enhancement value for every entry. Ranked pilots must all come
      // before the first secret one and cannot carry the fields meant only for secret pilots.
      if (p.secret) {
        p.enhancements.fill(uint8_t(enhancement));
      } else {
        if (!t.enemies.empty() && t.enemies.back().secret)
          contentError(file, head.line, "ranked pilots come before the secret ones");
        if (!requirements.empty() || enhancement || p.onlyFightOnce)
          contentError(file, head.line, "requirements, enhancements and single fights are for secret pilots");
      }
      // The style's numbers, with any overrides, become the pilot's behaviour fields.
      p.attNormal = style.attNormal, p.attHyper = style.attHyper, p.attJump = style.attJump, p.attDef = style.attDef;
      p.attSniper = style.attSniper, p.apClose = style.apClose, p.apThrow = style.apThrow,
      p.apSpecial = style.apSpecial;
      p.apJump = style.apJump, p.apHigh = style.apHigh, p.apLow = style.apLow, p.apMiddle = style.apMiddle;
      p.prefJump = style.prefJump, p.prefFwd = style.prefFwd, p.prefBack = style.prefBack;
      p.learning = style.learning, p.forget = style.forget;
      // pilotId is the pilot's position in the tournament.
      p.pilotId = uint8_t(t.enemies.size());
      // Computed after the upgrade levels are copied, because it reads them.
      p.totalValue = upgradesValue(p);
      // Requirements (the enemy by name, resolved once every pilot is known).
      std::string enemy;
      for (auto item : splitList(requirements, ',')) {
        // A line is built for each item so that descInt reports errors at the "requires" line.
        DescLine l{requiresLine, "requires", std::string(item)};
        auto after = [&](std::string_view word) { return item.substr(word.size()); };
        auto starts = [&](std::string_view word) { return item.rfind(word, 0) == 0; };
        if (starts("max rank "))
          p.reqMaxRank = uint8_t(descInt(file, l, after("max rank "), 1, 255));
        else if (starts("rank "))
          p.reqRank = uint8_t(descInt(file, l, after("rank "), 1, 255));
        else if (starts("health "))
          p.reqVitality = uint8_t(descInt(file, l, after("health "), 1, 127));
        else if (starts("accuracy "))
          p.reqAccuracy = uint8_t(descInt(file, l, after("accuracy "), 1, 127));
        else if (starts("average damage "))
          p.reqAvgDmg = uint8_t(descInt(file, l, after("average damage "), 1, 127));
        else if (starts("difficulty ")) {
          // The position in this list is the stored value: VETERAN is 0 and ULTIMATE is 3. VETERAN
          // is refused because 0 also means no requirement.
          const char* names[4] = {"VETERAN", "CHAMPION", "DEADLY", "ULTIMATE"};
          auto it = std::find(std::begin(names), std::end(names), after("difficulty "));
          if (it == std::end(names))
            contentError(file, requiresLine, "difficulty is VETERAN, CHAMPION, DEADLY or ULTIMATE");
          p.reqDifficulty = uint8_t(it - std::begin(names));
          if (p.reqDifficulty == 0)
            contentError(file, requiresLine, "every pilot plays at VETERAN or above: that requires nothing");
        } else if (starts("robot ")) {
          p.reqFighter = uint8_t(robotId(file, l, after("robot ")));
          // 0 is "no robot required", so the first robot cannot be asked for.
          if (p.reqFighter == 0) contentError(file, requiresLine, "DEZADU cannot be required (0 means no robot)");
        } else if (starts("beaten "))
          enemy = std::string(after("beaten "));
        else if (item == "scrap")
          p.reqScrap = true;
        else if (item == "destruction")
          p.reqDestroy = true;
        else
          contentError(file, requiresLine,
                    "unknown requirement \"" + std::string(item) +
                        "\" (rank N, max rank N, health N, accuracy N, average damage N, difficulty NAME, robot NAME, "
                        "beaten PILOT, "
                        "scrap, destruction)");
      }
      // Pushed for every pilot, even one without requirements, so indices stay aligned with
      // enemies.
      requiredEnemies.push_back({requiresLine, enemy});
      pilotLines.push_back(head.line);
      t.enemies.push_back(std::move(p));
    } else if (head.key == "ending") {
      // The head value of an ending block is its language.
      int li = head.value == "en" ? 0 : head.value == "de" ? 1 : -1;
      if (li < 0) contentError(file, head.line, "an ending is \"en\" or \"de\"");
      if (endingSeen[size_t(li)]) contentError(file, head.line, "a second ending in \"" + head.value + "\"");
      endingSeen[size_t(li)] = true;
      bool slot = false;
      for (const auto& f : b.fields) {
        if (f.key == "line") {
          // "*" may appear once; it marks where each robot's own lines are placed.
          if (f.value == "*") {
            if (slot) contentError(file, f.line, "the robot's own lines go in one place");
            slot = true;
            endingLines[size_t(li)].push_back("*");
          } else {
            endingLines[size_t(li)].push_back(checkedText(file, f, 150));
          }
          continue;
        }
        // Any other key names a robot. It is upper-cased to match kRobotNames, so "line" cannot be
        // used as a robot name.
        std::string upper = f.key;
        for (char& ch : upper)
          if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        robotLines[size_t(li)][size_t(robotId(file, f, upper))].push_back(checkedText(file, f, 150));
      }
      if (!slot) contentError(file, head.line, "an ending needs a \"line: *\" where each robot's own lines go");
      for (int r = 0; r < kRobotCount; ++r) {
        size_t n = robotLines[size_t(li)][size_t(r)].size();
        if (n == 0) contentError(file, head.line, std::string("the ending has no line for ") + kRobotNames[r]);
        // The "*" itself is not printed, hence the −1: 7 shared lines plus 4 of the robot's own
        // make 10 printed lines.
        if (n + endingLines[size_t(li)].size() - 1 > size_t(formats::kTrnEndTextsPerGroup))
          contentError(file, head.line, std::string("the ending of ") + kRobotNames[r] + " is longer than ten lines");
      }
    } else {
      contentError(file, head.line, "expected a tournament, logo, pilot or ending block");
    }
  }
  if (!header || !logo) contentError(file, 1, "a tournament description needs its tournament and logo blocks");
  if (!endingSeen[0] || !endingSeen[1]) contentError(file, 1, "a tournament needs an ending in \"en\" and in \"de\"");
  if (rankedCount(t) == 0) contentError(file, 1, "a tournament needs ranked pilots");
  for (size_t n = 0; n < photoUsed.size(); ++n)
    if (!photoUsed[n])
      contentError(file, 1, "photo " + std::to_string(n) + " (" + pic.portraits[n].name + ") has no pilot");

  // Ranks in order, required enemies by name, the robot colours over the photo's own.
  int rank = 0;
  // Colour number c occupies entries c·16 … c·16 + 15 of the first alternative palette.
  const formats::Palette alt = altPalettes()[0];
  for (size_t i = 0; i < t.enemies.size(); ++i) {
    Pilot& p = t.enemies[i];
    // Ranked pilots are numbered 1, 2, … in the order of the description; secret pilots get 0.
    p.rank = p.secret ? 0 : uint8_t(++rank);
    const auto& [line, enemy] = requiredEnemies[i];
    if (!enemy.empty()) {
      // The stored number is the index plus 1, so 0 keeps meaning "none". A pilot can name itself
      // here; challengeRanks then refuses it.
      auto it = std::find_if(t.enemies.begin(), t.enemies.end(), [&want = enemy](const Pilot& q) { return q.name == want; });
      if (it == t.enemies.end()) contentError(file, line, "no pilot " + enemy + " to have beaten");
      p.reqEnemy = uint8_t(it - t.enemies.begin() + 1);
    }
    p.palette = pic.photos[p.photoId].palette;
    // color1 fills entries 32 … 47, color2 16 … 31 and color3 0 … 15 of the photo's palette.
    const int slots[3][2] = {{2, p.color1}, {1, p.color2}, {0, p.color3}};
    for (auto [slot, colour] : slots)
      for (int k = 0; k < 16; ++k)
        p.palette.set(slot * 16 + k, alt.r(colour * 16 + k), alt.g(colour * 16 + k), alt.b(colour * 16 + k));
    // Entry 0 is restored from the photo, since color3 overwrote it.
    p.palette.set(0, pic.photos[p.photoId].palette.r(0), pic.photos[p.photoId].palette.g(0),
                  pic.photos[p.photoId].palette.b(0));
  }
  // Reachability is checked only now, because it needs the ranks and the reqEnemy numbers set
  // above.
  for (size_t i = 0; i < t.enemies.size(); ++i)
    if (t.enemies[i].secret)
      if (auto why = unreachableChallenger(t, i); !why.empty())
        contentError(file, pilotLines[i], t.enemies[i].name + " could never challenge: " + why);
  t.enemyCount = uint16_t(t.enemies.size());

  // The logo is painted once and used in both languages.
  formats::Sprite logoSprite = paintLogo(logoDesc);
  // The logo's pixel values refer to entries 128 … 167, which this fills in.
  setBlock(t, namedRamps().at(logoDesc.main), namedRamps().at(logoDesc.accent));
  for (int li = 0; li < 2; ++li) {
    TrnLocale& l = t.locales[size_t(li)];
    l.logo = logoSprite;
    for (int r = 0; r < kRobotCount; ++r) {
      // k counts the printed lines: shared lines are copied as they are, and "*" expands into the
      // robot's own lines. The check at 704 keeps k within kTrnEndTextsPerGroup.
      size_t k = 0;
      for (const auto& line : endingLines[size_t(li)])
        if (line == "*")
          for (const auto& own : robotLines[size_t(li)][size_t(r)]) l.endTexts[size_t(r)][k++] = own;
        else
          l.endTexts[size_t(r)][k++] = line;
    }
  }
  return t;
}

std::vector<TournamentSource> tournamentSources() {
  // Styles are parsed once and kept for later calls.
  static const StyleTable styles = parseStyles(contentFile("tournaments/styles.txt"), "tournaments/styles.txt");
  std::vector<TournamentSource> out;
  for (const char* name : {"north_am", "katushai", "war", "world"}) {
    std::string upper = name;
    // The upper-case name gives both the PIC name and the TRN name the description must declare;
    // "north_am", for example, gives NORTH_AM.PIC and NORTH_AM.TRN.
    for (char& ch : upper) ch = char(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    TournamentSource s;
    s.pic = picSource(upper + ".PIC", false);
    std::string path = std::string("tournaments/") + name + ".txt";
    s.trn = parseTournament(contentFile(path), path, s.pic, styles);
    if (s.trn.filename != upper + ".TRN") contentError(path, 1, "the tournament is " + upper + ".TRN");
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<DataFile> pilotsAndTournaments() {
  std::vector<DataFile> files;
  // PLAYERS.PIC comes first, followed by each tournament's photos and TRN in the order of
  // tournamentSources.
  files.push_back({"PLAYERS.PIC", formats::writePic(picSource("PLAYERS.PIC", true).photos)});
  for (const auto& s : tournamentSources()) {
    files.push_back({s.pic.fileName, formats::writePic(s.pic.photos)});
    files.push_back({s.trn.filename, formats::writeTrn(s.trn)});
  }
  return files;
}

// ---- Previews ---------------------------------------------------------------------------------

namespace {

// The tournament choice as the mechlab shows it: the logo and the description in its box, on a
// plain dark screen, doubled.
std::vector<uint8_t> panelPng(const Tournament& t, int locale) {
  // Scale factor of the preview: each screen pixel becomes an S × S block.
  constexpr int S = 2;
  const TrnLocale& l = t.locales[size_t(locale)];
  // A 320 × 200 screen filled with dark entry 161.
  std::vector<uint8_t> screen(320 * 200, kDark + 1);
  auto px = formats::decodeSpritePixels(l.logo.bytes(), l.logo.width, l.logo.height);
  // The logo is drawn only when decoding gives exactly width × height pixels; pixels of value 0
  // are skipped, as if transparent.
  if (px.size() == size_t(l.logo.width) * l.logo.height)
    for (int y = 0; y < l.logo.height; ++y)
      for (int x = 0; x < l.logo.width; ++x) {
        int sx = l.logo.posX + x, sy = l.logo.posY + y, v = px[size_t(y) * l.logo.width + size_t(x)];
        if (v && sx >= 0 && sy >= 0 && sx < 320 && sy < 200) screen[size_t(sy) * 320 + size_t(sx)] = uint8_t(v);
      }
  // Word-wrapped, centred both ways in its box, in the small font.
  const formats::Font font = smallFont();
  std::vector<std::string> lines;
  std::string bytes = formats::toCodePage(l.strippedDescription);
  // descWidth is at least 60 after descriptionProblem, so a line holds at least 10 characters.
  const size_t perLine = size_t(l.descWidth / 6);
  for (auto para : splitList(bytes, '\n')) {
    std::string cur;
    for (auto word : splitList(para, ' ')) {
      // The same wrapping rule as wrappedLines: a word moves to a new line only when the current
      // line already holds something.
      if (!cur.empty() && cur.size() + 1 + word.size() > perLine) lines.push_back(cur), cur.clear();
      cur += (cur.empty() ? "" : " ") + std::string(word);
    }
    lines.push_back(cur);
  }
  // The same box as in descriptionProblem, with the text centred vertically in it. With VMOVE 20
  // and 5 lines, top = 20 + (110 − 35) / 2 = 57.
  int boxX = l.descCenter == 0 ? (320 - l.descWidth) / 2 : l.descCenter - l.descWidth / 2, boxH = 130 - l.descVmove;
  int top = l.descVmove + (boxH - int(lines.size()) * 7) / 2;
  // A color of −1 means no COLOR marker; entry 165, the label colour, is used instead.
  int colour = l.descColor >= 0 ? l.descColor : 165;
  for (size_t n = 0; n < lines.size(); ++n) {
    // Each line is centred in the box width.
    int x0 = boxX + (l.descWidth - int(lines[n].size()) * 6) / 2;
    for (size_t i = 0; i < lines[n].size(); ++i)
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
          if (font.pixel(uint8_t(lines[n][i]), x, y)) {
            int sx = x0 + int(i) * 6 + x, sy = top + int(n) * 7 + y;
            if (sx >= 0 && sy >= 0 && sx < 320 && sy < 200) screen[size_t(sy) * 320 + size_t(sx)] = uint8_t(colour);
          }
  }
  PreviewImage image(320 * S, 200 * S);
  for (int y = 0; y < 200 * S; ++y)
    for (int x = 0; x < 320 * S; ++x) {
      // Nearest-neighbour doubling; each palette entry is packed as 0xRRGGBB.
      int v = screen[size_t(y / S) * 320 + size_t(x / S)];
      image.set(x, y, uint32_t(t.palette.r(v)) << 16 | uint32_t(t.palette.g(v)) << 8 | t.palette.b(v));
    }
  return image.png();
}

// Lower-cases the name and drops everything from the first dot, so "NORTH_AM.TRN" becomes
// "north_am".
std::string lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return s.substr(0, s.find('.'));
}

}  // namespace

// One photo sheet for the players, then each tournament's photo sheet and its panel in English and
// German. tournamentSources parses every tournament again for this.
std::vector<DataFile> portraitPreviews() {
  std::vector<DataFile> files;
  files.push_back({"photos-players.png", photoSheetPng(picSource("PLAYERS.PIC", true))});
  for (const auto& s : tournamentSources()) {
    files.push_back({"photos-" + lower(s.pic.fileName) + ".png", photoSheetPng(s.pic)});
    files.push_back({"tournament-" + lower(s.trn.filename) + "-en.png", panelPng(s.trn, 0)});
    files.push_back({"tournament-" + lower(s.trn.filename) + "-de.png", panelPng(s.trn, 1)});
  }
  return files;
}

}  // namespace icx::datagen
