#pragma once
// The `Animation` record that BK and AF files share: start position, collision points, the animation
// string with its variants, and the sprites.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"
#include "formats/sprite.h"

namespace icx::formats {

// One collision ("hit") point: 10-bit signed x and y, a 6-bit unused field and the 6-bit sprite
// (letter index) with which it is active.
struct CollisionCoord {
  int16_t x = 0;           // −512 … 511
  int16_t y = 0;
  uint8_t nullValue = 0;   // 6 bits, kept
  uint8_t frameId = 0;     // 6 bits
  bool operator==(const CollisionCoord&) const = default;
};
CollisionCoord decodeCollisionWord(uint32_t w);
uint32_t encodeCollisionWord(const CollisionCoord& c);

struct Animation {
  int16_t startX = 0;
  int16_t startY = 0;
  uint32_t nullValue = 0;
  std::vector<CollisionCoord> coords;
  std::string animString;
  std::vector<std::string> extraStrings;
  std::vector<Sprite> sprites;
  bool operator==(const Animation&) const = default;
};

// Limits of the strict reader and of the writer.
inline constexpr size_t kMaxCoords = 256;
inline constexpr size_t kMaxSprites = 255;
inline constexpr size_t kMaxExtraStrings = 10;
inline constexpr uint32_t kAnimStringLimit = 1024;   // lengths below it
inline constexpr uint32_t kExtraStringLimit = 512;
inline constexpr uint32_t kFooterStringLimit = 512;  // padded: at most 510 characters
inline constexpr uint32_t kLenientStringLimit = 65536;

// Throws "Animation has too many coords ({count})" (strict only), "Animation has too many extra
// strings ({count})", the string errors and the range error.
Animation readAnimation(ByteReader& r, bool lenient);
// Throws, in this order: "{count} hit points (256 at most)", "{count} sprites (255 at most)",
// "an animation string of {length} characters (1023 at most)", "{count} variants (10 at most)",
// "a variant of {length} characters (511 at most)", and the sprite writer's error.
void writeAnimation(ByteWriter& w, const Animation& a);

// The same animation with sprites cloned with `index` and `missing` set to 0 (so they never share
// with another file's sprites); the pixel data stays shared.
Animation unsharedCopy(const Animation& a);

}  // namespace icx::formats
