// The five arenas: their backgrounds and hazards. Backgrounds use only the arena's own entries
// 96 … 159 (the per-round and per-stage palettes change exactly those); hazards add the shared
// fire, arc and grey ramps.
#include <algorithm>
#include <cmath>

#include "core/content_math.h"
#include "scene_kit.h"
#include "scene_scenery.h"

namespace icx::datagen {

using paint::Image;
using paint::Pixels;
using paint::Rgb;
using paint::Shade;
namespace sc = scenery;

namespace {

// --- backgrounds ---

// STADIUM: a roofed stadium at night. Tiers of spectators under a floodlight gantry, a scoreboard
// screen over the centre, a polished steel floor with a pool of light in the middle.
Pixels stadium(const SceneCtx& c) {
  Image img(320, 200, c.rgb("stands", 0.05), 1);
  // Roof structure and gantry.
  img.vgrad(0, 0, 320, 40, c.rgb("stands", 0.0), c.rgb("stands", 0.12));
  for (int i = 0; i < 6; ++i) sc::girder(img, -10 + i * 62, 0, 8, 40, c.rgb("steel", 0.3), false);
  sc::girder(img, 0, 14, 320, 8, c.rgb("steel", 0.45), true);
  for (int i = 0; i < 5; ++i) {
    double x = 32 + i * 64;
    img.rect(x - 7, 22, 14, 6, c.rgb("steel", 0.25));
    img.ellipse(x, 27, 5, 2, c.rgb("glow", 1.0));
  }
  // Tiers of spectators, darker towards the top.
  sc::crowd(img, 0, 40, 320, 54, 11, {c.rgb("accent", 0.6), c.rgb("glow", 0.55), c.rgb("stands", 0.8), c.rgb("steel", 0.7), c.rgb("accent", 0.35)},
            c.rgb("stands", 0.1), c.rgb("glow", 1.0));
  // The barrier wall with advertising boards.
  img.plate(0, 94, 320, 12, c.rgb("steel", 0.35), 21);
  for (int i = 0; i < 5; ++i) {
    double x = 8 + i * 64;
    img.rect(x, 97, 48, 6, c.rgb("accent", 0.2));
    img.text(c.small(), i % 2 ? "ICX" : "3870", int(x + (i % 2 ? 15 : 12)), 97, 1, c.rgb("accent", 0.95));
  }
  // Scoreboard over the centre.
  img.plate(118, 44, 84, 40, c.rgb("steel", 0.3), 23);
  img.rect(122, 48, 76, 32, c.rgb("accent", 0.08));
  img.text(c.big(), "VS", 152, 54, 1, c.rgb("accent", 1.0));
  img.rect(126, 66, 28, 4, c.rgb("glow", 0.8));
  img.rect(166, 66, 28, 4, c.rgb("glow", 0.8));
  // Back wall of the arena floor.
  img.vgrad(0, 106, 320, 44, c.rgb("steel", 0.25), c.rgb("steel", 0.12));
  for (int i = 0; i < 11; ++i) img.plate(i * 32 - 6, 110, 30, 36, c.rgb("steel", 0.3 + 0.04 * (i % 3)), 40 + uint32_t(i));
  sc::stripes(img, 0, 146, 320, 4, c.rgb("glow", 0.7), c.rgb("stands", 0.1), 5);
  sc::floor(img, 150, 200, 160, 80, c.rgb("steel", 0.12), c.rgb("steel", 0.75), 31);
  // Floodlights: beams and the pool of light in the middle of the floor.
  for (int i = 0; i < 5; ++i) sc::beam(img, 32 + i * 64, 27, 160 + (i - 2) * 30, 200, 6, 70, c.rgb("glow", 0.9), 0.1);
  img.each([&](int x, int y, Rgb px, double) {
    if (y < 150) return px;
    double dx = (x - 160) / 150.0, dy = (y - 182) / 24.0;
    double f = paint::clamp01(1 - dx * dx - dy * dy);
    return paint::add(px, paint::scale(c.rgb("glow", 0.8), 0.35 * f));
  });
  sc::vignette(img, 0.35);
  return c.quantizeArt(img);
}

// DANGER ROOM: a sealed test chamber of dark plates, crusher housings in the ceiling, spike
// grates in the floor, hazard stripes and red warning lamps.
Pixels dangerRoom(const SceneCtx& c) {
  Image img(320, 200, c.rgb("steel", 0.1), 1);
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 9; ++col) {
      double x = col * 36 - (row % 2) * 18, y = 20 + row * 26;
      img.plate(x, y, 35, 25, c.rgb("steel", 0.22 + 0.05 * ((row + col) % 3)), uint32_t(100 + row * 9 + col));
    }
  // Ceiling with the crusher housings over x 90 and 230.
  img.vgrad(0, 0, 320, 22, c.rgb("steel", 0.05), c.rgb("steel", 0.2));
  for (double hx : {90.0, 230.0}) {
    img.plate(hx - 24, 0, 48, 24, c.rgb("steel", 0.4), 7);
    sc::stripes(img, hx - 24, 22, 48, 4, c.rgb("warning", 0.9), c.rgb("warning", 0.05));
    img.ellipse(hx + 30, 10, 3, 3, c.rgb("alarm", 0.9));
    img.glow(hx + 30, 10, 12, c.rgb("alarm", 0.8), 0.5);
  }
  // Side walls: heavy frames and observation windows.
  for (int side = 0; side < 2; ++side) {
    double x = side ? 296 : 0;
    img.plate(x, 20, 24, 130, c.rgb("steel", 0.3), 55 + uint32_t(side));
    img.rect(x + 5, 40, 14, 30, c.rgb("glass", 0.25));
    img.rect(x + 6, 41, 4, 28, c.rgb("glass", 0.6));
  }
  // A control window in the back wall, lit teal, with the chamber's number.
  img.plate(122, 38, 76, 44, c.rgb("steel", 0.35), 61);
  img.vgrad(127, 43, 66, 34, c.rgb("glass", 0.55), c.rgb("glass", 0.15));
  img.text(c.big(), "DR-7", 144, 55, 1, c.rgb("glass", 1.0));
  sc::stripes(img, 0, 140, 320, 8, c.rgb("warning", 0.95), c.rgb("warning", 0.05), 6);
  sc::floor(img, 148, 200, 160, 60, c.rgb("steel", 0.08), c.rgb("steel", 0.6), 71);
  // The spike grate in the middle of the floor.
  for (int i = 0; i < 14; ++i) img.rect(132 + i * 4, 186, 2, 3, c.rgb("steel", 0.02));
  img.rect(128, 184, 64, 1, c.rgb("warning", 0.8));
  img.rect(128, 190, 64, 1, c.rgb("warning", 0.8));
  img.each([&](int, int y, Rgb px, double) { return y > 150 ? paint::add(px, paint::scale(c.rgb("alarm", 0.4), 0.08)) : px; });
  sc::vignette(img, 0.4);
  return c.quantizeArt(img);
}

// POWER PLANT: a turbine hall. Two tesla towers flank a generator, copper pipes run along the
// walls, a reactor window glows green, the floor is a grating over cables.
Pixels powerPlant(const SceneCtx& c) {
  Image img(320, 200, c.rgb("hall", 0.05), 1);
  img.vgrad(0, 0, 320, 150, c.rgb("hall", 0.02), c.rgb("hall", 0.3));
  for (int i = 0; i < 8; ++i) sc::girder(img, i * 44 - 4, 0, 7, 150, c.rgb("metal", 0.25), false);
  sc::girder(img, 0, 8, 320, 9, c.rgb("metal", 0.35), true);
  // Pipes along the back wall.
  for (int i = 0; i < 3; ++i) sc::cylinder(img, 0, 40 + i * 9, 320, 40 + i * 9, 3.5, c.rgb("copper", 0.55 + 0.1 * i));
  for (int i = 0; i < 5; ++i) sc::cylinder(img, 20 + i * 70, 30, 20 + i * 70, 150, 3, c.rgb("copper", 0.45));
  // The reactor window in the middle.
  img.plate(118, 60, 84, 60, c.rgb("metal", 0.35), 81);
  img.ellipse(160, 90, 34, 24, c.rgb("metal", 0.1));
  img.ellipse(160, 90, 30, 21, c.rgb("reactor", 0.5));
  img.ellipse(160, 90, 16, 11, c.rgb("reactor", 0.95));
  img.glow(160, 90, 60, c.rgb("reactor", 0.7), 0.35);
  // Tesla towers at x 40 and 280: stacked rings on a base, a ball on top.
  for (double tx : {40.0, 280.0}) {
    img.plate(tx - 16, 118, 32, 32, c.rgb("metal", 0.4), 83);
    for (int k = 0; k < 7; ++k) {
      double y = 112 - k * 9;
      sc::cylinder(img, tx - 11 + k * 0.6, y, tx + 11 - k * 0.6, y, 3.2, c.rgb("copper", 0.7));
    }
    sc::cylinder(img, tx, 52, tx, 118, 4, c.rgb("metal", 0.6));
    img.ellipse(tx, 44, 10, 10, c.rgb("copper", 0.85));
    img.ellipse(tx - 3, 41, 3, 3, c.rgb("copper", 1.0));
    img.glow(tx, 44, 28, c.rgb("reactor", 0.6), 0.2);
  }
  // The danger sign on the generator housing.
  img.rect(134, 124, 52, 10, c.rgb("metal", 0.12));
  img.text(c.small(), "DANGER", 142, 126, 1, c.rgb("copper", 1.0));
  sc::floor(img, 150, 200, 160, 70, c.rgb("metal", 0.08), c.rgb("metal", 0.55), 91);
  // Floor grating: dark holes showing cables.
  img.each([&](int x, int y, Rgb px, double) {
    if (y < 156 || (x % 6 > 1 && y % 5 > 1)) return px;
    return paint::scale(px, 0.65);
  });
  sc::haze(img, 20, 150, c.rgb("reactor", 0.3), 0.12);
  sc::vignette(img, 0.4);
  return c.quantizeArt(img);
}

// FIRE PIT: a cavern of basalt over a lake of lava; the fight stands on an iron grating bridged
// over the pit (the grating itself is animation 5, so the stages can break or freeze it).
Pixels firePit(const SceneCtx& c) {
  Image img(320, 200, c.rgb("rock", 0.05), 1);
  // Cave walls of rough basalt, lit red from below.
  img.each([&](int x, int y, Rgb, double) {
    double n = paint::fbm(x * 0.035, y * 0.05, 131, 5);
    double ridge = std::fabs(paint::fbm(x * 0.08, y * 0.08, 133, 3) - 0.5) * 2;
    Rgb r = c.rgb("rock", 0.1 + 0.5 * n + 0.2 * ridge);
    double heat = paint::clamp01((y - 60) / 140.0);
    return paint::add(r, paint::scale(c.rgb("lava", 0.6), heat * heat * 0.45));
  });
  // The opening of the cave far away: a smoky glow.
  img.glow(160, 40, 90, c.rgb("smoke", 0.8), 0.4);
  // Iron chains and walkway pieces hanging from the ceiling.
  for (double x : {60.0, 120.0, 200.0, 260.0}) {
    for (int k = 0; k < 12; ++k) img.ellipse(x, k * 5 + 2, 1.5, 2.5, c.rgb("iron", 0.5 + 0.04 * (k % 2)));
    img.plate(x - 10, 60, 20, 6, c.rgb("iron", 0.45), 139);
  }
  // The lava lake below the grating.
  for (int y = 150; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      double n = paint::fbm(x * 0.04, y * 0.12, 141, 4);
      double crust = paint::fbm(x * 0.09, y * 0.2, 143, 3);
      Rgb l = crust > 0.58 ? c.rgb("rock", 0.3) : c.rgb("lava", 0.35 + 0.65 * n);
      img.set(x, y, l);
    }
  sc::haze(img, 120, 160, c.rgb("smoke", 0.5), 0.25);
  // Stone pillars at the sides holding the grating.
  for (double x : {0.0, 296.0}) {
    img.plate(x, 100, 24, 100, c.rgb("iron", 0.35), 145);
    img.glow(x + 12, 190, 30, c.rgb("lava", 0.8), 0.3);
  }
  sc::vignette(img, 0.3);
  return c.quantizeArt(img);
}

// DESERT: an open plain at the edge of a ruined air base. Mesas in the distance, a broken
// control tower and hangar on the left, dunes, the sun high in the sky (the palette per round
// moves the day on).
Pixels desert(const SceneCtx& c) {
  Image img(320, 200, c.rgb("sand", 0.4), 1);
  img.vgrad(0, 0, 320, 110, c.rgb("sky", 0.15), c.rgb("sky", 0.85));
  img.glow(236, 30, 40, c.rgb("sky", 1.0), 0.6);
  img.ellipse(236, 30, 8, 8, c.rgb("sky", 1.0));
  sc::mountains(img, 112, 44, 0.012, 151, c.rgb("rock", 0.55), c.rgb("rock", 0.25));
  sc::mountains(img, 122, 22, 0.02, 153, c.rgb("rock", 0.4), c.rgb("sand", 0.35));
  // The ruined base: hangar, tower, a wrecked plane.
  img.polygon({{20, 132}, {30, 108}, {92, 108}, {102, 132}}, c.rgb("metal", 0.45));
  for (int i = 0; i < 7; ++i) img.rect(30 + i * 9, 110, 1, 22, c.rgb("metal", 0.25));
  img.rect(44, 116, 34, 16, c.rgb("metal", 0.08));
  img.rect(112, 84, 10, 48, c.rgb("metal", 0.5));
  img.rect(106, 78, 22, 10, c.rgb("metal", 0.6));
  img.rect(108, 80, 18, 4, c.rgb("sky", 0.4));
  img.polygon({{250, 130}, {292, 124}, {300, 127}, {260, 134}}, c.rgb("metal", 0.55));
  img.polygon({{266, 127}, {280, 116}, {284, 117}, {276, 128}}, c.rgb("metal", 0.4));
  // Sand in waves, with tracks.
  for (int y = 122; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      double depth = (y - 110) / 90.0;
      double wave = paint::fbm(x * 0.02 / depth, y * 0.09, 157, 3);
      double ripple = 0.5 + 0.5 * core::content::sin(x * 0.3 / depth + wave * 9);
      Rgb s = c.rgb("sand", 0.3 + 0.45 * wave + 0.1 * ripple * depth);
      if (std::fabs(x - 160 - (y - 150) * 0.9) < 3 * depth && y > 140) s = paint::scale(s, 0.8);
      img.set(x, y, s);
    }
  sc::haze(img, 100, 130, c.rgb("sky", 0.8), 0.35);
  return c.quantizeArt(img);
}

// --- hazard painters ---

// A piston ram with a heavy head, from its housing outwards in `dir` (down, up, left, right):
// sprite 0 is the warning lamp alone, then `frames` sprites extending to `len` pixels. Its hit
// points lie along the head's face in the extended frames.
AnimArt pistonPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  std::string dir = a.text("dir", "down");
  int len = a.number("len", 180), width = a.number("width", 40), frames = a.number("frames", 4);
  bool vertical = dir == "down" || dir == "up";
  std::vector<paint::Ramp> ramps = {c.ramp("steel"), c.ramp("warning"), c.ramp("alarm")};
  {
    Shade s(8, 8);
    s.ellipse(4, 4, 4, 4, 2, 1.0);
    out.sprites.push_back(art(s.toPixels(ramps), vertical ? width / 2 + 6 : 2, 2));
  }
  for (int f = 1; f <= frames; ++f) {
    int ext = len * f / frames;
    int head = std::min(ext, 18);
    int W = vertical ? width : ext, H = vertical ? ext : width;
    Shade s(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        int along = vertical ? (dir == "down" ? y : H - 1 - y) : (dir == "right" ? x : W - 1 - x);
        int across = vertical ? x : y;
        double u = (across + 0.5) / width;  // 0 … 1 across
        if (along >= ext - head) {  // the head: a heavy block with stripes on its face
          double bevel = std::min({u * width, (1 - u) * width, double(ext - 1 - along) + 1, double(along - (ext - head)) + 1});
          double level = paint::clamp01(0.3 + 0.7 * (1 - u)) * (bevel < 2 ? 0.6 : 1.0);
          bool stripe = along >= ext - 5 && ((across + along) / 4) % 2 == 0;
          s.set(x, y, stripe ? 1 : 0, stripe ? 0.9 : level);
        } else if (std::fabs(u - 0.5) < 0.2) {  // the rod
          double v = (std::fabs(u - 0.5) / 0.2);
          s.set(x, y, 0, 0.95 - v * 0.7);
        }
      }
    SpriteArt sp = art(s.toPixels(ramps));
    // The housing is at the object's position: the ram grows away from it.
    if (dir == "down") sp.x = -width / 2, sp.y = 0;
    if (dir == "up") sp.x = -width / 2, sp.y = -ext;
    if (dir == "right") sp.x = 0, sp.y = -width / 2;
    if (dir == "left") sp.x = -ext, sp.y = -width / 2;
    if (ext >= len * 2 / 3)
      for (int k = 0; k <= 4; ++k) {
        formats::CollisionCoord cc;
        cc.frameId = uint8_t(f);
        int across = -width / 2 + 2 + k * (width - 4) / 4;
        if (dir == "down") cc.x = int16_t(across), cc.y = int16_t(ext - 2);
        if (dir == "up") cc.x = int16_t(across), cc.y = int16_t(-ext + 2);
        if (dir == "right") cc.x = int16_t(ext - 2), cc.y = int16_t(across);
        if (dir == "left") cc.x = int16_t(-ext + 2), cc.y = int16_t(across);
        out.coords.push_back(cc);
      }
    out.sprites.push_back(sp);
  }
  return out;
}

