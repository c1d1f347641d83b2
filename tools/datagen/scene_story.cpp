// The story scenes: INTRO (a short film before the menu), CREDITS (the roll on quitting), END,
// END1 and END2 (the one player game's ending) and the four tournaments' cutscene stages.
#include <algorithm>
#include <cmath>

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

// A robot painted in true colour from named ramps.
void robotIn(Image& img, const SceneCtx& c, int id, double x, double y, double h, double turn, const std::vector<std::string>& ramps,
             double bob = 0) {
  Shade s(img.w(), img.h());
  RobotPose pose;
  pose.turn = turn;
  pose.bob = bob;
  drawRobot(s, id, x, y, h, pose, 3);
  img.blit(shadeImage(c, s, ramps), 0, 0);
}

// The background of another scene in this scene's colours (true colour, to be cropped).
Image sceneAsImage(const std::string& path) {
  SceneDesc d = parseSceneDesc(contentFile(path), path);
  formats::BkRaw bk = buildBk(d);
  Image img(320, 200, {}, 1);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t v = bk.background[size_t(y) * 320 + size_t(x)];
      img.set(x, y, {double(bk.palettes[0].r(v)), double(bk.palettes[0].g(v)), double(bk.palettes[0].b(v))}, 1);
    }
  return img;
}

// --- INTRO ---

// Black, with thin gold rules framing the picture window (y 20 … 170) and the captions below.
Pixels introScreen(const SceneCtx& c) {
  Image img(320, 200, c.rgb("night", 0.0), 1);
  img.rect(0, 18, 320, 1, c.rgb("gold", 0.5));
  img.rect(0, 171, 320, 1, c.rgb("gold", 0.5));
  img.text(c.small(), "3870", 148, 6, 1, c.rgb("gold", 0.35));
  return c.quantizeArt(img);
}

// The film's panels, 352 × 150 (a little wider than the screen, for a slow pan).
Image introPanel(const SceneCtx& c, const std::string& kind) {
  Image img(352, 150);
  if (kind == "city") {
    img.vgrad(0, 0, 352, 150, c.rgb("night", 0.05), c.rgb("night", 0.5));
    sc::stars(img, 60, 901, c.rgb("night", 1.0));
    // The arena dome glowing far away, searchlights over it.
    img.ellipse(250, 112, 60, 26, c.rgb("warm", 0.35));
    img.glow(250, 100, 90, c.rgb("warm", 0.8), 0.4);
    sc::beam(img, 230, 100, 180, 0, 3, 30, c.rgb("warm", 0.9), 0.25);
    sc::beam(img, 270, 100, 330, 0, 3, 30, c.rgb("warm", 0.9), 0.25);
    sc::skyline(img, 150, 80, 903, c.rgb("steel", 0.12), c.rgb("warm", 0.8), 0.12);
    sc::haze(img, 100, 150, c.rgb("night", 0.6), 0.3);
  } else if (kind == "hangar") {
    img.vgrad(0, 0, 352, 150, c.rgb("steel", 0.05), c.rgb("steel", 0.25));
    for (int i = 0; i < 9; ++i) sc::girder(img, i * 42, 0, 7, 150, c.rgb("steel", 0.3), false);
    sc::girder(img, 0, 10, 352, 9, c.rgb("steel", 0.4), true);
    img.glow(176, 60, 120, c.rgb("warm", 0.6), 0.3);
    robotIn(img, c, 0, 176, 148, 140, 0.1, {"steel", "steel", "steel", "warm"});
    // Scaffolding in front, a crane hook, sparks of welding.
    sc::girder(img, 100, 70, 152, 6, c.rgb("steel", 0.55), true);
    for (double x : {104.0, 244.0}) img.rect(x, 76, 4, 74, c.rgb("steel", 0.5));
    for (int k = 0; k < 30; ++k) {
      double ang = -core::content::kPi * paint::hash2(k, 0, 907), len = 4 + 14 * paint::hash2(k, 1, 907);
      img.line(150, 74, 150 + core::content::cos(ang) * len, 74 - core::content::sin(ang) * len * 0.6 + len * 0.5, 1, c.rgb("warm", 1.0));
    }
    img.glow(150, 74, 14, c.rgb("warm", 1.0), 0.9);
  } else if (kind == "cockpit") {
    img.vgrad(0, 0, 352, 150, c.rgb("night", 0.1), c.rgb("night", 0.02));
    // Canopy frame and readouts glowing cyan.
    for (int k = 0; k < 6; ++k) img.rect(20 + k * 52, 104 + (k % 2) * 6, 40, 20, c.rgb("hud", 0.15));
    for (int k = 0; k < 6; ++k) img.rect(24 + k * 52, 108 + (k % 2) * 6, 20 + (k * 7) % 14, 2, c.rgb("hud", 0.9));
    img.polygon({{0, 0}, {60, 0}, {20, 150}, {0, 150}}, c.rgb("steel", 0.2));
    img.polygon({{352, 0}, {292, 0}, {332, 150}, {352, 150}}, c.rgb("steel", 0.2));
    drawPilot(img, 0, 176, 62, 62);
    // The visor's reflection of the readouts.
    img.glow(176, 40, 50, c.rgb("hud", 0.7), 0.25);
  } else if (kind == "arena") {
    Image stadium = sceneAsImage("scenes/arena0.txt");
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 352; ++x) img.set(x, y, stadium.at(std::min(319, x * 320 / 352), 40 + y * 150 / 150 - 0), 1);
  } else {  // title
    img.vgrad(0, 0, 352, 150, c.rgb("night", 0.0), c.rgb("night", 0.15));
    img.glow(176, 75, 150, c.rgb("warm", 0.5), 0.35);
  }
  return img;
}

