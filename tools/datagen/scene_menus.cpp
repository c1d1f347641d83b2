// The menu screens: MAIN (the main menu and scoreboard), MELEE (pilot and robot selection), VS
// (versus, report and winner), NEWSROOM and MECHLAB. Their layouts follow where the game puts its
// menus, texts and pictures; the descriptions in content/scenes/ say which is where.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content.h"
#include "core/content_math.h"
#include "scene_figures.h"
#include "scene_kit.h"
#include "scene_scenery.h"

namespace icx::datagen {

using paint::Image;
using paint::Pixels;
using paint::Rgb;
using paint::Shade;
namespace sc = scenery;

namespace {

struct Box {
  int x, y, w, h;
};

// "x,y,w,h|x,y,w,h|…" from a painter setting.
std::vector<Box> boxes(const AnimDesc& a, const std::string& key) {
  std::vector<Box> out;
  for (const auto& item : splitLines(a.text(key))) {
    int v[4] = {0, 0, 0, 0}, n = 0;
    size_t p = 0;
    while (n < 4 && p <= item.size()) {
      size_t e = item.find(',', p);
      std::string num = item.substr(p, e == std::string::npos ? std::string::npos : e - p);
      if (num.empty() || num.size() > 9 || num.find_first_not_of("0123456789") != std::string::npos)
        contentError(a.source, a.line, key + " holds boxes x,y,w,h");
      v[n++] = std::stoi(num);
      if (e == std::string::npos) break;
      p = e + 1;
    }
    if (n != 4) contentError(a.source, a.line, key + " holds boxes x,y,w,h");
    out.push_back({v[0], v[1], v[2], v[3]});
  }
  return out;
}

// A robot shaded into named scene ramps (for pictures in the scene's own colours).
void sceneRobot(Image& img, const SceneCtx& c, int id, double x, double y, double h, const RobotPose& pose,
                const std::vector<std::string>& ramps) {
  Shade s(img.w(), img.h());
  drawRobot(s, id, x, y, h, pose, 3);
  img.blit(shadeImage(c, s, ramps), 0, 0);
}

// A pilot bust in a w × h box over a backdrop, dithered into the given entries.
Pixels pilotPicture(const SceneCtx& c, int id, int w, int h, double headSize, const std::vector<int>& allowed, Rgb back0, Rgb back1,
                    int smile = 0) {
  Image img(w, h);
  img.vgrad(0, 0, w, h, back0, back1);
  for (int y = 0; y < h; y += 3) img.rect(0, y, w, 1, paint::scale(back1, 0.9));  // scan lines of the screen
  drawPilot(img, id, w / 2.0, h * 0.5 - headSize * 0.05, headSize, smile);
  return c.quantize(img, allowed, 10);
}

// --- MAIN ---

// Night over the arena district: a sky with stars, the city skyline, two floodlight towers, a
// giant robot standing in the spotlights on the left under the title, the stands' lights below.
// The menu frame covers the right third and the help box the bottom; both darken what lies
// beneath, so the picture keeps its details on the left.
Pixels mainScreen(const SceneCtx& c) {
  Image img(320, 200, {}, 1);
  img.vgrad(0, 0, 320, 140, c.rgb("sky", 0.0), c.rgb("sky", 0.55));
  sc::stars(img, 90, 301, c.rgb("sky", 1.0));
  sc::skyline(img, 150, 60, 303, c.rgb("city", 0.15), c.rgb("lights", 0.7), 0.08);
  sc::haze(img, 110, 160, c.rgb("sky", 0.6), 0.3);
  // Floodlight towers.
  for (double tx : {18.0, 292.0}) {
    sc::girder(img, tx - 4, 40, 8, 130, c.rgb("city", 0.45), false);
    img.rect(tx - 12, 32, 24, 10, c.rgb("city", 0.5));
    for (int k = 0; k < 4; ++k) img.ellipse(tx - 8 + k * 5.3, 37, 2, 2, c.rgb("lights", 1.0));
  }
  sc::beam(img, 18, 37, 80, 200, 4, 60, c.rgb("lights", 0.8), 0.18);
  sc::beam(img, 292, 37, 120, 200, 4, 70, c.rgb("lights", 0.8), 0.12);
  // The stadium's rim and the crowd's lights.
  img.rect(0, 150, 320, 50, c.rgb("city", 0.08));
  sc::crowd(img, 0, 160, 320, 40, 305, {c.rgb("lights", 0.5), c.rgb("sky", 0.7), c.rgb("city", 0.6)}, c.rgb("city", 0.05), c.rgb("lights", 1.0));
  // The robot on the left, lit from the towers.
  RobotPose pose;
  pose.turn = 0.35;
  sceneRobot(img, c, 0, 84, 200, 136, pose, {"steel", "steel", "armour", "lights"});
  img.glow(84, 150, 70, c.rgb("lights", 0.6), 0.15);
  // Title on the upper left.
  img.textShadowed(c.big(), "IRONCLASH", 10, 10, 2, c.rgb("title", 1.0), c.rgb("city", 0.0));
  img.textShadowed(c.big(), "3870", 38, 28, 3, c.rgb("title", 0.7), c.rgb("city", 0.0));
  img.text(c.small(), "DIVEDODEDO", 102, 58, 1, c.rgb("sky", 1.0));
  sc::vignette(img, 0.3);
  return c.quantizeArt(img);
}

// Searchlight beams sweeping the sky: dithered cones at several angles.
AnimArt searchlights(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 6);
  for (int f = 0; f < frames; ++f) {
    double ang = -0.5 + f * 1.0 / (frames - 1);
    Shade s(160, 120);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        double dx = x - 80, dy = 120 - y;
        double along = dx * core::content::sin(ang) + dy * core::content::cos(ang), across = dx * core::content::cos(ang) - dy * core::content::sin(ang);
        if (along <= 0) continue;
        double v = 1 - std::fabs(across) / (3 + along * 0.12) - along / 180;
        if (v <= 0 || paint::bayer(x, y) > v * 0.55) continue;
        s.set(x, y, 0, 0.6 + 0.4 * v);
      }
    out.sprites.push_back(art(s.toPixels({c.ramp("lights")}), -80, -120));
  }
  return out;
}

