// Surfaces, blend modes, the palette state, the atlas packing, the viewport and the draw list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/palette_transform.h"
#include "render/atlas.h"
#include "render/draw_list.h"
#include "render/surface_ops.h"
#include "render/vga_state.h"
#include "render/viewport.h"

namespace icx::render {
namespace {

// Writes each pixel as the last decimal digit of its index, with rows joined by '|': a 4 × 3
// surface of zeros gives "0000|0000|0000".
std::string rows(const Surface& s) {
  std::string out;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) out += char('0' + s.at(x, y) % 10);
    out += y + 1 < s.height ? "|" : "";
  }
  return out;
}

TEST(SurfaceOps, DrawingIsClippedAndBumpsTheVersion) {
  // Each case starts from a fresh 4 × 3 surface. drawRect and drawRectBevel include both end
  // points of every side, hence w + 1 by h + 1.
  struct Case {
    const char* what;
    std::function<void(Surface&)> op;
    const char* expected;
  } cases[] = {
      {"pixel outside is ignored", [](Surface& s) { setPixel(s, 1, 1, 5); setPixel(s, 4, 0, 9); setPixel(s, -1, 0, 9); },
       "0000|0500|0000"},
      {"fill clipped", [](Surface& s) { fillRect(s, 2, -1, 5, 2, 3); }, "0033|0000|0000"},
      {"line clamped to the image", [](Surface& s) { drawLine(s, -2, 1, 1, 1, 4); }, "0000|4400|0000"},
      {"diagonal line", [](Surface& s) { drawLine(s, 0, 0, 2, 2, 1); }, "1000|0100|0010"},
      {"rect covers w+1 × h+1", [](Surface& s) { drawRect(s, 0, 0, 2, 2, 1); }, "1110|1010|1110"},
      {"bevel sides", [](Surface& s) { drawRectBevel(s, 0, 0, 3, 2, 1, 2, 3, 4); }, "4112|4002|4332"},
      {"clear", [](Surface& s) { clearSurface(s, 6); }, "6666|6666|6666"},
  };
  // Every operation must raise the version, including those whose pixels are partly clipped away.
  for (const auto& c : cases) {
    Surface s(4, 3, 0, 0);
    uint32_t v = s.version;
    c.op(s);
    EXPECT_EQ(rows(s), c.expected) << c.what;
    EXPECT_GT(s.version, v) << c.what;
  }
  Surface s(2, 2, 3);
  // Reading outside the surface gives 0 instead of touching memory.
  EXPECT_EQ(getPixel(s, 5, 5), 0);
  EXPECT_EQ(getPixel(s, 1, 1), 3);
}

