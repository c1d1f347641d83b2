/*
 * Checks that BK records survive a write and a read unchanged and byte-stable, and that the reader
 * accepts the record list's quirks. It also checks that strict and lenient limits hold on both the
 * reading and writing sides. Further tests cover BkFile construction, mod-arena completion and
 * .WID pictures against what bk.h states. Inputs come from the sampleBk fixture or are written by
 * hand with ByteWriter, and error texts are compared whole through errorOf.
 */
#include "formats/bk.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

#include "formats/testing/game_fixtures.h"

namespace icx::formats {
namespace {

using testing::sampleAnimation;
using testing::sampleBk;
using V = std::vector<uint8_t>;

using testing::errorOf;

// Animation bytes written by hand, past the writer's checks.
V rawAnimation(size_t coords, size_t animLen, size_t extras, size_t extraLen = 3) {
  // Layout: i16 startX and startY, u32 nullValue, the u16 coordinate count and one zero byte, 11
  // bytes in all; then the coordinate words, the animation string, and the variant count with its
  // strings.
  ByteWriter w;
  w.i16(1);
  w.i16(2);
  w.u32(0);
  w.u16(uint16_t(coords));
  w.u8(0);
  // Each coordinate word is just its index, so any bit pattern is read.
  for (size_t i = 0; i < coords; ++i) w.u32(uint32_t(i));
  w.terminatedStr(std::string(animLen, 'A'));
  w.u8(uint8_t(extras));
  for (size_t i = 0; i < extras; ++i) w.terminatedStr(std::string(extraLen, 'B'));
  return w.toBytes();
}

Animation readRaw(const V& bytes, bool lenient) {
  ByteReader r(bytes);
  return readAnimation(r, lenient);
}

TEST(Bk, RoundTripRecordsAndStableBytes) {
  BkRaw bk = sampleBk(8, {0, 3, 6, 10, 27, 49}, 3);
  // Shared sprites across animations (index 7), one without a provider.
  bk.anims[3]->animation.sprites[0].index = 7;
  Sprite shared = bk.anims[3]->animation.sprites[0];
  shared.missing = 1;
  bk.anims[10]->animation.sprites.push_back(shared);
  Sprite orphan = shared;
  orphan.index = 9;
  orphan.data = nullptr;
  bk.anims[10]->animation.sprites.push_back(orphan);
  // The extremes of each field: x −512 and y 511 in 10 bits, and 63 in both 6-bit fields.
  bk.anims[0]->animation.coords.push_back({-512, 511, 63, 63});

  V first = writeBk(bk);
  BkRaw back = readBk(first);
  EXPECT_EQ(back, bk);
  EXPECT_EQ(back.anims[10]->animation.sprites[3].data, back.anims[3]->animation.sprites[0].data);  // shared, not copied
  // The orphan, index 9 with null data, still has no data after the round trip.
  EXPECT_FALSE(back.anims[10]->animation.sprites[4].data);
  V second = writeBk(back);
  // Writing what was read gives the same bytes, so the reader keeps everything the writer emits.
  EXPECT_EQ(second, first);
  EXPECT_EQ(writeBk(readBk(second)), second);
  // Lenient reading of valid bytes gives the same record.
  EXPECT_EQ(readBk(first, true), bk);
}

TEST(Bk, ListQuirksReadAlike) {
  ByteWriter w;
  // Header: fileId 2, unknownA 0 and a 2 × 1 background, so two background bytes follow the
  // records.
  w.u32(2);
  w.u8(0);
  w.u16(2);
  w.u16(1);
  auto record = [&](uint8_t id, int16_t x) {
    w.u32(0xDEADBEEF);  // any offset is accepted
    w.u8(id);
    // Four zero bytes for nullValue, chainHit, chainNoHit and repeat, then probability 1 and
    // hazardDamage 0.
    w.fill(0, 4);
    w.u16(1);
    w.u8(0);
    w.paddedStr("A1-");
    Animation a;
    a.startX = x;
    a.animString = "A1-";
    writeAnimation(w, a);
  };
  record(5, 10);
  record(1, 20);
  record(5, 30);  // a repeated id replaces the earlier record
  w.u32(7);
  w.u8(51);  // the 1994 end byte
  w.bytes(V{9, 8});
  w.u8(0);  // no palettes
  w.fill(4, 30);
  V bytes = w.toBytes();
  BkRaw bk = readBk(bytes);
  EXPECT_EQ(bk.anims[5]->animation.startX, 30);
  EXPECT_EQ(bk.anims[1]->animation.startX, 20);
  EXPECT_EQ(bk.background, (V{9, 8}));
  EXPECT_TRUE(bk.palettes.empty());
  EXPECT_EQ(bk.soundTable[29], 4);
  // Every byte matters: one fewer is a range error.
  bytes.pop_back();
  // With the last byte gone the data is 154 bytes, and the sound table read at 125 finds only 29.
  EXPECT_EQ(errorOf([&] { readBk(bytes); }), "Read of 30 bytes at 125 past end of data (154)");
  EXPECT_THROW(readBk(V{1, 2, 3}), RangeError);
  // A record cut inside its next-record offset fails there.
  bytes.resize(11);
  // The 9-byte header leaves 2 of the 4 offset bytes.
  EXPECT_EQ(errorOf([&] { readBk(bytes); }), "Read of 4 bytes at 9 past end of data (11)");
}

TEST(Bk, AnimationLimitsOnBothSides) {
  // Coordinates: 256 / 257.
  EXPECT_NO_THROW(readRaw(rawAnimation(256, 3, 0), false));
  EXPECT_EQ(errorOf([&] { readRaw(rawAnimation(257, 3, 0), false); }), "Animation has too many coords (257)");
  EXPECT_EQ(readRaw(rawAnimation(257, 3, 0), true).coords.size(), 257u);
  // A lenient count far beyond the data is a range error where the data runs out.
  V cut = rawAnimation(2, 3, 0);
  // Bytes 8 and 9 are the coordinate count. At 0xFFFF, lenient reading takes the string and count
  // bytes as words: coordinates 3 and 4 start at 19 and 23, and the 26-byte animation has only 3
  // bytes left at 23.
  cut[8] = 0xFF, cut[9] = 0xFF;
  EXPECT_EQ(errorOf([&] { readRaw(cut, true); }), "Read of 4 bytes at 23 past end of data (" + std::to_string(cut.size()) + ")");
  // Animation string: 1023 / 1024.
  EXPECT_NO_THROW(readRaw(rawAnimation(0, 1023, 0), false));
  // The strict limit is 1024; lenient reading lets the same string through.
  EXPECT_EQ(errorOf([&] { readRaw(rawAnimation(0, 1024, 0), false); }), "String too long (1024 >= 1024)");
  EXPECT_NO_THROW(readRaw(rawAnimation(0, 1024, 0), true));
  // Extra strings: 10 / 11 (also lenient), each 511 / 512.
  EXPECT_NO_THROW(readRaw(rawAnimation(0, 3, 10), false));
  // The variant count limit holds in lenient mode too.
  EXPECT_EQ(errorOf([&] { readRaw(rawAnimation(0, 3, 11), true); }), "Animation has too many extra strings (11)");
  EXPECT_NO_THROW(readRaw(rawAnimation(0, 3, 1, 511), false));
  EXPECT_EQ(errorOf([&] { readRaw(rawAnimation(0, 3, 1, 512), false); }), "String too long (512 >= 512)");
  EXPECT_NO_THROW(readRaw(rawAnimation(0, 3, 1, 512), true));

  // Each case writes a sample BK with slot 3 changed and reads the bytes back, so a value at the
  // limit must pass both the writer and the reader.
  auto writeWith = [](auto change) {
    BkRaw bk = sampleBk(8, {3});
    change(*bk.anims[3]);
    return errorOf([&] { readBk(writeBk(bk)); });
  };
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.coords.resize(256); }), "(no error)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.coords.resize(257); }), "animation 3: 257 hit points (256 at most)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.sprites.resize(255); }), "(no error)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.sprites.resize(256); }), "animation 3: 256 sprites (255 at most)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.animString.assign(1023, 'A'); }), "(no error)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.animString.assign(1024, 'A'); }),
            "animation 3: an animation string of 1024 characters (1023 at most)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.extraStrings.resize(10); }), "(no error)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.extraStrings.resize(11); }), "animation 3: 11 variants (10 at most)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.extraStrings = {std::string(511, 'B')}; }), "(no error)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.animation.extraStrings = {std::string(512, 'B')}; }),
            "animation 3: a variant of 512 characters (511 at most)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.footerString.assign(510, 'A'); }), "(no error)");
  EXPECT_EQ(writeWith([](BkAnimRecord& r) { r.footerString.assign(511, 'A'); }),
            "animation 3: a reaction string of 511 characters (510 at most)");
  // A sprite too big to store fails in the sprite writer, and its error still gets the slot
  // prefix.
  EXPECT_EQ(writeWith([](BkAnimRecord& r) {
              r.animation.sprites[0].width = 300;
              r.animation.sprites[0].data = std::make_shared<const V>(V(70000, 1));
            }),
            "animation 3: a 300 x 10 sprite is too big to store (70000 bytes)");
  // Order of the checks: coordinates before sprites before strings.
  EXPECT_EQ(writeWith([](BkAnimRecord& r) {
              // Two limits broken at once: only the first check in writeAnimation's order is
              // reported.
              r.animation.coords.resize(300);
              r.animation.sprites.resize(300);
            }),
            "animation 3: 300 hit points (256 at most)");
  BkRaw bad = sampleBk(8, {});
  // A background one byte short of width × height is refused before anything is written.
  bad.background.pop_back();
  EXPECT_THROW(writeBk(bad), FormatError);
}

