// Painters every scene may use: texts, the arena banners and counters, dust, round markers, wall
// flashes and simple glows. They paint in the interface ramps, so a mod arena that borrows them
// from ARENA0.BK shows them in the same colours.
#include <algorithm>
#include <cmath>

#include "core/content_math.h"
#include "scene_figures.h"
#include "scene_kit.h"

namespace icx::datagen {

using paint::Pixels;
using paint::Shade;

namespace {

const formats::Font& fontOf(const SceneCtx& ctx, const AnimDesc& a) { return a.text("font", "big") == "small" ? ctx.small() : ctx.big(); }

// The lines of a text setting: the description's text named by `text=`, else `lines=` with '|'.
std::vector<std::string> linesOf(const SceneCtx& ctx, const AnimDesc& a, const std::string& key) {
  std::string v = a.text(key);
  if (v.rfind("@", 0) == 0) return splitLines(ctx.desc.textOf(v.substr(1)));
  return splitLines(v);
}

// Big chrome letters: the glyph pixels at `scale`, a gold gradient top to bottom with a dark
// band across the middle, an outline and a drop shadow; `shine` (−1: none) is the x of a bright
// diagonal band sweeping over them.
Pixels chromeText(const SceneCtx& ctx, const std::string& word, int scale, double shine, const std::string& rampName) {
  const formats::Font& f = ctx.big();
  int w = paint::textWidth(f, word) * scale + 4, h = f.size * scale + 4;
  Shade s(w, h);
  auto glyphAt = [&](int x, int y) {
    if (x < 0 || y < 0) return false;
    int gx = x / scale, gy = y / scale;
    if (gy >= f.size || gx / f.size >= int(word.size())) return false;
    return f.pixel(uint8_t(word[size_t(gx / f.size)]), gx % f.size, gy);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool on = glyphAt(x - 1, y - 1);
      if (on) {
        double t = double(y - 1) / double(f.size * scale);
        double level = t < 0.45 ? 1.0 - t * 0.9 : 0.35 + (t - 0.45) * 1.2;
        if (shine >= 0 && std::fabs(x - shine + y * 0.6) < scale * 1.5) level = 1.0;
        s.set(x, y, 0, level);
      } else if (glyphAt(x - 3, y - 3) || glyphAt(x - 2, y - 1) || glyphAt(x, y - 1) || glyphAt(x - 1, y) || glyphAt(x - 1, y - 2)) {
        s.set(x, y, 1, 0);
      }
    }
  return s.toPixels({ctx.ramp(rampName), {ui::kTextShadow}});
}

AnimArt textPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  int ink = ctx.entry(a.text("ink", "text")), shadow = a.text("shadow", "text-shadow") == "none" ? 0 : ctx.entry(a.text("shadow", "text-shadow"));
  int scale = a.number("scale", 1);
  bool centred = a.text("align", "centre") == "centre";
  for (int n = 0;; ++n) {
    std::string key = n == 0 ? "lines" : "lines" + std::to_string(n);
    if (!a.has(key)) break;
    Pixels px = textPixels(fontOf(ctx, a), linesOf(ctx, a, key), ink, shadow, scale, a.number("gap", 2), centred);
    out.sprites.push_back(art(px, centred ? -px.w / 2 : 0, 0));
  }
  return out;
}

// Banners: sprite 0 plain, then `frames` sprites with the shine sweeping across.
AnimArt bannerPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  std::string word = a.text("word");
  int scale = a.number("scale", 3), frames = a.number("frames", 4);
  std::string ramp = a.text("ramp", "gold");
  Pixels plain = chromeText(ctx, word, scale, -1, ramp);
  out.sprites.push_back(art(plain, -plain.w / 2, -plain.h / 2));
  for (int i = 0; i < frames; ++i) {
    Pixels px = chromeText(ctx, word, scale, (i + 0.5) * (plain.w + plain.h) / frames, ramp);
    out.sprites.push_back(art(px, -px.w / 2, -px.h / 2));
  }
  return out;
}

// The round numbers: sprite k shows the number k + 1.
AnimArt digitsPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  for (int k = 0; k < a.number("count", 7); ++k) {
    Pixels px = chromeText(ctx, std::to_string(k + 1), a.number("scale", 3), -1, a.text("ramp", "gold"));
    out.sprites.push_back(art(px, -px.w / 2, -px.h / 2));
  }
  return out;
}

// A puff of dust that grows and thins out: `frames` sprites, bottom centred on the object.
AnimArt dustPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 5), size = a.number("size", 24);
  uint32_t seed = uint32_t(a.number("seed", 1));
  for (int i = 0; i < frames; ++i) {
    double t = (i + 1.0) / frames;
    int w = int(size * (0.5 + t)), h = int(size * (0.3 + 0.5 * t));
    Shade s(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h) / double(h);
        double r = dx * dx + dy * dy;
        double n = paint::fbm(x * 0.25 + i, y * 0.25, seed, 3);
        double density = (1 - r) * 1.4 + n - 0.6 - t * 0.6;
        if (density < 0.1) continue;
        if (t > 0.5 && paint::bayer(x, y) > density * 1.6) continue;  // thins out as it spreads
        s.set(x, y, 0, 0.35 + 0.5 * n - 0.3 * dy);
      }
    Pixels px = s.toPixels({ctx.ramp(a.text("ramp", "grey"))});
    out.sprites.push_back(art(px, -w / 2, -h));
  }
  return out;
}

