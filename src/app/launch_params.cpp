/*
 * Turns a page query string into a LaunchParams record. parseLaunchParams cuts the fragment and
 * the leading "?", splits pieces at "&", decodes each name and value with decodeQueryComponent,
 * and dispatches on the exact name. The anonymous helpers do the character-level checks: case
 * folding, hex digits, trimming, integer and seed parsing, and language codes. No state survives
 * between calls, since every call starts from a default record and an empty set of seen names.
 */
#include "app/launch_params.h"

#include <algorithm>
#include <set>

#include "game/scene_id.h"

namespace icx {

namespace {

// Folds only ASCII a..z; every other byte, UTF-8 included, compares as it is.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only space, tab, newline and carriage return are blanks; decoded "%20" and "+" become spaces, so
// "fight=%207%20" trims to "7".
std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Optional sign and decimal digits; the value saturates at ±10^15 (far beyond every range here).
std::optional<long long> parseInteger(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr long long kSaturate = 1'000'000'000'000'000LL;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Digits are still checked after saturation, so "12abc" fails. The guard keeps value below
    // 10^15 before each step, so value*10+9 cannot overflow; "99999999999999999999" stops growing
    // at 10^15.
    if (value < kSaturate) value = value * 10 + (c - '0');
  }
  value = std::min(value, kSaturate);
  return negative ? -value : value;
}

std::optional<std::uint32_t> parseSeed(std::string_view text) {
  text = trim(text);
  // "0x" alone has only two characters, so it fails this test and then fails the decimal path on
  // 'x'. At most eight hex digits keep value*16 within 32 bits.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
      int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so the 64-bit value stays small. Leading zeros cost nothing:
    // "00000000000000000007" gives 7, while "4294967296" fails.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool validLanguageCode(std::string_view code) {
  if (code.empty() || code.size() > 35) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

}  // namespace

std::string decodeQueryComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<int> sceneIdFromName(std::string_view name) {
  // Names cover only INTRO through ARENA8, so NONE never matches. Numeric scene values reach
  // further, up to kLastSceneId.
  for (int id = int(game::SceneId::INTRO); id <= int(game::SceneId::ARENA8); ++id)
    if (equalsIgnoringCase(name, game::sceneName(game::SceneId(id)))) return id;
  return std::nullopt;
}

LaunchParams parseLaunchParams(std::string_view query) {
  // The fragment is cut first, so anything after "#" is never parsed.
  if (auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);

  LaunchParams p;
  // Names are recorded after decoding and before their value is checked. So "%66ight" and "fight"
  // are the same name, and in "fight=x&fight=9" the rejected first value still blocks the second.
  std::set<std::string> seen;
  auto reject = [&](const std::string& name, const std::string& value) { p.rejected.push_back(name + "=" + value); };
  // A number in [min, max], else rejected.
  auto ranged = [&](const std::string& name, const std::string& value, long long min, long long max) -> std::optional<int> {
    std::optional<long long> n = parseInteger(value);
    if (!n || *n < min || *n > max) {
      reject(name, value);
      return std::nullopt;
    }
    // The cast runs only after the range check, so a saturated value never reaches int.
    return static_cast<int>(*n);
  };

  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Empty pieces from "&&" or a trailing "&" mark no name as seen.
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    std::string name = decodeQueryComponent(piece.substr(0, eq));
    // Splitting at the first "=" makes "seed=1=2" carry the value "1=2", which is rejected. A
    // piece without "=" gets an empty value: flags accept it and numeric parameters reject it.
    std::string value = eq == std::string_view::npos ? std::string() : decodeQueryComponent(piece.substr(eq + 1));
    if (!seen.insert(name).second) continue;  // the first occurrence counts

    if (name == "lang") {
      if (validLanguageCode(value)) p.lang = value;
      else reject(name, value);
    } else if (name == "modtest") {
      p.modtest = true;
    } else if (name == "viewer") {
      p.viewer = true;
    } else if (name == "noaudio") {
      p.noaudio = true;
    } else if (name == "scene") {
      // A name is tried first, then a number 1..kLastSceneId; "0", "-3" and "NONE" are rejected.
      if (auto id = sceneIdFromName(trim(value))) {
        p.scene = id;
      } else if (auto n = parseInteger(value); n && *n >= 1 && *n <= kLastSceneId) {
        p.scene = static_cast<int>(*n);
      } else {
        reject(name, value);
      }
    } else if (name == "fight") {
      // Any integer is clamped rather than range-checked, so "-1" gives 0 and a saturated value
      // gives kLastArenaNumber; only a non-number is rejected.
      if (auto n = parseInteger(value)) p.fight = static_cast<int>(std::clamp<long long>(*n, 0, kLastArenaNumber));
      else reject(name, value);
    } else if (name == "p1") {
      p.p1 = ranged(name, value, 0, kMaxPilotOrRobot);
    } else if (name == "p2") {
      p.p2 = ranged(name, value, 0, kMaxPilotOrRobot);
    } else if (name == "h1") {
      p.h1 = ranged(name, value, 0, kMaxPilotOrRobot);
    } else if (name == "h2") {
      p.h2 = ranged(name, value, 0, kMaxPilotOrRobot);
    } else if (name == "ai") {
      p.ai = true;
    } else if (name == "watch") {
      p.watch = true;
    } else if (name == "training") {
      p.training = true;
    } else if (name == "t") {
      std::string_view v = trim(value);
      // Unknown or empty values fall back to FIGHT and are never rejected, so t is set whenever
      // the name appears.
      ModTestStart start = ModTestStart::FIGHT;
      if (equalsIgnoringCase(v, "training")) start = ModTestStart::TRAINING;
      else if (equalsIgnoringCase(v, "select")) start = ModTestStart::SELECT;
      else if (equalsIgnoringCase(v, "vs")) start = ModTestStart::VS;
      else if (equalsIgnoringCase(v, "ending")) start = ModTestStart::ENDING;
      else if (equalsIgnoringCase(v, "watch")) start = ModTestStart::WATCH;
      p.t = start;
    } else if (name == "nopause") {
      p.nopause = true;
    } else if (name == "nosetup") {
      p.nosetup = true;
    } else if (name == "credits") {
      p.credits = true;
    } else if (name == "import") {
      p.import = true;
    } else if (name == "warp") {
      p.warp = true;
    } else if (name == "seed") {
      if (auto s = parseSeed(value)) p.seed = s;
      else reject(name, value);
    } else if (name == "probe") {
      p.probe = true;
    }
  }
  return p;
}

}  // namespace icx
