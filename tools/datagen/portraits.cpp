// Pilot photographs. A photo is painted as light levels on three materials (backdrop and clothes,
// skin, hair), each later mapped onto its 16-shade ramp with ordered dithering: the photos share
// one look, and recolouring a ramp keeps the face legible. Everything is plain arithmetic and
// sqrt, so every machine paints the same pixels.
#include "portraits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content.h"
#include "datagen.h"
#include "formats/codepage.h"
#include "formats/sprite.h"
#include "preview.h"

namespace icx::datagen {

// ---- Colour ramps -----------------------------------------------------------------------------

namespace {

// Accepts only a '#' followed by exactly six hex digits, in either case, and writes each two-digit
// pair as a channel from 0 to 255; for example "#1a2B3c" gives 26, 43, 60. Any other length or a
// non-hex character returns false, possibly after some channels were already written.
bool parseHex(std::string_view s, std::array<int, 3>& rgb) {
  if (s.size() != 7 || s[0] != '#') return false;
  for (int k = 0; k < 3; ++k) {
    int v = 0;
    for (int d = 0; d < 2; ++d) {
      char c = s[size_t(1 + 2 * k + d)];
      int n = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (n < 0) return false;
      v = v * 16 + n;
    }
    rgb[size_t(k)] = v;
  }
  return true;
}

// Weights the channels by 299, 587 and 114, which sum to 1000, so the result is perceived
// brightness times 1000 in integers (white gives 255000). It is only compared, never stored.
int luma(const std::array<int, 3>& c) { return 299 * c[0] + 587 * c[1] + 114 * c[2]; }

}  // namespace

// Each description block must be a single line whose value is three space-separated colours; a
// block with fields, a fourth word, colours that do not strictly rise in luma, or a repeated key
// is reported through contentError. Each accepted line becomes 16 six-bit shades stored under its
// key.
RampTable parseRamps(std::string_view text, std::string_view file) {
  RampTable table;
  for (const auto& b : readDescription(text, file)) {
    const DescLine& l = b.head;
    if (!b.fields.empty()) contentError(file, b.fields[0].line, "a ramp is one line");
    std::array<std::array<int, 3>, 3> anchors{};
    size_t p = 0;
    std::string_view v = l.value;
    // Skips leading spaces and takes the word up to the next space. If a word is missing, the word
    // is empty and parseHex rejects it.
    for (int k = 0; k < 3; ++k) {
      while (p < v.size() && v[p] == ' ') ++p;
      size_t e = v.find(' ', p);
      std::string_view word = v.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
      if (!parseHex(word, anchors[size_t(k)]))
        contentError(file, l.line, "a ramp is three colours \"#rrggbb\" from dark to light");
      p = e == std::string_view::npos ? v.size() : e;
    }
    // Only blanks may follow the third colour.
    if (!trimmed(v.substr(p)).empty())
      contentError(file, l.line, "a ramp is three colours \"#rrggbb\" from dark to light");
    if (!(luma(anchors[0]) < luma(anchors[1]) && luma(anchors[1]) < luma(anchors[2])))
      contentError(file, l.line, "the ramp's colours must rise in brightness");
    if (table.count(l.key)) contentError(file, l.line, "ramp \"" + l.key + "\" named twice");
    ColourRamp ramp;
    // Shade i sits at 2i thirtieths along the dark-middle-light path. Shades 0 to 7 (t = 0 to 14)
    // blend dark toward middle, and shades 8 to 15 (t = 16 to 30) blend middle toward light.
    // Because t is always even, it never equals 15, so the middle anchor is never reproduced
    // exactly. Example: i = 7 is 14/15 of the way to the middle, i = 8 is 1/15 past it, and i = 15
    // is the light anchor.
    for (int i = 0; i < 16; ++i) {
      // Two straight pieces meeting at the middle colour, in integers: 15 steps of 30ths.
      int t = i * 2, lo = t <= 15 ? 0 : 1;
      int num = t <= 15 ? t : t - 15, den = 15;
      for (int k = 0; k < 3; ++k) {
        int a = anchors[size_t(lo)][size_t(k)], c = anchors[size_t(lo + 1)][size_t(k)];
        // Adding den / 2 rounds the integer blend to the nearest value instead of truncating it.
        int v8 = (a * (den - num) + c * num + den / 2) / den;
        // Rescales 0…255 to 0…63 with rounding: 255 becomes 63 and 128 becomes 32.
        ramp.shades[size_t(i)][size_t(k)] = uint8_t((v8 * 63 + 127) / 255);
      }
    }
    table.emplace(l.key, ramp);
  }
  return table;
}

// The table is parsed once, on the first call, and reused afterwards; C++ makes this
// function-local static initialisation thread-safe.
const RampTable& namedRamps() {
  static const RampTable table = parseRamps(contentFile("portraits/ramps.txt"), "portraits/ramps.txt");
  return table;
}

// Out-of-range shades are clamped to 0…15 first, so shade 20 reads shade 15. The six-bit channels
// are then widened to bytes through formats::expand6.
std::array<uint8_t, 3> rampColour(const ColourRamp& ramp, int shade) {
  const auto& s = ramp.shades[size_t(std::clamp(shade, 0, 15))];
  return {formats::expand6(s[0]), formats::expand6(s[1]), formats::expand6(s[2])};
}

// ---- Portrait descriptions --------------------------------------------------------------------

namespace {

// Ties a description key to its allowed words and to the PortraitDesc string member that
// parsePortraits writes through the member pointer.
struct Choice {
  const char* key;
  std::vector<std::string_view> values;
  std::string PortraitDesc::*field;
};

// A lookup table for the free-choice keys. A key that is not listed here, and is not one of the
// specially handled keys, is reported as an unknown field.
const std::vector<Choice>& choices() {
  static const std::vector<Choice> list = {
      {"face", {"oval", "round", "long", "square", "narrow", "heart"}, &PortraitDesc::face},
      {"eyes", {"normal", "narrow", "wide", "tired", "squint"}, &PortraitDesc::eyes},
      {"brows", {"flat", "angry", "raised", "thick", "thin"}, &PortraitDesc::brows},
      {"mouth", {"flat", "smile", "grim", "smirk", "open"}, &PortraitDesc::mouth},
      {"beard", {"none", "stubble", "moustache", "goatee", "full"}, &PortraitDesc::beard},
      {"gear", {"none", "helmet", "visor", "goggles", "headset"}, &PortraitDesc::gear},
      {"suit", {"jumpsuit", "armour", "jacket", "vest"}, &PortraitDesc::suit},
      {"scar", {"none", "cheek", "brow", "nose", "chin", "patch"}, &PortraitDesc::scar},
      {"age", {"young", "middle", "old"}, &PortraitDesc::age},
  };
  return list;
}

constexpr std::string_view kHairStyles[] = {"crop",  "long", "bob",   "bun",  "mohawk",  "spiky",
                                            "swept", "bald", "braid", "buzz", "ponytail"};
constexpr std::string_view kBackdrops[] = {"plain", "stripes", "grid", "spot", "rivets", "bars"};

// Builds the comma-separated list used in error messages, for example {"a", "b"} gives "a, b".
std::string joined(const std::vector<std::string_view>& values) {
  std::string s;
  for (auto v : values) s += (s.empty() ? "" : ", ") + std::string(v);
  return s;
}

// "STYLE RAMP" or "PATTERN RAMP".
void styleAndRamp(std::string_view file, const DescLine& l, std::span<const std::string_view> styles,
                  const RampTable& ramps, std::string& style, std::string& ramp) {
  // Splits the value at its first space: the style comes before it and the trimmed rest names the
  // ramp. For example "bun dark" gives style "bun" and ramp "dark". The style must be in the given
  // list and the ramp must be a key of the table.
  std::string_view v = l.value;
  size_t sp = v.find(' ');
  style = std::string(v.substr(0, sp));
  ramp = sp == std::string_view::npos ? "" : std::string(trimmed(v.substr(sp + 1)));
  if (std::find(styles.begin(), styles.end(), style) == styles.end()) {
    std::vector<std::string_view> names(styles.begin(), styles.end());
    contentError(file, l.line, "unknown " + l.key + " \"" + style + "\" (one of " + joined(names) + ")");
  }
  if (!ramps.count(ramp))
    contentError(file, l.line, "\"" + l.key + "\" needs a colour ramp after the " + l.key + ", not \"" + ramp + "\"");
}

}  // namespace

// Each block must start with "photo: NAME", with a name that is non-empty and unused. Its fields
// are checked one by one. A field given twice simply overwrites the earlier value. Photos come out
// in file order.
std::vector<PortraitDesc> parsePortraits(std::string_view text, std::string_view file, const RampTable& ramps) {
  std::vector<PortraitDesc> out;
  for (const auto& b : readDescription(text, file)) {
    if (b.head.key != "photo") contentError(file, b.head.line, "expected \"photo: NAME\"");
    PortraitDesc s;
    s.line = b.head.line;
    s.name = b.head.value;
    if (s.name.empty()) contentError(file, b.head.line, "a photo needs a name");
    // Checks duplicate names with a linear scan over the photos already accepted.
    for (const auto& o : out)
      if (o.name == s.name) contentError(file, b.head.line, "photo \"" + s.name + "\" described twice");
    bool sex = false, skin = false, hair = false, backdrop = false;
    for (const auto& f : b.fields) {
      if (f.key == "sex") {
        if (f.value != "male" && f.value != "female") contentError(file, f.line, "sex is male or female");
        // Female is stored as 1 and male as 0. headFor, paintTorso, paintNeck and paintMouth
        // branch on this value.
        s.sex = f.value == "female" ? 1 : 0, sex = true;
      } else if (f.key == "skin") {
        if (!ramps.count(f.value)) contentError(file, f.line, "unknown colour ramp \"" + f.value + "\"");
        s.skin = f.value, skin = true;
      } else if (f.key == "hair") {
        styleAndRamp(file, f, kHairStyles, ramps, s.hairStyle, s.hairRamp), hair = true;
      } else if (f.key == "backdrop") {
        styleAndRamp(file, f, kBackdrops, ramps, s.backdrop, s.backdropRamp), backdrop = true;
      } else if (f.key == "turn") {
        // The turn must lie in −2…2. It moves the features' column and the light on the face, and
        // it can hide an ear.
        s.turn = descInt(file, f, f.value, -2, 2);
      } else {
        auto c = std::find_if(choices().begin(), choices().end(), [&](const Choice& ch) { return f.key == ch.key; });
        if (c == choices().end()) contentError(file, f.line, "unknown field \"" + f.key + "\"");
        if (std::find(c->values.begin(), c->values.end(), f.value) == c->values.end())
          contentError(file, f.line, "unknown " + f.key + " \"" + f.value + "\" (one of " + joined(c->values) + ")");
        // Writes through the member pointer, so the choice table alone decides which PortraitDesc
        // field each key fills.
        s.*(c->field) = f.value;
      }
    }
    // Only these four fields are mandatory. The choice fields and the turn keep whatever values
    // PortraitDesc starts with.
    if (!sex || !skin || !hair || !backdrop)
      contentError(file, b.head.line, "photo \"" + s.name + "\" needs sex, skin, hair and backdrop");
    out.push_back(std::move(s));
  }
  return out;
}

// ---- Painting ---------------------------------------------------------------------------------

namespace {

constexpr int W = kPhotoWidth, H = kPhotoHeight;

// The final pixel index is ramp × 16 + shade. The level is dithered onto a shade unless fixed
// holds an exact shade. figure marks the sitter's own pixels, as opposed to the backdrop, and
// resolve uses it to draw the outline rim.
struct Cell {
  int ramp = kBackdropRamp;
  double level = 0;  // 0 … 1, dithered onto the ramp
  int fixed = -1;    // an exact shade instead (eyes, lines, glints)
  bool figure = false;
};

// Mixes three 32-bit inputs with multiplies, xors and shifts in wrapping unsigned arithmetic, so
// the same inputs give the same output on every machine.
uint32_t hash3(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  return h;
}
// Keeps the low 16 bits and scales them to 0…1 inclusive. Painters add small constants to the seed
// (+3, +5, +7…) so that each effect draws its own independent field.
double noise(uint32_t seed, int x, int y) { return double(hash3(seed, uint32_t(x), uint32_t(y)) & 0xFFFF) / 65535.0; }

// Light from the upper left, in front.
double lambert(double nx, double ny, double nz) {
  // The light direction (−0.5, −0.55, 0.67) is normalised here. Negative x points left and
  // negative y points up, because screen rows grow downward. A normal facing straight out, (0, 0,
  // 1), gives about 0.67.
  static const double len = std::sqrt(0.5 * 0.5 + 0.55 * 0.55 + 0.67 * 0.67);
  double d = (-0.5 * nx - 0.55 * ny + 0.67 * nz) / len;
  // Surfaces facing away from the light get 0, never a negative value.
  return d < 0 ? 0 : d;
}
double sq(double v) { return v * v; }

// Cells are stored row-major. put, fix and shift ignore coordinates outside the picture, so
// painters may draw past the edges without checking. at itself does no bounds check.
struct Canvas {
  std::array<Cell, size_t(W) * size_t(H)> cells{};
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
  Cell& at(int x, int y) { return cells[size_t(y) * size_t(W) + size_t(x)]; }
  // Replaces the whole cell, including its ramp and figure flag, and clears any exact shade.
  void put(int x, int y, int ramp, double level, bool figure = true) {
    if (!inside(x, y)) return;
    at(x, y) = {ramp, std::clamp(level, 0.0, 1.0), -1, figure};
  }
  // Sets an exact shade in 0…15. resolve uses it as-is, without dithering.
  void fix(int x, int y, int ramp, int shade, bool figure = true) {
    if (!inside(x, y)) return;
    at(x, y) = {ramp, 0, std::clamp(shade, 0, 15), figure};
  }
  // Darker (negative) or lighter by an amount of the ramp, keeping its material.
  void shift(int x, int y, double amount) {
    if (!inside(x, y)) return;
    Cell& c = at(x, y);
    // An exact shade moves by the amount in fifteenths, rounded away from zero: −0.3 gives
    // lround(−4.5) = −5 shades.
    if (c.fixed >= 0)
      c.fixed = std::clamp(c.fixed + int(std::lround(amount * 15)), 0, 15);
    else
      c.level = std::clamp(c.level + amount, 0.0, 1.0);
  }
};

// The head's outline and the places of the features.
struct Head {
  // These defaults describe an oval face. headFor overwrites every field.
  double cx = 36, cy = 24, rx = 12.5, ry = 16, jaw = 0.35;
  bool heart = false;
  int fx = 36;  // features' centre column (turned faces move it)
  int eyeY = 24, browY = 21, noseY = 30, mouthY = 34;
  double eyeDX = 5.5;