// Spikes rising out of the floor grate: `frames` sprites of growing spikes, bottom on the object.
AnimArt spikesPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 4), width = a.number("width", 60), len = a.number("len", 40);
  for (int f = 1; f <= frames; ++f) {
    int h = len * f / frames;
    Shade s(width, h);
    for (int k = 0; k < width / 6; ++k) {
      double cx = k * 6 + 3;
      for (int y = 0; y < h; ++y) {
        double half = 3.0 * (y + 1) / h;
        for (int x = int(cx - half); x <= int(cx + half); ++x) s.set(x, y, 0, x < cx ? 0.95 : 0.45);
      }
    }
    out.sprites.push_back(art(s.toPixels({c.ramp("steel")}), -width / 2, -h));
    if (f >= frames - 1)
      for (int k = 0; k < width / 6; k += 2) {
        formats::CollisionCoord cc;
        cc.x = int16_t(-width / 2 + k * 6 + 3);
        cc.y = int16_t(-h + 2);
        cc.frameId = uint8_t(f - 1);
        out.coords.push_back(cc);
      }
  }
  return out;
}

// A laser beam across the arena at the object's height, from an emitter on the left wall:
// sprites of the beam warming up (thin, flickering) and firing.
AnimArt laserPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int len = a.number("len", 280), frames = a.number("frames", 4);
  for (int f = 0; f < frames; ++f) {
    int thick = f == 0 ? 1 : 2 + f;
    Shade s(len, thick + 4);
    for (int x = 0; x < len; ++x)
      for (int y = 0; y < thick + 4; ++y) {
        double v = 1 - std::fabs(y - (thick + 3) / 2.0) / ((thick + 4) / 2.0);
        if (v <= 0.05) continue;
        if (f == 0 && paint::hash2(x / 3, 0, 161) > 0.6) continue;
        s.set(x, y, 0, v * (0.7 + 0.3 * paint::noise(x * 0.3, f, 163)));
      }
    out.sprites.push_back(art(s.toPixels({c.ramp("alarm")}), 0, -(thick + 4) / 2));
    if (f >= 2)
      for (int x = 20; x < len; x += 30) out.coords.push_back({int16_t(x), 0, 0, uint8_t(f)});
  }
  return out;
}