// The round marker: sprite 0 lit, sprite 1 unlit.
AnimArt markerPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  int size = a.number("size", 8);
  for (int lit = 1; lit >= 0; --lit) {
    Shade s(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double d = paint::sdEllipse(x + 0.5, y + 0.5, size / 2.0, size / 2.0, size / 2.0 - 0.3, size / 2.0 - 0.3);
        if (d > 0) continue;
        double gx = (x + 0.5 - size / 2.0), gy = (y + 0.5 - size / 2.0), gl = std::sqrt(gx * gx + gy * gy);
        if (gl > 0) gx /= gl, gy /= gl;
        s.set(x, y, lit ? 0 : 1, paint::bevelLight(d, gx, gy, size / 2.0, 0.6));
      }
    out.sprites.push_back(art(s.toPixels({ctx.ramp("red+fire"), ctx.ramp("grey")}), -size / 2, -size / 2));
  }
  return out;
}

// A flash of light against a wall: `frames` sprites growing from a hot core; side=-1 opens to the
// right (the left wall), 1 to the left.
AnimArt flashPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 5), w = a.number("w", 40), h = a.number("h", 90);
  int side = a.number("side", -1);
  uint32_t seed = uint32_t(a.number("seed", 3));
  for (int i = 0; i < frames; ++i) {
    double t = (i + 1.0) / frames;
    Shade s(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double fx = side < 0 ? double(x) / w : double(w - 1 - x) / w;
        double fy = (y + 0.5 - h / 2.0) / (h / 2.0);
        double streak = paint::noise(fy * 6, i * 1.7, seed) * 0.6;
        double v = (1 - fx / (0.3 + 0.7 * t)) * (1 - fy * fy) + streak - 0.35 - t * 0.3;
        if (v <= 0) continue;
        s.set(x, y, 0, std::min(1.0, v * 1.8));
      }
    Pixels px = s.toPixels({ctx.ramp(a.text("ramp", "cyan"))});
    out.sprites.push_back(art(px, side < 0 ? 0 : -w, -h / 2));
  }
  return out;
}

// A burst of sparks (wall-slam effect, impacts): rays from the centre.
AnimArt burstPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  int frames = a.number("frames", 4), size = a.number("size", 40), rays = a.number("rays", 9);
  uint32_t seed = uint32_t(a.number("seed", 5));
  for (int i = 0; i < frames; ++i) {
    double t = (i + 1.0) / frames;
    Shade s(size, size);
    double c = size / 2.0;
    for (int k = 0; k < rays; ++k) {
      double ang = 2 * core::content::kPi * (k + paint::hash2(k, 0, seed) * 0.6) / rays;
      double len = c * (0.4 + 0.6 * paint::hash2(k, 1, seed)) * (0.5 + 0.5 * t);
      double from = len * t * 0.6;
      for (double r = from; r < len; r += 0.5) {
        int x = int(c + core::content::cos(ang) * r), y = int(c + core::content::sin(ang) * r);
        s.set(x, y, 0, 1 - (r - from) / (len - from + 1) * 0.8 - t * 0.2);
      }
    }
    if (t < 0.6) s.ellipse(c, c, c * 0.25 * (1 - t), c * 0.25 * (1 - t), 0, 1);
    out.sprites.push_back(art(s.toPixels({ctx.ramp(a.text("ramp", "red+fire"))}), -size / 2, -size / 2 - a.number("lift", 0)));
  }
  return out;
}

// Nothing to see: one 1 × 1 transparent sprite (directors of other animations).
AnimArt nonePainter(const SceneCtx&, const AnimDesc&) { return {{art(Pixels(1, 1), 0, 0)}, {}}; }

// A robot of the fights' colour bands standing with its feet on the object's position.
AnimArt robotPainter(const SceneCtx& ctx, const AnimDesc& a) {
  AnimArt out;
  (void)ctx;
  int h = a.number("height", 90), frames = a.number("frames", 1);
  std::string ids = a.text("robots", a.text("robot", "0"));
  std::vector<int> list;
  for (const auto& s : splitLines(ids)) list.push_back(std::stoi(s));
  bool cut = a.text("bands", "fight") == "cutscene";
  int w = h + 40;
  for (int id : list)
    for (int f = 0; f < frames; ++f) {
      Shade s(w, h + 8);
      RobotPose pose;
      pose.turn = a.number("turn", 55) / 100.0 + (frames > 1 && a.has("spin") ? 2 * core::content::kPi * f / frames : 0);
      pose.bob = frames > 1 && !a.has("spin") ? -0.012 * core::content::sin(2 * core::content::kPi * f / frames) : 0;
      pose.swing = frames > 1 && !a.has("spin") ? 0.02 * core::content::sin(2 * core::content::kPi * f / frames) : 0;
      if (a.number("flip", 0)) pose.turn = core::content::kPi - pose.turn;
      drawRobot(s, id, w / 2.0, h + 4, h * 0.92, pose);
      Pixels px = s.toPixels(cut ? cutsceneBands() : robotBands());
      out.sprites.push_back(art(px, -w / 2, -(h + 4)));
    }
  return out;
}

}  // namespace

void addStandardPainters(Painters& p) {
  p.anims["text"] = textPainter;
  p.anims["banner"] = bannerPainter;
  p.anims["digits"] = digitsPainter;
  p.anims["dust"] = dustPainter;
  p.anims["marker"] = markerPainter;
  p.anims["flash"] = flashPainter;
  p.anims["burst"] = burstPainter;
  p.anims["none"] = nonePainter;
  p.anims["robot"] = robotPainter;
}

}  // namespace icx::datagen