TEST(Bk, CoordinateSign) {
  ByteWriter w;
  Animation a;
  a.coords = {{-1, -1, 0, 2}};
  writeAnimation(w, a);
  V bytes = w.toBytes();
  // Bytes 11 and 12 hold the low half of the first coordinate word, right after the 11-byte
  // header. x = −1 stored in 10 bits is 0x3FF, and reading extends the sign back to −1.
  EXPECT_EQ((bytes[11] | (bytes[12] << 8)) & 0x3FF, 0x3FF);
  EXPECT_EQ(readRaw(bytes, false).coords[0], (CollisionCoord{-1, -1, 0, 2}));
}

TEST(BkFile, AFreshCopyWithKeys) {
  // Written and read first, so the record is what the reader returns.
  const BkRaw raw = readBk(writeBk(sampleBk(2, {0, 4}, 2)));
  BkFile a = makeBkFile(raw, "main.bk");
  EXPECT_EQ(a.file, "MAIN.BK");
  EXPECT_EQ(a.background->source.key, "MAIN.BK/bg");
  EXPECT_EQ(a.background->source.kind, "background");
  EXPECT_EQ(a.background->transparentIndex, -1);
  ASSERT_TRUE(sceneInfo(a, 4));
  EXPECT_EQ(sceneInfo(a, 4)->ani.sprites[0].surface->source.key, "MAIN.BK/4/0");
  EXPECT_EQ(sceneInfo(a, 5), nullptr);
  // Edits to this BkFile's palette, sound table and background must not show in a second BkFile
  // built from the same raw record.
  a.palettes[0].set(3, 1, 2, 3);
  a.soundTranslationTable[0] = 99;
  a.background->pixels[0] = 1;
  BkFile b = makeBkFile(raw, "MAIN.BK");
  EXPECT_NE(b.palettes[0], a.palettes[0]);
  EXPECT_NE(b.soundTranslationTable[0], 99);
  EXPECT_NE(b.background->pixels[0], 1);
  EXPECT_EQ(raw.palettes.size(), 2u);
}

