#pragma once
// The sprite record of AF and BK files and its run-length pixel coding.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"
#include "formats/log.h"

namespace icx::formats {

using SpriteData = std::shared_ptr<const std::vector<uint8_t>>;

struct Sprite {
  int16_t posX = 0;
  int16_t posY = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t index = 0;    // sharing key within the file; 0 = not shared
  uint8_t missing = 0;  // non-zero: the pixels are those of an earlier sprite with the same index
  // The run-length data: read from the file, or shared from the provider of a `missing` sprite
  // (null when there is none). Shared, never modified.
  SpriteData data;

  size_t dataSize() const { return data ? data->size() : 0; }
  std::span<const uint8_t> bytes() const { return data ? std::span<const uint8_t>(*data) : std::span<const uint8_t>(); }
  // No data, data length 0, or a zero size.
  bool isEmpty() const { return dataSize() == 0 || width == 0 || height == 0; }

  // Equal fields and equal data bytes (no data and zero bytes compare equal).
  bool operator==(const Sprite& o) const;
};

// The record as stored (data only when `missing` is 0 and its length is not 0).
Sprite readSprite(ByteReader& r);
// The length field is the data's size; the data follows only when `missing` is 0. Throws
// FormatError "a {width} x {height} sprite is too big to store ({length} bytes)" above 65,535 bytes.
void writeSprite(ByteWriter& w, const Sprite& s);

// width × height indices (0 where nothing is written). An empty input or a zero size gives a single
// 0 byte, and so does a size above kMaxSpritePixels (noted to `log`), so a result whose size is not
// width × height means "empty". Never fails.
std::vector<uint8_t> decodeSpritePixels(std::span<const uint8_t> data, int width, int height, const LogSink& log = {});
// Row, column and run words for the non-zero pixels, then the end word. Throws FormatError
// "a {width} x {height} sprite cannot be encoded (rows, columns and runs end at 16383)" when a
// value does not fit the 14-bit field, and "sprite pixels do not match a {width} x {height} sprite"
// when `indices` has the wrong size.
std::vector<uint8_t> encodeSpritePixels(std::span<const uint8_t> indices, int width, int height);

// Walks the sprite lists of one file (animations in id order) and gives every `missing` sprite the
// data of the latest earlier non-missing sprite with the same index (index 0 included).
void resolveSharedSprites(std::span<std::vector<Sprite>* const> spriteLists);

}  // namespace icx::formats
