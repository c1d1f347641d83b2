/*
 * Turns Gamepad-API-shaped pad records into the game's PadInput, names and classifies pads from
 * their id text, and shapes rumble. Id parsing (hex vendor and product after words, or in a
 * leading dash-separated prefix) feeds both the family guess and the choice to remap face buttons.
 * Gamepads asks its PadSource for a fresh list on every call, resolves an index to a connected
 * pad, finds a hat axis for non-standard mappings (remembered per id in hats_) and passes both to
 * readPadRecord. padRumble clamps and rounds values before the source sees them.
 */
#include "input/gamepad.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace icx::input {

namespace {
// Compared with the vendor parsed from a pad id, in padFamily, readPadRecord and hatAxis.
constexpr int kSony = 1356, kNintendo = 1406;

// Byte-wise lowercase copy; the cast to unsigned char keeps std::tolower defined for bytes above
// 127.
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Matches `word` only where no letter, digit or underscore touches it on either side, so "gps4000
// pad" has no word "ps4" (a 'g' precedes it) while "some ps4 pad" has one. The search restarts one
// past each hit, so every occurrence is tried.
bool containsWord(const std::string& text, std::string_view word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool before = at == 0 || !wordChar(text[at - 1]);
    size_t end = at + word.size();
    bool after = end == text.size() || !wordChar(text[end]);
    if (before && after) return true;
  }
  return false;
}

// Up to 4 hex digits at `at`; the number of digits read goes to `len`.
std::optional<int> hexAt(std::string_view s, size_t at, size_t* len) {
  int v = 0;
  size_t n = 0;
  // At most four digits are read, so a longer hex run is cut after four and the value stays within
  // 16 bits.
  while (n < 4 && at + n < s.size() && std::isxdigit(static_cast<unsigned char>(s[at + n]))) {
    char c = char(std::tolower(static_cast<unsigned char>(s[at + n])));
    v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    ++n;
  }
  if (len) *len = n;
  // `len` is written even on failure (as 0); prefixLength checks the result before using it.
  if (n == 0) return std::nullopt;
  return v;
}

// Only the first occurrence of the word is tried, and spaces after it are skipped, so "Vendor:
// 1a2b" reads 0x1a2b.
std::optional<int> hexAfter(std::string_view id, std::string_view word) {
  size_t at = id.find(word);
  if (at == std::string_view::npos) return std::nullopt;
  at += word.size();
  while (at < id.size() && id[at] == ' ') ++at;
  return hexAt(id, at, nullptr);
}

// Length of a leading "054c-09cc-" prefix, 0 when there is none.
size_t prefixLength(std::string_view id) {
  // Example: "12ab-0003-Pad" reads a = 4 digits and finds '-' at 4, reads b = 4 digits from 5 and
  // finds '-' at 9, and returns 10, where "Pad" starts. Both dashes are required.
  size_t a = 0, b = 0;
  if (!hexAt(id, 0, &a) || a >= id.size() || id[a] != '-') return 0;
  if (!hexAt(id, a + 1, &b) || a + 1 + b >= id.size() || id[a + 1 + b] != '-') return 0;
  return a + b + 2;
}

bool pressed(const Pad& p, int i) { return i >= 0 && size_t(i) < p.buttons.size() && p.buttons[size_t(i)].pressed; }
double axis(const Pad& p, int i) { return size_t(i) < p.axes.size() ? p.axes[size_t(i)] : 0.0; }
}  // namespace

VendorProduct parseVendorProduct(std::string_view id) {
  // The word form is tried first; only when it yields no vendor or no product does a leading
  // prefix overwrite both, so the two sources never mix. A three-digit prefix such as "45e-28e-"
  // still parses, since hexAt reads up to four digits.
  VendorProduct vp{hexAfter(id, "Vendor:"), hexAfter(id, "Product:")};
  if (!vp.vendor || !vp.product) {
    if (size_t n = prefixLength(id)) {
      size_t a = 0;
      vp.vendor = hexAt(id, 0, &a);
      vp.product = hexAt(id, a + 1, nullptr);
      (void)n;
    }
  }
  return vp;
}

std::string cleanPadName(std::string_view id) {
  // The prefix goes first, then one trailing group from the last '(' to a final ')' together with
  // the blanks before it. Example: "12ab-0003-Pad X (info)" gives "Pad X"; an id not ending in ')'
  // keeps its text.
  std::string_view s = id.substr(prefixLength(id));
  if (!s.empty() && s.back() == ')') {
    size_t open = s.rfind('(');
    if (open != std::string_view::npos) {
      s = s.substr(0, open);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    }
  }
  return std::string(s);
}