TEST(BkFile, NoPaletteIsAnErrorNotAnOverread) {
  BkRaw empty = sampleBk(2, {1}, 0);
  BkFile f = makeBkFile(readBk(writeBk(empty)), "EMPTY.BK");
  // Either accessor names the file and the index instead of reading past the empty list.
  EXPECT_EQ(errorOf([&] { f.palette(0); }), "EMPTY.BK has no palette 0");
  EXPECT_EQ(errorOf([&] { f.remapSet(0); }), "EMPTY.BK has no palette 0");
  BkRaw mod = sampleBk(16, {1}, 1);
  // Either side without a palette is refused: the reference is named as ARENA0.BK and the mod by
  // the name passed.
  EXPECT_EQ(errorOf([&] { completeModArena(mod, empty, "ARENA1.BK"); }), "ARENA0.BK has no palette");
  EXPECT_EQ(errorOf([&] { completeModArena(empty, mod, "ARENA1.BK"); }), "ARENA1.BK has no palette");
}

TEST(BkFile, ModArenaIsCompletedFromArena0) {
  BkRaw arena0 = sampleBk(8, {6, 7, 8, 9, 10, 11, 24, 25, 26, 27}, 1, 5);
  arena0.anims[10]->animation.sprites[0].index = 3;  // shared in ARENA0, must not share in the mod
  arena0 = readBk(writeBk(arena0));
  // The mod lacks slot 10 and has slot 30 with its own index-3 sprite; its fileId 65537 does not
  // fit in 16 bits.
  BkRaw mod = sampleBk(65537, {6, 7, 8, 9, 11, 24, 25, 26, 27, 30}, 2, 9);
  mod.soundTable.fill(0);
  mod.soundTable[4] = 77;
  mod.anims[30]->animation.sprites[0].index = 3;
  mod = readBk(writeBk(mod), true);

  BkRaw done = mod;
  completeModArena(done, arena0, "ARENA1.BK");
  ASSERT_TRUE(done.anims[10]);
  EXPECT_EQ(done.anims[10]->animation.animString, arena0.anims[10]->animation.animString);
  // The copied slot's sprite has lost its index and missing marks.
  EXPECT_EQ(done.anims[10]->animation.sprites[0].index, 0);
  EXPECT_EQ(done.anims[10]->animation.sprites[0].missing, 0);
  EXPECT_EQ(done.anims[6]->animation, mod.anims[6]->animation);  // its own slot stays
  // The nonzero mod entry stays, and the zero entry 5 comes from ARENA0.
  EXPECT_EQ(done.soundTable[4], 77);
  EXPECT_EQ(done.soundTable[5], arena0.soundTable[5]);
  for (const auto& p : done.palettes) {
    // Entries 95 and 160 lie outside 96 … 159 and come from ARENA0.
    EXPECT_EQ(p.r(95), arena0.palettes[0].r(95));
    EXPECT_EQ(p.g(96), mod.palettes[1].g(96) == p.g(96) ? p.g(96) : mod.palettes[0].g(96));
    EXPECT_EQ(p.r(160), arena0.palettes[0].r(160));
  }
  EXPECT_EQ(done.palettes[1].b(159), mod.palettes[1].b(159));
  // Remap entry 50 is below 96 and comes from ARENA0; entry 200 stays the mod's.
  EXPECT_EQ(done.remaps[1].tables[4][50], arena0.remaps[0].tables[4][50]);
  EXPECT_EQ(done.remaps[1].tables[4][200], mod.remaps[1].tables[4][200]);

  BkFile f = makeBkFile(done, "ARENA1.BK");
  EXPECT_EQ(f.fileId, 65537u);
  // The mod's own index-3 sprite and ARENA0's cloned FIGHT! sprite do not share a surface.
  EXPECT_NE(sceneInfo(f, 10)->ani.sprites[0].surface, sceneInfo(f, 30)->ani.sprites[0].surface);
}

