// The scene and arena files, each built from its description in content/scenes/, and their
// previews: every background (twice the size, once per palette) and every animation's sprites
// as contact sheets.
#include <algorithm>
#include <string>

#include "content.h"
#include "datagen.h"
#include "preview.h"
#include "scene_kit.h"

namespace icx::datagen {

namespace {

// Description files in the order the files are written.
constexpr const char* kScenes[] = {
    "scenes/intro.txt",    "scenes/main.txt",     "scenes/melee.txt",    "scenes/vs.txt",       "scenes/newsroom.txt",
    "scenes/mechlab.txt",  "scenes/end.txt",      "scenes/end1.txt",     "scenes/end2.txt",     "scenes/credits.txt",
    "scenes/north_am.txt", "scenes/katushai.txt", "scenes/war.txt",      "scenes/world.txt",    "scenes/arena0.txt",
    "scenes/arena1.txt",   "scenes/arena2.txt",   "scenes/arena3.txt",   "scenes/arena4.txt",
};

// Tournament backgrounds get the 32-shade stretched bands in previewPalette rather than two
// 16-entry pilot bands.
bool isTournament(const std::string& bk) { return bk == "NORTH_AM.BK" || bk == "KATUSHAI.BK" || bk == "WAR.BK" || bk == "WORLD.BK"; }

// A pilot's three ramps (third, second, first colour) from ALTPALS palette 0.
void pilotBands(formats::Palette& p, const formats::Palette& ramps, int first, int c1, int c2, int c3, bool stretched) {
  // The bands run from the third colour to the first: band r reads ALTPALS ramp colours[r],
  // entries colours[r] × 16 … colours[r] × 16 + 15.
  const int colours[3] = {c3, c2, c1};
  for (int r = 0; r < 3; ++r) {
    // Unstretched, band r fills first + 16r … first + 16r + 15, except the entry at first itself,
    // which keeps its colour.
    if (!stretched) {
      for (int i = 0; i < 16; ++i)
        if (r > 0 || i > 0)
          p.set(first + r * 16 + i, ramps.r(colours[r] * 16 + i), ramps.g(colours[r] * 16 + i), ramps.b(colours[r] * 16 + i));
      continue;
    }
    // Stretched, band r sits at 32r … 32r + 31 whatever first is, and entry 0 is left alone.
    for (int i = 0; i < 32; ++i) {  // the cutscene's 32 shades
      // This spreads 32 shades over a 16-entry ramp: i = 16 gives 240 / 31 = 7 and i = 31 gives
      // 15.
      int o = i * 15 / 31;
      int e = colours[r] * 16 + o;
      if (i + 32 * r > 0) p.set(i + 32 * r, ramps.r(e), ramps.g(e), ramps.b(e));
    }
  }
}

// The palette a preview shows: the robot bands filled with sample pilots' colours (player 1
// DEDAROD's, player 2 COSSETTE's), or the selection screen's dimmed portrait colours.
formats::Palette previewPalette(const formats::Palette& base, const std::string& bk, int anim) {
  formats::Palette p = base;
  const formats::Palette ramps = altPalettes()[0];
  // The selection screen's dimmed sheet draws at entries 1 … 95. Each of them takes half the
  // brightness of the entry 160 above: entry 5 gets entry 165's red, green and blue shifted right
  // by one.
  if (bk == "MELEE.BK" && anim == 0) {
    for (int i = 1; i < 96; ++i) p.set(i, uint8_t(base.r(i + 160) >> 1), uint8_t(base.g(i + 160) >> 1), uint8_t(base.b(i + 160) >> 1));
    return p;
  }
  if (bk == "INTRO.BK") return p;  // its film robots have colours of their own
  // Only player 1's colours are used, stretched across all three 32-entry bands.
  if (isTournament(bk)) {
    pilotBands(p, ramps, 0, 5, 11, 8, true);
    return p;
  }
  // Player 1 fills 0 … 47 and player 2 fills 48 … 95.
  pilotBands(p, ramps, 0, 5, 11, 8, false);
  if (bk != "MECHLAB.BK" && bk != "INTRO.BK") pilotBands(p, ramps, 48, 0, 8, 2, false);  // these two keep their own 48 … 95
  // Entry 0 is forced to black; drawIndexed skips index 0 when it draws sprites as transparent.
  p.set(0, 0, 0, 0);
  return p;
}

paint::Rgb colourOf(const formats::Palette& p, int i) { return {double(p.r(i)), double(p.g(i)), double(p.b(i))}; }

std::vector<uint8_t> pngOf(const paint::Image& img) {
  PreviewImage out(img.w(), img.h());
  // Values are truncated to int and clamped to 0 … 255, then packed as 0xRRGGBB.
  auto byte = [](double v) { return uint32_t(std::clamp(int(v), 0, 255)); };
  for (int y = 0; y < img.h(); ++y)
    for (int x = 0; x < img.w(); ++x) {
      paint::Rgb c = img.at(x, y);
      out.set(x, y, byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b));
    }
  return out.png();
}

// Each index becomes a scale × scale square at x0 + x × scale, y0 + y × scale.
void drawIndexed(paint::Image& img, const paint::Pixels& px, const formats::Palette& pal, int x0, int y0, int scale, bool transparent) {
  for (int y = 0; y < px.h; ++y)
    for (int x = 0; x < px.w; ++x) {
      uint8_t v = px.at(x, y);
      if (transparent && v == 0) continue;
      img.rect(x0 + x * scale, y0 + y * scale, scale, scale, colourOf(pal, v));
    }
}

paint::Pixels decoded(const formats::Sprite& s) {
  paint::Pixels px(s.width, s.height);
  auto idx = formats::decodeSpritePixels(s.bytes(), s.width, s.height);
  // If the decoded size differs from width × height, the pixels stay as paint::Pixels constructed
  // them.
  if (idx.size() == px.idx.size()) px.idx = idx;
  return px;
}

// One sheet per file: a row per animation (its id, chance, damage and string), its sprites side
// by side on a checkerboard; a new sheet starts when one grows too tall.
std::vector<DataFile> animationSheets(const std::string& bk, const formats::BkRaw& raw) {
  const formats::Font small = smallFont();
  const int width = 1000, margin = 8;
  std::vector<DataFile> out;
  struct Row {
    int id;
    const formats::BkAnimRecord* rec;
    int height;
    int scale;
  };
  // Starts with one empty sheet, so the first row always has a sheet to join.
  std::vector<std::vector<Row>> sheets(1);
  int used = margin;
  for (int id = 0; id < formats::kBkAnimSlots; ++id) {
    if (!raw.anims[size_t(id)]) continue;
    const auto& rec = *raw.anims[size_t(id)];
    int biggest = 1;
    for (const auto& s : rec.animation.sprites) biggest = std::max({biggest, int(s.width), int(s.height)});
    // The scale follows the largest side of any sprite in the animation: 60 gives 3, 61 … 130
    // gives 2, anything larger gives 1.
    int scale = biggest <= 60 ? 3 : biggest <= 130 ? 2 : 1;
    // Lay the sprites out in lines of the sheet's width.
    int x = margin, lineH = 0, h = 0;
    // This dry run must use the same arithmetic as the drawing loop below (6-pixel gaps, wrap at
    // width − margin), or the rows' reserved heights will not match what is drawn.
    for (const auto& s : rec.animation.sprites) {
      int w = s.width * scale + 6;
      if (x + w > width - margin) x = margin, h += lineH + 6, lineH = 0;
      x += w;
      lineH = std::max(lineH, s.height * scale + 6);
    }
    // 24 covers the heading line and the gap under the row.
    h += lineH + 24;
    // A row that would push the sheet past 1500 starts a new sheet, unless the current sheet is
    // empty. A single oversized row therefore still lands somewhere, making that sheet taller.
    if (used + h > 1500 && !sheets.back().empty()) sheets.emplace_back(), used = margin;
    sheets.back().push_back({id, &rec, h, scale});
    used += h;
  }
  std::string stem = bk.substr(0, bk.find('.'));
  for (size_t n = 0; n < sheets.size(); ++n) {
    int total = margin;
    for (const auto& r : sheets[n]) total += r.height;
    // Never under 40 pixels tall, even for a file with no animations.
    paint::Image img(width, std::max(total, 40), paint::hex(0x1c2024), 1);
    int y = margin;
    for (const auto& r : sheets[n]) {
      const auto& a = r.rec->animation;
      // The palette is chosen per row, because MELEE.BK animation 0 gets the dimmed palette.
      formats::Palette pal = previewPalette(raw.palettes[0], bk, r.id);
      std::string head = "ANIM " + std::to_string(r.id) + "  " + std::to_string(a.sprites.size()) + " SPRITES  AT " +
                         std::to_string(a.startX) + "," + std::to_string(a.startY) + "  CHANCE " + std::to_string(r.rec->probability) +
                         "  DAMAGE " + std::to_string(r.rec->hazardDamage) + "  " + a.animString;
      // Long headings are cut to 157 characters plus "...", 160 in all.
      if (head.size() > 160) head = head.substr(0, 157) + "...";
      img.text(small, head, margin, y + 2, 1, paint::hex(0xd8dce4));
      int x = margin, lineH = 0, yy = y + 14;
      for (size_t i = 0; i < a.sprites.size(); ++i) {
        const auto& s = a.sprites[i];
        int w = s.width * r.scale + 6;
        if (x + w > width - margin) x = margin, yy += lineH + 6, lineH = 0;
        // A checkerboard of 6-pixel squares extends 2 pixels around each sprite, so that
        // transparent areas show.
        for (int cy = 0; cy < s.height * r.scale + 4; ++cy)
          for (int cx = 0; cx < s.width * r.scale + 4; ++cx)
            img.set(x - 2 + cx, yy - 2 + cy, ((cx / 6 + cy / 6) % 2) ? paint::hex(0x34393f) : paint::hex(0x2a2e33));
        drawIndexed(img, decoded(s), pal, x, yy, r.scale, true);
        x += w;
        lineH = std::max(lineH, s.height * r.scale + 6);
      }
      y += r.height;
    }
    // The number suffix appears only when there are several sheets, e.g. scene-MELEE-anims-2.png.
    std::string name = "scene-" + stem + "-anims" + (sheets.size() > 1 ? "-" + std::to_string(n + 1) : "") + ".png";
    out.push_back({name, pngOf(img)});
  }
  return out;
}

}  // namespace