// An electric arc between two points (the tesla towers): jagged bolts, each sprite a new shape.
AnimArt arcPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int w = a.number("w", 240), h = a.number("h", 40), frames = a.number("frames", 4);
  uint32_t seed = uint32_t(a.number("seed", 171));
  for (int f = 0; f < frames; ++f) {
    Shade s(w, h);
    for (int bolt = 0; bolt < 2; ++bolt) {
      double y = h / 2.0;
      for (int x = 0; x < w; ++x) {
        double sag = core::content::sin(core::content::kPi * x / w) * h * 0.25;
        y = h / 2.0 + sag + (paint::noise(x * 0.12, f * 3.1 + bolt * 7, seed) - 0.5) * h * 0.6;
        for (int dy = -1; dy <= 1; ++dy) s.set(x, int(y) + dy - int(sag * 0.5), 0, dy == 0 ? 1.0 : 0.55 - bolt * 0.2);
      }
    }
    out.sprites.push_back(art(s.toPixels({c.ramp(a.text("ramp", "cyan"))}), -w / 2, -h / 2));
  }
  return out;
}

// A burst of steam from a pipe: clouds growing and thinning.
AnimArt steamPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 5), size = a.number("size", 50);
  for (int f = 0; f < frames; ++f) {
    double t = (f + 1.0) / frames;
    int w = int(size * (0.4 + 0.6 * t)), h = int(size * (0.6 + 0.8 * t));
    Shade s(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = double(y) / h;
        double n = paint::fbm(x * 0.15, y * 0.15 - f, 181, 3);
        double d = 1 - dx * dx * (1.2 - dy) - 0.2 + n * 0.6 - t * 0.5;
        if (d < 0.15 || paint::bayer(x, y) > d * 2.2) continue;
        s.set(x, y, 0, 0.45 + 0.55 * n);
      }
    out.sprites.push_back(art(s.toPixels({c.ramp("grey")}), -w / 2, -h));
  }
  return out;
}

