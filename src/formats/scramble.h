#pragma once
// The XOR scrambling of stored texts and tournament pilot records: byte i is XORed with
// (key + i) mod 256. Applying it twice with the same key restores the bytes.
#include <cstdint>
#include <span>

namespace icx::formats {

inline void descramble(std::span<uint8_t> bytes, uint32_t key) {
  auto k = uint8_t(key);
  for (auto& b : bytes) b = uint8_t(b ^ k++);
}

// Scrambling is the same operation.
inline void scramble(std::span<uint8_t> bytes, uint32_t key) { descramble(bytes, key); }

}  // namespace icx::formats
