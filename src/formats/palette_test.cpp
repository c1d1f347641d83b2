/*
 * Unit tests for the palette layer and its neighbours: 6-bit conversion, clipped range loads,
 * saves and copies, exact and nearest lookups, remap table round trips, ALTPALS reading, blend
 * mode choice, the integer palette transforms, remap fitting and the palette hash. Expected values
 * are worked out by hand so that rounding, shifts of negatives and byte wrap-around are pinned
 * down.
 */
#include "formats/palette.h"

#include <gtest/gtest.h>

#include <random>

#include "formats/blend_mode.h"
#include "formats/game_files.h"
#include "formats/palette_transform.h"
#include "formats/remap_fit.h"

namespace icx::formats {
namespace {

// Every entry differs: red rises, green falls and blue steps by 7 modulo 256, so an exact lookup
// finds one index.
Palette ramp() {
  Palette p;
  for (int i = 0; i < 256; ++i) p.set(i, uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 255));
  return p;
}

TEST(Palette, SixBitConversionBothWays) {
  EXPECT_EQ(expand6(0), 0);
  EXPECT_EQ(expand6(32), 130);
  EXPECT_EQ(expand6(63), 255);
  EXPECT_EQ(reduce8(255), 63);
  // Each 6-bit value survives expand then reduce, which is why a load followed by a save gives
  // back the file bytes.
  for (int v = 0; v < 64; ++v) EXPECT_EQ(reduce8(expand6(uint8_t(v))), v);
  std::vector<uint8_t> file = {63, 32, 0, 1, 2, 3};
  ByteReader r(file);
  Palette p;
  // Entry 10 reads 63, 32, 0 → 255, 130, 0; entry 11 reads 1, 2, 3.
  p.loadRange(r, 10, 2);
  EXPECT_EQ(p.r(10), 255);
  EXPECT_EQ(p.g(10), 130);
  EXPECT_EQ(p.b(10), 0);
  ByteWriter w;
  p.saveRange(w, 10, 2);
  EXPECT_EQ(w.toBytes(), file);
}

TEST(Palette, ShortDataThrowsTheRangeError) {
  // 700 bytes is short of the 768 a palette needs and of the 19 × 256 the tables need.
  std::vector<uint8_t> file(700);
  ByteReader r(file);
  Palette p;
  EXPECT_THROW(p.load(r), RangeError);
  ByteReader r2(file);
  RemapTables t;
  EXPECT_THROW(t.load(r2), RangeError);
}

TEST(Palette, CopyAndResolve) {
  Palette a = ramp(), b;
  b.copyRange(a, 250, 10);  // clipped at 255
  EXPECT_EQ(b.r(255), 255);
  // Entries below 250 are outside the copied range and stay 0.
  EXPECT_EQ(b.r(249), 0);
  b.copyFrom(a, 0, 100, 2);
  EXPECT_EQ(b.r(101), 1);
  EXPECT_EQ(a.resolve(5, 250, 35), 5);
  // No entry is (1, 1, 1), so resolve falls back to 0.
  EXPECT_EQ(a.resolve(1, 1, 1), 0);

  Palette c;
  c.set(100, 40, 50, 60);
  c.set(200, 40, 50, 60);
  EXPECT_EQ(c.resolveClosest(96, 255, 40, 50, 60), 100);
  EXPECT_EQ(c.resolveClosest(96, 255, 41, 50, 60), 100);  // ties keep the lower index
  // Entries 150 … 160 are all black, so every distance ties and the first index of the range wins.
  EXPECT_EQ(c.resolveClosest(150, 160, 40, 50, 60), 150);  // all black: the first of the range
}

TEST(Palette, RemapTablesStartAsIdentity) {
  RemapTables t;
  for (const auto& tab : t.tables)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(tab[size_t(i)], i);
  ByteWriter w;
  t.tables[3][7] = 9;
  t.save(w);
  auto bytes = w.toBytes();
  ASSERT_EQ(bytes.size(), 19u * 256);
  ByteReader r(bytes);
  RemapTables u;
  // u is changed before loading to show that load overwrites every table.
  u.tables[0][0] = 1;
  u.load(r);
  EXPECT_EQ(u, t);
}

TEST(Palette, AltPalettes) {
  std::vector<uint8_t> file(8448);
  // 8448 = 11 × 768; byte 8447 is blue of entry 255 in palette 10.
  for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i % 64);
  auto pals = readAltPalettes(file);
  ASSERT_EQ(pals.size(), 11u);
  EXPECT_EQ(pals[10].b(255), expand6(uint8_t((8447) % 64)));
  // One byte short makes the last palette's read fail.
  EXPECT_THROW(readAltPalettes(std::span(file).first(8447)), RangeError);
}