TEST(SurfaceOps, IndexRewrites) {
  Surface src(3, 1, 0, 0);
  src.pixels = {1, 2, 3};
  Surface dst(4, 1, 9, 0);
  // With w = h = −1 the whole source is copied; mirrored, 1, 2, 3 land at x = 1 … 3 as 3, 2, 1.
  blit(dst, src, 1, 0, 0, 0, -1, -1, true);
  EXPECT_EQ(rows(dst), "9321");
  Surface m(4, 1, 0, 0);
  m.pixels = {0, 5, 6, 0};
  // Pixels equal to the transparent index 0 stay as they are; every other pixel becomes 8.
  flattenToMask(m, 8);
  EXPECT_EQ(rows(m), "0880");

  Surface g(3, 1, 0, 0);
  g.pixels = {0, 0x1F, 100};
  // 0x1F (31) is below 96, so it becomes 208 + (31 % 16)·15/15 = 223. Index 0 is transparent and
  // 100 is not below 96, so both stay.
  convertHarToGrayscale(g, 15);
  EXPECT_EQ(std::vector<int>(g.pixels.begin(), g.pixels.end()), (std::vector<int>{0, 223, 100}));

  Surface b(1, 6, 0, -1);
  b.pixels = {10, 11, 12, 13, 14, 20};
  // From 10, 13 is offset 3 in its block: 13 − 3 + max(0, 3 − 2) = 11. 12 (offset 2) drops to 10,
  // 14 starts a new block and stays, and 20 is outside [10, 20).
  compressIndexBlocks(b, 10, 20, 4, 2);  // blocks of 4 lose their 2 darkest steps
  EXPECT_EQ(std::vector<int>(b.pixels.begin(), b.pixels.end()), (std::vector<int>{10, 10, 10, 11, 14, 20}));

  Surface r(1, 3, 0, -1);
  r.pixels = {40, 42, 45};
  // 40 gives 100 − |0 − 2| = 98 and 42 gives 100 − |2 − 2| = 100. 45 is not below `to`, so it
  // stays.
  compressRemap(r, 40, 45, 100, 2);
  EXPECT_EQ(std::vector<int>(r.pixels.begin(), r.pixels.end()), (std::vector<int>{98, 100, 45}));

  Surface d(3, 1, 0, 0);
  d.pixels = {0x2A, 0x2F, 0x30};
  Surface decal(3, 1, 0, 0);
  decal.pixels = {8, 32, 0};
  // For 0x2A with decal 8, low nibble 10·8 >> 4 = 5 gives 0x25. For 0x2F with decal 32, 15·32 >> 4
  // = 30 is capped at 15, so it stays. Decal 0 leaves 0x30 untouched.
  multiplyDecal(d, decal, 0, 0);
  EXPECT_EQ(std::vector<int>(d.pixels.begin(), d.pixels.end()), (std::vector<int>{0x25, 0x2F, 0x30}));

  auto c = cloneSurface(d);
  // The clone has a different id but the same pixels.
  EXPECT_NE(c->id.value(), d.id.value());
  EXPECT_EQ(c->pixels, d.pixels);
}

// When several flags are set, one mode wins: dark tint over shadow, and shadow over index-add.
TEST(BlendMode, FirstMatchWins) {
  using formats::blendModeOf;
  EXPECT_EQ(blendModeOf(formats::kDrawDarkTint | formats::kDrawShadow, 3), BlendMode::DARK_TINT);
  EXPECT_EQ(blendModeOf(formats::kDrawShadow | formats::kDrawIndexAdd, 1), BlendMode::SHADOW);
  EXPECT_EQ(blendModeOf(formats::kDrawIndexAdd, 1), BlendMode::REMAP);
  EXPECT_EQ(blendModeOf(formats::kDrawIndexAdd | formats::kDrawRemap, 0), BlendMode::ADD);
  EXPECT_EQ(blendModeOf(formats::kDrawRemap, 0), BlendMode::SET);
}

// Each darkening by d scales the fade by (255 − d)/256, so 127 gives 128/256 and 63 gives 192/256.
// Darkenings and transforms apply in the order they were enabled.
TEST(VgaState, FadeIsTheProductOfDarkeningsAndUndarkenedSkipsThem) {
  VgaState v;
  Palette p;
  for (int i = 0; i < 256; ++i) p.set(i, uint8_t(i), uint8_t(255 - i), 128);
  v.setBasePalette(p);
  v.enableDarken(127);
  v.enableTransform([](Palette& q) { q.set(3, 1, 2, 3); });
  v.enableDarken(63);
  uint32_t ver = v.paletteVersion;
  v.render();
  EXPECT_DOUBLE_EQ(v.fade, (128.0 / 256) * (192.0 / 256));
  EXPECT_GT(v.paletteVersion, ver);
  Palette expected = p;
  formats::darken(expected, 127);
  expected.set(3, 1, 2, 3);
  formats::darken(expected, 63);
  EXPECT_EQ(v.current, expected);
  Palette undark = p;
  undark.set(3, 1, 2, 3);
  // `undarkened` applies the transforms but skips every darkening.
  EXPECT_EQ(v.undarkened, undark);
  // The frame after the last transform recomputes once more, back to the base; then nothing.
  v.render();
  EXPECT_EQ(v.current, p);
  EXPECT_EQ(v.fade, 1.0);
  ver = v.paletteVersion;
  // With no transforms and the palette already at the base, render() leaves paletteVersion alone,
  // so a reader comparing versions has nothing to upload.
  v.render();
  EXPECT_EQ(v.paletteVersion, ver);
}