TEST(BkFile, WidePictures) {
  const BkRaw raw = sampleBk(8, {}, 1);
  EXPECT_FALSE(makeBkFile(raw, "ARENA0.BK").background->wide);
  // A .WID of the right size becomes the wide background; a wrong size is ignored.
  std::vector<uint8_t> px(576 * 200, 0);
  px[5] = 42;
  // The header is little-endian: 0x0240 = 576 wide, 200 high.
  V wid = {0x40, 0x02, 200, 0};
  V enc = encodeSpritePixels(px, 576, 200);
  wid.insert(wid.end(), enc.begin(), enc.end());
  BkFile g = makeBkFile(raw, "ARENA0.BK", wid);
  ASSERT_TRUE(g.background->wide);
  auto w2 = g.background->wide;
  EXPECT_EQ(w2->source.key, "ARENA0.BK/bg#ext");
  EXPECT_EQ(w2->at(5, 0), 42);
  // 0x0140 = 320 wide is not 256 wider than the background, so the picture is ignored.
  EXPECT_FALSE(makeBkFile(raw, "ARENA0.BK", V{0x40, 0x01, 200, 0, 3, 0}).background->wide);
  EXPECT_EQ(widFileName("arena3.bk"), "ARENA3.WID");
  // Two bytes cannot hold the header.
  EXPECT_EQ(decodeWid(V{1, 0}), nullptr);
  // A 65535 × 65535 size whose pixels do not decode gives null.
  EXPECT_EQ(decodeWid(V{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0}), nullptr);
}

}  // namespace
}  // namespace icx::formats