TEST(BlendMode, FirstMatchWins) {
  EXPECT_EQ(blendModeOf(0x12, 0), BlendMode::DARK_TINT);
  EXPECT_EQ(blendModeOf(0x04, 1), BlendMode::REMAP);
  EXPECT_EQ(blendModeOf(0x06, 3), BlendMode::SHADOW);
  EXPECT_EQ(blendModeOf(0x04, 0), BlendMode::ADD);
  EXPECT_EQ(blendModeOf(0x09, 0), BlendMode::SET);
}

TEST(PaletteTransform, ExactIntegerArithmetic) {
  Palette p;
  p.set(0, 200, 100, 0);    // reference
  p.set(1, 100, 50, 255);
  Palette t = p;
  tintByBrightness(t, 0, 1, 2, 128);
  // m = 255, l = 127; r: 100 + (127 × 100 >> 8) = 149; b: 255 + (127 × −255 >> 8) = 255 − 127 = 128
  EXPECT_EQ(t.r(1), 149);
  EXPECT_EQ(t.g(1), 50 + ((127 * 50) >> 8));
  EXPECT_EQ(t.b(1), 128);
  EXPECT_EQ(t.r(0), 200);  // outside the range

  Palette b = p;
  blendToward(b, 0, 0, 2, 64);
  EXPECT_EQ(b.r(1), (100 * 191 + 200 * 64) >> 8);
  EXPECT_EQ(b.b(1), (255 * 191) >> 8);
  // Entry 0 is the reference inside the range and still blends with its old value, because ref was
  // copied before the loop.
  EXPECT_EQ(b.r(0), (200 * 191 + 200 * 64) >> 8);  // the reference was read before it changed

  Palette d = p;
  darken(d, 55);
  EXPECT_EQ(d.r(0), (200 * 200) >> 8);
  EXPECT_DOUBLE_EQ(darkenFadeFactor(55), 200.0 / 256);
  EXPECT_DOUBLE_EQ(darkenFadeFactor(300), 0.0);
  Palette wrap = p;
  // Amount 300 makes the factor 255 − 300 = −45; each negative product is shifted and then wrapped
  // to a byte.
  darken(wrap, 300);  // negative products wrap as bytes
  EXPECT_EQ(wrap.r(0), uint8_t((200 * -45) >> 8));

  Palette l = p;
  lightToward(l, 0, 1, 2, 256);
  // o = 100, target 0: trunc(trunc(−100 × 256 / 256) × 255 / 256) = trunc(−99.6) = −99 → 1
  EXPECT_EQ(l.r(1), 1);
  Palette up = p;
  // Blue of entry 1 is 255, m = 255: (45 × 512 / 256) = 90, × 255 / 256 → 89, and 255 + 89 clamps
  // to 255.
  lightToward(up, 300, 1, 2, 512);
  EXPECT_EQ(up.b(1), 255);  // clamped
}

TEST(RemapFit, KnownMapsAndHash) {
  Palette p = ramp();
  RemapTables t;
  auto fits = remapLumaFit(p, t);
  for (const auto& f : fits) {
    EXPECT_NEAR(f.gain, 1.0, 1e-12);
    for (double o : f.offset) EXPECT_NEAR(o, 0.0, 1e-12);
  }
  Palette rnd;
  std::mt19937 rng(5);
  for (auto& v : rnd.data) v = uint8_t(rng());
  // The first table is the identity, so each colour maps to itself and the fitted matrix comes out
  // near the identity.
  auto aff = remapAffineFit(rnd, t.tables[0]);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(aff[size_t(c)][size_t(i)], c == i ? 1.0 : 0.0, 0.02);

  // A grey palette with a table halving the index: gain ½.
  Palette g;
  RemapTables half;
  for (int i = 0; i < 256; ++i) g.set(i, uint8_t(i), uint8_t(i), uint8_t(i)), half.tables[1][size_t(i)] = uint8_t(i / 2);
  EXPECT_NEAR(remapLumaFit(g, half)[1].gain, 0.5, 0.01);

  Palette zero;
  // The expected value folds 768 zero bytes into the hash, one xor and multiply per byte, from the
  // same starting constant.
  EXPECT_EQ(paletteHash(zero), [] {
    uint32_t h = 2166136261u;
    for (int i = 0; i < 768; ++i) h = (h ^ 0) * 16777619u;
    return h;
  }());
  Palette one = zero;
  one.set(0, 1, 0, 0);
  EXPECT_NE(paletteHash(one), paletteHash(zero));
}

}  // namespace
}  // namespace icx::formats
