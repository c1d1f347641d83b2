/*
 * Reads and writes one move animation: a header, packed collision coordinates, the animation
 * string, up to ten extra strings and the sprites. Each collision coordinate packs into a 32-bit
 * word whose two 16-bit halves each hold a 10-bit signed position and a 6-bit field.
 * writeAnimation checks every limit before writing a byte, and readAnimation enforces the same
 * counts unless reading leniently.
 */
#include "formats/animation.h"

#include <algorithm>
#include <string>

namespace icx::formats {

CollisionCoord decodeCollisionWord(uint32_t w) {
  CollisionCoord c;
  // XOR with 0x200 followed by subtracting 0x200 sign-extends the 10 bits: 0x3FF gives -1 and
  // 0x200 gives -512, so x and y range from -512 to 511.
  c.x = int16_t(int((w & 0x3FF) ^ 0x200) - 0x200);
  c.nullValue = uint8_t((w >> 10) & 63);
  c.y = int16_t(int(((w >> 16) & 0x3FF) ^ 0x200) - 0x200);
  c.frameId = uint8_t((w >> 26) & 63);
  return c;
}

uint32_t encodeCollisionWord(const CollisionCoord& c) {
  // Masking keeps only 10 bits, so a value outside -512 to 511 wraps: 512 is stored as -512.
  uint32_t hi = (uint32_t(uint16_t(c.y)) & 0x3FF) | ((uint32_t(c.frameId) & 63) << 10);
  uint32_t lo = (uint32_t(uint16_t(c.x)) & 0x3FF) | ((uint32_t(c.nullValue) & 63) << 10);
  return (hi << 16) | lo;
}

Animation readAnimation(ByteReader& r, bool lenient) {
  Animation a;
  a.startX = r.i16();
  a.startY = r.i16();
  a.nullValue = r.u32();
  uint16_t coordCount = r.u16();
  uint8_t spriteCount = r.u8();
  // A lenient read accepts a coordinate count above kMaxCoords, while the extra-string count below
  // is checked in both modes.
  if (coordCount > kMaxCoords && !lenient)
    throw FormatError("Animation has too many coords (" + std::to_string(coordCount) + ")");
  // Every coordinate takes 4 bytes: the data left bounds what a lenient read of a made-up count reserves.
  a.coords.reserve(std::min<size_t>(coordCount, r.remaining() / 4));
  for (unsigned i = 0; i < coordCount; ++i) a.coords.push_back(decodeCollisionWord(r.u32()));
  a.animString = r.terminatedStr(lenient ? kLenientStringLimit : kAnimStringLimit);
  uint8_t extraCount = r.u8();
  if (extraCount > kMaxExtraStrings)
    throw FormatError("Animation has too many extra strings (" + std::to_string(extraCount) + ")");
  for (unsigned i = 0; i < extraCount; ++i)
    a.extraStrings.push_back(r.terminatedStr(lenient ? kLenientStringLimit : kExtraStringLimit));
  a.sprites.reserve(spriteCount);
  for (unsigned i = 0; i < spriteCount; ++i) a.sprites.push_back(readSprite(r));
  return a;
}

void writeAnimation(ByteWriter& w, const Animation& a) {
  auto n = [](size_t v) { return std::to_string(v); };
  // All checks run before the first write, so a failure leaves w untouched.
  if (a.coords.size() > kMaxCoords) throw FormatError(n(a.coords.size()) + " hit points (256 at most)");
  if (a.sprites.size() > kMaxSprites) throw FormatError(n(a.sprites.size()) + " sprites (255 at most)");
  if (a.animString.size() >= kAnimStringLimit)
    throw FormatError("an animation string of " + n(a.animString.size()) + " characters (1023 at most)");
  if (a.extraStrings.size() > kMaxExtraStrings)
    throw FormatError(n(a.extraStrings.size()) + " variants (10 at most)");
  for (const auto& s : a.extraStrings)
    if (s.size() >= kExtraStringLimit) throw FormatError("a variant of " + n(s.size()) + " characters (511 at most)");
  w.i16(a.startX);
  w.i16(a.startY);
  w.u32(a.nullValue);
  // The counts are written before the coordinates and strings, in the order readAnimation reads
  // them.
  w.u16(uint16_t(a.coords.size()));
  w.u8(uint8_t(a.sprites.size()));
  for (const auto& c : a.coords) w.u32(encodeCollisionWord(c));
  w.terminatedStr(a.animString);
  w.u8(uint8_t(a.extraStrings.size()));
  for (const auto& s : a.extraStrings) w.terminatedStr(s);
  for (const auto& s : a.sprites) writeSprite(w, s);
}

Animation unsharedCopy(const Animation& a) {
  Animation c = a;
  for (auto& s : c.sprites) s.index = 0, s.missing = 0;
  return c;
}

}  // namespace icx::formats