// Falling sparks: a shower of short streaks.
AnimArt showerPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 4), w = a.number("w", 40), h = a.number("h", 120);
  for (int f = 0; f < frames; ++f) {
    Shade s(w, h);
    for (int k = 0; k < 26; ++k) {
      double x = paint::hash2(k, 0, 191) * w, y0 = std::fmod(paint::hash2(k, 1, 191) * h + f * h / double(frames), double(h));
      for (int d = 0; d < 5; ++d) s.set(int(x), int(y0) - d, 0, 1 - d * 0.2);
    }
    out.sprites.push_back(art(s.toPixels({c.ramp(a.text("ramp", "red+fire"))}), -w / 2, 0));
  }
  return out;
}

// A ball of fire (the fire pit's globes): a flickering core, hit points on its rim.
AnimArt globePainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 4), r = a.number("r", 9);
  for (int f = 0; f < frames; ++f) {
    int size = r * 2 + 6;
    Shade s(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
        double d = std::sqrt(dx * dx + dy * dy) / r;
        double flame = paint::noise(x * 0.4, y * 0.4 + f * 2, 201) * 0.5;
        double v = 1.2 - d - flame * d;
        if (v <= 0) continue;
        s.set(x, y, 0, std::min(1.0, v));
      }
    out.sprites.push_back(art(s.toPixels({c.ramp(a.text("ramp", "red+fire"))}), -size / 2, -size / 2));
    for (int k = 0; k < 6; ++k) {
      double ang = k * core::content::kPi / 3;
      out.coords.push_back({int16_t(int(core::content::cos(ang) * (r - 2))), int16_t(int(core::content::sin(ang) * (r - 2))), 0, uint8_t(f)});
    }
  }
  return out;
}