// Small lights that blink: `spots` "x,y" pairs, lit in sprite A, dark in B.
AnimArt blinkers(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  auto spots = boxes(a, "spots");
  for (int lit = 1; lit >= 0; --lit) {
    int w = 0, h = 0;
    for (auto b : spots) w = std::max(w, b.x + b.w), h = std::max(h, b.y + b.h);
    Shade s(w, h);
    for (auto b : spots) s.ellipse(b.x + b.w / 2.0, b.y + b.h / 2.0, b.w / 2.0, b.h / 2.0, 0, lit ? 1.0 : 0.25);
    out.sprites.push_back(art(s.toPixels({c.ramp(a.text("ramp", "lights"))})));
  }
  return out;
}

// --- MELEE ---

// Robot and pilot selection: a console wall of dark steel. The top half holds the recessed
// panels behind the stats, biographies and portraits (left for player 1, right for player 2);
// the bottom holds the grid of ten bays, 51 × 36 each at a pitch of 62 × 42 from (11, 115).
Pixels meleeScreen(const SceneCtx& c) {
  Image img(320, 200, c.rgb("wall", 0.15), 1);
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 6; ++col) img.plate(col * 54 - (row % 2) * 27, row * 30, 53, 29, c.rgb("wall", 0.3 + 0.05 * ((row + col) % 3)), uint32_t(400 + row * 7 + col));
  // The upper panels: recesses the texts and bars are drawn over.
  for (int side = 0; side < 2; ++side) {
    int x0 = side ? 160 : 0;
    img.rect(x0 + 2, 2, 156, 104, c.rgb("wall", 0.05));
    img.rect(x0 + 2, 2, 156, 1, c.rgb("wall", 0.0));
    img.rect(x0 + 2, 105, 156, 1, c.rgb("wall", 0.6));
    img.rect(x0 + (side ? 90 : 2), 52, 66, 8, c.rgb("wall", 0.55));  // the name plate
  }
  // The grid bays.
  img.rect(4, 110, 312, 88, c.rgb("wall", 0.08));
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 5; ++col) {
      int x = 11 + 62 * col, y = 115 + 42 * r;
      img.rect(x - 3, y - 3, 57, 42, c.rgb("wall", 0.55));
      img.rect(x - 2, y - 2, 55, 40, c.rgb("wall", 0.2));
      img.rect(x, y, 51, 36, c.rgb("wall", 0.02));
      img.plot(x - 3, y - 3, c.rgb("glow", 1.0));
    }
  img.rect(0, 108, 320, 2, c.rgb("glow", 0.5));
  return c.quantizeArt(img);
}