  // Rows outside the head return −1. The upper half is an ellipse. The lower half blends that
  // ellipse with the squarer curve sqrt(1 − t⁴), weighted by jaw. For example, t = 0.5, rx = 12.5
  // and jaw = 0.35 give 12.5 × (0.65 × 0.866 + 0.35 × 0.968) ≈ 11.27. A heart face narrows by up
  // to 30% toward the chin.
  double halfWidth(double y) const {
    double t = (y - cy) / ry;
    if (t <= -1 || t >= 1) return -1;
    double e = std::sqrt(1 - t * t);
    if (t < 0) return rx * e;
    double s = std::sqrt(1 - t * t * t * t);
    double w = rx * ((1 - jaw) * e + jaw * s);
    return heart ? w * (1 - 0.3 * t) : w;
  }
  // The w > 0 test excludes rows outside the head as well as its exact top and bottom.
  bool contains(double x, double y) const {
    double w = halfWidth(y);
    return w > 0 && std::fabs(x - cx) <= w;
  }
};

// Copies the shape of the named face; an unmatched name keeps the oval defaults. A female face is
// 0.5 px narrower with 60% of the jaw.
Head headFor(const PortraitDesc& s) {
  Head h;
  struct Shape {
    std::string_view name;
    double rx, ry, jaw;
    bool heart;
  };
  constexpr Shape shapes[] = {{"oval", 12.5, 16, 0.35, false}, {"round", 13.5, 15, 0.25, false},
                              {"long", 11.5, 17, 0.45, false}, {"square", 13, 16, 0.85, false},
                              {"narrow", 11, 16, 0.2, false},  {"heart", 13, 16, 0.1, true}};
  for (const auto& sh : shapes)
    if (sh.name == s.face) h.rx = sh.rx, h.ry = sh.ry, h.jaw = sh.jaw, h.heart = sh.heart;
  if (s.sex == 1) h.rx -= 0.5, h.jaw *= 0.6;
  // Recentres the head vertically by half the difference in height. A round face (ry 15) gets cy
  // 24.5, and an oval gets 24.
  h.cy = 24 + (16 - h.ry) * 0.5;
  h.fx = int(h.cx) + s.turn;
  // For the oval, the rows come out as eyes 24, brows 21, nose round(24 + 6.08) = 30 and mouth
  // round(24 + 10.24) = 34, and the eye offset is 12.5 × 0.45 = 5.625.
  h.eyeY = int(std::lround(h.cy));
  h.browY = h.eyeY - 3;
  h.noseY = int(std::lround(h.cy + h.ry * 0.38));
  h.mouthY = int(std::lround(h.cy + h.ry * 0.64));
  h.eyeDX = h.rx * 0.45;
  return h;
}

// -- backdrop

void paintBackdrop(Canvas& c, const PortraitDesc& s, uint32_t seed) {
  // Paints every pixel with figure false. The default, plain, gradient runs from 0.34 at the top
  // to about 0.14 at the bottom. Names not tested here also fall back to plain.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double l = 0.34 - 0.2 * y / H;
      if (s.backdrop == "stripes") {
        // Diagonal bands 7 px wide alternate between a light and a dark level.
        l = ((x + y + 200) / 7) % 2 ? 0.36 : 0.16;
        l -= 0.1 * y / H;
      } else if (s.backdrop == "grid") {
        bool line = x % 12 == 5 || y % 12 == 9;
        l = line ? 0.12 : 0.32 - 0.12 * y / H;
        if (x % 12 == 6 && !line) l += 0.06;
      } else if (s.backdrop == "spot") {
        // A radial glow centred at (36, 18), squeezed vertically by 1.3. It has level 0.5 at the
        // centre and falls to the 0.08 floor once the distance reaches about 29.4.
        double d = std::sqrt(sq(x - 36.0) + sq((y - 18.0) * 1.3));
        l = std::max(0.08, 0.5 - d / 70);
      } else if (s.backdrop == "rivets") {
        // Panels repeat every 24 × 20 px. Each seam is a dark line with a light line beside it,
        // and each panel has one rivet: a highlight at (4, 4) with its shadow at (5, 5).
        int px = (x + 6) % 24, py = (y + 4) % 20;
        l = 0.3 - 0.1 * y / H;
        if (px == 0 || py == 0)
          l = 0.12;
        else if (px == 1 || py == 1)
          l = 0.42;
        if (px == 4 && py == 4) l = 0.55;
        if (px == 5 && py == 5) l = 0.1;
      } else if (s.backdrop == "bars") {
        int px = x % 9;
        // The period is 9 px: a 3-px bar at levels 0.38, 0.30 and 0.22, followed by 6 px at 0.1.
        l = px < 3 ? 0.3 + 0.08 * (1 - px) : 0.1;
      }
      // Adds grain of ±0.025, the same for a given name.
      l += (noise(seed, x, y) - 0.5) * 0.05;
      c.put(x, y, kBackdropRamp, l, false);
    }
}

// -- body

void paintTorso(Canvas& c, const PortraitDesc& s, const Head& h) {
  bool armour = s.suit == "armour";
  // The body is an ellipse around the head's column whose top edge sits exactly 2.5 px below the
  // chin, because its centre is ry below that line. It is lit as a dome and darkens by up to 0.1
  // toward the bottom. Clothes use the backdrop ramp.
  double rx = (s.sex == 1 ? 31 : 34) + (armour ? 2 : 0), top = h.cy + h.ry + 2.5;
  double cy = top + 20, ry = 20;
  for (int y = int(top); y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double dx = (x + 0.5 - h.cx) / rx, dy = (y + 0.5 - cy) / ry;
      double d = dx * dx + dy * dy;
      if (d > 1) continue;
      double nz = std::sqrt(std::max(0.0, 1 - d));
      double l = 0.3 + 0.6 * lambert(dx, dy, nz);
      c.put(x, y, kBackdropRamp, 0.12 + 0.62 * l - 0.1 * (y - top) / (H - top));
    }
  // Shoulder pads: plates with a hard highlight.
  if (armour)
    for (int side : {-1, 1}) {
      // The pads are two 10.5 × 6.5 domes 24 px either side of centre. Lambert values above 0.85
      // are boosted fivefold to give a hard glare, and the outer ring (d > 0.82) is darkened to
      // read as the plate's rim.
      double px = h.cx + side * 24, py = top + 7;
      for (int y = int(py - 7); y <= int(py + 7); ++y)
        for (int x = int(px - 11); x <= int(px + 11); ++x) {
          double dx = (x + 0.5 - px) / 10.5, dy = (y + 0.5 - py) / 6.5;
          double d = dx * dx + dy * dy;
          if (d > 1) continue;
          double nz = std::sqrt(1 - d), l = lambert(dx, dy, nz);
          double glare = std::max(0.0, l - 0.85) * 5;
          c.put(x, y, kBackdropRamp, 0.25 + 0.65 * l + glare);
          if (d > 0.82) c.shift(x, y, -0.25);
        }
    }
  // Neckline: a V of skin for jumpsuits and jackets, a closed collar otherwise.
  int ny = int(top);
  // The V is 9 px wide for its first two rows and loses 1 px a side every two rows, reaching
  // nothing by the ninth row. Other suits get open = 0 and draw nothing.
  for (int y = ny; y < ny + 9 && y < H; ++y) {
    int open = s.suit == "jumpsuit" || s.suit == "jacket" ? std::max(0, 4 - (y - ny) / 2) : 0;
    for (int x = int(h.cx) - open; x <= int(h.cx) + open; ++x)
      if (open > 0) c.put(x, y, kSkinRamp, 0.45 - 0.04 * (y - ny));
  }
  if (s.suit == "jumpsuit") {
    // The zip starts 5 rows below the neckline, just under the V, and runs to the bottom edge.
    for (int y = ny + 5; y < H; ++y) c.shift(int(h.cx), y, -0.2);  // zip
    for (int k = 0; k < 6; ++k) {                                  // collar flaps
      c.shift(int(h.cx) - 5 - k, ny + k / 2, 0.15);
      c.shift(int(h.cx) + 5 + k, ny + k / 2, 0.1);
    }
  } else if (s.suit == "jacket") {
    for (int y = ny; y < H; ++y) {  // lapels
      // Each lapel is a 3-px dark band that moves 1 px outward every two rows.
      int o = 5 + (y - ny) / 2;
      for (int k = 0; k < 3; ++k) {
        c.shift(int(h.cx) - o - k, y, -0.22);
        c.shift(int(h.cx) + o + k, y, -0.22);
      }
    }
  } else if (s.suit == "vest") {
    for (int y = ny; y < H; ++y)
      for (int side : {-1, 1})
        for (int k = 0; k < 3; ++k) c.shift(int(h.cx) + side * (9 + k + (y - ny) / 3), y, -0.3);
  } else if (armour) {
    for (int x = int(h.cx) - 9; x <= int(h.cx) + 9; ++x) c.shift(x, ny + 8, -0.25);  // chest plate seam
  }
  // A high collar ring on jumpsuits and armour.
  if (s.suit == "jumpsuit" || armour)
    for (int x = int(h.cx) - 7; x <= int(h.cx) + 7; ++x) {
      // t runs from −1 on the left to 1 on the right, so the ring is brighter on the left, which
      // faces the light. For jumpsuits its second row overwrites the top row of the V.
      double t = (x + 0.5 - h.cx) / 7.5;
      c.put(x, ny - 1, kBackdropRamp, 0.55 - 0.25 * t);
      c.put(x, ny, kBackdropRamp, 0.4 - 0.25 * t);
    }
}

// Shaded as a vertical cylinder. It starts at mid-face so that there is no gap. The head skin
// painted later covers everything above the jaw, leaving only the part below it visible.
void paintNeck(Canvas& c, const PortraitDesc& s, const Head& h) {
  double hw = h.rx * (s.sex == 1 ? 0.5 : 0.58);
  int top = int(h.cy + h.ry * 0.5), bottom = int(h.cy + h.ry + 4);
  for (int y = top; y <= bottom; ++y)
    for (int x = int(h.cx - hw - 1); x <= int(h.cx + hw + 1); ++x) {
      double dx = (x + 0.5 - h.cx) / hw;
      if (std::fabs(dx) > 1) continue;
      double l = 0.12 + 0.55 * lambert(dx, 0.1, std::sqrt(1 - dx * dx));
      c.put(x, y, kSkinRamp, l);
    }
}

// Drawn before the head skin, so only the part beyond the face outline survives.
void paintEars(Canvas& c, const Head& h, int turn) {
  for (int side : {-1, 1}) {
    // A turn of 2 drops the right ear (side +1), and a turn of −2 drops the left one.
    if (side * turn >= 2) continue;  // turned away
    double ex = h.cx + side * (h.halfWidth(h.eyeY + 2) + 0.5), ey = h.eyeY + 2.5;
    for (int y = int(ey - 4); y <= int(ey + 4); ++y)
      for (int x = int(ex - 3); x <= int(ex + 3); ++x) {
        double dx = (x + 0.5 - ex) / 2.2, dy = (y + 0.5 - ey) / 4;
        if (dx * dx + dy * dy > 1) continue;
        // Tilting the normal outward by half a unit shades the two ears differently under the same
        // light.
        double l = 0.2 + 0.5 * lambert(dx * 0.6 + side * 0.5, dy, 0.7);
        if (std::fabs(x + 0.5 - ex) < 0.8 && std::fabs(dy) < 0.5) l -= 0.15;  // the ear's hollow
        c.put(x, y, kSkinRamp, l);
      }
  }
}

// Lights the face as a dome. The normal's x is offset by 1.5 px per turn step, so the brightest
// area moves with the turn. y is flattened to 0.75, and nz never falls below sqrt(0.05), so the
// edges do not go black. A centre pixel with no turn gets about 0.2 + 0.72 × 0.67 ≈ 0.68.
void paintHeadSkin(Canvas& c, const Head& h, int turn) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double py = y + 0.5, px = x + 0.5;
      double w = h.halfWidth(py);
      if (w <= 0 || std::fabs(px - h.cx) > w) continue;
      double nx = (px - h.cx - turn * 1.5) / (w + 1.5), ny = (py - h.cy) / h.ry * 0.75;
      double nz = std::sqrt(std::max(0.05, 1 - nx * nx - ny * ny));
      double l = 0.2 + 0.72 * lambert(nx, ny, nz);
      // The brow ridge shades the eye sockets; the cheekbones catch light.
      if (py > h.browY + 0.5 && py < h.eyeY + 2.5 && std::fabs(std::fabs(px - h.fx) - h.eyeDX) < 3.2) l -= 0.08;
      // A smaller band just outside and below each eye, reaching to the nose, is lifted by 0.05.
      if (py > h.eyeY + 2 && py < h.noseY + 1 && std::fabs(std::fabs(px - h.fx) - h.eyeDX - 1) < 2) l += 0.05;
      c.put(x, y, kSkinRamp, l);
    }
  // Under the jaw the neck is in the head's shadow.
  for (int y = int(h.cy + h.ry * 0.5); y < int(h.cy + h.ry + 4); ++y)
    for (int x = 0; x < W; ++x)
      if (!h.contains(x + 0.5, y + 0.5) && h.contains(x + 0.5, y - 2.5) && c.at(x, y).ramp == kSkinRamp)
        c.shift(x, y, -0.2);
}

