/*
 * Reads and writes PIC files. Each file has a 32-bit count, zero padding up to a table of 32-bit
 * absolute offsets at byte 200, then for each photo its flags, a 48-entry palette and a sprite.
 * Sprite sizes are stored one less than their real value and adjusted on both paths.
 */
#include "formats/pic.h"

#include <string>

#include "formats/byte_writer.h"

namespace icx::formats {

std::vector<PicPhoto> parsePic(ByteView data) {
  ByteReader r(data);
  int32_t count = r.i32();
  if (count < 0 || count > kMaxPicPhotos) throw FormatError("PIC: bad photo count");
  std::vector<PicPhoto> photos(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // Seeks back into the table each time, because reading the previous photo left the reader
    // elsewhere.
    r.seek(kPicOffsetTable + 4 * size_t(i));
    // Offsets are absolute: a negative one is as far outside the file as its unsigned value.
    r.seek(size_t(r.u32()));
    PicPhoto& p = photos[size_t(i)];
    p.isPlayer = r.u8();
    p.sex = r.u16();
    p.palette.loadRange(r, 0, kPicPaletteEntries);
    p.hasPhoto = r.u8();
    p.sprite = readSprite(r);
    // The 16-bit wrap turns a stored 65535 into 0.
    p.sprite.width = uint16_t(p.sprite.width + 1);
    p.sprite.height = uint16_t(p.sprite.height + 1);
  }
  return photos;
}

std::vector<uint8_t> writePic(const std::vector<PicPhoto>& photos) {
  if (photos.size() > size_t(kMaxPicPhotos)) throw FormatError("PIC: bad photo count");
  ByteWriter body;
  std::vector<uint32_t> offsets;
  // Photo bodies start right after the table, so the first offset is 200 + 4 × N.
  const size_t start = kPicOffsetTable + 4 * photos.size();
  for (const auto& p : photos) {
    offsets.push_back(uint32_t(start + body.pos()));
    body.u8(p.isPlayer);
    body.u16(p.sex);
    p.palette.saveRange(body, 0, kPicPaletteEntries);
    body.u8(p.hasPhoto);
    Sprite stored = p.sprite;
    stored.width = uint16_t(stored.width - 1);
    stored.height = uint16_t(stored.height - 1);
    writeSprite(body, stored);
  }
  ByteWriter w(start + body.pos());
  w.i32(int32_t(photos.size()));
  // Pads bytes 4 … 199 with zeros so the table lands where parsePic seeks.
  w.fill(0, kPicOffsetTable - 4);
  for (uint32_t o : offsets) w.u32(o);
  w.bytes(body.toBytes());
  return w.toBytes();
}

}  // namespace icx::formats