// The portrait of each classic pilot in a 51 × 36 cell (`dim` 1: the unselected sheet, indices
// lowered by 160 into the band that the screen dims; `sheet` 1: all ten on one 320 × 200 sprite
// at their cells).
AnimArt meleePilots(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  std::vector<int> allowed;
  for (int e = 161; e <= 245; ++e) allowed.push_back(e);
  bool sheet = a.number("sheet", 0) == 1, dim = a.number("dim", 0) == 1;
  Pixels full(320, 194);
  for (int id = 0; id < 10; ++id) {
    Pixels px = pilotPicture(c, id, 51, 36, 30, allowed, c.rgb("backdrop", 0.35), c.rgb("backdrop", 0.05));
    if (!sheet) {
      out.sprites.push_back(art(px));
      continue;
    }
    int x0 = 11 + 62 * (id % 5), y0 = 115 + 42 * (id / 5);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 51; ++x) full.set(x0 + x, y0 + y, uint8_t(px.at(x, y) - (dim ? 160 : 0)));
  }
  if (sheet) out.sprites.push_back(art(full));
  return out;
}

// The robots on the selection sheet: ten cells in the robot bands (greyed or coloured by the
// game), on a transparent ground so the cursor block shows through.
AnimArt meleeRobots(const SceneCtx&, const AnimDesc&) {
  Shade s(320, 194);
  for (int id = 0; id < 10; ++id) {
    int x0 = 11 + 62 * (id % 5), y0 = 115 + 42 * (id / 5);
    Shade cell(51, 36);
    RobotPose pose;
    pose.turn = 0.5;
    drawRobot(cell, id, 25, 78, 76, pose);  // head and chest fill the cell
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 51; ++x)
        if (cell.rampAt(x, y) >= 0) s.set(x0 + x, y0 + y, cell.rampAt(x, y), cell.levelAt(x, y));
  }
  return {{art(s.toPixels(robotBands()))}, {}};
}

// Big pilot portraits (one per pilot, 0 … 10), `w` × `h`.
AnimArt bigPortraits(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int w = a.number("w", 70), h = a.number("h", 52), count = a.number("count", 11);
  std::vector<int> allowed = a.text("colours") == "melee" ? std::vector<int>{} : c.artEntries();
  if (allowed.empty())
    for (int e = 161; e <= 245; ++e) allowed.push_back(e);
  for (int id = 0; id < count; ++id) {
    Pixels px = pilotPicture(c, a.number("pilot", id), w, h, h * a.number("head", 80) / 100.0, allowed, c.rgb("backdrop", 0.4),
                             c.rgb("backdrop", 0.05), a.number("smile", 0));
    out.sprites.push_back(art(px, a.number("ox", 0), a.number("oy", 0)));
  }
  return out;
}

// The mechanic (VS 2): sprite 0 stern, sprite 1 pleased.
AnimArt mechanic(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int w = a.number("w", 86), h = a.number("h", 100);
  for (int smile : {-1, 1})
    out.sprites.push_back(art(pilotPicture(c, kMechanic, w, h, h * 0.62, c.artEntries(), c.rgb("backdrop", 0.4), c.rgb("backdrop", 0.05), smile),
                              a.number("ox", 0), a.number("oy", 0)));
  return out;
}

// The right-hand placeholder of the pilot page: sprite 0 an empty bay for player 2, sprite 1 the
// computer's panel.
AnimArt placeholder(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  for (int cpu = 0; cpu < 2; ++cpu) {
    Image img(156, 104, c.rgb("wall", 0.06), 1);
    img.plate(0, 0, 156, 104, c.rgb("wall", 0.12), 501);
    img.rect(4, 4, 148, 96, c.rgb("backdrop", 0.08));
    if (cpu) {
      RobotPose pose;
      pose.turn = 2.6;
      sceneRobot(img, c, 10, 78, 96, 84, pose, {"wall", "wall", "wall", "glow"});
      img.textShadowed(c.small(), "COMPUTER", 54, 8, 1, c.rgb("glow", 1.0), c.rgb("wall", 0.0));
    } else {
      img.textShadowed(c.big(), "PLAYER 2", 46, 44, 1, c.rgb("glow", 0.8), c.rgb("wall", 0.0));
    }
    out.sprites.push_back(art(c.quantizeArt(img), 162, 2));
  }
  return out;
}

