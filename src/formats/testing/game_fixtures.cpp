/*
 * Builds the deterministic BK scene and AF robot fixtures. patternSprite fills a w × h pixel grid
 * from a linear congruential generator and encodes it. sampleAnimation wraps several such sprites
 * with two collision points and a matching animation string. sampleBk and sampleAf fill the
 * requested slots or moves, deriving every field from the slot or move id and the seed, so the
 * same arguments always give the same records and different ids give different values.
 */
#include "formats/testing/game_fixtures.h"

#include <memory>

namespace icx::formats::testing {

Sprite patternSprite(uint16_t w, uint16_t h, uint32_t seed, uint8_t index) {
  std::vector<uint8_t> px(size_t(w) * h);
  // Spreads the seed into the generator's starting state; all arithmetic here wraps modulo 2^32.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& p : px) {
    x = x * 1664525u + 1013904223u;
    // The top three bits are 0 about one time in eight, giving a transparent 0. Otherwise the
    // pixel is 1 + (top byte mod 255). Because the top byte is then at least 32, opaque values are
    // 33 … 255, or 1 when the top byte is 255.
    p = (x >> 29) == 0 ? 0 : uint8_t(1 + (x >> 24) % 255);
  }
  Sprite s;
  s.width = w;
  s.height = h;
  // Puts the origin at the bottom centre: w = 8, h = 10 gives posX −4 and posY −10; an odd width
  // truncates toward zero (9 gives −4).
  s.posX = int16_t(-int(w) / 2);
  s.posY = int16_t(-int(h));
  s.index = index;
  // Only the encoded bytes are kept, in shared const storage, so copies of the sprite share one
  // buffer.
  s.data = std::make_shared<const std::vector<uint8_t>>(encodeSpritePixels(px, w, h));
  return s;
}

Animation sampleAnimation(int sprites, uint32_t seed) {
  Animation a;
  a.startX = int16_t(160 + seed % 7);
  a.startY = 190;
  // The second point's last field is 1 only when there are at least two sprites.
  a.coords = {{int16_t(-10 - int(seed % 5)), -40, 0, 0}, {12, int16_t(-60 + int(seed % 3)), 1, uint8_t(sprites > 1)}};
  std::string s;
  // For 3 sprites this gives "s1A3-B4-C5-"; the letters wrap after Z.
  for (int i = 0; i < sprites; ++i) s += (i == 0 ? "s1" : "") + std::string(1, char('A' + i % 26)) + std::to_string(3 + i) + "-";
  a.animString = s;
  a.extraStrings = {"A5-B5-"};
  for (int i = 0; i < sprites; ++i)
    a.sprites.push_back(patternSprite(uint16_t(8 + (seed + uint32_t(i)) % 24), uint16_t(10 + i * 3), seed * 31 + uint32_t(i)));
  return a;
}

BkRaw sampleBk(uint32_t fileId, const std::vector<int>& slots, int palettes, uint32_t seed) {
  BkRaw bk;
  bk.fileId = fileId;
  bk.unknownA = 3;
  bk.background.resize(320 * 200);
  // Background indices stay in 96 … 255.
  for (size_t i = 0; i < bk.background.size(); ++i) bk.background[i] = uint8_t(96 + (i * 7 + seed) % 160);
  for (int p = 0; p < palettes; ++p) {
    Palette pal;
    for (int i = 0; i < 256; ++i) pal.set(i, expand6(uint8_t((i + p) & 63)), expand6(uint8_t((i / 4 + seed) & 63)), expand6(uint8_t((255 - i) & 63)));
    bk.palettes.push_back(pal);
    RemapTables t;
    // Each remap table differs from the others only at index 200.
    for (int k = 0; k < RemapTables::kCount; ++k) t.tables[size_t(k)][200] = uint8_t(100 + k);
    bk.remaps.push_back(t);
  }
  for (int id : slots) {
    BkAnimRecord rec;
    rec.chainHit = uint8_t(id % 3);
    rec.chainNoHit = uint8_t(id % 5);
    rec.repeat = 1;
    // Ids divisible by 4 get probability 1, others 300 + id: id 5 gives 305, id 8 gives 1.
    rec.probability = uint16_t(id % 4 == 0 ? 1 : 300 + id);
    rec.hazardDamage = uint8_t(id % 2 ? 10 : 0);
    rec.footerString = id % 2 ? "B2-C3-" : "";
    rec.animation = sampleAnimation(1 + id % 4, seed * 100 + uint32_t(id));
    // A repeated id replaces the earlier record.
    bk.anims[size_t(id)] = std::move(rec);
  }
  for (int i = 0; i < kSoundTableSize; ++i) bk.soundTable[size_t(i)] = uint8_t(i % 3 == 0 ? 0 : i + 1);
  return bk;
}

}  // namespace icx::formats::testing

namespace icx::formats::testing {

AfRaw sampleAf(uint16_t fighterId, const std::vector<int>& moves, uint32_t seed) {
  AfRaw af;
  af.fighterId = fighterId;
  af.endurance = 14080;
  af.health = 200;
  af.forwardSpeed = 5.0;
  af.reverseSpeed = 4.0;
  af.jumpSpeed = -14.5;
  af.fallSpeed = 1.1484375;
  af.aiProjectileYThreshold = 20;
  af.upwardsJumpFrameLimit = 7;
  for (int id : moves) {
    AfMove m;
    m.animation = sampleAnimation(1 + id % 3, seed * 1000 + uint32_t(id));
    // Replaces the pattern sprites with one 40 × 50 sprite. The points and string still come from
    // sampleAnimation.
    if (id == 11) m.animation.sprites = {patternSprite(40, 50, seed)};
    m.aiFlags = uint16_t(id * 3);
    // Only move 20 gets a constraint: 8257 sets bits 13, 6 and 0.
    m.posConstraint = uint16_t(id == 20 ? 8192 + 64 + 1 : 0);
    m.unknown[2] = uint8_t(id);
    m.playIfHit = uint8_t(id % 7);
    m.category = uint8_t(id % 14);
    m.blockDamage = 2;
    m.blockStun = 3;
    m.successorId = 4;
    m.damageAmount = uint8_t(5 + id % 20);
    m.throwDuration = 6;
    m.extraStringSelector = uint8_t(id % 6);
    m.points = 12;
    // Moves below 12 get "0"; others get "K" plus a digit 1 … 9, for example id 20 gives "K3".
    m.moveString = id < 12 ? "0" : "K" + std::to_string(id % 9 + 1);
    m.footerString = id % 2 ? "zzO7-bj2zzO2" : "";
    af.moves[size_t(id)] = std::move(m);
  }
  for (int i = 0; i < kSoundTableSize; ++i) af.soundTable[size_t(i)] = uint8_t(i + 40);
  return af;
}

}  // namespace icx::formats::testing
