#include "formats/sounds.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/byte_writer.h"

namespace icx::formats {

std::vector<Sound> parseSounds(ByteView data) {
  ByteReader r(data);
  if (r.u32() != 0) throw FormatError("SOUNDS.DAT: bad header");
  uint32_t headerSize = r.u32();
  // Below 8 there is no record at all; an odd size would leave the records somewhere the
  // offset table does not end.
  if (headerSize < 8 || headerSize % 4 != 0) throw FormatError("SOUNDS.DAT: bad header");
  size_t count = headerSize / 4 - 1;
  r.seek(headerSize);
  std::vector<Sound> sounds;
  // A record takes at least 2 bytes, so the data bounds what is reserved.
  sounds.reserve(std::min(count, r.remaining() / 2 + 1));
  for (size_t n = 0; n < count; ++n) {
    Sound s;
    uint16_t length = r.u16();
    if (length > 0) {
      s.rateKey = r.u8();
      ByteView pcm = r.bytes(length);
      s.samples.assign(pcm.begin(), pcm.end());
    }
    sounds.push_back(std::move(s));
  }
  return sounds;
}

std::vector<uint8_t> writeSounds(const std::vector<Sound>& sounds) {
  if (sounds.empty()) throw FormatError("SOUNDS.DAT: no sounds");
  size_t body = 0;
  for (size_t n = 0; n < sounds.size(); ++n) {
    size_t length = sounds[n].samples.size();
    if (length > kMaxSoundSamples)
      throw FormatError("SOUNDS.DAT: sound " + std::to_string(n) + " has " + std::to_string(length) +
                        " samples (65535 at most)");
    body += 2 + (length > 0 ? 1 + length : 0);
  }
  size_t headerSize = 4 * (sounds.size() + 1);
  if (headerSize + body > UINT32_MAX) throw FormatError("SOUNDS.DAT: more than 4 GiB of sounds");
  ByteWriter w(headerSize + body);
  w.u32(0);
  w.u32(uint32_t(headerSize));
  size_t offset = headerSize;
  for (size_t n = 0; n + 1 < sounds.size(); ++n) {
    size_t length = sounds[n].samples.size();
    offset += 2 + (length > 0 ? 1 + length : 0);
    w.u32(uint32_t(offset));  // where record n + 1 starts
  }
  for (const auto& s : sounds) {
    w.u16(uint16_t(s.samples.size()));
    if (s.empty()) continue;
    w.u8(s.rateKey);
    w.bytes(s.samples);
  }
  return w.toBytes();
}

}  // namespace icx::formats