// Lava flames licking up at the edge of the pit: `frames` flame shapes.
AnimArt flamesPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 4), w = a.number("w", 30), h = a.number("h", 40);
  uint32_t seed = uint32_t(a.number("seed", 211));
  for (int f = 0; f < frames; ++f) {
    Shade s(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double dx = (x + 0.5 - w / 2.0) / (w / 2.0), up = 1 - double(y) / h;
        double n = paint::fbm(x * 0.2, y * 0.12 + f * 1.3, seed, 3);
        double v = (1 - dx * dx) * (1 - up * 0.9) + n * 0.8 - 0.55 - up * 0.3;
        if (v <= 0) continue;
        s.set(x, y, 0, std::min(1.0, 0.3 + v * 1.5));
      }
    out.sprites.push_back(art(s.toPixels({c.ramp(a.text("ramp", "red+fire"))}), -w / 2, -h));
  }
  return out;
}

// The fire pit's grating, three ways: 0 broken open (the stages), 1 whole, 2 frozen over.
AnimArt gratingPainter(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  for (int kind = 0; kind < 3; ++kind) {
    Image img(272, 42);
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 272; ++x) {
        bool bar = x % 8 < 3 || y % 7 < 2 || y < 4;
        double hole = std::fabs(x - 136.0) / 70 + std::fabs(y - 24.0) / 30;
        if (kind == 0 && hole < 1 && y > 3) continue;  // the broken middle
        if (!bar) continue;
        Rgb col = c.rgb("iron", 0.25 + 0.45 * (y < 4 ? 1.0 : 0.5) + 0.2 * paint::noise(x * 0.2, y * 0.3, 221));
        if (kind == 2) col = paint::mix(col, c.rgb("steel", 0.85), 0.7);
        img.set(x, y, col, 1);
      }
    out.sprites.push_back(art(c.quantize(img, c.entries({"iron", "steel"})), -136, 0));
  }
  return out;
}