// --- VS ---

// A robot bay seen from the front: two halves that mirror, the left drawn here. Steel ribs and
// clamps frame the bay, a gantry crosses the top, warning stripes run along the floor, the
// back wall carries the ICX emblem half.
Pixels versusScreen(const SceneCtx& c) {
  Image img(320, 200, c.rgb("bay", 0.1), 1);
  img.vgrad(0, 0, 320, 150, c.rgb("bay", 0.05), c.rgb("bay", 0.3));
  for (int i = 0; i < 6; ++i) img.plate(i * 28 - 6, 20 + (i % 2) * 6, 27, 110, c.rgb("bay", 0.25 + 0.04 * (i % 3)), uint32_t(600 + i));
  sc::girder(img, 0, 6, 320, 10, c.rgb("steel", 0.45), true);
  for (double x : {20.0, 150.0}) sc::cylinder(img, x, 16, x, 150, 5, c.rgb("steel", 0.6));
  img.glow(160, 60, 100, c.rgb("lamp", 0.7), 0.25);
  sc::floor(img, 140, 200, 160, 70, c.rgb("steel", 0.08), c.rgb("steel", 0.55), 611);
  sc::stripes(img, 0, 140, 320, 4, c.rgb("lamp", 0.9), c.rgb("bay", 0.02), 5);
  // The emblem over the middle: a ring with a bolt, symmetric so the mirrored half matches.
  img.ellipse(160, 40, 18, 18, c.rgb("lamp", 0.45));
  img.ellipse(160, 40, 13, 13, c.rgb("bay", 0.15));
  img.polygon({{156, 28}, {164, 28}, {161, 38}, {166, 38}, {154, 54}, {157, 42}, {152, 42}}, c.rgb("lamp", 0.8));
  // Mirror the left half so the screen is symmetric even before the game mirrors it.
  for (int y = 0; y < 200; ++y)
    for (int x = 160; x < 320; ++x) img.set(x, y, img.at(319 - x, y), 1);
  sc::vignette(img, 0.35);
  return c.quantizeArt(img);
}

// Arena thumbnails (VS 3): each classic arena's background at 64 × 40 in this scene's colours.
AnimArt arenaThumbs(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  for (int n = 0; n < 5; ++n) {
    std::string path = "scenes/arena" + std::to_string(n) + ".txt";
    SceneDesc d = parseSceneDesc(contentFile(path), path);
    formats::BkRaw bk = buildBk(d);
    Image full(320, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        uint8_t v = bk.background[size_t(y) * 320 + size_t(x)];
        full.set(x, y, {double(bk.palettes[0].r(v)), double(bk.palettes[0].g(v)), double(bk.palettes[0].b(v))}, 1);
      }
    Image thumb = full.scaled(64, 40);
    for (int x = 0; x < 64; ++x) thumb.set(x, 0, c.rgb("steel", 0.9)), thumb.set(x, 39, c.rgb("steel", 0.2));
    for (int y = 0; y < 40; ++y) thumb.set(0, y, c.rgb("steel", 0.9)), thumb.set(63, y, c.rgb("steel", 0.2));
    out.sprites.push_back(art(c.quantize(thumb, c.artEntries(), 8)));
  }
  return out;
}

// Large robot images (VS 5, MECHLAB 5): one per robot in the robot bands, facing right; `ox`, `oy`
// place them relative to the object.
AnimArt bigRobots(const SceneCtx&, const AnimDesc& a) {
  AnimArt out;
  int w = a.number("w", 150), h = a.number("h", 130);
  for (int id = 0; id < kRobotCount; ++id) {
    Shade s(w, h);
    RobotPose pose;
    pose.turn = a.number("turn", 75) / 100.0;
    drawRobot(s, id, w / 2.0, h - 2, h * 0.9, pose);
    out.sprites.push_back(art(s.toPixels(robotBands()), a.number("ox", 0), a.number("oy", 0)));
  }
  return out;
}

