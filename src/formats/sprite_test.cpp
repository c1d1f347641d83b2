#include "formats/sprite.h"

#include <gtest/gtest.h>

#include <random>

#include "formats/animation.h"
#include "formats/loaded_animation.h"
#include "formats/log.h"

namespace icx::formats {
namespace {

using V = std::vector<uint8_t>;
V words(std::initializer_list<unsigned> ws) {
  V out;
  for (unsigned w : ws) out.push_back(uint8_t(w)), out.push_back(uint8_t(w >> 8));
  return out;
}
V cat(V a, const V& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
unsigned row(unsigned y) { return y * 4 + 2; }
unsigned col(unsigned x) { return x * 4; }
unsigned run(unsigned n) { return n * 4 + 1; }

Sprite withData(uint16_t w, uint16_t h, V data, uint8_t index = 0, uint8_t missing = 0) {
  Sprite s;
  s.width = w;
  s.height = h;
  s.index = index;
  s.missing = missing;
  if (!data.empty()) s.data = std::make_shared<const V>(std::move(data));
  return s;
}

struct LogCapture {
  std::vector<std::string> lines;
  LogSink sink = [this](std::string_view t) { lines.emplace_back(t); };
};

TEST(SpriteDecode, Quirks) {
  // Only the end word: all transparent.
  EXPECT_EQ(decodeSpritePixels(words({3}), 2, 2), V(4, 0));
  // Empty input or zero size: one 0 byte.
  EXPECT_EQ(decodeSpritePixels({}, 4, 4), V{0});
  EXPECT_EQ(decodeSpritePixels(words({3}), 0, 4), V{0});
  // A run right after a row word starts at column 0.
  EXPECT_EQ(decodeSpritePixels(cat(words({row(1), run(2)}), {7, 8}), 3, 2), (V{0, 0, 0, 7, 8, 0}));
  // A column word, then a run passing the row's end continues on the next row; x returns to 0 after
  // (y does not), so the next run starts at column 0 of the run's first row.
  EXPECT_EQ(decodeSpritePixels(cat(cat(words({col(1), run(3)}), {1, 2, 3}), cat(words({run(1)}), {9})), 2, 3),
            (V{9, 1, 2, 3, 0, 0}));
  // Overlong run: stops at the image end, the rest of the stream is ignored.
  EXPECT_EQ(decodeSpritePixels(cat(words({row(1), col(1), run(10)}), {1, 2, 3, 4, 5}), 2, 2), (V{0, 0, 0, 1}));
  // Truncated run: the data just ends.
  EXPECT_EQ(decodeSpritePixels(cat(words({run(5)}), {4, 5}), 3, 1), (V{4, 5, 0}));
  // An odd trailing byte is not a word.
  EXPECT_EQ(decodeSpritePixels(V{1}, 1, 1), V{0});
}

TEST(SpriteDecode, OversizedIsEmptyAndLogged) {
  LogCapture log;
  // 12 bytes of data claiming 65535 x 65535: nothing of that size is allocated.
  V twelve = words({run(1), 5, 0, 0, 0, 0});
  ASSERT_EQ(twelve.size(), 12u);
  auto px = decodeSpritePixels(twelve, 65535, 65535, log.sink);
  EXPECT_EQ(px, V{0});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "[engine] a 65535 x 65535 sprite is too big to decode; it stays empty");
  // The record of that size with length 0 is empty without a log line and becomes a 1 × 1 surface.
  Sprite s = withData(65535, 65535, {});
  EXPECT_TRUE(s.isEmpty());
  auto surf = makeSpriteSurface(s, "K", log.sink);
  ASSERT_TRUE(surf);
  EXPECT_EQ(surf->width, 1);
  EXPECT_EQ(surf->pixels, V{0});
  EXPECT_EQ(log.lines.size(), 1u);
  // With data it is logged and still 1 × 1.
  surf = makeSpriteSurface(withData(65535, 65535, twelve), "K", log.sink);
  EXPECT_EQ(surf->width, 1);
  EXPECT_EQ(log.lines.size(), 2u);
  // Without a sink the note goes nowhere; the result is the same.
  EXPECT_EQ(decodeSpritePixels(twelve, 65535, 65535), V{0});
}

TEST(SpriteEncode, RoundTripsRandomImages) {
  std::mt19937 rng(3);
  for (int n = 0; n < 50; ++n) {
    int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40);
    V px(size_t(w * h));
    for (auto& p : px) p = (rng() % 3 == 0) ? 0 : uint8_t(rng());
    V enc = encodeSpritePixels(px, w, h);
    ASSERT_EQ(decodeSpritePixels(enc, w, h), px);
  }
  EXPECT_EQ(encodeSpritePixels(V(6, 0), 3, 2), words({3}));
  EXPECT_EQ(encodeSpritePixels(V{0, 5, 6, 0, 7, 0}, 6, 1), cat(cat(words({row(0), col(1), run(2)}), {5, 6}),
                                                             cat(cat(words({col(4), run(1)}), {7}), words({3}))));
}

TEST(SpriteEncode, RefusesValuesBeyondFourteenBits) {
  // A run of 16,384 pixels.
  EXPECT_THROW(encodeSpritePixels(V(16384, 1), 16384, 1), FormatError);
  // 16,383 fits.
  EXPECT_NO_THROW(encodeSpritePixels(V(16383, 1), 16383, 1));
  // Row 16,384.
  V tall(16385, 0);
  tall.back() = 1;
  try {
    encodeSpritePixels(tall, 1, 16385);
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "a 1 x 16385 sprite cannot be encoded (rows, columns and runs end at 16383)");
  }
  // Column 16,384.
  V wide(16385, 0);
  wide.back() = 1;
  EXPECT_THROW(encodeSpritePixels(wide, 16385, 1), FormatError);
  EXPECT_THROW(encodeSpritePixels(V(5, 0), 2, 2), FormatError);
}