// Pieces of the grating falling into the lava as the floor gives way.
AnimArt breakPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 6);
  for (int f = 0; f < frames; ++f) {
    Shade s(160, 60);
    for (int k = 0; k < 14; ++k) {
      double x = 10 + paint::hash2(k, 0, 231) * 140, y = 4 + f * 8 * (0.6 + paint::hash2(k, 1, 231));
      double w = 4 + paint::hash2(k, 2, 231) * 10;
      s.rect(x, y, w, 3, 0, 0.3 + 0.5 * paint::hash2(k, 3, 231));
    }
    out.sprites.push_back(art(s.toPixels({c.ramp("iron")}), -80, 0));
  }
  return out;
}

// An aircraft: jet, bomber or drone seen from the side, flying right (the strings move it).
AnimArt aircraftPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  std::string kind = a.text("kind", "jet");
  int len = kind == "bomber" ? 64 : kind == "drone" ? 24 : 44;
  for (int f = 0; f < 2; ++f) {
    Shade s(len + 12, len / 2);
    double cy = len / 4.0;
    for (int y = 0; y < len / 2; ++y)
      for (int x = 0; x < len; ++x) {
        double u = double(x) / len;
        double body = (kind == "drone" ? 0.16 : 0.11) * len * (u < 0.8 ? 1 : (1 - u) * 5);
        double dy = y + 0.5 - cy;
        bool fuselage = std::fabs(dy) < body * (0.5 + 0.5 * std::min(1.0, u * 4));
        bool wing = u > 0.35 && u < 0.6 && dy > 0 && dy < (0.6 - u) * len * 0.5;
        bool tail = u < 0.14 && dy < 0 && -dy < (0.14 - u) * len * 1.6;
        if (fuselage || wing || tail) s.set(x + 12, y, 0, dy < 0 ? 0.85 : 0.45);
      }
    // Exhaust flicker behind.
    for (int k = 0; k < 10; ++k) s.set(11 - k, int(cy) + (k % 2) * (f ? 1 : 0), 1, 1 - k * 0.09);
    out.sprites.push_back(art(s.toPixels({c.ramp("metal"), c.ramp("red+fire")}), -(len + 12) / 2, -len / 4));
  }
  return out;
}