// Pixel patterns drawn around a point; '.' leaves the pixel. Codes: L lid and lashes, W white,
// I iris, P pupil, S socket shadow, H highlight, D dark line, T teeth, M mouth inside, U lip.
void stamp(Canvas& c, int x0, int y0, std::initializer_list<std::string_view> rows, bool mirror) {
  // Rows go downward from y0 and each row is centred on x0, starting n/2 px to its left. mirror
  // reverses each row, so one pattern serves both sides. base is the pixel's current brightness,
  // which the relative codes S, H, U and D darken or lighten. Codes not handled, including '.',
  // leave the pixel alone.
  int y = y0;
  for (auto row : rows) {
    int n = int(row.size());
    for (int i = 0; i < n; ++i) {
      char code = row[size_t(mirror ? n - 1 - i : i)];
      int x = x0 + i - n / 2;
      if (!c.inside(x, y)) continue;
      Cell& cell = c.at(x, y);
      double base = cell.fixed >= 0 ? cell.fixed / 15.0 : cell.level;
      switch (code) {
        case 'L':
          c.fix(x, y, kSkinRamp, 1);
          break;
        case 'W':
          c.fix(x, y, kSkinRamp, 14);
          break;
        case 'I':
          // Iris, pupil and brow codes (I, P, B) take hair-ramp shades, so the eyes and brows
          // follow the hair colour. The remaining exact codes use skin shades.
          c.fix(x, y, kHairRamp, 4);
          break;
        case 'P':
          c.fix(x, y, kHairRamp, 0);
          break;
        case 'S':
          c.put(x, y, kSkinRamp, base - 0.14);
          break;
        case 'H':
          c.put(x, y, kSkinRamp, base + 0.14);
          break;
        case 'D':
          // The dark line sits six shades below the underlying skin but never below shade 1; for
          // example, base 0.6 gives 9 − 6 = 3.
          c.fix(x, y, kSkinRamp, std::max(1, int(base * 15) - 6));
          break;
        case 'T':
          c.fix(x, y, kSkinRamp, 15);
          break;
        case 'M':
          c.fix(x, y, kSkinRamp, 0);
          break;
        case 'U':
          c.put(x, y, kSkinRamp, base - 0.08);
          break;
        case 'B':
          c.fix(x, y, kHairRamp, 3);
          break;
        default:
          break;
      }
    }
    ++y;
  }
}

