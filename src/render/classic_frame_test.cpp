// The classic look's frame rules on the CPU: quads, the index picture's channel rules and the resolve.
#include "render/classic_frame.h"

#include <gtest/gtest.h>

#include "formats/palette.h"
#include "render/classic_test_scenes.h"

namespace icx::render {
namespace {

namespace ts = testscenes;

IndexTexel texelAt(const ClassicImage& img, int x, int y) { return img.index[size_t(y) * size_t(img.width) + size_t(x)]; }

TEST(ClassicFrame, SetOverShadowRemovesItAndShadowsKeepTheDarker) {
  ts::Fixture f;
  Surface sprite = ts::solid(4, 4, 33);
  f.dl.begin();
  f.dl.setWideStyle(2);
  f.dl.drawRemap(&f.shadow, 10, 10, -1, 1, formats::kDrawShadow);  // 1 row covered → count 1 at the ends
  f.dl.drawRemap(&f.shadow, 10, 11, -1, 1, formats::kDrawShadow);
  f.dl.draw(&sprite, 12, 10);
  ClassicImage img = composeClassic(planFrame(f.dl, 0), f.palette, f.remaps, 0);
  // The second shadow's rows overlap the first: G is the larger encoding (more coverage, darker row).
  IndexTexel shadowed = texelAt(img, 10, 11);
  EXPECT_EQ(shadowed[0], 0);
  EXPECT_EQ(shadowed[1], -1 + 19 + 4);
  IndexTexel top = texelAt(img, 10, 10);
  EXPECT_EQ(top[1], -1 + 19 + 3);  // rows −1 (outside), 0, 1, 2 of the 4-row shadow sprite
  IndexTexel set = texelAt(img, 12, 11);
  EXPECT_EQ(set, (IndexTexel{33, 0, 0, 0}));  // the SET pixel cleared the pending shadow
}

TEST(ClassicFrame, RemapAfterDarkTintShowsTheTintIndexRemapped) {
  ts::Fixture f;
  Surface tint = ts::solid(2, 2, 0x25), light = ts::solid(2, 2, 1);
  f.dl.begin();
  f.dl.draw(&f.background, 0, 0);
  f.dl.drawFull(&tint, 5, 5, 2, 2, {.remapOffset = 5, .options = formats::kDrawDarkTint});
  f.dl.drawRemap(&light, 6, 5, 2, 1, 0);
  ClassicImage img = composeClassic(planFrame(f.dl, 0), f.palette, f.remaps, 0);
  IndexTexel tinted = texelAt(img, 5, 5), relit = texelAt(img, 6, 5);
  EXPECT_EQ(tinted[1], 5 + 12 * 19);
  EXPECT_EQ(tinted[2], 0x25);
  EXPECT_EQ(relit[1], 2 + 19 + 1);  // row 3, one round
  EXPECT_EQ(resolveIndex(relit, f.remaps, 0), f.remaps.tables[3][0x25]);
}

// The dark tint mixes its band's shade with the brightness behind, then remaps it through its row
// 12 times like any encoding. A row that steps down the band (the fixture's row 5) runs the shade to
// the band's floor; a row that keeps the band fixed (as the built-in tables' row 5 does) shows the
// mixed shade.
TEST(ClassicFrame, DarkTintRemapsItsMixedShadeTwelveTimes) {
  ts::Fixture f;
  RemapTables fixed = f.remaps;
  for (int i = 0; i < 0x60; ++i) fixed.tables[5][size_t(i)] = uint8_t(i);
  for (int behindIdx : {0x10, 0xB0}) {
    IndexTexel t{uint8_t(behindIdx), uint8_t(5 + 12 * 19), 0x26, 0};
    const int behind = 1 + std::clamp(int(f.remaps.tables[4][size_t(behindIdx)]) - 0xA8, 0, 7) * 2;
    const int mixed = 0x20 + (6 * 3 + behind * 2) / 5;
    EXPECT_EQ(resolveIndex(t, f.remaps, 0), 0x20) << behindIdx;
    EXPECT_EQ(resolveIndex(t, fixed, 0), mixed) << behindIdx;
  }
  EXPECT_EQ(resolveIndex(IndexTexel{0x10, uint8_t(5 + 12 * 19), 0x70, 0}, f.remaps, 0), 0x70);  // opaque tints
}

TEST(ClassicFrame, SpriteIndexRules) {
  ts::Fixture f;
  Surface s(4, 1, 0, 0);
  s.pixels = {0, 48, 49, 200};
  struct Case {
    const char* what;
    int palOffset, palLimit;
    uint32_t options;
    int remapOffset;
    std::array<int, 4> expected;  // R per pixel (−1: skipped)
  } cases[] = {
      {"keep-high: 48 remapped, 49 not", 0, 255, formats::kDrawRemap | formats::kDrawKeepHigh, 6, {-1, 48 + 6, 49, 200}},
      {"remap all", 0, 255, formats::kDrawRemap, 6, {-1, 48 + 6, 49 + 6, 200 + 6}},
      {"palette offset within the limit", 10, 100, 0, 0, {-1, 58, 59, 200}},
  };
  for (const auto& c : cases) {
    Quad q;
    q.surf = &s;
    q.dw = 4;
    q.dh = 1;
    q.sw = 4;
    q.sh = 1;
    q.palOffset = c.palOffset;
    q.palLimit = c.palLimit;
    q.options = c.options;
    q.remapOffset = c.remapOffset;
    for (int x = 0; x < 4; ++x) {
      IndexTexel t{};
      bool drawn = spriteFragment(q, f.remaps, x, 0, 1, t);
      EXPECT_EQ(drawn ? t[0] : -1, c.expected[size_t(x)]) << c.what << " x=" << x;
    }
  }
}

TEST(ClassicFrame, OpacityDither) {
  ts::Fixture f;
  Surface s = ts::solid(64, 64, 9);
  Quad q;
  q.surf = &s;
  q.dw = q.dh = q.sw = q.sh = 64;
  int drawnFull = 0, drawnNone = 0, drawnHalf = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      IndexTexel t;
      q.opacity = 255;
      drawnFull += spriteFragment(q, f.remaps, x, y, 1, t);
      q.opacity = 0;
      drawnNone += spriteFragment(q, f.remaps, x, y, 1, t);
      q.opacity = 128;
      drawnHalf += spriteFragment(q, f.remaps, x, y, 1, t);
    }
  EXPECT_EQ(drawnFull, 64 * 64);
  EXPECT_LT(drawnNone, 64 * 64 / 100);
  EXPECT_NEAR(drawnHalf, 64 * 64 / 2, 64 * 64 / 10);
}

TEST(ClassicFrame, WideArenaBackgroundFlipAndCaps) {
  ts::Fixture f;
  Surface sprite(2, 1, 0, 0);
  sprite.pixels = {7, 8};
  f.dl.begin();
  f.dl.setWideStyle(1);
  f.dl.draw(&f.background, 0, 0);
  f.dl.drawFull(&sprite, 0, 0, 2, 1, {.flip = 1});
  FramePlan plan = planFrame(f.dl, 50);
  EXPECT_EQ(plan.width, 420);
  ASSERT_EQ(plan.quads.size(), 2u);
  EXPECT_EQ(plan.quads[0].surf->width, 576);
  EXPECT_EQ(plan.quads[0].sx, 128 - 50);
  EXPECT_EQ(plan.quads[0].dw, 420);
  EXPECT_EQ(plan.quads[1].dx, 50);
  ClassicImage img = composeClassic(plan, f.palette, f.remaps, 0);
  EXPECT_EQ(texelAt(img, 50, 0)[0], 8);  // flipped
  EXPECT_EQ(texelAt(img, 51, 0)[0], 7);
  EXPECT_EQ(texelAt(img, 0, 5)[0], f.background.wide->at(78, 5));  // the wide picture's extra columns
  EXPECT_EQ(texelAt(img, 100, 5)[0], f.background.at(50, 5));

  f.dl.setWideStyle(2);  // not an arena: 320 columns
  EXPECT_EQ(planFrame(f.dl, 50).width, 320);
  f.dl.begin();
  for (int i = 0; i < 5000; ++i) f.dl.draw(&sprite, 0, 0);
  EXPECT_EQ(planFrame(f.dl, 0).quads.size(), 4096u);
}

TEST(ClassicFrame, PlainPaletteResolveForTheCredits) {
  ts::Fixture f;
  IndexTexel t{10, 2 + 19 * 3, 0x25, 2};
  EXPECT_EQ(resolveIndex(t, f.remaps, kFramebufferPlainPalette), 130);
  EXPECT_EQ(resolveIndex(IndexTexel{250, 0, 0, 1}, f.remaps, kFramebufferPlainPalette), 255);
}

}  // namespace
}  // namespace icx::render
