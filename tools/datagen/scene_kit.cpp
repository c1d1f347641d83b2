#include "scene_kit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "content.h"
#include "datagen.h"
#include "render/menu_colors.h"

namespace icx::datagen {

using paint::Rgb;

namespace {

// A colour exactly as the 6-bit file stores it.
void setExact(formats::Palette& p, int i, Rgb c) {
  // Each channel is divided by 4, rounded to nearest and clamped to 0 … 63 before expand6. For
  // example, 200 gives floor(50.5) = 50.
  auto six = [](double v) { return formats::expand6(uint8_t(std::clamp(int(std::floor(v / 4 + 0.5)), 0, 63))); };
  p.set(i, six(c.r), six(c.g), six(c.b));
}

// Stops are spaced evenly over t. With 3 stops and t 0.75, pos is 1.5, k is 1, and stops 1 and 2
// mix at 0.5. Capping k at size − 2 makes t 1 mix the last two stops at fraction 1. There must be
// at least one stop.
Rgb stopAt(const RampDesc& r, double t) {
  if (r.stops.size() == 1) return r.stops[0];
  double pos = paint::clamp01(t) * double(r.stops.size() - 1);
  size_t k = std::min(r.stops.size() - 2, size_t(pos));
  return paint::mix(r.stops[k], r.stops[k + 1], pos - double(k));
}

Rgb colourOf(const formats::Palette& p, int i) { return {double(p.r(i)), double(p.g(i)), double(p.b(i))}; }

}  // namespace

// --- context ---

SceneCtx::SceneCtx(const SceneDesc& d, std::vector<formats::Palette> pals, std::vector<RampDesc> ramps)
    : desc(d), palettes(std::move(pals)), ramps_(std::move(ramps)) {}

const formats::Font& SceneCtx::small() const {
  static const formats::Font f = smallFont();
  return f;
}
const formats::Font& SceneCtx::big() const {
  static const formats::Font f = bigFont();
  return f;
}

// The loop keeps the last match, and ramps_ holds the interface ramps first. Ramps of other
// palettes are never matched, so a name that exists only there still throws.
const RampDesc& SceneCtx::find(const std::string& name) const {
  // The scene's own ramps win over the interface's of the same name; palette 0 only.
  const RampDesc* found = nullptr;
  for (const auto& r : ramps_)
    if (r.name == name && r.palette == 0) found = &r;
  if (!found) throw std::runtime_error(desc.source + ": no colour ramp named '" + name + "'");
  return *found;
}

Rgb SceneCtx::rgb(const std::string& name, double t) const {
  const RampDesc& r = find(name);
  // This uses the same spacing as stopAt, but over the entries' stored colours. With count 5 and t
  // 0.6, pos is 2.4 and i is 2, so entries start+2 and start+3 mix at 0.4. For count 1, i comes
  // out as −1, but the early return comes before i is used.
  double pos = paint::clamp01(t) * double(r.count - 1);
  int i = std::min(r.count - 2, int(pos));
  if (r.count == 1) return colourOf(palettes[0], r.start);
  return paint::mix(colourOf(palettes[0], r.start + i), colourOf(palettes[0], r.start + i + 1), pos - i);
}

paint::Ramp SceneCtx::ramp(const std::string& name) const {
  // "red+fire": the entries of each ramp in turn (flames run from the red ramp into the fire).
  paint::Ramp out;
  // Each '+'-separated part must name a ramp, or find throws. Entries are appended in the order
  // the parts are written.
  for (size_t p = 0;;) {
    size_t e = name.find('+', p);
    const RampDesc& r = find(name.substr(p, e == std::string::npos ? std::string::npos : e - p));
    for (int i : paint::rampOf(r.start, r.count)) out.push_back(i);
    if (e == std::string::npos) return out;
    p = e + 1;
  }
}

int SceneCtx::entry(const std::string& name) const { return find(name).start; }

std::vector<int> SceneCtx::artEntries() const {
  std::vector<int> out;
  for (const auto& r : ramps_)
    if (r.palette == 0 && r.line > 0 && r.name.rfind("ui-", 0) != 0)
      for (int i = 0; i < r.count; ++i) out.push_back(r.start + i);
  // Sorting and removing duplicates lists each entry once, even where ramps overlap.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<int> SceneCtx::entries(const std::vector<std::string>& names) const {
  std::vector<int> out;
  // Entries are concatenated in the order of the names, and duplicates are kept.
  for (const auto& n : names)
    for (int e : ramp(n)) out.push_back(e);
  return out;
}

paint::Pixels SceneCtx::quantize(const paint::Image& img, const std::vector<int>& allowed, double dither) const {
  // Only palette 0 is used for matching, whatever palette the image will later be shown with.
  return paint::quantize(img, palettes[0], allowed, dither);
}

// --- palettes and remaps ---

const SceneDesc& interfaceDesc() {
  // The file is parsed once, on first call, and shared by every scene built after that.
  static const SceneDesc d = parseSceneDesc(contentFile("scenes/interface.txt"), "scenes/interface.txt");
  return d;
}

std::vector<formats::Palette> buildPalettes(const SceneDesc& desc, const SceneDesc& iface) {
  std::vector<formats::Palette> pals(size_t(desc.paletteCount));
  auto apply = [&](formats::Palette& p, const RampDesc& r) {
    if (r.stops.empty()) return;  // a role names an entry, the ramps colour it
    // With count 1 the single entry takes the colour at t 0. Otherwise t runs evenly from 0 to 1;
    // for count 4 it takes the values 0, 1/3, 2/3 and 1.
    for (int i = 0; i < r.count; ++i) setExact(p, r.start + i, stopAt(r, r.count == 1 ? 0 : double(i) / (r.count - 1)));
  };
  // Order matters here. Interface ramps go into palette 0 first, then the scene's palette-0 ramps
  // overwrite any shared entries. Palettes 1 and up start as copies of that result and get only
  // their own ramps. Ramps whose palette index is at or beyond paletteCount are never applied.
  for (const auto& r : iface.ramps) apply(pals[0], r);
  for (const auto& r : desc.ramps)
    if (r.palette == 0) apply(pals[0], r);
  for (size_t k = 1; k < pals.size(); ++k) {
    pals[k] = pals[0];
    for (const auto& r : desc.ramps)
      if (r.palette == int(k)) apply(pals[k], r);
  }
  for (auto& p : pals) {
    p = render::menuColors(p);
    // Entry 0 is set after menuColors, so it is 0, 0, 0 whatever menuColors does.
    p.set(0, 0, 0, 0);
  }
  return pals;
}

formats::RemapTables buildRemaps(const formats::Palette& p) {
  formats::RemapTables t;
  // Targets: the scene's entries that keep their colour while the scene runs (the cursor, bar and
  // menu entries change).
  std::vector<int> targets;
  for (int i = 96; i <= 245; ++i) targets.push_back(i);
  targets.push_back(249);
  auto nearest = [&](Rgb c) {
    int best = targets[0];
    double bestD = -1;
    for (int e : targets) {
      double dr = c.r - p.r(e), dg = c.g - p.g(e), db = c.b - p.b(e);
      // This is a squared distance weighted 3:4:2 over red, green and blue. The strict < lets ties
      // keep the earlier entry.
      double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (bestD < 0 || d < bestD) bestD = d, best = e;
    }
    return best;
  };
  // Brightness 0 … 255 to one of `steps` shade entries; the menu shade keeps to the dark steps so
  // the menu colours read over it.
  auto shadeOf = [&](double l, int steps) { return ui::kShadeFirst + std::clamp(int(std::floor(l / 255 * (steps - 1) + 0.5)), 0, steps - 1); };
  const Rgb warm = paint::hex(0xffc878), cool = paint::hex(0x78c8ff), white = paint::hex(0xffffff);
  // Tables 4 and 5 are handled before role is called, so the default case serves only table 18.
  // For tables 6 … 9 the warm amount a is 0.16, 0.32, 0.48 and 0.64.
  auto role = [&](int k, Rgb c) -> Rgb {
    double l = paint::luma(c);
    switch (k) {
      case 0: return paint::scale(c, 0.76);
      case 1: return paint::scale(c, 0.6);
      case 2: return paint::scale(c, 0.45);
      case 3: return paint::scale(c, 0.32);
      case 6: case 7: case 8: case 9: {
        double a = 0.16 * (k - 5);
        return paint::add(paint::mix(c, warm, a), paint::scale(warm, a * 0.35));
      }
      case 10: case 11: case 12: {
        double a = 0.22 * (k - 9);
        return paint::add(paint::mix(c, cool, a), paint::scale(cool, a * 0.25));
      }
      case 13: return paint::mix(c, {l * 1.15 + 20, l * 0.3, l * 0.25}, 0.7);
      case 14: return paint::mix(c, {l * 0.3, l * 1.1 + 10, l * 0.4}, 0.7);
      case 15: return {l, l, l};
      case 16: return {l * 1.08 + 6, l * 0.9, l * 0.66};
      case 17: return paint::add(paint::scale(c, 1.3), {10, 10, 10});
      default: return paint::mix(c, white, 0.65);
    }
  };
  // Shade steps for the robots' bands, whose colours come from the pilots: darken or lighten
  // within the band.
  auto bandShade = [](int k, int s) {
    // lift moves shade s toward 15 by the fraction a. For example, s 7 and a 0.3 give 7 + 8 × 0.3
    // = 9.4, which rounds to 9.
    auto lift = [&](double a) { return int(std::floor(s + (15 - s) * a + 0.5)); };
    switch (k) {
      case 0: return int(std::floor(s * 0.76 + 0.5));
      case 1: return int(std::floor(s * 0.6 + 0.5));
      case 2: return int(std::floor(s * 0.45 + 0.5));
      case 3: return int(std::floor(s * 0.32 + 0.5));
      case 6: case 7: case 8: case 9: return lift(0.16 * (k - 5));
      case 10: case 11: case 12: return lift(0.22 * (k - 9));
      case 17: return lift(0.3);
      case 18: return lift(0.65);
      default: return s;
    }
  };
  for (int k = 0; k < formats::RemapTables::kCount; ++k) {
    auto& table = t.tables[size_t(k)];
    // Entry 0 maps to itself in every table.
    table[0] = 0;
    for (int i = 1; i < 256; ++i) {
      if (k == 5 && i < 96) {
        // A dark tint's mixed shade lies in a band below 96 and goes through this row 12 times:
        // the bands stay as they are, so the shade that shows is the mixed one.
        table[size_t(i)] = uint8_t(i);
        continue;
      }
      if (k == 4 || k == 5) {
        // Below 96, brightness is the step within the 16-entry band scaled to 0 … 255, so step 15
        // gives 255. Above that, it is the luma of the entry's colour.
        double l = i < 96 ? (i % 16) * 17.0 : paint::luma(colourOf(p, i));
        table[size_t(i)] = uint8_t(k == 4 ? shadeOf(l, ui::kMenuShadeSteps) : shadeOf(l, ui::kShadeCount));
        continue;
      }
      if (i < 96) {
        int block = i - i % 16;
        // Results stay inside the source band. In band 0 they never go below 1, so nothing lands
        // on entry 0. For example, table 3 and entry 37 give block 32 and step 5, and 5 × 0.32
        // rounds to 2, so the result is 34.
        table[size_t(i)] = uint8_t(block + std::clamp(bandShade(k, i % 16), block == 0 ? 1 : 0, 15));
        continue;
      }
      table[size_t(i)] = uint8_t(nearest(role(k, colourOf(p, i))));
    }
  }
  // The dark tint is applied twelve times: its shade entries stay where they are.
  for (int i = 0; i < ui::kShadeCount; ++i) t.tables[5][size_t(ui::kShadeFirst + i)] = uint8_t(ui::kShadeFirst + i);
  return t;
}

// --- sprites and text ---

SpriteArt art(paint::Pixels px, int x, int y) { return {std::move(px), x, y}; }

// Position and size are cast to 16 bits, so values outside those ranges wrap.
formats::Sprite toSprite(const SpriteArt& a) {
  formats::Sprite s;
  s.posX = int16_t(a.x);
  s.posY = int16_t(a.y);
  s.width = uint16_t(a.px.w);
  s.height = uint16_t(a.px.h);
  s.data = std::make_shared<const std::vector<uint8_t>>(formats::encodeSpritePixels(a.px.idx, a.px.w, a.px.h));
  return s;
}

paint::Image shadeImage(const SceneCtx& ctx, const paint::Shade& s, const std::vector<std::string>& ramps) {
  paint::Image img(s.w(), s.h());
  for (int y = 0; y < s.h(); ++y)
    for (int x = 0; x < s.w(); ++x) {
      int r = s.rampAt(x, y);
      // Pixels with a negative ramp, or a ramp index past the list, are left as the new Image
      // holds them.
      if (r >= 0 && size_t(r) < ramps.size()) img.set(x, y, ctx.rgb(ramps[size_t(r)], s.levelAt(x, y)), 1);
    }
  return img;
}

// An empty string gives one empty line. "a||b" gives three lines with an empty middle, and a
// trailing '|' adds an empty last line.
std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t p = 0;
  while (true) {
    size_t e = s.find('|', p);
    out.push_back(s.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}

paint::Pixels textPixels(const formats::Font& f, const std::vector<std::string>& lines, int ink, int shadow, int scale,
                         int lineGap, bool centred) {
  // widest starts at 1, so a text of only empty lines still gets a canvas at least 1 wide.
  int widest = 1;
  for (const auto& l : lines) widest = std::max(widest, paint::textWidth(f, l) * scale);
  int lineH = f.size * scale + lineGap;
  // With two lines, font size 8, scale 1 and gap 2, lineH is 10 and the height is 18. The shadow
  // adds one more row and column.
  paint::Pixels px(widest + (shadow ? 1 : 0), int(lines.size()) * lineH - lineGap + (shadow ? 1 : 0));
  // The shadow pass runs first, offset by one pixel down and right, so the ink pass overwrites it
  // where they overlap.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass)
    for (size_t n = 0; n < lines.size(); ++n) {
      const auto& l = lines[n];
      // Centring uses integer division, so an odd leftover width leaves the extra pixel on the
      // right.
      int x0 = centred ? (widest - paint::textWidth(f, l) * scale) / 2 : 0;
      for (size_t i = 0; i < l.size(); ++i)
        for (int gy = 0; gy < f.size; ++gy)
          for (int gx = 0; gx < f.size; ++gx)
            if (f.pixel(uint8_t(l[i]), gx, gy))
              for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx)
                  px.set(x0 + (int(i) * f.size + gx) * scale + sx + (pass == 0 ? 1 : 0),
                         int(n) * lineH + gy * scale + sy + (pass == 0 ? 1 : 0), uint8_t(pass == 0 ? shadow : ink));
    }
  return px;
}

// --- the file ---

const Painters& allPainters() {
  // The lambda runs once, on first call, and every later call returns the same registry.
  static const Painters p = [] {
    Painters all;
    addStandardPainters(all);
    addMenuPainters(all);
    addStoryPainters(all);
    addArenaPainters(all);
    return all;
  }();
  return p;
}

formats::BkRaw buildBk(const SceneDesc& desc) {
  const Painters& painters = allPainters();
  const SceneDesc& iface = interfaceDesc();
  std::vector<RampDesc> ramps = iface.ramps;
  for (auto& r : ramps) r.line = 0;  // marks them as the interface's
  for (const auto& r : desc.ramps) ramps.push_back(r);
  // Because of the relabelling above, artEntries in this context covers only the scene's own
  // ramps.
  SceneCtx ctx(desc, buildPalettes(desc, iface), ramps);

  formats::BkRaw bk;
  bk.fileId = desc.fileId;
  auto bg = painters.backgrounds.find(desc.bk);
  if (bg == painters.backgrounds.end()) throw std::runtime_error(desc.source + ": no background painter for " + desc.bk);
  paint::Pixels back = bg->second(ctx);
  // Only a full 320 × 200 background is accepted, and its indices are copied as they are.
  if (back.w != 320 || back.h != 200) throw std::runtime_error(desc.source + ": the background is not 320 x 200");
  bk.background = back.idx;
  for (const auto& a : desc.anims) {
    auto painter = painters.anims.find(a.painter);
    if (painter == painters.anims.end())
      contentError(a.source, a.line, "no painter named '" + a.painter + "'");
    // Each painter receives the shared context and its own description. The description's fields
    // are copied into the record unchanged, and only the drawn sprites and coordinates come from
    // the painter.
    AnimArt drawn = painter->second(ctx, a);
    formats::BkAnimRecord rec;
    rec.chainHit = a.chainHit;
    rec.chainNoHit = a.chainNoHit;
    rec.repeat = a.repeat;
    rec.probability = a.chance;
    rec.hazardDamage = a.damage;
    rec.footerString = a.reaction;
    rec.animation.startX = int16_t(a.x);
    rec.animation.startY = int16_t(a.y);
    rec.animation.coords = drawn.coords;
    rec.animation.animString = a.play;
    rec.animation.extraStrings = a.variants;
    for (const auto& s : drawn.sprites) rec.animation.sprites.push_back(toSprite(s));
    bk.anims[size_t(a.id)] = std::move(rec);
  }
  bk.palettes = ctx.palettes;
  // There is one remap set per palette, in palette order, each built from that palette's final
  // colours.
  for (const auto& p : bk.palettes) bk.remaps.push_back(buildRemaps(p));
  for (size_t i = 0; i < bk.soundTable.size(); ++i) bk.soundTable[i] = uint8_t(desc.sounds[i]);
  return bk;
}

}  // namespace icx::datagen