void paintEyes(Canvas& c, const PortraitDesc& s, const Head& h) {
  for (int side : {-1, 1}) {
    // The offset is rounded away from zero, so eyeDX 5.625 around column 36 gives columns 30 and
    // 42.
    int ex = h.fx + int(std::lround(side * h.eyeDX));
    // The right-hand pattern is mirrored so that the lid's shadow end points outward on both eyes.
    bool m = side > 0;
    if (s.eyes == "narrow")
      stamp(c, ex, h.eyeY - 1, {"SSSSS", "LLLLL", "SWIPW", ".SSS."}, m);
    else if (s.eyes == "wide")
      stamp(c, ex, h.eyeY - 2, {".LLL.", "LWIIW", "WWPIW", ".SSS."}, m);
    else if (s.eyes == "tired")
      stamp(c, ex, h.eyeY - 1, {"SSSSS", "SLLLL", "WIPIW", "SSSS.", ".SSS."}, m);
    else if (s.eyes == "squint")
      stamp(c, ex, h.eyeY - 1, {"..SSS", "LLLLL", ".IPIS", "SSSS."}, m);
    else
      stamp(c, ex, h.eyeY - 1, {"SLLLL", "WIPIW", ".SSS."}, m);
  }
}

void paintBrows(Canvas& c, const PortraitDesc& s, const Head& h) {
  for (int side : {-1, 1}) {
    // The brows use the same columns as the eyes and are mirrored the same way; the shapes differ
    // only in their rows and how high they sit.
    int bx = h.fx + int(std::lround(side * h.eyeDX));
    bool m = side > 0;
    if (s.brows == "angry")
      stamp(c, bx, h.browY - 1, {"BBB...", "..BBBB"}, m);
    else if (s.brows == "raised")
      stamp(c, bx, h.browY - 2, {".BBBB.", "B....B"}, m);
    else if (s.brows == "thick")
      stamp(c, bx, h.browY - 1, {"BBBBB.", "BBBBBB"}, m);
    else if (s.brows == "thin")
      stamp(c, bx, h.browY, {".BBBB."}, m);
    else
      stamp(c, bx, h.browY, {"BBBBBB"}, m);
  }
}