// A small figure of the crew: the welder (kneeling with a torch, `torch` 1) or a walker (a
// technician with a toolbox), frames of a short cycle.
AnimArt crewFigure(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  bool welder = a.text("kind", "walker") == "welder";
  int frames = a.number("frames", 4);
  for (int f = 0; f < frames; ++f) {
    Image img(24, 34);
    double step = core::content::sin(2 * core::content::kPi * f / frames);
    Rgb suit = c.rgb("crew", 0.7), dark = c.rgb("crew", 0.3), skin = c.rgb("skin", 0.7);
    if (welder) {
      img.rect(6, 16, 10, 10, suit);
      img.rect(4, 26, 14, 6, dark);  // kneeling legs
      img.ellipse(11, 11, 4.5, 5, c.rgb("steel", 0.5));  // welding mask
      img.rect(13, 10, 3, 2, c.rgb("lamp", 0.3));
      img.line(15, 19, 21, 22 + f % 2, 2, suit);  // the arm with the torch
      img.rect(20, 22 + f % 2, 3, 2, c.rgb("steel", 0.8));
    } else {
      img.line(11, 24, 9 + step * 3, 33, 3, dark);
      img.line(13, 24, 15 - step * 3, 33, 3, dark);
      img.rect(8, 12, 8, 13, suit);
      img.ellipse(12, 8, 3.5, 4, skin);
      img.rect(8, 4, 8, 3, c.rgb("lamp", 0.8));  // hard hat
      img.line(15, 14, 18 + step, 22, 2, suit);
      img.rect(16 + step, 21, 6, 5, c.rgb("steel", 0.5));  // toolbox
    }
    out.sprites.push_back(art(c.quantizeArt(img), -12, -34));
  }
  return out;
}

// Decals that scar the robot picture of the fight report: scratches and dents as multipliers
// of a colour's shade (values 4 … 12 of 16), one per sprite.
AnimArt scars(const SceneCtx&, const AnimDesc& a) {
  AnimArt out;
  for (int k = 0; k < a.number("count", 6); ++k) {
    int w = 10 + k * 3, h = 6 + (k % 3) * 4;
    Pixels px(w, h);
    for (int i = 0; i < w; ++i) {
      int y = int(h / 2.0 + core::content::sin(i * 0.5 + k) * h * 0.3);
      px.set(i, y, uint8_t(5 + (i + k) % 5));
      if (k % 2) px.set(i, y + 1, uint8_t(10));
    }
    if (k >= 3)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < h; ++x)
          if ((x - h / 2) * (x - h / 2) + (y - h / 2) * (y - h / 2) < h * h / 5) px.set(x + w / 3, y, uint8_t(7 + (x + y) % 4));
    out.sprites.push_back(art(px));
  }
  return out;
}

// The foreground of the versus screen: a pillar with hoses on the left edge and the rim of the bay
// floor; the game draws it again mirrored on the right.
AnimArt versusFront(const SceneCtx& c, const AnimDesc&) {
  Image img(160, 200);
  img.plate(0, 0, 14, 200, c.rgb("steel", 0.35), 651);
  sc::cylinder(img, 18, 0, 22, 120, 2.5, c.rgb("hose", 0.6));
  sc::cylinder(img, 24, 0, 26, 90, 2, c.rgb("hose", 0.45));
  img.plate(0, 0, 160, 6, c.rgb("steel", 0.4), 653, false);
  sc::stripes(img, 14, 196, 146, 4, c.rgb("lamp", 0.9), c.rgb("bay", 0.02), 5);
  return {{art(c.quantizeArt(img))}, {}};
}

// Weld sparks flying from the torch.
AnimArt weldSpark(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  for (int f = 0; f < 3; ++f) {
    Shade s(16, 12);
    s.ellipse(3, 6, 2.5 - f * 0.5, 2.5 - f * 0.5, 0, 1);
    for (int k = 0; k < 6; ++k) {
      double ang = -1.2 + k * 0.45 + f * 0.2, len = 4 + f * 4;
      for (double r = 2; r < len; r += 1) s.set(int(3 + core::content::cos(ang) * r), int(6 + core::content::sin(ang) * r), 0, 1 - r / 16);
    }
    out.sprites.push_back(art(s.toPixels({c.ramp("red+fire")}), 0, -6));
  }
  return out;
}

// --- NEWSROOM ---

