// FIGHTR0.AF … FIGHTR10.AF from the descriptions in content/robots, and sheets of every robot's moves.
#include <algorithm>
#include <cctype>
#include <string>

#include "datagen.h"
#include "preview.h"
#include "robot_build.h"
#include "scene_kit.h"

namespace icx::datagen {

// One file per robot description, in the order descriptions() gives, each named from the robot's
// id and holding its built AF data.
std::vector<DataFile> robots() {
  std::vector<DataFile> files;
  for (const auto& d : robot::descriptions())
    files.push_back({formats::robotFileName(d.id), formats::writeAf(robot::buildRobot(d, robot::library()).af)});
  return files;
}

namespace {

// Colours of a preview: the robot's three ramps chosen from ALTPALS.DAT, and the shared effect ramps
// that every arena palette carries at 160 … 243 (eyes, vents, energy, blades, projectiles), taken
// from the scenes' shared colours so the sheets show what a fight shows.
formats::Palette previewPalette(const robot::RobotDesc& d) {
  formats::Palette p;
  // Takes the first palette set from altPalettes(). Each colour choice names a 16-entry ramp
  // there, and the order is reversed, so entries 0–15 come from colors[2]; e.g. colors[2] = 3
  // copies entries 48–63.
  const auto ramps = altPalettes()[0];
  const int band[3] = {d.colors[2], d.colors[1], d.colors[0]};  // entries 0-15 color3, 16-31 color2, 32-47 color1
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 16; ++i) {
      int src = band[b] * 16 + i;
      p.set(b * 16 + i, ramps.r(src), ramps.g(src), ramps.b(src));
    }
  // The effect ramps exactly as the arenas carry them (the scenes' shared colours).
  static const formats::Palette arena = buildPalettes(SceneDesc{}, interfaceDesc())[0];
  for (int i = 160; i < 256; ++i) p.set(i, arena.r(i), arena.g(i), arena.b(i));
  return p;
}

// Any category number not listed here is shown as BASIC.
const char* categoryName(int c) {
  switch (c) {
    case 2: return "THROW";
    case 4: return "LOW";
    case 5: return "MID";
    case 6: return "HIGH";
    case 7: return "AIR";
    case 8: return "PROJECTILE";
    case 9: return "ANIM";
    case 11: return "VICTORY";
    case 12: return "SCRAP";
    case 13: return "DESTRUCTION";
    default: return "BASIC";
  }
}

// Each sprite pixel is drawn as a kScale × kScale square; kMaxWidth bounds how many frames share a
// row, and kMaxPage how tall a page grows before the next one starts.
constexpr int kScale = 2, kPad = 6, kLabel = 16, kMaxWidth = 1900, kMaxPage = 2400;
constexpr uint32_t kBack = 0x3a4048, kCell = 0x59616b, kGround = 0x2a2e33, kInk = 0xf2f2e8, kHit = 0xff30ff;

struct Block {  // one move laid out
  int w = 0, h = 0;
  const robot::BuiltMove* move = nullptr;
  int x0 = 0, y0 = 0, cw = 0, ch = 0, perRow = 1;
};

Block layout(const robot::BuiltMove& m) {
  Block b;
  b.move = &m;
  // The frame box is at least 10 wide and spans -20 to 4 so the ground line and origin mark always
  // fit, then grows to hold every sprite; move 1 is shifted 60 higher, the same shift drawBlock
  // applies.
  int x0 = 0, y0 = -20, x1 = 10, y1 = 4;
  for (const auto& s : m.move.animation.sprites) {
    int dy = m.id == 1 ? -60 : 0;
    x0 = std::min(x0, int(s.posX)), y0 = std::min(y0, s.posY + dy);
    x1 = std::max(x1, s.posX + s.width), y1 = std::max(y1, s.posY + dy + s.height);
  }
  b.x0 = x0, b.y0 = y0;
  b.cw = (x1 - x0 + 2 * kPad) * kScale, b.ch = (y1 - y0 + 2 * kPad) * kScale + kLabel;
  // A move without sprites still gets one row, so its label has room.
  int n = std::max<int>(1, int(m.move.animation.sprites.size()));
  // As many cells as fit in kMaxWidth, at least one and no more than there are frames; e.g. cells
  // 200 wide give (1900 - 12) / 206 = 9 per row.
  b.perRow = std::max(1, std::min(n, (kMaxWidth - 2 * kPad) / (b.cw + kPad)));
  int rows = (n + b.perRow - 1) / b.perRow;
  b.w = b.perRow * (b.cw + kPad) + kPad;
  b.h = kLabel + 4 + rows * (b.ch + kPad);
  return b;
}

void drawBlock(PreviewImage& img, const Block& b, int top, const formats::Palette& pal, const formats::Font& font) {
  const auto& m = b.move->move;
  std::string label = "MOVE " + std::to_string(b.move->id) + "  " + m.moveString + "  " + categoryName(m.category);
  if (m.damageAmount) label += "  DAMAGE " + std::to_string(m.damageAmount);
  img.text(font, label, kPad, top + 2, 2, kInk);
  int yTop = top + kLabel + 4;
  for (size_t i = 0; i < m.animation.sprites.size(); ++i) {
    const auto& s = m.animation.sprites[i];
    // Frame i sits in column i % perRow and row i / perRow of the grid.
    int cx = kPad + int(i % size_t(b.perRow)) * (b.cw + kPad), cy = yTop + int(i / size_t(b.perRow)) * (b.ch + kPad);
    img.fill(cx, cy, b.cw, b.ch, kCell);
    // Must match the shift used in layout, or the sprites fall outside their cell.
    int dy = b.move->id == 1 ? -60 : 0;
    auto toX = [&](int x) { return cx + (x - b.x0 + kPad) * kScale; };
    auto toY = [&](int y) { return cy + kLabel + (y - b.y0 + kPad) * kScale; };
    // A ground line at robot y 1 and a short mark at x 0 show where the robot's origin is.
    img.fill(cx, toY(1), b.cw, kScale, kGround);
    img.fill(toX(0), toY(-3), kScale, 4 * kScale, kGround);
    auto pixels = formats::decodeSpritePixels(s.bytes(), s.width, s.height);
    // A frame whose decoded pixels do not match its size is left as an empty cell; index 0 is
    // transparent and skipped.
    if (pixels.size() == size_t(s.width) * size_t(s.height))
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
          uint8_t v = pixels[size_t(y) * s.width + size_t(x)];
          if (!v) continue;
          uint32_t c = uint32_t(pal.r(v)) << 16 | uint32_t(pal.g(v)) << 8 | pal.b(v);
          img.fill(toX(s.posX + x), toY(s.posY + dy + y), kScale, kScale, c);
        }
    // Hit points of this frame are marked in kHit over the sprite.
    for (const auto& c : m.animation.coords)
      if (c.frameId == i) img.fill(toX(c.x), toY(c.y + dy), kScale, kScale, kHit);
    // Frames are lettered A, B, C … in order.
    img.text(font, std::string(1, char('A' + i)), cx + 3, cy + 3, 2, kInk);
  }
}