// Along the bridge the left side is lifted and the right side darkened, matching light from the
// upper left. The nostrils and the shadow below them are stamped at the nose row.
void paintNose(Canvas& c, const Head& h) {
  int x = h.fx;
  for (int y = h.eyeY; y < h.noseY; ++y) {
    c.shift(x - 1, y, 0.07);
    c.shift(x + 1, y, -0.1);
  }
  c.shift(x + 2, h.noseY - 1, -0.1);
  c.shift(x - 1, h.noseY - 1, 0.1);
  stamp(c, x, h.noseY, {"SD.DS"}, false);
  stamp(c, x, h.noseY + 1, {"SSS"}, false);
}

// Every pattern is 7 px wide and centred on the features' column. Only female faces (sex 1) get U
// lip rows; the others get S shadow or nothing in those rows.
void paintMouth(Canvas& c, const PortraitDesc& s, const Head& h) {
  int x = h.fx, y = h.mouthY;
  bool lips = s.sex == 1;
  if (s.mouth == "smile")
    stamp(c, x, y - 1, {"D.....D", ".DDDDD.", lips ? "..UUU.." : "..SSS.."}, false);
  else if (s.mouth == "grim")
    stamp(c, x, y, {".DDDDD.", "D.SSS.D"}, false);
  else if (s.mouth == "smirk")
    stamp(c, x, y - 1, {"......D", "DDDDDD.", lips ? ".UUUU.." : ".SSS..."}, false);
  else if (s.mouth == "open")
    stamp(c, x, y - 1, {".DDDDD.", "DTTTTTD", "DMMMMMD", ".DDDDD."}, false);
  else
    stamp(c, x, y, {lips ? ".UUUUU." : ".......", "DDDDDDD", lips ? ".UUUUU." : "..SSS.."}, false);
  // The shadow falls on the last row of the mouth pattern, which starts one row higher except for
  // the flat mouth. It darkens the middle of the lower lip a second time.
  if (lips && s.mouth != "open") stamp(c, x, y + (s.mouth == "flat" ? 2 : 1), {".SSS."}, false);
}

// Young faces are left untouched. Middle age adds lines under the eyes, and old age also adds
// cheek folds and two forehead lines above the brows.
void paintAge(Canvas& c, const PortraitDesc& s, const Head& h) {
  if (s.age == "young") return;
  for (int side : {-1, 1}) {
    int ex = h.fx + int(std::lround(side * h.eyeDX));
    for (int k = -1; k <= 1; ++k) c.shift(ex + k, h.eyeY + 2, -0.12);  // under the eyes
    if (s.age == "old")
      for (int k = 0; k < 3; ++k) c.shift(h.fx + side * (3 + k / 2), h.noseY + 1 + k, -0.14);  // cheek folds
  }
  if (s.age == "old")
    for (int k = -3; k <= 3; ++k) {
      c.shift(h.fx + k, h.browY - 3, -0.1);
      c.shift(h.fx + k, h.browY - 5, -0.08);
    }
}

// The hair lambda paints only inside the head outline, and only where the noise falls below the
// given density. It sets hair-ramp levels between 0.18 and 0.32.
void paintBeard(Canvas& c, const PortraitDesc& s, const Head& h, uint32_t seed) {
  if (s.beard == "none") return;
  auto hair = [&](int x, int y, double density) {
    if (!h.contains(x + 0.5, y + 0.5)) return;
    if (noise(seed + 7, x, y) < density) c.put(x, y, kHairRamp, 0.18 + 0.14 * noise(seed + 8, x, y));
  };
  // The moustache covers 9 px above the mouth plus its corners. Goatees and full beards include it
  // as well.
  if (s.beard == "moustache" || s.beard == "goatee" || s.beard == "full")
    for (int x = h.fx - 4; x <= h.fx + 4; ++x) {
      hair(x, h.mouthY - 1, 0.95);
      if (std::abs(x - h.fx) >= 3) hair(x, h.mouthY, 0.9);
    }
  for (int y = h.mouthY + 1; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double dx = std::fabs(x + 0.5 - h.fx);
      if (s.beard == "goatee" && dx < 3.5 && y > h.mouthY + 1) hair(x, y, 0.95);
      // A full beard fills everything below the mouth inside the head, except the centre of the
      // row just below the mouth.
      if (s.beard == "full" && !(y <= h.mouthY + 1 && dx < 3.5)) hair(x, y, 0.93);
    }
  // Pixels within 4 px of the face edge, or below the mouth's top row, count as the jaw. Only
  // cells that are still plain skin qualify, so the moustache and exact feature shades are kept. A
  // full beard fills these with hair; stubble darkens about 35% of them.
  if (s.beard == "full" || s.beard == "stubble")
    for (int y = h.noseY + 1; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        double w = h.halfWidth(y + 0.5);
        if (w <= 0) continue;
        double dx = std::fabs(x + 0.5 - h.cx);
        bool jawline = dx > w - 4 || y >= h.mouthY - 1;
        if (!jawline || c.at(x, y).ramp != kSkinRamp || c.at(x, y).fixed >= 0) continue;
        if (s.beard == "full" && !(y >= h.mouthY - 1 && y <= h.mouthY + 1 && dx < 3.5))
          hair(x, y, 0.85);
        else if (noise(seed + 9, x, y) < 0.35)
          c.shift(x, y, -0.1);
      }
}

// -- hair