// A falling bomb: two wobble frames.
AnimArt bombPainter(const SceneCtx& c, const AnimDesc&) {
  AnimArt out;
  for (int f = 0; f < 2; ++f) {
    Shade s(8, 16);
    s.ellipse(4, 9, 3, 6, 0, 0.6);
    s.ellipse(3, 8, 1, 3, 0, 0.95);
    s.rect(1 + f, 0, 6 - 2 * f, 3, 0, 0.4);
    out.sprites.push_back(art(s.toPixels({c.ramp("metal")}), -4, -8));
  }
  out.coords.push_back({0, 6, 0, 0});
  out.coords.push_back({0, 6, 0, 1});
  return out;
}

// An explosion on the ground: a fireball that grows, then smoke; hit points in the fireball.
AnimArt explosionPainter(const SceneCtx& c, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 6), size = a.number("size", 70);
  for (int f = 0; f < frames; ++f) {
    double t = (f + 1.0) / frames;
    int w = int(size * (0.4 + 0.6 * t)), h = int(size * (0.35 + 0.65 * t));
    Shade s(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h * 0.6) / (h * 0.6);
        double n = paint::fbm(x * 0.12, y * 0.12, 241 + uint32_t(f), 3);
        double v = 1 - dx * dx - dy * dy + n * 0.6 - 0.2;
        if (v <= 0) continue;
        bool smoke = t > 0.6 && n < 0.45 + (t - 0.6);
        s.set(x, y, smoke ? 1 : 0, smoke ? 0.2 + 0.4 * n : std::min(1.0, v * 1.3 * (1.2 - t)));
      }
    out.sprites.push_back(art(s.toPixels({c.ramp("red+fire"), c.ramp("grey")}), -w / 2, -h));
    if (t <= 0.7)
      for (int k = -2; k <= 2; ++k) out.coords.push_back({int16_t(k * w / 6), int16_t(-h / 2), 0, uint8_t(f)});
  }
  return out;
}

}  // namespace

void addArenaPainters(Painters& p) {
  p.backgrounds["ARENA0.BK"] = stadium;
  p.backgrounds["ARENA1.BK"] = dangerRoom;
  p.backgrounds["ARENA2.BK"] = powerPlant;
  p.backgrounds["ARENA3.BK"] = firePit;
  p.backgrounds["ARENA4.BK"] = desert;
  p.anims["piston"] = pistonPainter;
  p.anims["spikes"] = spikesPainter;
  p.anims["laser"] = laserPainter;
  p.anims["arc"] = arcPainter;
  p.anims["steam"] = steamPainter;
  p.anims["shower"] = showerPainter;
  p.anims["globe"] = globePainter;
  p.anims["flames"] = flamesPainter;
  p.anims["grating"] = gratingPainter;
  p.anims["break"] = breakPainter;
  p.anims["aircraft"] = aircraftPainter;
  p.anims["bomb"] = bombPainter;
  p.anims["explosion"] = explosionPainter;
}

}  // namespace icx::datagen
