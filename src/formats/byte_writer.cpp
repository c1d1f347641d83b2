/*
 * Implements the growable little-endian writer. Every write goes through reserve, which returns a
 * pointer to the next n bytes and advances pos_, doubling the buffer when they do not fit.
 * Numbers, raw bytes and the three string forms are all built on it. The terminated and padded
 * forms check their u16 length before writing anything, so a refused string leaves no partial
 * record.
 */
#include "formats/byte_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace icx::formats {

namespace {
// The longest length a u16 string field can hold and the reader's default limit accept.
constexpr uint32_t kStringLimit = 65535;

// A stored length of 65535 or more is refused: 65534 passes and 65535 throws.
void checkLength(size_t stored) {
  if (stored >= kStringLimit)
    throw FormatError("String too long (" + std::to_string(stored) + " >= " + std::to_string(kStringLimit) + ")");
}
}  // namespace

// The buffer starts at 1 byte or more because reserve grows only by doubling, and a size of 0
// would stay 0.
ByteWriter::ByteWriter(size_t initialCapacity) : buf_(std::max<size_t>(initialCapacity, 1)) {}

uint8_t* ByteWriter::reserve(size_t n) {
  if (n > buf_.size() - pos_) {
    size_t cap = buf_.size();
    // The size doubles until n bytes fit after pos_. For example, with size 4, pos 0 and n 18, it
    // goes 4 → 8 → 16 → 32.
    while (n > cap - pos_) {
      // The size is checked before it doubles, so cap * 2 cannot overflow size_t.
      if (cap > buf_.max_size() / 2) throw std::length_error("ByteWriter: too large");
      cap *= 2;
    }
    buf_.resize(cap);
  }
  uint8_t* p = buf_.data() + pos_;
  pos_ += n;
  return p;
}

void ByteWriter::f32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);  // std::bit_cast is missing from the web build's libc++
  u32(bits);
}

void ByteWriter::bytes(std::span<const uint8_t> data) {
  if (data.empty()) return;
  std::memcpy(reserve(data.size()), data.data(), data.size());
}

void ByteWriter::fill(uint8_t value, size_t count) {
  if (count == 0) return;
  std::memset(reserve(count), value, count);
}

void ByteWriter::fixedStr(std::string_view text, size_t n) {
  if (n == 0) return;
  uint8_t* p = reserve(n);
  // At most n − 1 characters are copied, so the last byte is always 0. For example, "ABCDEF" with
  // n 4 writes A B C 0.
  size_t k = std::min(text.size(), n - 1);
  std::memcpy(p, text.data(), k);
  std::memset(p + k, 0, n - k);
}

void ByteWriter::terminatedStr(std::string_view text) {
  checkLength(text.size());
  u16(uint16_t(text.size()));
  bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  u8(0);
}

void ByteWriter::paddedStr(std::string_view text) {
  if (text.empty()) {
    u16(0);
    return;
  }
  // The count includes the 0 byte, so the text may have at most 65533 characters.
  checkLength(text.size() + 1);
  u16(uint16_t(text.size() + 1));
  bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  u8(0);
}

}  // namespace icx::formats