// A news studio: the ICX NEWS wall on the left with the anchor desk, a big monitor on the right
// (the game shows the fight's screen capture in it at (165, 15), 140 × 100), and the lower third
// left dark for the news box at (20, 131).
Pixels newsroomScreen(const SceneCtx& c) {
  Image img(320, 200, {}, 1);
  img.vgrad(0, 0, 320, 200, c.rgb("studio", 0.2), c.rgb("studio", 0.02));
  for (int i = 0; i < 12; ++i) img.rect(i * 28, 0, 1, 130, c.rgb("studio", 0.3));
  // The monitor.
  img.plate(157, 7, 156, 116, c.rgb("steel", 0.35), 701);
  img.rect(163, 13, 144, 104, c.rgb("screen", 0.05));
  img.glow(235, 65, 90, c.rgb("screen", 0.6), 0.2);
  // Logo wall and desk.
  img.vgrad(10, 14, 136, 48, c.rgb("brand", 0.6), c.rgb("brand", 0.25));
  img.textShadowed(c.big(), "ICX", 20, 20, 3, c.rgb("brand", 1.0), c.rgb("studio", 0.0));
  img.textShadowed(c.big(), "NEWS", 94, 28, 1, c.rgb("screen", 1.0), c.rgb("studio", 0.0));
  img.text(c.small(), "ARENA REPORT", 84, 44, 1, c.rgb("screen", 0.8));
  // The anchor behind the desk.
  drawPilot(img, 12, 78, 86, 26, 1);
  img.polygon({{16, 112}, {140, 112}, {148, 128}, {8, 128}}, c.rgb("steel", 0.5));
  img.rect(8, 128, 140, 2, c.rgb("brand", 0.8));
  // The lower third.
  img.rect(0, 128, 320, 72, c.rgb("studio", 0.03));
  sc::vignette(img, 0.3);
  return c.quantizeArt(img);
}

// The challenger and champion pictures (NEWSROOM 4): 140 × 100 cards for the monitor.
AnimArt newsCards(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  for (int champ = 0; champ < 2; ++champ) {
    Image img(140, 100);
    img.vgrad(0, 0, 140, 100, c.rgb(champ ? "brand" : "screen", 0.5), c.rgb("studio", 0.05));
    if (champ) {
      // A trophy in the spotlight.
      img.glow(70, 50, 60, c.rgb("brand", 1.0), 0.3);
      img.polygon({{48, 20}, {92, 20}, {84, 48}, {56, 48}}, c.rgb("brand", 0.95));
      img.rect(66, 48, 8, 14, c.rgb("brand", 0.75));
      img.rect(54, 62, 32, 8, c.rgb("brand", 0.6));
      img.ellipse(60, 28, 4, 8, c.rgb("brand", 1.0));
      img.textShadowed(c.big(), "CHAMPION", 38, 80, 1, c.rgb("brand", 1.0), c.rgb("studio", 0.0));
    } else {
      // A robot in silhouette with a question mark.
      RobotPose pose;
      pose.turn = 0.6;
      Shade s(140, 100);
      drawRobot(s, 10, 70, 96, 88, pose, -1);
      Image sil = shadeImage(c, s, {"studio", "studio", "studio"});
      img.blit(sil, 0, 0);
      img.textShadowed(c.big(), "?", 62, 30, 2, c.rgb("screen", 1.0), c.rgb("studio", 0.0));
      img.textShadowed(c.big(), "CHALLENGER", 30, 80, 1, c.rgb("screen", 1.0), c.rgb("studio", 0.0));
    }
    out.sprites.push_back(art(c.quantizeArt(img)));
  }
  return out;
}

// A ticker of lights along the desk, running (NEWSROOM 6).
AnimArt ticker(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int w = a.number("w", 140), frames = a.number("frames", 4);
  for (int f = 0; f < frames; ++f) {
    Shade s(w, 3);
    for (int x = 0; x < w; ++x) s.set(x, 1, 0, (x + f) % frames == 0 ? 1.0 : 0.2);
    out.sprites.push_back(art(s.toPixels({c.ramp(a.text("ramp", "screen"))})));
  }
  return out;
}

// --- MECHLAB ---