AnimArt introPanels(const SceneCtx& c, const AnimDesc& a) {
  return {{art(c.quantizeArt(introPanel(c, a.text("kind"))), 0, 0)}, {}};
}

// The title: IRONCLASH in big gold, 3870 below, DIVEDODEDO under it; then frames with a glint
// running across.
AnimArt titleLogo(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 4);
  std::string word = a.text("word", "IRONCLASH"), second = a.text("second", "3870"), third = a.text("third", "DIVEDODEDO");
  for (int f = -1; f < frames; ++f) {
    Image img(240, 92);
    int w1 = paint::textWidth(c.big(), word) * 3, w2 = paint::textWidth(c.big(), second) * 4;
    auto chrome = [&](const std::string& s, int x0, int y0, int scale) {
      for (size_t i = 0; i < s.size(); ++i)
        for (int gy = 0; gy < 8; ++gy)
          for (int gx = 0; gx < 8; ++gx) {
            if (!c.big().pixel(uint8_t(s[i]), gx, gy)) continue;
            for (int sy = 0; sy < scale; ++sy)
              for (int sx = 0; sx < scale; ++sx) {
                int x = x0 + (int(i) * 8 + gx) * scale + sx, y = y0 + gy * scale + sy;
                double t = double(gy * scale + sy) / (8 * scale);
                double level = t < 0.45 ? 1.0 - t : 0.4 + (t - 0.45);
                bool glint = f >= 0 && std::fabs(x + y * 0.5 - (f + 0.5) * 300.0 / frames) < 6;
                img.set(x + 2, y + 2, c.rgb("night", 0.0), 1);
                img.set(x, y, glint ? c.rgb("hud", 1.0) : c.rgb("gold", level), 1);
              }
          }
    };
    chrome(word, (240 - w1) / 2, 2, 3);
    chrome(second, (240 - w2) / 2, 32, 4);
    img.text(c.small(), third, (240 - paint::textWidth(c.small(), third) * 2) / 2, 68, 2, c.rgb("hud", 1.0));
    out.sprites.push_back(art(c.quantizeArt(img, 6), -120, 0));
  }
  return out;
}