// Every robot standing (its idle picture) side by side, to compare sizes and looks.
std::vector<uint8_t> lineup(const std::vector<robot::BuiltRobot>& built, const formats::Font& font) {
  // Each robot gets a column cell × kScale / 2 = 150 pixels wide, with its feet on a shared ground
  // line at top + ground.
  const int cell = 150, top = 40, ground = 300;
  PreviewImage img(int(built.size()) * cell * kScale / 2 + 2 * kPad, ground + 20 + top, kBack);
  const auto& descs = robot::descriptions();
  for (size_t r = 0; r < built.size(); ++r) {
    // The idle picture is the first sprite of move 11.
    const auto& idle = *built[r].af.moves[11];
    const auto& s = idle.animation.sprites[0];
    auto pal = previewPalette(descs[r]);
    auto pixels = formats::decodeSpritePixels(s.bytes(), s.width, s.height);
    int ox = kPad + int(r) * cell * kScale / 2 + cell * kScale / 4;
    // Centres the name assuming 6 pixels per character at this text size.
    img.text(font, descs[r].name, ox - int(descs[r].name.size()) * 6, 12, 2, kInk);
    img.fill(ox - cell * kScale / 4 + 4, top + ground, cell * kScale / 2 - 8, 2, kGround);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        uint8_t v = pixels[size_t(y) * s.width + size_t(x)];
        if (v)
          img.fill(ox + (s.posX + x) * kScale, top + ground + (s.posY + y) * kScale, kScale, kScale,
                   uint32_t(pal.r(v)) << 16 | uint32_t(pal.g(v)) << 8 | pal.b(v));
      }
  }
  return img.png();
}

}  // namespace

// Builds every robot once and reuses the results for the lineup and for each robot's sheets.
std::vector<DataFile> robotPreviews() {
  std::vector<DataFile> files;
  const auto font = smallFont();
  std::vector<robot::BuiltRobot> all;
  for (const auto& d : robot::descriptions()) all.push_back(robot::buildRobot(d, robot::library()));
  files.push_back({"robots-lineup.png", lineup(all, font)});
  for (size_t r = 0; r < all.size(); ++r) {
    const auto& d = robot::descriptions()[r];
    const auto& built = all[r];
    auto pal = previewPalette(d);
    std::string base = d.name;
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // E.g. id 7 and name NAME give robot-07-name.
    base = "robot-" + std::string(d.id < 10 ? "0" : "") + std::to_string(d.id) + "-" + base;
    std::vector<std::vector<Block>> pages(1);
    int height = 0;
    for (const auto& m : built.moves) {
      Block b = layout(m);
      // A block that would push the page past kMaxPage starts a new page, unless the page is still
      // empty, so an oversized block gets a page of its own.
      if (height + b.h > kMaxPage && !pages.back().empty()) pages.emplace_back(), height = 0;
      pages.back().push_back(b);
      height += b.h;
    }
    for (size_t p = 0; p < pages.size(); ++p) {
      // Pages are at least 200 wide and as wide as their widest block.
      int w = 200, h = kPad;
      for (const auto& b : pages[p]) w = std::max(w, b.w), h += b.h;
      PreviewImage img(w, h, kBack);
      int top = kPad;
      for (const auto& b : pages[p]) {
        drawBlock(img, b, top, pal, font);
        top += b.h;
      }
      files.push_back({base + "-" + std::to_string(p + 1) + ".png", img.png()});
    }
  }
  return files;
}

}  // namespace icx::datagen
