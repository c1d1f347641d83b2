/*
 * Builds fixed test inputs for the classic renderer. Fixture fills a palette, remap tables, a
 * banded background with a wider copy and a small shadow stamp. scenes() returns named fills that
 * push commands into the fixture's DrawList. Each fill gets a Keep vector that owns the surfaces
 * it creates, because draw commands hold only raw pointers, so that vector has to outlive the
 * frame. Scene.ext is the viewport extension that scene is drawn with.
 */
#pragma once
// Draw lists for the classic look's tests and benchmark: a palette with distinct colours, remap tables
// with known rows (0–3 darken by 1–4 steps within a band of 16, 4 gives the "behind" brightness, 5 one
// step down, 6 adds 6), a 320 × 200 background with its wide picture, and one scene per blend mode.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/palette.h"
#include "formats/surface.h"
#include "render/draw_list.h"

namespace icx::render::testscenes {

// A w × h surface filled with v. The fourth argument is the transparent value: 0 by default, and
// the shadow scene's opaque block passes -1 here.
inline Surface solid(int w, int h, int v, int transparent = 0) { return Surface(w, h, uint8_t(v), transparent); }

// A w × h picture with a pattern and transparent holes (index 0).
inline Surface pattern(int w, int h, int seed) {
  Surface s(w, h, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // v takes 97 residues, and the 9 below 9 become index-0 holes. The rest map into 16..215.
      // For example, x 0, y 0 and seed 1 give v = 31 and index 16 + (93 + 1) % 200 = 110.
      int v = (x * 7 + y * 13 + seed * 31) % 97;
      s.pixels[size_t(y * w + x)] = uint8_t(v < 9 ? 0 : 16 + (v * 3 + seed) % 200);
    }
  return s;
}

// No fill calls dl.begin(), so one scene's commands pile onto the last unless the caller begins a
// new frame on dl first.
struct Fixture {
  formats::Palette palette;
  formats::RemapTables remaps;
  Surface background{320, 200, 0, -1};
  // A 4 × 4 stamp of index 5 with 0 as transparent, drawn as a shadow in the darktint and hires
  // scenes.
  Surface shadow = solid(4, 4, 5);
  DrawList dl;

  Fixture() {
    // Red is the index itself, so every entry differs from every other in at least one channel.
    for (int i = 0; i < 256; ++i) palette.set(i, uint8_t(i), uint8_t((i * 7) & 255), uint8_t((i * 13 + 40) & 255));
    for (int k = 0; k < formats::RemapTables::kCount; ++k) {
      for (int v = 0; v < 256; ++v) {
        int r;
        // Rows 0–3 keep the high nibble and lower the low one, floored at the band's bottom. For
        // example, k 2 and v 0x35 give 0x30 | (5 − 3) = 0x32, while v 0x31 stops at 0x30 instead
        // of leaving the band.
        if (k <= 3) r = (v & 0xF0) | std::max(0, (v & 0x0F) - (k + 1));
        else if (k == 4) r = 0xA0 + (v >> 4);
        else if (k == 5) r = (v & 0xF0) | std::max(0, (v & 0x0F) - 1);
        else if (k == 6) r = std::min(255, v + 6);
        else r = (v * (k + 3)) & 0xFF;
        remaps.tables[size_t(k)][size_t(v)] = uint8_t(r);
      }
    }
    background.source = {"background", "TEST.BK/bg"};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) background.pixels[size_t(y * 320 + x)] = uint8_t(16 + ((x / 8 + y / 8) % 14) * 16 + (x + y) % 16);
    // 576 = 320 + 2 × 128. Columns 128..447 copy the background, and both margins get values
    // 100..149.
    auto wide = std::make_shared<Surface>(576, 200, 0, -1);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 576; ++x)
        wide->pixels[size_t(y * 576 + x)] =
            x >= 128 && x < 448 ? background.at(x - 128, y) : uint8_t(100 + (x * 3 + y) % 50);
    wide->source = {"background", "TEST.BK/bg#ext"};
    // Held through a shared_ptr, so the wide picture lives as long as the fixture's background
    // does.
    background.wide = wide;
  }
};

// The named frames the GL path is compared on: each fills the fixture's draw list.
struct Scene {
  std::string name;
  int ext;  // viewport extension (wide arenas)
  // Receives the fixture and the Keep vector that must own every surface the fill creates.
  std::function<void(Fixture&, std::vector<std::shared_ptr<Surface>>&)> fill;
};