// Only the first eight enables are kept; the ninth and tenth transforms and the darkening are
// dropped, so the fade stays 1.0.
TEST(VgaState, AtMostEightTransforms) {
  VgaState v;
  int ran = 0;
  for (int i = 0; i < 10; ++i) v.enableTransform([&](Palette&) { ++ran; });
  EXPECT_EQ(v.transformCount(), 8);
  v.enableDarken(200);  // a ninth: dropped
  v.render();
  EXPECT_EQ(ran, 8);
  EXPECT_EQ(v.fade, 1.0);
}

// Each cell has a 4-texel border on every side. In a 64-wide atlas, s1 and s2 (20 wide) take 28
// columns each. s3 would end at 84, so it opens a shelf at the tallest height so far (30 + 8 =
// 38), with its pixels at y = 42.
TEST(Atlas, ShelvesBordersRepacking) {
  Atlas a(64);
  Surface s1(20, 10, 1, 0), s2(20, 30, 2, 0), s3(20, 5, 3, -1), big(50, 50, 4, 0);
  const AtlasCell* c1 = a.place(s1);
  ASSERT_TRUE(c1);
  EXPECT_EQ(c1->x, 4);
  EXPECT_EQ(c1->y, 4);
  const AtlasCell* c2 = a.place(s2);
  EXPECT_EQ(c2->x, 28 + 4);
  EXPECT_EQ(c2->y, 4);
  const AtlasCell* c3 = a.place(s3);  // 28 + 28 + 28 > 64: a new shelf below the tallest (38)
  EXPECT_EQ(c3->x, 4);
  EXPECT_EQ(c3->y, 38 + 4);
  EXPECT_EQ(a.pending.size(), 3u);
  a.pending.clear();
  EXPECT_EQ(a.place(s1)->x, 4);
  // The same surface at the same version is found in place and queued for no upload.
  EXPECT_TRUE(a.pending.empty());  // unchanged: no upload
  setPixel(s1, 0, 0, 9);
  a.place(s1);
  EXPECT_EQ(a.pending.size(), 1u);  // changed version: uploaded again in place

  // Borders: transparent index, or the repeated edge for opaque surfaces.
  Surface t(1, 1, 5, 0);
  // A 1 × 1 surface becomes 9 × 9 = 81 texels. The border is the transparent index 0 here. s3 has
  // transparent index −1, so its border repeats its edge value 3.
  auto tex = Atlas::cellTexels(t);
  EXPECT_EQ(tex.size(), 81u);
  EXPECT_EQ(tex[0], 0);
  EXPECT_EQ(tex[4 * 9 + 4], 5);
  auto opaque = Atlas::cellTexels(s3);
  EXPECT_EQ(opaque[0], 3);

  // Too big to fit with the others: emptied and placed again; the frame re-places everything.
  EXPECT_EQ(a.placeAll({&s1, &s2, &big}), 1);
  EXPECT_TRUE(a.find(big));
  EXPECT_FALSE(a.find(s1));
  Surface huge(5000, 1, 1, 0);
  Atlas full;
  // A surface wider than the default atlas gets no cell.
  EXPECT_EQ(full.place(huge), nullptr);
}