// Parses each description, builds its file and writes it in kScenes order. The file is named by
// the description's bk line.
std::vector<DataFile> scenesAndArenas() {
  std::vector<DataFile> files;
  for (const char* path : kScenes) {
    SceneDesc desc = parseSceneDesc(contentFile(path), path);
    files.push_back({desc.bk, formats::writeBk(buildBk(desc))});
  }
  return files;
}

std::vector<DataFile> scenePreviews() {
  std::vector<DataFile> out;
  // Previews read back the written bytes, so they show what the files actually hold.
  for (const auto& f : scenesAndArenas()) {
    formats::BkRaw raw = formats::readBk(f.bytes);
    std::string stem = f.name.substr(0, f.name.find('.'));
    paint::Pixels bg(raw.width, raw.height);
    bg.idx = raw.background;
    for (size_t p = 0; p < raw.palettes.size(); ++p) {
      // A 320 × 200 background at scale 2 fills 640 × 400. Palette 0's file has no -p suffix.
      paint::Image img(640, 400);
      drawIndexed(img, bg, raw.palettes[p], 0, 0, 2, false);
      out.push_back({"scene-" + stem + "-bg" + (p ? "-p" + std::to_string(p) : "") + ".png", pngOf(img)});
    }
    for (auto& sheet : animationSheets(f.name, raw)) out.push_back(std::move(sheet));
  }
  return out;
}

}  // namespace icx::datagen