// The workshop bay of the tournament: a back wall of plates with a big shutter door in the
// middle (where the robot model turns), tool racks and cables, the pilot's corner on the left,
// the readout corner on the right; the bottom strip is covered by the console sheets.
Pixels mechlabScreen(const SceneCtx& c) {
  Image img(320, 200, c.rgb("bay", 0.1), 1);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 9; ++col)
      img.plate(col * 40 - (row % 2) * 20, row * 26, 39, 25, c.rgb("bay", 0.35 + 0.06 * ((row * 3 + col) % 4)), uint32_t(800 + row * 11 + col));
  // Cables along the walls.
  for (int k = 0; k < 3; ++k) sc::cylinder(img, 0, 40 + k * 5, 104, 46 + k * 7, 1.8, c.rgb("steel", 0.35));
  // The shutter door behind the model, lit warm.
  img.plate(104, 4, 112, 100, c.rgb("steel", 0.45), 811, false);
  for (int y = 8; y < 100; y += 4) img.rect(108, y, 104, 1, c.rgb("steel", 0.22));
  img.glow(160, 60, 70, c.rgb("lamp", 0.6), 0.3);
  sc::stripes(img, 104, 100, 112, 4, c.rgb("lamp", 0.9), c.rgb("bay", 0.02), 5);
  // Smoked panels under the texts: the pilot's corner, the readouts, the gauges, the hint.
  Rgb smoke = c.rgb("bay", 0.02);
  img.rect(4, 54, 96, 38, smoke, 0.6);
  img.rect(218, 0, 100, 92, smoke, 0.6);
  img.rect(4, 92, 312, 38, smoke, 0.7);
  img.rect(30, 130, 260, 14, smoke, 0.8);
  img.rect(0, 142, 320, 58, smoke, 0.9);
  sc::vignette(img, 0.3);
  return c.quantizeArt(img);
}

// The console sheets (MECHLAB 1): sprite k is a strip 320 × 58 at y 142 with unlit button plates
// where the console's buttons sit (their boxes come from the animation named by `sheetN`), or a
// panel (`panelN` box) for the new pilot.
AnimArt consoles(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  for (int k = 0; k < 7; ++k) {
    std::string key = "sheet" + std::to_string(k);
    if (a.has("panel" + std::to_string(k))) {
      Box b = boxes(a, "panel" + std::to_string(k))[0];
      Image img(b.w, b.h);
      img.plate(0, 0, b.w, b.h, c.rgb("console", 0.45), 821 + uint32_t(k));
      img.rect(6, 20, b.w - 12, 12, c.rgb("console", 0.1));
      out.sprites.push_back(art(c.quantizeArt(img), b.x, b.y));
      continue;
    }
    Image img(320, 58);
    img.plate(0, 0, 320, 58, c.rgb("console", 0.32), 830 + uint32_t(k));
    for (int x = 6; x < 314; x += 12) img.rect(x, 54, 6, 1, c.rgb("console", 0.1));
    const AnimDesc* buttons = c.desc.anim(a.number(key, -1));
    if (buttons)
      for (auto b : boxes(*buttons, "layout")) {
        img.rect(b.x - 1, b.y - 142 - 1, b.w + 2, b.h + 2, c.rgb("console", 0.08));
        img.plate(b.x, b.y - 142, b.w, b.h, c.rgb("plate", 0.55), uint32_t(b.x * 7 + b.y), false);
      }
    out.sprites.push_back(art(c.quantizeArt(img), 0, 142));
  }
  return out;
}

// Picture buttons: the pressed, lit look of each button box in `layout` (the unpressed plates are
// on the sheet). Drawn in entries 48 … 95 of this scene, which the game shifts by 5 for a
// disabled button.
AnimArt buttons(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  for (auto b : boxes(a, "layout")) {
    Shade s(b.w, b.h);
    for (int y = 0; y < b.h; ++y)
      for (int x = 0; x < b.w; ++x) {
        bool edgeLight = x == 0 || y == 0, edgeDark = x == b.w - 1 || y == b.h - 1;
        double glow = 1 - std::fabs((y + 0.5) / b.h - 0.5) * 1.2;
        s.set(x, y, 0, edgeLight ? 1.0 : edgeDark ? 0.2 : 0.45 + 0.45 * glow);
      }
    paint::Ramp ramp = c.ramp("ui-button");  // bright to dark: the disabled look is 5 entries on
    std::reverse(ramp.begin(), ramp.end());
    out.sprites.push_back(art(s.toPixels({ramp}), b.x, b.y));
  }
  return out;
}