// Caption sprites: one per text setting captionN, in the small font, centred on the object.
AnimArt captions(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  for (int n = 1; a.has("caption" + std::to_string(n)); ++n) {
    Pixels px = textPixels(c.small(), splitLines(c.desc.textOf(a.text("caption" + std::to_string(n)))), c.entry("text"),
                           c.entry("text-shadow"), 1, 3);
    out.sprites.push_back(art(px, -px.w / 2, 0));
  }
  out.sprites.push_back(art(Pixels(1, 1)));  // the blank
  return out;
}

// A robot for the film, in the scene's own bands: `band` 0 takes entries 1 … 47, 1 entries 49 … 95.
AnimArt filmRobot(const SceneCtx&, const AnimDesc& a) {
  int h = a.number("height", 110), w = h + 40;
  Shade s(w, h + 8);
  RobotPose pose;
  pose.turn = a.number("turn", 55) / 100.0;
  drawRobot(s, a.number("robot", 0), w / 2.0, h + 4, h * 0.92, pose);
  std::vector<paint::Ramp> bands = robotBands();
  if (a.number("band", 0) == 1)
    for (auto& r : bands)
      for (auto& e : r) e += 48;
  return {{art(s.toPixels(bands), -w / 2, -(h + 4))}, {}};
}

// --- CREDITS and the endings ---

// Dusk over the arena district: an orange-to-violet sky, the towers and the stadium against it,
// a robot standing on the ridge with its back turned, looking at the city.
Pixels creditsScreen(const SceneCtx& c) {
  Image img(320, 200, {}, 1);
  img.vgrad(0, 0, 320, 130, c.rgb("dusk", 0.0), c.rgb("dusk", 1.0));
  img.glow(60, 128, 90, c.rgb("dusk", 1.0), 0.5);
  sc::stars(img, 50, 931, c.rgb("sun", 1.0));
  sc::skyline(img, 140, 46, 933, c.rgb("land", 0.25), c.rgb("sun", 0.9), 0.06);
  sc::mountains(img, 200, 70, 0.006, 935, c.rgb("land", 0.12), c.rgb("land", 0.0));
  robotIn(img, c, 0, 250, 150, 84, core::content::kPi + 0.3, {"land", "land", "land", "sun"});
  // The middle is left calm for the roll.
  img.each([&](int x, int, Rgb px, double) {
    double f = 1 - std::fabs(x - 160) / 110.0;
    return paint::scale(px, 1 - 0.45 * paint::clamp01(f));
  });
  return c.quantizeArt(img);
}

// The credits roll: every line of the text `roll` in one tall sprite, centred on the object.
AnimArt creditsRoll(const SceneCtx& c, const AnimDesc& a) {
  std::vector<std::string> lines = splitLines(c.desc.textOf(a.text("roll", "roll")));
  // Lines in square brackets are headings in gold, the others names in white.
  int gap = 6, h = 0, w = 1;
  for (const auto& l : lines) h += (l.empty() ? 6 : 8) + gap, w = std::max(w, paint::textWidth(c.big(), l) + 2);
  Pixels px(w, h);
  int y = 0;
  for (auto l : lines) {
    if (l.empty()) {
      y += 6 + gap;
      continue;
    }
    bool heading = l.front() == '[';
    if (heading) l = l.substr(1, l.size() - 2);
    const formats::Font& f = heading ? c.small() : c.big();
    Pixels t = textPixels(f, {l}, c.entry(heading ? "yellow" : "text"), c.entry("text-shadow"));
    int x0 = (w - t.w) / 2;
    for (int yy = 0; yy < t.h; ++yy)
      for (int xx = 0; xx < t.w; ++xx)
        if (t.at(xx, yy)) px.set(x0 + xx, y + yy, t.at(xx, yy));
    y += 8 + gap;
  }
  return {{art(px, -w / 2, 0)}, {}};
}