TEST(Viewport, LetterboxAndWideArenas) {
  // Height 800 over 200 rows gives sy = 4, and sx = 4·5/6. The picture is then 320·10/3 ≈ 1066.7 →
  // 1067 wide, and (1280 − 1067)/2 = 106.5 → 106 is the left bar.
  Viewport v = computeViewport(1280, 800, false);  // 16:10, no wide: 4:3 picture with side bars
  EXPECT_DOUBLE_EQ(v.sy, 4.0);
  EXPECT_DOUBLE_EQ(v.sx, 4.0 * 5 / 6);
  EXPECT_EQ(v.vw, 1067);
  EXPECT_EQ(v.vh, 800);
  EXPECT_EQ(v.vx, 106);
  EXPECT_EQ(v.vy, 0);
  EXPECT_EQ(v.ext, 0);
  Viewport w = computeViewport(1920, 1080, true);
  // Height 1080 gives sy = 5.4 and sx = 4.5. 1920/4.5 ≈ 426.7 native columns leave about 53.3
  // extra columns on each side, capped at 128.
  EXPECT_NEAR(w.ext, (1920 / (5.4 * 5 / 6) - 320) / 2, 1e-9);
  EXPECT_LE(w.ext, 128);
  Viewport tall = computeViewport(600, 900, false);  // narrower than 4:3: bars top and bottom
  // In a canvas narrower than 4:3 the width sets the scale: 600/320 = 1.875, with bars above and
  // below.
  EXPECT_DOUBLE_EQ(tall.sx, 600.0 / 320);
  EXPECT_EQ(tall.vw, 600);
  EXPECT_GT(tall.vy, 0);
  double nx, ny;
  // canvasToNative undoes the viewport mapping, so a native point's canvas position maps back to
  // it.
  canvasToNative(v, v.vx + 2 * v.sx, v.vy + 3 * v.sy, nx, ny);
  EXPECT_NEAR(nx, 2, 1e-9);
  EXPECT_NEAR(ny, 3, 1e-9);
}

// Positions are truncated toward zero (3.9 → 3, −2.7 → −2), while fx keeps 3.9 + subX 0.25 = 4.15.
// The zero-width drawSize and the drawFull with height −1 add no command.
TEST(DrawList, CommandsArePooledAndZeroSizesIgnored) {
  DrawList dl;
  Surface s(4, 4, 1, 0);
  dl.begin();
  dl.setTag(TAG_HUD);
  dl.subX = 0.25;
  dl.draw(&s, 3.9, -2.7);
  dl.drawSize(&s, 0, 0, 0, 5);
  dl.drawFull(&s, 0, 0, 4, -1);
  dl.drawRemap(&s, 0, 0, -1, 1, formats::kDrawShadow);
  ASSERT_EQ(dl.count(), 2);
  EXPECT_EQ(dl.cmd(0).x, 3);
  EXPECT_EQ(dl.cmd(0).y, -2);
  EXPECT_DOUBLE_EQ(dl.cmd(0).fx, 4.15);
  EXPECT_EQ(dl.cmd(0).tag, TAG_HUD);
  EXPECT_EQ(dl.cmd(1).mode, BlendMode::SHADOW);
  EXPECT_EQ(dl.cmd(1).remapOffset, -1);
  // pushBar(0) ties the new bar record to command 0; command 1 keeps −2.
  BarRecord& bar = dl.pushBar(0);
  bar.value = 0.5;
  EXPECT_EQ(dl.cmd(0).bar, 0);
  EXPECT_EQ(dl.cmd(1).bar, -2);
  dl.setWideStyle(1);
  dl.setFramebufferOptions(1);
  dl.moveTarget(3, -2);
  // begin() empties the commands and bars, resets wide style and framebuffer options, and stores
  // interpAlpha, but keeps the shake offset.
  dl.begin(0.5);
  EXPECT_EQ(dl.count(), 0);
  EXPECT_EQ(dl.barCount(), 0);
  EXPECT_EQ(dl.wideStyle, 0);
  EXPECT_EQ(dl.framebufferOptions, 0);
  EXPECT_EQ(dl.interpAlpha, 0.5);
  EXPECT_EQ(dl.targetMoveX, 3);  // the shake offset is set by the game state's ticks
}

}  // namespace
}  // namespace icx::render