// The trade buttons (MECHLAB 13): a small picture of each robot's upper body.
AnimArt tradeIcons(const SceneCtx&, const AnimDesc&) {
  AnimArt out;
  for (int id = 0; id < kRobotCount; ++id) {
    Shade s(40, 40);
    RobotPose pose;
    pose.turn = 0.5;
    drawRobot(s, id, 20, 86, 84, pose);
    out.sprites.push_back(art(s.toPixels(robotBands())));
  }
  return out;
}

// The three background pieces (MECHLAB 14): 0 the tool rack on the left wall, 1 the turntable
// under the model, 2 the crane arm over the door.
AnimArt mechlabPieces(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  {
    Image img(40, 50);
    img.plate(0, 0, 40, 50, c.rgb("steel", 0.3), 851);
    for (int k = 0; k < 4; ++k) img.rect(5 + k * 9, 6, 3, 20 + (k % 2) * 8, c.rgb("steel", 0.7));
    img.rect(4, 40, 32, 6, c.rgb("lamp", 0.6));
    out.sprites.push_back(art(c.quantizeArt(img), 4, 2));
  }
  {
    Image img(120, 20);
    img.ellipse(60, 10, 58, 9, c.rgb("steel", 0.25));
    img.ellipse(60, 8, 54, 7, c.rgb("steel", 0.5));
    img.ellipse(60, 8, 40, 4, c.rgb("lamp", 0.5));
    out.sprites.push_back(art(c.quantizeArt(img), 100, 86));
  }
  {
    Image img(80, 40);
    sc::girder(img, 0, 0, 80, 8, c.rgb("steel", 0.5), true);
    sc::cylinder(img, 60, 8, 60, 30, 1.5, c.rgb("steel", 0.4));
    img.rect(54, 30, 12, 6, c.rgb("lamp", 0.7));
    out.sprites.push_back(art(c.quantizeArt(img), 140, 0));
  }
  return out;
}

// The pointing hand (MECHLAB 29): a gloved robot hand with its fingertip at the object's
// position; sprite B presses.
AnimArt hand(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  for (int press = 0; press < 2; ++press) {
    Shade s(22, 26);
    double d = press * 2;
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 22; ++x) {
        double px = x + 0.5, py = y + 0.5;
        double finger = paint::sdCapsule(px, py, 3, 3 + d, 7, 12 + d, 2.6);
        double palm = paint::sdBox(px, py, 12, 17 + d * 0.5, 7, 7, 3);
        double thumb = paint::sdCapsule(px, py, 5, 16, 9, 20, 2.2);
        double dd = std::min({finger, palm, thumb});
        if (dd > 0) continue;
        double gx = 0.7, gy = 0.7;
        s.set(x, y, 0, paint::bevelLight(dd, gx, gy, 3) * (dd > -1 ? 0.5 : 1.0));
      }
    out.sprites.push_back(art(s.toPixels({c.ramp("steel")}), -2, -2));
  }
  return out;
}

}  // namespace

void addMenuPainters(Painters& p) {
  p.backgrounds["MAIN.BK"] = mainScreen;
  p.backgrounds["MELEE.BK"] = meleeScreen;
  p.backgrounds["VS.BK"] = versusScreen;
  p.backgrounds["NEWSROOM.BK"] = newsroomScreen;
  p.backgrounds["MECHLAB.BK"] = mechlabScreen;
  p.anims["searchlights"] = searchlights;
  p.anims["blinkers"] = blinkers;
  p.anims["melee-pilots"] = meleePilots;
  p.anims["melee-robots"] = meleeRobots;
  p.anims["big-portraits"] = bigPortraits;
  p.anims["mechanic"] = mechanic;
  p.anims["placeholder"] = placeholder;
  p.anims["arena-thumbs"] = arenaThumbs;
  p.anims["big-robots"] = bigRobots;
  p.anims["crew"] = crewFigure;
  p.anims["scars"] = scars;
  p.anims["versus-front"] = versusFront;
  p.anims["weld-spark"] = weldSpark;
  p.anims["news-cards"] = newsCards;
  p.anims["ticker"] = ticker;
  p.anims["consoles"] = consoles;
  p.anims["buttons"] = buttons;
  p.anims["trade-icons"] = tradeIcons;
  p.anims["mechlab-pieces"] = mechlabPieces;
  p.anims["hand"] = hand;
}

}  // namespace icx::datagen
