/*
 * Reads and writes the sprite record (a 12-byte header of length, position, size, index and
 * missing byte, then run-length data) and converts between that data and a width × height grid of
 * palette indices. The stream is a series of little-endian 16-bit words whose low two bits pick
 * the operation (0 column, 2 row, 1 run of literal bytes, 3 end) and whose upper 14 bits carry its
 * value. Records with the missing byte set carry no bytes, and resolveSharedSprites later points
 * them at data read earlier.
 */
#include "formats/sprite.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/memory_caps.h"

namespace icx::formats {

bool Sprite::operator==(const Sprite& o) const {
  // std::equal over both ranges also compares lengths, and null data gives an empty span, so null
  // data equals an empty vector.
  auto a = bytes(), b = o.bytes();
  return posX == o.posX && posY == o.posY && width == o.width && height == o.height && index == o.index &&
         missing == o.missing && std::equal(a.begin(), a.end(), b.begin(), b.end());
}

Sprite readSprite(ByteReader& r) {
  Sprite s;
  uint16_t length = r.u16();
  s.posX = r.i16();
  s.posY = r.i16();
  s.width = r.u16();
  s.height = r.u16();
  s.index = r.u8();
  s.missing = r.u8();
  // A missing record keeps its length field but has no bytes after it, so nothing more is consumed
  // and data stays null until resolveSharedSprites fills it.
  if (s.missing == 0 && length != 0) {
    ByteView v = r.bytes(length);
    s.data = std::make_shared<const std::vector<uint8_t>>(v.begin(), v.end());
  }
  return s;
}

void writeSprite(ByteWriter& w, const Sprite& s) {
  size_t length = s.dataSize();
  // Checked before anything is written, so a refused sprite leaves the writer where it was.
  if (length > 65535)
    throw FormatError("a " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                      " sprite is too big to store (" + std::to_string(length) + " bytes)");
  w.u16(uint16_t(length));
  w.i16(s.posX);
  w.i16(s.posY);
  w.u16(s.width);
  w.u16(s.height);
  w.u8(s.index);
  w.u8(s.missing);
  if (s.missing == 0 && length) w.bytes(s.bytes());
}

std::vector<uint8_t> decodeSpritePixels(std::span<const uint8_t> data, int width, int height, const LogSink& log) {
  if (data.empty() || width <= 0 || height <= 0) return {0};
  size_t total = size_t(width) * size_t(height);
  // Checked before allocating, so a 12-byte stream claiming 65535 × 65535 (over 4 billion pixels)
  // never allocates that image.
  if (total > kMaxSpritePixels) {
    if (log)
      log("[engine] a " + std::to_string(width) + " x " + std::to_string(height) +
          " sprite is too big to decode; it stays empty");
    return {0};
  }
  std::vector<uint8_t> img(total, 0);
  size_t x = 0, y = 0, p = 0;
  // Only whole words are read; an odd trailing byte ends the loop.
  while (data.size() - p >= 2) {
    unsigned word = unsigned(data[p]) | (unsigned(data[p + 1]) << 8);
    p += 2;
    unsigned op = word & 3, v = word >> 2;
    if (op == 0) {
      x = v;
    } else if (op == 2) {
      y = v;
    } else if (op == 3) {
      break;
    } else {
      // A run writes at the linear position y × width + x, so a run longer than the row spills
      // into the next row; it stops early when the data runs out.
      for (unsigned k = 0; k < v && p < data.size(); ++k) {
        size_t pos = y * size_t(width) + x;
        // At the image's end decoding stops and the rest of the stream is ignored.
        if (pos >= total) return img;
        img[pos] = data[p++];
        ++x;
      }
      // x returns to column 0 after every run while y stays, so a later run needs its own column
      // word to start anywhere else.
      x = 0;
    }
  }
  return img;
}

std::vector<uint8_t> encodeSpritePixels(std::span<const uint8_t> indices, int width, int height) {
  std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 0 || height < 0 || indices.size() != size_t(width) * size_t(height))
    throw FormatError("sprite pixels do not match a " + size + " sprite");
  constexpr size_t kField = 16383;  // largest value of the 14-bit field
  auto refuse = [&] { throw FormatError("a " + size + " sprite cannot be encoded (rows, columns and runs end at 16383)"); };
  std::vector<uint8_t> out;
  auto word = [&](size_t v, unsigned op) {
    if (v > kField) refuse();
    unsigned w = unsigned(v << 2) | op;
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  };
  // A row with no non-zero pixel produces no words at all.
  for (size_t y = 0; y < size_t(height); ++y) {
    const uint8_t* row = indices.data() + y * size_t(width);
    bool rowWritten = false;
    size_t x = 0;
    while (x < size_t(width)) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      size_t end = x;
      while (end < size_t(width) && row[end] != 0) ++end;
      // The row word comes once, before the row's first run; every run gets a column word because
      // the decoder resets x after each run. The row {0,5,6,0,7,0} gives row 0, column 1, run 2
      // with 5 6, column 4, run 1 with 7.
      if (!rowWritten) word(y, 2), rowWritten = true;
      word(x, 0);
      word(end - x, 1);
      out.insert(out.end(), row + x, row + end);
      x = end;
    }
  }
  // The end word closes every stream, so an all-zero image encodes as that word alone.
  word(0, 3);
  return out;
}

void resolveSharedSprites(std::span<std::vector<Sprite>* const> spriteLists) {
  // Providers are tracked per index for this call only, across the lists in order, so a later
  // non-missing sprite replaces the earlier provider of its index.
  std::array<SpriteData, 256> byIndex{};
  std::array<bool, 256> seen{};
  for (auto* list : spriteLists) {
    if (!list) continue;
    for (auto& s : *list) {
      if (s.missing == 0) {
        byIndex[s.index] = s.data;
        seen[s.index] = true;
      } else if (seen[s.index]) {
        // The pointer is copied, so both sprites refer to the same bytes; a missing sprite with no
        // earlier provider keeps whatever data it had.
        s.data = byIndex[s.index];
      }
    }
  }
}

}  // namespace icx::formats
