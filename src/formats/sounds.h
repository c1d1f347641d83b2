#pragma once
// SOUNDS.DAT: the sound effects. u32 0, u32 H (the header's size), H / 4 − 2 u32 record offsets,
// then H / 4 − 1 records numbered from 0: u16 length L, and when L > 0 a u8 rate key K and L bytes of
// unsigned 8-bit mono samples (128 is silence). An empty sound (L = 0) has nothing after its length.
#include <cstdint>
#include <vector>

#include "formats/byte_reader.h"

namespace icx::formats {

// The built-in file's header size: 298 offsets and 299 sounds.
inline constexpr uint32_t kSoundsHeaderSize = 1200;
inline constexpr int kSoundCount = 299;
// The longest sound a record can hold.
inline constexpr size_t kMaxSoundSamples = 65535;

// Samples per second of a rate key: trunc(1,000,000 / (256 − K)); 131 gives 8,000, 211 gives 22,222.
inline constexpr int soundRate(uint8_t rateKey) { return 1000000 / (256 - int(rateKey)); }

struct Sound {
  uint8_t rateKey = 0;           // stored only when there are samples; an empty sound reads as 0
  std::vector<uint8_t> samples;  // unsigned 8-bit, 128 = silence; empty = no sound

  bool empty() const { return samples.empty(); }
  int rate() const { return soundRate(rateKey); }
  bool operator==(const Sound&) const = default;
};

// Every sound of the file, in order. A first word other than 0, or a header size below 8 or not a
// multiple of 4 (no whole offset table), fails with "SOUNDS.DAT: bad header"; a record running past
// the end fails with the reader's range error. The offsets are not used (the records follow each
// other); bytes after the last record are ignored. Memory grows only with records actually read.
std::vector<Sound> parseSounds(ByteView data);

// The file for these sounds: H = 4 × (count + 1) and the offset of every record after the first.
// Fails with "SOUNDS.DAT: no sounds" for an empty list and "SOUNDS.DAT: sound {n} has {L} samples
// (65535 at most)" for a sound too long for its record.
std::vector<uint8_t> writeSounds(const std::vector<Sound>& sounds);

}  // namespace icx::formats