inline std::vector<Scene> scenes() {
  using Keep = std::vector<std::shared_ptr<Surface>>;
  // The surface moves into a shared_ptr held by k. The returned raw pointer stays valid while k
  // holds it, even when k's vector reallocates, because only the shared_ptrs move.
  auto keep = [](Keep& k, Surface s) {
    k.push_back(std::make_shared<Surface>(std::move(s)));
    return k.back().get();
  };
  return {
      {"set", 0,
       [=](Fixture& f, Keep& k) {
         f.dl.setWideStyle(2);
         f.dl.draw(&f.background, 0, 0);
         Surface* a = keep(k, pattern(40, 30, 1));
         f.dl.draw(a, 10, 20);
         // Flip bits: 1 mirrors horizontally, 2 vertically, and 3 does both.
         f.dl.drawFull(a, 60, 20, 40, 30, {.flip = 1});
         f.dl.drawFull(a, 110, 20, 40, 30, {.flip = 2});
         f.dl.drawFull(a, 160, 20, 80, 45, {.flip = 3});  // stretched
         // Palette offset 20 with limit 150.
         f.dl.drawOffset(a, 250, 20, 20, 150);
         // This one runs past the right and bottom edges, and the next past the top and left, so
         // clipping is tried on every side.
         f.dl.drawFull(a, 300, 180, 40, 30);  // off the edge
         f.dl.drawFull(a, -20, -10, 40, 30);
       }},
      {"remap", 0,
       [=](Fixture& f, Keep& k) {
         f.dl.setWideStyle(2);
         f.dl.draw(&f.background, 0, 0);
         Surface* lights = keep(k, pattern(50, 40, 2));
         // Non-zero pixels are at least 16, so they become 1..4, while holes stay 0.
         for (auto& p : lights->pixels) p = p ? uint8_t(1 + p % 4) : 0;
         f.dl.drawRemap(lights, 30, 30, 0, 1, 0);
         f.dl.drawRemap(lights, 100, 30, 2, 3, 0);
         f.dl.drawRemap(keep(k, pattern(30, 30, 3)), 200, 50, 6, 0, formats::kDrawRemap);
         f.dl.drawRemap(keep(k, pattern(30, 30, 4)), 240, 50, 6, 0, formats::kDrawRemap | formats::kDrawKeepHigh);
       }},
      {"shadow", 0,
       [=](Fixture& f, Keep& k) {
         f.dl.setWideStyle(2);
         f.dl.draw(&f.background, 0, 0);
         Surface* robot = keep(k, pattern(40, 60, 5));
         // The 40 × 60 sprite is squashed to 40 × 20 as a shadow. The next one is flipped
         // vertically and overlaps this one.
         f.dl.drawFull(robot, 50, 150, 40, 20, {.remapOffset = -1, .remapRounds = 1, .options = formats::kDrawShadow});
         f.dl.drawFull(robot, 70, 155, 40, 20,
                       {.remapOffset = -1, .remapRounds = 1, .flip = 2, .options = formats::kDrawShadow});
         f.dl.draw(robot, 60, 100);  // a SET sprite over the shadows
         // An all-index-3 block made with -1 rather than 0 as its transparent value.
         Surface* opaque = keep(k, solid(20, 8, 3, -1));
         f.dl.drawFull(opaque, 200, 170, 20, 8, {.remapOffset = -1, .remapRounds = 1, .options = formats::kDrawShadow});
       }},
      {"add", 0,
       [=](Fixture& f, Keep& k) {
         f.dl.setWideStyle(2);
         f.dl.draw(&f.background, 0, 0);
         Surface* glow = keep(k, pattern(60, 40, 6));
         // Non-zero pixels become 1..3 for the index-add passes; holes stay 0.
         for (auto& p : glow->pixels) p = p ? uint8_t(1 + p % 3) : 0;
         f.dl.drawFull(glow, 40, 40, 60, 40, {.options = formats::kDrawIndexAdd});
         f.dl.draw(keep(k, pattern(20, 20, 7)), 60, 50);  // SET clears the add beneath
         f.dl.drawFull(glow, 150, 40, 60, 40, {.options = formats::kDrawIndexAdd});
         f.dl.drawRemap(glow, 160, 60, 1, 1, 0);
       }},
      {"darktint", 0,
       [=](Fixture& f, Keep& k) {
         f.dl.setWideStyle(2);
         f.dl.draw(&f.background, 0, 0);
         Surface* smoke = keep(k, pattern(60, 50, 8));
         // Smoke lands in 0x20..0x2F and the flame below in 0x70..0x7F, two different bands of 16,
         // both dark-tinted with remap row 5.
         for (auto& p : smoke->pixels) p = p ? uint8_t(0x20 + p % 16) : 0;
         f.dl.drawFull(smoke, 30, 30, 60, 50, {.remapOffset = 5, .options = formats::kDrawDarkTint});
         Surface* flame = keep(k, pattern(40, 40, 9));
         for (auto& p : flame->pixels) p = p ? uint8_t(0x70 + p % 16) : 0;
         f.dl.drawFull(flame, 120, 30, 40, 40, {.remapOffset = 5, .options = formats::kDrawDarkTint});
         f.dl.drawRemap(keep(k, solid(20, 20, 2)), 40, 40, 3, 1, 0);  // REMAP over the tint
         f.dl.drawFull(smoke, 200, 100, 60, 50, {.remapOffset = 5, .options = formats::kDrawDarkTint});
         // A shadow stamp over a dark-tinted area.
         f.dl.drawRemap(&f.shadow, 210, 110, -1, 1, formats::kDrawShadow);
       }},
      {"wide", 100,
       [=](Fixture& f, Keep& k) {
         // Style 1 is the only style for which render() applies the extension. With ext 100, the
         // 30-wide sprites at −90 and 380 fall inside the 100 extra columns on each side.
         f.dl.setWideStyle(1);
         f.dl.draw(&f.background, 0, 0);
         Surface* a = keep(k, pattern(30, 40, 10));
         f.dl.draw(a, -90, 100);  // in the left extension
         f.dl.draw(a, 380, 100);  // in the right extension
         f.dl.drawFull(a, 150, 120, 30, 40, {.remapOffset = -1, .remapRounds = 1, .options = formats::kDrawShadow});
       }},
      {"hires", 0,
       [=](Fixture& f, Keep& k) {
         f.dl.setWideStyle(2);
         f.dl.draw(&f.background, 0, 0);
         Surface* glyph = keep(k, pattern(32, 32, 11));  // an 8 × 8 glyph stored at 4 × 4 per pixel
         // 32 × 32 stored pixels with hires 4 and an 8 × 8 render size.
         glyph->hires = 4;
         glyph->renderWidth = glyph->renderHeight = 8;
         f.dl.draw(glyph, 20, 20);
         f.dl.drawOffset(glyph, 30, 20, 5, 255);
         f.dl.drawRemap(&f.shadow, 60, 20, -1, 1, formats::kDrawShadow);
       }},
  };
}

}  // namespace icx::render::testscenes