// Fireworks: a burst that opens, sparkles and fades, `frames` sprites.
AnimArt fireworks(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 6), size = a.number("size", 60);
  uint32_t seed = uint32_t(a.number("seed", 941));
  for (int f = 0; f < frames; ++f) {
    double t = (f + 1.0) / frames;
    Shade s(size, size);
    double cx = size / 2.0;
    for (int k = 0; k < 24; ++k) {
      double ang = 2 * core::content::kPi * k / 24 + paint::hash2(k, 0, seed) * 0.2;
      double r = cx * 0.9 * std::sqrt(t) * (0.8 + 0.2 * paint::hash2(k, 1, seed));
      for (int d = 0; d < 4; ++d) {
        double rr = r - d * 2.5;
        if (rr < 0) break;
        int x = int(cx + core::content::cos(ang) * rr), y = int(cx + core::content::sin(ang) * rr + t * t * 8);
        if (t > 0.7 && paint::hash2(x, y + f, seed) < (t - 0.7) * 2.5) continue;
        s.set(x, y, 0, 1 - d * 0.25 - t * 0.3);
      }
    }
    out.sprites.push_back(art(s.toPixels({c.ramp(a.text("ramp", "red+fire"))}), -size / 2, -size / 2));
  }
  out.sprites.push_back(art(Pixels(1, 1)));  // the pause between bursts
  return out;
}

// Sunrise after the last fight: the sky brightening over the city, the champion robot on a rise
// with its fist raised to the sun. The top band is calm for the text at (10, 5).
Pixels endScreen(const SceneCtx& c) {
  Image img(320, 200, {}, 1);
  img.vgrad(0, 0, 320, 140, c.rgb("dawn", 0.1), c.rgb("dawn", 1.0));
  img.glow(160, 140, 110, c.rgb("sun", 1.0), 0.6);
  img.ellipse(160, 140, 22, 22, c.rgb("sun", 1.0));
  sc::skyline(img, 150, 50, 951, c.rgb("land", 0.2), c.rgb("sun", 0.8), 0.05);
  sc::mountains(img, 200, 60, 0.008, 953, c.rgb("land", 0.15), c.rgb("land", 0.02));
  RobotPose pose;
  pose.turn = core::content::kPi - 0.5;
  pose.swing = 0.1;
  Shade s(320, 200);
  drawRobot(s, 0, 160, 178, 100, pose, 3);
  img.blit(shadeImage(c, s, {"land", "land", "land", "sun"}), 0, 0);
  img.rect(0, 0, 320, 22, c.rgb("dawn", 0.05), 0.6);
  return c.quantizeArt(img);
}

// The hall of fame: a dark hangar wall with a lit frame on the left for the pilot's portrait
// and a window on the right for the pilot's epilogue; the bottom is calm for the text.
Pixels end1Screen(const SceneCtx& c) {
  Image img(320, 200, c.rgb("wall", 0.1), 1);
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 7; ++col) img.plate(col * 48 - (row % 2) * 24, row * 26, 47, 25, c.rgb("wall", 0.2 + 0.04 * ((row + col) % 3)), uint32_t(960 + row * 7 + col));
  img.plate(8, 22, 98, 112, c.rgb("gold", 0.6), 971, false);
  img.rect(14, 28, 86, 100, c.rgb("wall", 0.02));
  img.plate(116, 18, 196, 130, c.rgb("wall", 0.45), 973, false);
  img.rect(121, 23, 186, 120, c.rgb("wall", 0.02));
  img.rect(0, 150, 320, 50, c.rgb("wall", 0.03));
  return c.quantizeArt(img);
}