std::string padFamily(std::string_view id) {
  const VendorProduct vp = parseVendorProduct(id);
  const std::string l = lower(id);
  auto has = [&](std::string_view w) { return l.find(w) != std::string::npos; };
  // Checks run in order and the first family matched wins: the vendor constant or name fragments
  // for the first family (short tokens only as whole words), then the second, with the third as
  // the default for anything else, empty ids included. The last test looks at the start of the
  // cleaned name, so a prefixed id whose name begins with that phrase still matches.
  if (vp.vendor == kSony || has("dualsense") || has("dualshock") || has("playstation") ||
      containsWord(l, "ps3") || containsWord(l, "ps4") || containsWord(l, "ps5") || containsWord(l, "sony") ||
      lower(cleanPadName(id)).rfind("wireless controller", 0) == 0)
    return "playstation";
  if (vp.vendor == kNintendo || has("nintendo") || has("pro controller") || has("joy-con")) return "nintendo";
  return "xbox";
}

// Fields follow PadButtonNames' order: bottom, right, left and top face buttons, then shoulders,
// triggers and menu; unknown families get the default set.
PadButtonNames padButtonNames(std::string_view family) {
  if (family == "playstation")
    return {"cross", "circle", "square", "triangle", "L1", "R1", "L2", "R2", "OPTIONS BUTTON"};
  if (family == "nintendo") return {"B", "A", "Y", "X", "L", "R", "ZL", "ZR", "+ BUTTON"};
  return {"A", "B", "X", "Y", "LB", "RB", "LT", "RT", "MENU BUTTON"};
}

void stickDirection(double x, double y, PadInput& in) {
  // The sector is found by comparing the slope with tan(22.5°).
  constexpr double kTan22 = 0.41421356237309503;
  // Example (0.9, 0.3): 0.3 <= 0.9 × 0.414 ≈ 0.373, so the push counts as horizontal and only
  // right is set. (0.7, 0.7) is neither, giving down and right. At (0, 0) both flags hold and
  // nothing is set.
  const double ax = std::fabs(x), ay = std::fabs(y);
  const bool horizontal = ay <= ax * kTan22, vertical = ax <= ay * kTan22;
  if (!vertical) (x > 0 ? in.right : in.left) = true;
  if (!horizontal) (y > 0 ? in.down : in.up) = true;
}

PadInput readPadRecord(const Pad& p, std::string_view layout, int hatAxis) {
  namespace b = pad_button;
  // An empty or "standard" mapping means the pad_button positions apply unchanged; remapping is
  // considered only for other mappings.
  const bool standard = p.mapping.empty() || p.mapping == "standard";
  bool remap = false;
  if (!standard) {
    const VendorProduct vp = parseVendorProduct(p.id);
    remap = vp.vendor == kSony || padFamily(p.id) == "playstation";
  }
  // A PlayStation pad without the standard mapping has its face buttons in another order.
  auto btn = [&](int standardIndex) {
    // Standard A, B, X (0, 1, 2) read raw buttons 1, 2, 0; Y and every position from 3 up read
    // their own index.
    static constexpr int kFaces[3] = {1, 2, 0};
    return pressed(p, remap && standardIndex < 3 ? kFaces[standardIndex] : standardIndex);
  };

  PadInput in;
  // A hat is read only for non-standard pads and only when the caller found one; readPad always
  // passes -1 for standard pads.
  if (!standard && hatAxis >= 0) {
    const double v = axis(p, hatAxis);
    // A hat at rest reads outside ±1.05 and gives no direction. Inside, the value is scaled to
    // eight steps: v = -1 gives floor(0.5) = 0 (up), v = -1 + 2/7 gives 1 (up and right), v = 1
    // gives floor(7.5) = 7 (up and left).
    if (std::fabs(v) <= 1.05) {
      const int t = int(std::floor((v + 1) * 3.5 + 0.5)) % 8;
      in.up = t == 7 || t <= 1;
      in.right = t >= 1 && t <= 3;
      in.down = t >= 3 && t <= 5;
      in.left = t >= 5;
    }
  } else if (!remap) {
    in.up = btn(b::UP), in.down = btn(b::DOWN), in.left = btn(b::LEFT), in.right = btn(b::RIGHT);
  }

  const double x = axis(p, 0), y = axis(p, 1);
  // Squared length against 0.4²: (0.3, 0.2) gives 0.13 < 0.16 and no direction. The stick only
  // adds to hat or d-pad directions, it never clears them.
  if (x * x + y * y > 0.4 * 0.4) stickDirection(x, y, in);

  // Read through btn, so a remapped pad's raw face buttons land on the standard names before the
  // layouts below combine them.
  in.a = btn(b::A), in.b = btn(b::B), in.x = btn(b::X), in.y = btn(b::Y);
  in.start = btn(b::MENU), in.back = btn(b::VIEW);
  // Any layout string other than "classic" reads as the modern mapping.
  if (layout == "classic") {
    in.punch = in.a || in.x || btn(b::LB);
    in.kick = in.b || in.y || btn(b::RB);
    in.special = btn(b::LT) || btn(b::RT);
  } else {
    in.punch = in.x || in.y || btn(b::RB);
    in.kick = in.a || in.b || btn(b::RT);
    in.special = btn(b::LT) || btn(b::LB);
  }
  return in;
}

