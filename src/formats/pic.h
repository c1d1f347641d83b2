#pragma once
// PIC files: the pilots' photographs (PLAYERS.PIC and one per tournament).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/palette.h"
#include "formats/sprite.h"

namespace icx::formats {

inline constexpr int kMaxPicPhotos = 255;
inline constexpr size_t kPicOffsetTable = 200;
inline constexpr int kPicPaletteEntries = 48;

struct PicPhoto {
  uint8_t isPlayer = 0;
  uint16_t sex = 0;  // 0 male, 1 female
  Palette palette;   // entries 0 … 47 from the file
  uint8_t hasPhoto = 0;
  // The picture at its real size: the file stores width and height one less. A stored 65535
  // wraps to 0 and so reads as an empty picture (and writes back as stored).
  Sprite sprite;

  bool operator==(const PicPhoto&) const = default;
};

// Throws FormatError "PIC: bad photo count" unless 0 ≤ N < 256; an offset outside the file, or a
// photo running past its end, fails with the reader's range error.
std::vector<PicPhoto> parsePic(ByteView data);
// Count, offsets from 200, then the photos in order. More than 255 photos: "PIC: bad photo count".
std::vector<uint8_t> writePic(const std::vector<PicPhoto>& photos);

// A parsed file as the asset store shares it.
using PicPhotos = std::shared_ptr<const std::vector<PicPhoto>>;

}  // namespace icx::formats