void paintHair(Canvas& c, const PortraitDesc& s, const Head& h, uint32_t seed, bool front) {
  // Called twice. The back pass runs before the torso, neck and head, which then cover it. The
  // front pass runs after the beard.
  const std::string& st = s.hairStyle;
  auto strand = [&](int x, int y, double nx, double ny) {
    double nz = std::sqrt(std::max(0.05, 1 - nx * nx - ny * ny));
    // noise(seed, x, 0) is the same down a whole column, which gives vertical streaks. The
    // per-pixel term adds finer grain.
    double l = 0.14 + 0.72 * lambert(nx, ny, nz) + (noise(seed, x, 0) - 0.5) * 0.16 + (noise(seed, x, y) - 0.5) * 0.06;
    c.put(x, y, kHairRamp, l);
  };
  double top = h.cy - h.ry;
  if (!front) {
    // Behind the head and neck: long hair and tails.
    if (st == "long")
      for (int y = int(h.eyeY - 6); y < int(h.cy + h.ry + 9) && y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // The hair's reach narrows 0.6 px per row below the chin. It is painted and then
          // darkened by 0.1, because it sits behind the head.
          double reach = h.rx + 4.5 - std::max(0.0, y - (h.cy + h.ry)) * 0.6;
          double dx = x + 0.5 - h.cx;
          if (std::fabs(dx) > reach) continue;
          strand(x, y, dx / (reach + 1) * 1.2, 0.2);
          c.shift(x, y, -0.1);
        }
    if (st == "ponytail")
      for (int y = int(h.cy - 4); y < int(h.cy + h.ry + 8) && y < H; ++y) {
        // A 6-px-wide tail just beyond the right cheek that slants 0.1 px per row.
        double px = h.cx + h.rx + 1 - (y - h.cy) * 0.1;
        for (int x = int(px - 3); x <= int(px + 2); ++x) strand(x, y, (x - px) / 3.0, 0.1);
      }
    if (st == "braid")
      for (int n = 0; n < 6; ++n) {
        // Six round knots of radius 2.4, spaced 4.2 rows apart and drifting 0.2 px right each,
        // make up the braid.
        double bx = h.cx + h.rx + 2.5 + n * 0.2, by = h.eyeY + 1 + n * 4.2;
        for (int y = int(by - 2); y <= int(by + 2); ++y)
          for (int x = int(bx - 2); x <= int(bx + 2); ++x) {
            double dx = (x + 0.5 - bx) / 2.4, dy = (y + 0.5 - by) / 2.4;
            if (dx * dx + dy * dy <= 1) strand(x, y, dx, dy);
          }
      }
    if (st == "bun")
      for (int y = int(top - 6); y <= int(top + 2); ++y)
        for (int x = int(h.cx - 6); x <= int(h.cx + 6); ++x) {
          // The bun is an ellipse 5.5 × 4.5 centred 2 px above the head's top.
          double dx = (x + 0.5 - h.cx) / 5.5, dy = (y + 0.5 - (top - 2)) / 4.5;
          if (dx * dx + dy * dy <= 1) strand(x, y, dx, dy);
        }
    return;
  }
  // Bald heads get no front hair; back styles are handled above.
  if (st == "bald") return;
  bool shaved = st == "mohawk" || st == "buzz";
  // The cap: above the hairline, inside the head grown by the hair's volume.
  double volume = st == "crop" || shaved ? 0.8 : st == "spiky" ? 1.2 : 1.8;
  // For an oval face (cy 24, ry 16) the hairline sits at row 19.52 for bob, swept and long, and at
  // row 16 for the other styles.
  double hairline = h.cy - h.ry * (st == "bob" || st == "swept" || st == "long" ? 0.28 : 0.5);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      double px = x + 0.5, py = y + 0.5, dx = px - h.cx;
      Head grown = h;
      grown.rx += volume, grown.ry += volume;
      double w = grown.halfWidth(py);
      if (w <= 0 || std::fabs(dx) > w || py > h.eyeY + 3) continue;
      // The hairline drops 0.12 px per pixel from the centre, so it sits lower at the temples.
      double line = hairline + std::fabs(dx) * 0.12;
      // The sides are a 1.8-px band inside the face edge that reaches to just below the eyes. A
      // bob extends that band 10 rows below the eyes and adds a 3.5-px band down to the mouth.
      bool sides = std::fabs(dx) > h.halfWidth(py) - 1.8 && py < h.eyeY + (st == "bob" ? 10 : 1);
      if (st == "bob" && std::fabs(dx) > h.halfWidth(py) - 3.5 && py < h.mouthY) sides = true;
      if (py > line && !sides) continue;
      double nx = dx / (w + 1), ny = (py - h.cy) / (grown.ry + 1);
      // A ragged outer edge, so hair does not read as a cap.
      bool outer = std::fabs(dx) > w - 1.2 || grown.halfWidth(py - 1.2) <= 0;
      // Dropping about 40% of the outermost pixels roughens the outline.
      if (outer && noise(seed + 5, x, y) < 0.4) continue;
      // A buzz covers the cap with dim, short hair. A mohawk has only sparse stubble on its sides,
      // and leaves a 6-px centre strip for its crest.
      if (shaved) {
        if (st == "mohawk" && std::fabs(dx) < 3) continue;  // the strip is drawn below
        if (st == "buzz")
          c.put(x, y, kHairRamp, 0.08 + 0.3 * lambert(nx, ny, 0.6) + 0.1 * noise(seed + 3, x, y));
        else if (noise(seed + 3, x, y) < 0.35)
          c.put(x, y, kHairRamp, 0.12 + 0.3 * lambert(nx, ny, 0.6));
        continue;
      }
      strand(x, y, nx, ny);
    }
  if (st == "long" || st == "bob" || st == "swept" || st == "braid" || st == "ponytail") {  // the parting
    // The parting is the column 3 px left of centre, darkened only on cells that already hold
    // hair.
    int px = int(h.cx) - 3;
    for (int y = int(top - 1); y < int(hairline); ++y)
      if (c.inside(px, y) && c.at(px, y).ramp == kHairRamp) c.shift(px, y, -0.18);
  }
  if (st == "bob")  // straight fringe and ends below the jaw line
    for (int x = int(h.cx - h.rx - 2); x <= int(h.cx + h.rx + 2); ++x)
      for (int y = int(hairline); y < int(hairline + 2); ++y)
        if (h.contains(x + 0.5, y + 0.5)) strand(x, y, (x - h.cx) / h.rx, -0.3);
  // Curtains of three pixels hang along each face edge from above the eyes to past the chin.
  if (st == "long")
    for (int y = int(h.eyeY - 4); y < int(h.cy + h.ry + 2); ++y)
      for (int side : {-1, 1})
        for (int k = 0; k < 3; ++k) {
          int x = int(h.cx + side * (h.halfWidth(y + 0.5) + 0.5 - k));
          if (c.inside(x, y)) strand(x, y, side * 0.7, 0.1);
        }
  if (st == "swept")
    for (int y = int(hairline) - 1; y < h.browY; ++y)
      for (int x = int(h.cx - h.rx); x <= int(h.cx + h.rx); ++x) {
        // The fringe's lower edge drops 0.3 rows per pixel from left to right, so it covers more
        // forehead on the right. It stops above the brows.
        double edge = hairline + (x + 0.5 - (h.cx - h.rx)) * 0.3;
        if (y + 0.5 < edge && h.contains(x + 0.5, y + 0.5)) strand(x, y, (x - h.cx) / h.rx, -0.4);
      }
  if (st == "mohawk")
    for (int y = int(top - 5); y < int(hairline + 3); ++y)
      for (int x = int(h.cx - 3); x < int(h.cx + 3); ++x)
        if (h.contains(x + 0.5, y + 4.5) || y < top + 2) strand(x, y, (x + 0.5 - h.cx) / 3, -0.6);
  if (st == "spiky")
    for (int k = -3; k <= 3; ++k) {
      // Seven spikes, 3.6 px apart, are based on the grown outline's upper arc. Each tapers over 5
      // rows. For the centre spike of an oval face the base is row 24 − 17 = 7.
      double bx = h.cx + k * 3.6,
             by = h.cy - h.halfWidth(h.cy) * 0 - std::sqrt(std::max(0.0, 1 - sq(k * 3.6 / (h.rx + 1)))) * (h.ry + 1);
      for (int up = 0; up < 5; ++up)
        for (int x = int(bx - 2 + up * 0.4); x <= int(bx + 2 - up * 0.4); ++x)
          strand(x, int(by - up), (x - h.cx) / h.rx, -0.8);
    }
}