// Without a source the list is empty; otherwise it is the source's list as it stands, empty
// positions included.
std::vector<std::optional<Pad>> Gamepads::gamepads() const {
  return source_ ? source_->pads() : std::vector<std::optional<Pad>>{};
}

std::optional<Pad> Gamepads::pad(int index) const {
  if (index < 0 || !source_) return std::nullopt;
  auto list = source_->pads();
  // Negative, out-of-range, empty and disconnected positions all give no pad; the source is asked
  // anew on each call.
  if (size_t(index) >= list.size() || !list[size_t(index)] || !list[size_t(index)]->connected) return std::nullopt;
  return list[size_t(index)];
}

// Positions rather than ids, in list order, skipping empty and disconnected ones.
std::vector<int> Gamepads::connectedPads() const {
  std::vector<int> r;
  auto list = gamepads();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->connected) r.push_back(int(i));
  return r;
}

std::string Gamepads::padId(int index) const {
  auto p = pad(index);
  return p ? p->id : std::string();
}

int Gamepads::hatAxis(const Pad& p, std::optional<int> vendor) const {
  // Pads of either vendor constant with more than nine axes use axis 9 without scanning or
  // remembering it.
  if ((vendor == kSony || vendor == kNintendo) && p.axes.size() > 9) return 9;
  // Axes 0 and 1 belong to the stick and are never taken as a hat. The first axis beyond ±1.05 is
  // stored under the pad's id, so pads sharing an id share the entry, and it stays in use once a
  // pressed hat moves back inside ±1.
  for (size_t i = 2; i < p.axes.size(); ++i)
    if (std::fabs(p.axes[i]) > 1.05) return hats_[p.id] = int(i);
  auto it = hats_.find(p.id);
  return it == hats_.end() ? -1 : it->second;
}

std::optional<PadInput> Gamepads::readPad(int index, std::string_view layout) const {
  auto p = pad(index);
  if (!p) return std::nullopt;
  const bool standard = p->mapping.empty() || p->mapping == "standard";
  // Calling hatAxis only for non-standard pads keeps standard pads out of hats_.
  return readPadRecord(*p, layout, standard ? -1 : hatAxis(*p, parseVendorProduct(p->id).vendor));
}

void Gamepads::padRumble(int index, double strength, double ms) {
  // Rumble needs the setting on, a source and a connected pad at the index.
  if (!rumbleEnabled_ || !source_ || !pad(index)) return;
  if (!(strength >= 0)) strength = 0;  // NaN too
  if (!(ms >= 0)) ms = 0;
  // Example: strength 2.0 and 20000.4 ms reach the source as 1.0 and 10000; 99.6 ms rounds half up
  // to 100.
  source_->rumble(index, std::min(strength, 1.0), int(std::floor(std::min(ms, 10000.0) + 0.5)));
}

ImpactRumble impactRumble(Impact impact, double power) {
  switch (impact) {
    case Impact::HIT: {
      // Power is clamped to 0..60 first. Power 9 gives the target 0.3 + 0.2 = 0.5 for 70 + 36 =
      // 106 ms and the source 0.1 + 0.1 = 0.2 for 60 ms; power 90 becomes 60, giving the target 1
      // (capped) for 310 ms and the source 0.5 (capped).
      const double p = std::clamp(power, 0.0, 60.0);
      return {Rumble{std::min(1.0, 0.3 + p / 45), 70 + 4 * p}, Rumble{std::min(0.5, 0.1 + p / 90), 60}};
    }
    case Impact::BLOCK: return {Rumble{0.18, 60}, std::nullopt};
    case Impact::KNOCKOUT: return {Rumble{1, 450}, Rumble{0.6, 300}};
    case Impact::WALL_SLAM: return {Rumble{0.85, 260}, std::nullopt};
    case Impact::LANDING:
      // Landings below power 15 give no rumble; power 60 gives min(0.8, 1.0) = 0.8 for 140 ms.
      // Power is not clamped here.
      if (power >= 15) return {Rumble{std::min(0.8, 0.25 + power / 80), 140}, std::nullopt};
      return {};
  }
  // Reached only by an Impact value outside the listed ones.
  return {};
}

}  // namespace icx::input
