#pragma once
// Growable little-endian writer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/errors.h"

namespace icx::formats {

class ByteWriter {
 public:
  explicit ByteWriter(size_t initialCapacity = 1024);

  size_t pos() const { return pos_; }
  size_t capacity() const { return buf_.size(); }

  // Unsigned values are reduced to their width by the parameter type.
  void u8(uint8_t v) { put(v, 1); }
  void i8(int8_t v) { put(uint8_t(v), 1); }
  void u16(uint16_t v) { put(v, 2); }
  void i16(int16_t v) { put(uint16_t(v), 2); }
  void u32(uint32_t v) { put(v, 4); }
  void i32(int32_t v) { put(uint32_t(v), 4); }
  void f32(float v);

  void bytes(std::span<const uint8_t> data);
  void fill(uint8_t value, size_t count);

  // n bytes holding at most n − 1 characters, the rest 0.
  void fixedStr(std::string_view text, size_t n);
  // u16 character count, the characters, one 0 byte. Throws FormatError
  // "String too long ({count} >= 65535)" when the count would not read back (wrapping it would write a corrupt file).
  void terminatedStr(std::string_view text);
  // The empty text: u16 0. Otherwise u16 (count + 1), the characters, one 0 byte. Throws
  // "String too long ({count + 1} >= 65535)" likewise.
  void paddedStr(std::string_view text);

  // A copy of the bytes written so far.
  std::vector<uint8_t> toBytes() const { return {buf_.begin(), buf_.begin() + ptrdiff_t(pos_)}; }

 private:
  uint8_t* reserve(size_t n);
  void put(uint32_t v, int width) {
    uint8_t* p = reserve(size_t(width));
    for (int i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
  }

  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
};

}  // namespace icx::formats