// -- gear

void paintGear(Canvas& c, const PortraitDesc& s, const Head& h) {
  // Gear is lit like polished metal on the backdrop (clothes) ramp. Lambert values above 0.9 add
  // sixfold glare.
  auto metal = [&](int x, int y, double nx, double ny, double base) {
    double nz = std::sqrt(std::max(0.05, 1 - nx * nx - ny * ny)), l = lambert(nx, ny, nz);
    double glare = l > 0.9 ? (l - 0.9) * 6 : 0;
    c.put(x, y, kBackdropRamp, base + 0.5 * l + glare);
  };
  if (s.gear == "helmet" || s.gear == "visor") {
    // The shell is an ellipse 2.5 px wider and 1.5 px taller than the head. It covers everything
    // above the brows and the sides down to the mouth, which leaves the face open.
    double rx = h.rx + 2.5, ry = h.ry + 1.5, cy = h.cy + 0.5;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        double dx = (x + 0.5 - h.cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy > 1) continue;
        bool shell =
            y + 0.5 < h.browY - 0.5 || (std::fabs(x + 0.5 - h.cx) > h.halfWidth(y + 0.5) - 1.5 && y < h.mouthY - 1);
        if (!shell) continue;
        metal(x, y, dx, dy, 0.3);
        if (std::fabs(x + 0.5 - h.cx) < 1.2 && y < h.browY - 3) c.shift(x, y, -0.2);  // ridge
      }
    for (int x = int(h.cx - h.rx - 1); x <= int(h.cx + h.rx + 1); ++x) c.shift(x, h.browY - 1, -0.3);  // rim
  }
  if (s.gear == "visor") {
    // The visor is a dark band from the brows to below the eyes. Its glint is the pair of columns
    // where x − cx + 2(y − browY) equals −6 or −5, a 2-px stroke that moves 2 px left per row. The
    // eyes are not painted under a visor.
    for (int y = h.browY; y <= h.eyeY + 2; ++y)
      for (int x = int(h.cx - h.rx - 1); x <= int(h.cx + h.rx + 1); ++x) {
        if (!h.contains(x + 0.5, y + 0.5) && std::fabs(x + 0.5 - h.cx) > h.rx + 1) continue;
        bool glint = (x - int(h.cx) + 2 * (y - h.browY)) == -6 || (x - int(h.cx) + 2 * (y - h.browY)) == -5;
        if (glint)
          c.fix(x, y, kBackdropRamp, 13);
        else
          c.put(x, y, kBackdropRamp, 0.1 + 0.05 * (y - h.browY));
      }
  }
  if (s.gear == "goggles") {
    // The strap runs two rows deep, four rows above the brows, and reaches 1.5 px past the face
    // edge.
    int gy = h.browY - 4;
    for (int x = int(h.cx - h.rx - 2); x <= int(h.cx + h.rx + 2); ++x) {
      if (std::fabs(x + 0.5 - h.cx) > h.halfWidth(gy + 0.5) + 1.5) continue;
      c.put(x, gy, kBackdropRamp, 0.22);
      c.put(x, gy + 1, kBackdropRamp, 0.16);
    }
    for (int side : {-1, 1}) {
      double lx = h.fx + side * h.eyeDX, ly = gy + 0.5;
      for (int y = gy - 4; y <= gy + 4; ++y)
        for (int x = int(lx - 4); x <= int(lx + 4); ++x) {
          double d = std::sqrt(sq(x + 0.5 - lx) + sq(y + 0.5 - ly));
          // Inside radius 2.4 is dark glass that brightens downward; from 2.4 to 3.6 is a metal
          // ring. A shade-15 glint sits at each lens's upper left.
          if (d > 3.6) continue;
          if (d > 2.4)
            metal(x, y, (x + 0.5 - lx) / 3.6, (y + 0.5 - ly) / 3.6, 0.35);
          else
            c.put(x, y, kBackdropRamp, 0.08 + 0.05 * (y - gy + 2));
        }
      c.fix(int(lx - 1), gy - 1, kBackdropRamp, 15);
    }
  }
  if (s.gear == "headset") {
    for (int x = int(h.cx - h.rx - 2); x <= int(h.cx + h.rx + 2); ++x) {
      double t = (x + 0.5 - h.cx) / (h.rx + 2);
      if (std::fabs(t) > 1) continue;
      // The band follows an arc 1.2 px above the head. Its centre column on an oval face is row
      // round(24 − 17.2) = 7.
      int y = int(std::lround(h.cy - std::sqrt(1 - t * t) * (h.ry + 1.2)));
      c.put(x, y, kBackdropRamp, 0.5 - 0.3 * t);
      c.put(x, y + 1, kBackdropRamp, 0.3 - 0.2 * t);
    }
    for (int side : {-1, 1}) {
      double ex = h.cx + side * (h.halfWidth(h.eyeY + 2) + 1), ey = h.eyeY + 2.5;
      for (int y = int(ey - 4); y <= int(ey + 4); ++y)
        for (int x = int(ex - 3); x <= int(ex + 3); ++x) {
          double dx = (x + 0.5 - ex) / 2.8, dy = (y + 0.5 - ey) / 4.2;
          if (dx * dx + dy * dy <= 1) metal(x, y, dx, dy, 0.25);
        }
    }
    // The microphone arm from the right earcup towards the mouth.
    double x0 = h.cx + h.halfWidth(h.eyeY + 2) + 0.5, y0 = h.eyeY + 5, x1 = h.fx + 4, y1 = h.mouthY;
    // The arm is 13 points along the line from below the right earcup to 4 px right of the mouth.
    // The last two puts form a brighter tip.
    for (int k = 0; k <= 12; ++k) {
      double t = k / 12.0;
      c.put(int(x0 + (x1 - x0) * t), int(y0 + (y1 - y0) * t), kBackdropRamp, 0.35);
    }
    c.put(int(x1), int(y1), kBackdropRamp, 0.6);
    c.put(int(x1) - 1, int(y1), kBackdropRamp, 0.45);
  }
}

void paintScar(Canvas& c, const PortraitDesc& s, const Head& h) {
  // A cut pairs a dark pixel with a lighter one on its right, as if the light catches its edge.
  auto cut = [&](int x, int y) {
    c.shift(x, y, -0.3);
    c.shift(x + 1, y, 0.12);
  };
  int lx = h.fx - int(std::lround(h.eyeDX)), rx = h.fx + int(std::lround(h.eyeDX));
  if (s.scar == "cheek") {
    // The cheek scar runs six rows down from below the left eye, shifting right every two rows.
    for (int k = 0; k < 6; ++k) cut(lx - 2 + k / 2, h.eyeY + 3 + k);
  } else if (s.scar == "brow") {
    for (int y = h.browY - 3; y <= h.eyeY + 3; ++y)
      if (y != h.eyeY) cut(rx + 1, y);
  } else if (s.scar == "nose") {
    for (int k = -3; k <= 2; ++k) c.shift(h.fx + k, h.eyeY + 2 + (k > 0), -0.25);
  } else if (s.scar == "chin") {
    for (int k = 0; k < 4; ++k) cut(h.fx + 2 + k / 2, h.mouthY + 2 + k);
  } else if (s.scar == "patch") {
    for (int y = h.eyeY - 2; y <= h.eyeY + 2; ++y)
      for (int x = rx - 3; x <= rx + 3; ++x)
        if (sq((x - rx) / 3.4) + sq((y - h.eyeY) / 2.6) <= 1) c.put(x, y, kHairRamp, 0.04 + 0.04 * (y - h.eyeY + 2));
    for (int k = 0; k < 12; ++k) c.put(rx + 3 + k, h.eyeY - 2 - k / 2, kHairRamp, 0.1);
    for (int k = 0; k < 10; ++k) c.put(rx - 3 - k, h.eyeY - 2 - k / 2, kHairRamp, 0.1);
  }
}

