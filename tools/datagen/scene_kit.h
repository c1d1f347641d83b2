#pragma once
// Turns a scene description into a BK file: palettes from the named ramps over the shared interface
// colours, remap tables built for their roles, the background and every animation drawn by the
// painter the description names.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formats/bk.h"
#include "scene_desc.h"
#include "scene_paint.h"

namespace icx::datagen {

struct SpriteArt {
  paint::Pixels px;
  int x = 0, y = 0;  // the sprite's offset from the object's position
};

struct AnimArt {
  std::vector<SpriteArt> sprites;
  std::vector<formats::CollisionCoord> coords;  // hit points of a damaging hazard
};

// Palette entries with fixed roles, the same in every scene (content/scenes/interface.txt).
namespace ui {
// The blue effect ramp doubles as the shade: remap table 4 (under menus) lands in its dark half,
// the dark tint (table 5) anywhere in it; the tint reads table 4's step as the brightness behind.
inline constexpr int kShadeFirst = 168, kShadeCount = 8, kMenuShadeSteps = 4;
inline constexpr int kGreyFirst = 208, kGreyCount = 16;  // robots turned grey on the selection screen
inline constexpr int kText = 207, kTextShadow = 202, kYellow = 248;
}  // namespace ui

// What a painter sees of the scene being built.
class SceneCtx {
 public:
  SceneCtx(const SceneDesc& desc, std::vector<formats::Palette> palettes, std::vector<RampDesc> ramps);
  const SceneDesc& desc;
  const std::vector<formats::Palette> palettes;
  const formats::Font& small() const;
  const formats::Font& big() const;

  // The colour at t (0 … 1) along a named ramp of palette 0 (the entries' actual colours).
  paint::Rgb rgb(const std::string& ramp, double t) const;
  paint::Ramp ramp(const std::string& name) const;  // its entries, dark to bright as written
  int entry(const std::string& name) const;         // its first entry
  // Entries of the scene's own ramps (not the interface's, nor its own "ui-…" extras), for the
  // background and pictures of this scene.
  std::vector<int> artEntries() const;
  // Entries of the named ramps.
  std::vector<int> entries(const std::vector<std::string>& names) const;
  paint::Pixels quantize(const paint::Image& img, const std::vector<int>& allowed, double dither = 14) const;
  paint::Pixels quantizeArt(const paint::Image& img, double dither = 14) const { return quantize(img, artEntries(), dither); }

 private:
  const RampDesc& find(const std::string& name) const;
  std::vector<RampDesc> ramps_;  // interface ramps first, then the scene's
};

using BackgroundPainter = std::function<paint::Pixels(const SceneCtx&)>;
using AnimPainter = std::function<AnimArt(const SceneCtx&, const AnimDesc&)>;

struct Painters {
  std::map<std::string, BackgroundPainter> backgrounds;  // by BK file name
  std::map<std::string, AnimPainter> anims;              // by painter name
};

// Each source file adds its painters.
void addStandardPainters(Painters& p);  // scene_standard.cpp: texts, banners, dust, markers, loops
void addMenuPainters(Painters& p);      // scene_menus.cpp: MAIN, MELEE, VS, NEWSROOM, MECHLAB
void addStoryPainters(Painters& p);     // scene_story.cpp: INTRO, END…, CREDITS, tournaments
void addArenaPainters(Painters& p);     // arena_painters.cpp: the five arenas
const Painters& allPainters();

// The palettes of a description (interface colours first, then the scene's; entries 250 … 255
// hold the fixed menu colours; every colour exact in 6 bits).
std::vector<formats::Palette> buildPalettes(const SceneDesc& desc, const SceneDesc& interface);
// The 19 remap tables of a palette by role: 0 … 3 shadows from light to dark, 4 the menu shade
// (into the dark half of the shade ramp), 5 the dark tint (the bands below 96 fixed, the rest into
// the shade ramp; idempotent, so twelve rounds equal one), 6 … 9 warm light, 10 … 12 cool light,
// 13 red, 14 green, 15 grey, 16 sepia, 17 brighter, 18 a white flash.
formats::RemapTables buildRemaps(const formats::Palette& p);

// Parses the description at content path `path` and builds its file.
formats::BkRaw buildBk(const SceneDesc& desc);
const SceneDesc& interfaceDesc();

// Sprite helpers.
SpriteArt art(paint::Pixels px, int x = 0, int y = 0);
formats::Sprite toSprite(const SpriteArt& a);
// Lines of text in a font, ink and shadow entries (shadow 0: none), one pixel shadow down-right.
paint::Pixels textPixels(const formats::Font& f, const std::vector<std::string>& lines, int ink, int shadow, int scale = 1,
                         int lineGap = 2, bool centred = true);
// A shade canvas in true colour, its ramps 0, 1, … taking the colours of the named ramps.
paint::Image shadeImage(const SceneCtx& ctx, const paint::Shade& s, const std::vector<std::string>& ramps);
// Splits "a|b|c" into lines.
std::vector<std::string> splitLines(const std::string& s);

}  // namespace icx::datagen