// What became of each pilot, in a window 186 × 120 (sprite A, and B the same a moment later).
AnimArt epilogue(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  std::string kind = a.text("kind");
  int pilot = a.number("pilot", 0);
  for (int f = 0; f < 2; ++f) {
    Image img(186, 120);
    uint32_t seed = 980u + uint32_t(pilot);
    if (kind == "sunrise" || kind == "road") {
      img.vgrad(0, 0, 186, 80, c.rgb("dawn", 0.2), c.rgb("dawn", 1.0));
      img.ellipse(93, 80, 16, 16, c.rgb("sun", 1.0));
      img.vgrad(0, 80, 186, 40, c.rgb("land", 0.25), c.rgb("land", 0.05));
      if (kind == "road") img.polygon({{80, 80}, {106, 80}, {160, 120}, {26, 120}}, c.rgb("land", 0.4));
      Shade s(186, 120);
      RobotPose pose;
      pose.turn = core::content::kPi + 0.4;
      drawRobot(s, pilot % kRobotCount, 60 + f * 3, 112, 56, pose, 3);
      img.blit(shadeImage(c, s, {"land", "land", "land", "sun"}), 0, 0);
    } else if (kind == "trophy" || kind == "cameras") {
      img.vgrad(0, 0, 186, 120, c.rgb("wall", 0.3), c.rgb("wall", 0.05));
      img.glow(93, 50, 70, c.rgb("gold", 1.0), 0.4);
      img.polygon({{70, 20}, {116, 20}, {106, 54}, {80, 54}}, c.rgb("gold", 0.9));
      img.rect(88, 54, 10, 18, c.rgb("gold", 0.7));
      img.rect(74, 72, 38, 10, c.rgb("gold", 0.55));
      if (kind == "cameras")
        for (int k = 0; k < 6; ++k) img.glow(20 + k * 30, 100 + (k % 2) * 8, 10, c.rgb("sun", 1.0), (k + f) % 3 == 0 ? 1.2 : 0.2);
    } else if (kind == "mountain") {
      img.vgrad(0, 0, 186, 120, c.rgb("dawn", 0.4), c.rgb("dawn", 0.9));
      sc::mountains(img, 120, 90, 0.02, seed, c.rgb("land", 0.45), c.rgb("land", 0.1));
      img.rect(84, 50, 18, 10, c.rgb("gold", 0.5));
      img.polygon({{78, 50}, {93, 40}, {108, 50}}, c.rgb("land", 0.1));
    } else if (kind == "workshop") {
      img.vgrad(0, 0, 186, 120, c.rgb("wall", 0.35), c.rgb("wall", 0.1));
      for (int i = 0; i < 5; ++i) sc::girder(img, i * 40, 0, 6, 120, c.rgb("wall", 0.5), false);
      Shade s(186, 120);
      RobotPose pose;
      pose.turn = 0.3;
      drawRobot(s, pilot % kRobotCount, 93, 118, 100, pose, 3);
      img.blit(shadeImage(c, s, {"wall", "wall", "wall", "sun"}), 0, 0);
      img.glow(60, 60, 10, c.rgb("sun", 1.0), f ? 1.0 : 0.3);
    } else {  // night: a moon over ruins, stars twinkling
      img.vgrad(0, 0, 186, 120, c.rgb("night", 0.0), c.rgb("night", 0.6));
      sc::stars(img, 80, seed + uint32_t(f), c.rgb("sun", 1.0));
      img.ellipse(140, 30, 12, 12, c.rgb("sun", 0.9));
      img.ellipse(135, 27, 11, 11, c.rgb("night", 0.2));
      sc::skyline(img, 120, 46, seed, c.rgb("land", 0.05), c.rgb("fire-glow", 0.8), kind == "ruins" ? 0.03 : 0.0);
    }
    out.sprites.push_back(art(c.quantizeArt(img), 0, 0));
  }
  return out;
}

// The last panorama: the arena under the stars after the crowds have gone, the lights going out
// one by one. The bottom is calm for the text.
Pixels end2Screen(const SceneCtx& c) {
  Image img(320, 200, {}, 1);
  img.vgrad(0, 0, 320, 150, c.rgb("night", 0.0), c.rgb("night", 0.5));
  sc::stars(img, 110, 991, c.rgb("sun", 1.0));
  img.ellipse(160, 150, 150, 40, c.rgb("land", 0.2));
  img.ellipse(160, 146, 136, 30, c.rgb("land", 0.35));
  for (int k = 0; k < 12; ++k) img.glow(40 + k * 22, 124 + (k % 3), 6, c.rgb("sun", 0.9), 0.5);
  img.rect(0, 150, 320, 50, c.rgb("land", 0.03));
  return c.quantizeArt(img);
}