// Bayer 4 × 4 thresholds.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The first pass marks every backdrop cell next to a figure cell, in four directions, as rim. The
// second pass turns levels into shades with 4 × 4 ordered dithering. For level 0.5, v = 7.5, so
// the 8 threshold cells below 7.5 get shade 8 and the other 8 get shade 7.
std::vector<uint8_t> resolve(Canvas& c) {
  // A dark rim around the figure, so it stands off the backdrop.
  std::vector<bool> rim(size_t(W) * size_t(H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (c.at(x, y).figure) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (c.inside(x + dx, y + dy) && c.at(x + dx, y + dy).figure) rim[size_t(y) * size_t(W) + size_t(x)] = true;
    }
  std::vector<uint8_t> px(size_t(W) * size_t(H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Cell& cell = c.at(x, y);
      int shade = cell.fixed;
      if (shade < 0) {
        double v = cell.level * 15;
        int base = int(v);
        double frac = v - base;
        shade = base + (frac * 16 > kBayer[y & 3][x & 3] + 0.5 ? 1 : 0);
      }
      // The rim is forced to shade 1 or darker to outline the sitter.
      if (rim[size_t(y) * size_t(W) + size_t(x)]) shade = std::min(shade, 1);
      // Every border pixel gets shade 1, which frames the photo.
      if (x == 0 || y == 0 || x == W - 1 || y == H - 1) shade = 1;  // the photo's edge
      // Palette index 0 is the transparent index, and it is block 0's shade 0, the backdrop ramp's
      // darkest. The floor of 1 keeps backdrop-ramp pixels off it, while skin and hair may still
      // use shade 0.
      shade = std::clamp(shade, cell.ramp == kBackdropRamp ? 1 : 0, 15);
      px[size_t(y) * size_t(W) + size_t(x)] = uint8_t(cell.ramp * 16 + shade);
    }
  return px;
}

// This is the 32-bit FNV-1a hash, so all of a photo's grain, ragged edges and hair coverage depend
// only on its name, and renaming a photo changes them.
uint32_t nameSeed(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char ch : name) h = (h ^ uint8_t(ch)) * 16777619u;
  return h;
}

}  // namespace

// Palette blocks 0, 1 and 2 receive the backdrop, skin and hair ramps. ramps.at throws
// std::out_of_range for an unknown name, which cannot happen for descriptions parsed against the
// same table.
formats::PicPhoto paintPortrait(const PortraitDesc& s, const RampTable& ramps, bool isPlayer) {
  formats::PicPhoto photo;
  photo.isPlayer = isPlayer ? 1 : 0;
  photo.sex = s.sex;
  photo.hasPhoto = 1;
  const ColourRamp* set[3] = {&ramps.at(s.backdropRamp), &ramps.at(s.skin), &ramps.at(s.hairRamp)};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 16; ++i) {
      auto c = rampColour(*set[r], i);
      photo.palette.set(r * 16 + i, c[0], c[1], c[2]);
    }
  // This overwrites shade 0 of the backdrop ramp.
  photo.palette.set(0, 0, 0, 0);  // the transparent index

  uint32_t seed = nameSeed(s.name);
  Head h = headFor(s);
  Canvas c;
  // The order matters because each painter overwrites: back hair, then body, then ears under the
  // head skin, then features, beard, front hair, scar and finally gear on top.
  paintBackdrop(c, s, seed);
  paintHair(c, s, h, seed, false);
  paintTorso(c, s, h);
  paintNeck(c, s, h);
  // Helmets and visors cover the ears and front hair, and a visor also hides the eyes.
  if (s.gear != "helmet" && s.gear != "visor") paintEars(c, h, s.turn);
  paintHeadSkin(c, h, s.turn);
  paintAge(c, s, h);
  if (s.gear != "visor") paintEyes(c, s, h);
  paintBrows(c, s, h);
  paintNose(c, h);
  paintMouth(c, s, h);
  paintBeard(c, s, h, seed);
  if (s.gear != "helmet" && s.gear != "visor") paintHair(c, s, h, seed, true);
  paintScar(c, s, h);
  paintGear(c, s, h);
  auto pixels = resolve(c);

  photo.sprite.width = uint16_t(W);
  photo.sprite.height = uint16_t(H);
  photo.sprite.data = std::make_shared<const std::vector<uint8_t>>(formats::encodeSpritePixels(pixels, W, H));
  return photo;
}

// The stem before the first dot is lowercased, so "CREW.PIC" reads "portraits/crew.txt". photos[n]
// is painted from portraits[n].
PicSource picSource(std::string_view fileName, bool isPlayer) {
  PicSource pic;
  pic.fileName = std::string(fileName);
  std::string stem(fileName.substr(0, fileName.find('.')));
  for (char& ch : stem)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  std::string path = "portraits/" + stem + ".txt";
  pic.portraits = parsePortraits(contentFile(path), path, namedRamps());
  for (const auto& s : pic.portraits) pic.photos.push_back(paintPortrait(s, namedRamps(), isPlayer));
  return pic;
}

// ---- Contact sheet ----------------------------------------------------------------------------

std::vector<uint8_t> photoSheetPng(const PicSource& pic) {
  // Each photo is drawn three times larger in six columns. A cell holds the photo, a 14-px label
  // strip and 8-px padding, and a 14-px title row sits at the top. At least one row is laid out
  // even when there are no photos.
  constexpr int kScale = 3, kCols = 6, kLabel = 14, kPad = 8;
  const int cellW = W * kScale + kPad, cellH = H * kScale + kLabel + kPad;
  const int count = int(pic.photos.size()), rows = std::max(1, (count + kCols - 1) / kCols);
  const int width = kPad + kCols * cellW, height = kPad + 14 + rows * cellH;
  PreviewImage sheet(width, height, 0x202428);
  const formats::Font& font = smallFont();
  auto text = [&](std::string_view utf8, int x0, int y0) { sheet.text(font, formats::toCodePage(utf8), x0, y0, 1, 0xe8e8e0); };
  text(pic.fileName, kPad, kPad);
  for (int n = 0; n < count; ++n) {
    const auto& photo = pic.photos[size_t(n)];
    auto px = formats::decodeSpritePixels(photo.sprite.bytes(), photo.sprite.width, photo.sprite.height);
    int x0 = kPad + (n % kCols) * cellW, y0 = kPad + 14 + (n / kCols) * cellH;
    // If the decoded size does not match the sprite's dimensions, the cell keeps the sheet colour
    // and gets only its label.
    if (px.size() == size_t(photo.sprite.width) * photo.sprite.height)
      for (int y = 0; y < photo.sprite.height; ++y)
        for (int x = 0; x < photo.sprite.width; ++x) {
          int i = px[size_t(y) * photo.sprite.width + size_t(x)];
          // Packs the palette entry as 0xRRGGBB and fills a 3 × 3 block.
          sheet.fill(x0 + x * kScale, y0 + y * kScale, kScale, kScale,
                     uint32_t(photo.palette.r(i)) << 16 | uint32_t(photo.palette.g(i)) << 8 | photo.palette.b(i));
        }
    std::string label = std::to_string(n) + " " + (n < int(pic.portraits.size()) ? pic.portraits[size_t(n)].name : "");
    // The label is the photo's index and name, cut to cellW / font.size characters.
    text(label.substr(0, size_t(cellW / font.size)), x0, y0 + H * kScale + 4);
  }
  return sheet.png();
}

}  // namespace icx::datagen