TEST(SpriteRecord, ReadWriteAndOversize) {
  Sprite s = withData(3, 2, cat(words({run(2)}), {1, 2}), 4, 0);
  s.posX = -5;
  s.posY = 7;
  ByteWriter w;
  writeSprite(w, s);
  auto bytes = w.toBytes();
  EXPECT_EQ(bytes.size(), 12u + 4);
  ByteReader r(bytes);
  EXPECT_EQ(readSprite(r), s);
  EXPECT_EQ(r.remaining(), 0u);

  Sprite missing = s;
  missing.missing = 1;
  ByteWriter w2;
  writeSprite(w2, missing);
  EXPECT_EQ(w2.toBytes().size(), 12u);  // length stored, no data
  auto bytes2 = w2.toBytes();
  ByteReader r2(bytes2);
  Sprite back = readSprite(r2);
  EXPECT_FALSE(back.data);

  Sprite big = withData(300, 300, V(65536, 1));
  ByteWriter w3;
  try {
    writeSprite(w3, big);
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "a 300 x 300 sprite is too big to store (65536 bytes)");
  }
  EXPECT_EQ(w3.pos(), 0u);
}

TEST(SpriteSharing, MissingSpritesTakeEarlierData) {
  V d1 = cat(words({run(1)}), {1}), d2 = cat(words({run(1)}), {2});
  std::vector<Sprite> a = {withData(1, 1, d1, 0), withData(1, 1, {}, 0, 1), withData(1, 1, d2, 5)};
  std::vector<Sprite> b = {withData(1, 1, {}, 5, 1), withData(1, 1, {}, 9, 1)};
  std::vector<Sprite>* lists[] = {&a, &b};
  resolveSharedSprites(lists);
  EXPECT_EQ(a[1].bytes().size(), d1.size());  // index 0 shares too
  EXPECT_EQ(b[0].data, a[2].data);             // the same bytes, not a copy
  EXPECT_FALSE(b[1].data);                     // no provider

  SpriteSurfaceMap shared;
  Animation anim0, anim1;
  anim0.sprites = a;
  anim1.sprites = b;
  anim1.sprites.push_back(withData(0, 4, V(768, 1)));  // width 0: never drawn, no surface
  auto la = loadAnimationSprites(anim0, 0, shared, "ARENA0.BK");
  auto lb = loadAnimationSprites(anim1, 3, shared, "ARENA0.BK");
  EXPECT_EQ(la.sprites[0].surface->source.key, "ARENA0.BK/0/0");
  EXPECT_EQ(la.sprites[0].surface->source.kind, "sprite");
  EXPECT_FALSE(la.sprites[1].surface);  // missing index 0: the surface map never records index 0
  EXPECT_EQ(lb.sprites[0].surface, la.sprites[2].surface);  // one shared surface
  EXPECT_FALSE(lb.sprites[1].surface);
  EXPECT_FALSE(lb.sprites[2].surface);
  EXPECT_EQ(lb.sprites[2].width(), 0);
  EXPECT_EQ(la.getSprite(3), nullptr);
  EXPECT_EQ(la.getSprite(-1), nullptr);
  EXPECT_EQ(la.sprites[2].surface->pixels, V{2});
  auto copy = la.sprites[2].copy();
  EXPECT_NE(copy.get(), la.sprites[2].surface.get());
}

TEST(LoadedAnimation, FixupAndSingle) {
  Animation a;
  a.coords = {{3, -4, 0, 1}};
  a.sprites = {withData(1, 1, cat(words({run(1)}), {1}))};
  a.sprites[0].posY = 10;
  SpriteSurfaceMap shared;
  auto la = loadAnimationSprites(a, 1, shared, "FIGHTR0.AF");
  la.fixupCoordinates(0, -60);
  EXPECT_EQ(la.sprites[0].posY, -50);
  EXPECT_EQ(la.collisionCoords[0], (CollisionPoint{3, -64, 1}));
  auto single = LoadedAnimation::fromSingle(la.sprites[0], 5, 6);
  EXPECT_EQ(single.id, -1);
  EXPECT_EQ(single.animationString, "A9999999999");
  EXPECT_EQ(single.spriteCount(), 1);
}

TEST(CollisionWord, SignAndFields) {
  auto c = decodeCollisionWord(0x3FF);
  EXPECT_EQ(c.x, -1);
  EXPECT_EQ(encodeCollisionWord({-1, 0, 0, 0}) & 0x3FF, 0x3FFu);
  CollisionCoord full{-512, 511, 63, 63};
  EXPECT_EQ(decodeCollisionWord(encodeCollisionWord(full)), full);
  EXPECT_EQ(decodeCollisionWord(encodeCollisionWord({511, -512, 0, 5})).frameId, 5);
}

}  // namespace
}  // namespace icx::formats