// The tournaments' cutscene stages: a podium under spotlights in the tournament's setting
// (the description's text "style": stadium, temple, fortress or orbit).
Pixels tournamentStage(const SceneCtx& c) {
  std::string style = c.desc.textOf("style");
  Image img(320, 200, {}, 1);
  img.vgrad(0, 0, 320, 150, c.rgb("sky", 0.0), c.rgb("sky", 0.6));
  if (style == "stadium") {
    sc::stars(img, 60, 1001, c.rgb("light", 1.0));
    sc::crowd(img, 0, 80, 320, 60, 1003, {c.rgb("accent", 0.7), c.rgb("light", 0.6), c.rgb("sky", 0.9)}, c.rgb("sky", 0.05), c.rgb("light", 1.0));
  } else if (style == "temple") {
    sc::mountains(img, 130, 80, 0.01, 1005, c.rgb("accent", 0.4), c.rgb("sky", 0.2));
    for (int k = 0; k < 4; ++k) {
      double x = 40 + k * 80;
      img.rect(x - 4, 70, 8, 70, c.rgb("stone", 0.5));
      img.rect(x - 10, 64, 20, 6, c.rgb("stone", 0.7));
    }
  } else if (style == "fortress") {
    sc::skyline(img, 140, 70, 1007, c.rgb("stone", 0.2), c.rgb("accent", 0.9), 0.03);
    for (int k = 0; k < 5; ++k) img.glow(30 + k * 64, 120, 30, c.rgb("accent", 0.8), 0.4);
    sc::haze(img, 60, 140, c.rgb("stone", 0.4), 0.4);
  } else {  // orbit: the planet's curve below the stars
    sc::stars(img, 150, 1009, c.rgb("light", 1.0));
    img.ellipse(160, 330, 260, 200, c.rgb("accent", 0.5));
    img.ellipse(160, 334, 256, 198, c.rgb("accent", 0.25));
  }
  // The podium and the spotlights.
  img.polygon({{90, 150}, {230, 150}, {250, 170}, {70, 170}}, c.rgb("stone", 0.6));
  img.rect(70, 170, 180, 10, c.rgb("stone", 0.35));
  img.rect(0, 180, 320, 20, c.rgb("sky", 0.02));
  sc::beam(img, 60, 0, 150, 150, 4, 50, c.rgb("light", 0.9), 0.22);
  sc::beam(img, 260, 0, 170, 150, 4, 50, c.rgb("light", 0.9), 0.22);
  img.rect(0, 0, 320, 24, c.rgb("sky", 0.0), 0.5);
  return c.quantizeArt(img);
}

}  // namespace

void addStoryPainters(Painters& p) {
  p.backgrounds["INTRO.BK"] = introScreen;
  p.backgrounds["CREDITS.BK"] = creditsScreen;
  p.backgrounds["END.BK"] = endScreen;
  p.backgrounds["END1.BK"] = end1Screen;
  p.backgrounds["END2.BK"] = end2Screen;
  for (const char* bk : {"NORTH_AM.BK", "KATUSHAI.BK", "WAR.BK", "WORLD.BK"}) p.backgrounds[bk] = tournamentStage;
  p.anims["intro-panel"] = introPanels;
  p.anims["title-logo"] = titleLogo;
  p.anims["captions"] = captions;
  p.anims["film-robot"] = filmRobot;
  p.anims["credits-roll"] = creditsRoll;
  p.anims["fireworks"] = fireworks;
  p.anims["epilogue"] = epilogue;
}

}  // namespace icx::datagen
