#pragma once
// Little-endian readers over a byte view.
//
// Texts: every byte is one character of the same code. In C++ a text is a std::string holding the
// raw bytes (byte 0xE9 stays the single char 0xE9); the text tables map them to code page 437 for display.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/errors.h"

namespace icx::formats {

using ByteView = std::span<const uint8_t>;

// Throws RangeError "Read of {n} bytes at {pos} past end of data ({length})".
[[noreturn]] void throwReadPastEnd(size_t n, size_t pos, size_t length);

class ByteReader {
 public:
  explicit ByteReader(ByteView data, size_t pos = 0) : data_(data), pos_(pos) {}

  size_t length() const { return data_.size(); }
  size_t pos() const { return pos_; }
  // length − pos; 0 when the cursor is past the end.
  size_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  bool ok() const { return pos_ < data_.size(); }

  uint8_t u8() { return load<uint8_t>(); }
  int8_t i8() { return int8_t(load<uint8_t>()); }
  uint16_t u16() { return load<uint16_t>(); }
  int16_t i16() { return int16_t(load<uint16_t>()); }
  uint32_t u32() { return load<uint32_t>(); }
  int32_t i32() { return int32_t(load<uint32_t>()); }
  float f32();

  // The next n bytes as a view into the data (no copy).
  ByteView bytes(size_t n);

  // Moves past n bytes, which must be there (the RangeError of a read otherwise, the cursor unmoved).
  void skip(size_t n) {
    need(n);
    pos_ += n;
  }
  // Moves the cursor without a check; the next read checks.
  void seek(size_t p) { pos_ = p; }

  // n bytes; the text up to the first 0 byte.
  std::string fixedStr(size_t n);
  // u16 L, then L + 1 bytes ending in 0. L >= limit: "String too long ({L} >= {limit})"; a last byte
  // other than 0: "String is not NUL terminated". The text is cut at an inner 0 byte.
  std::string terminatedStr(uint32_t limit = 65535);
  // u16 L counting the terminating 0, then L bytes (none when L = 0). L >= limit: "String too long".
  std::string paddedStr(uint32_t limit = 65535);

 private:
  void need(size_t n) const {
    if (pos_ > data_.size() || n > data_.size() - pos_) throwReadPastEnd(n, pos_, data_.size());
  }
  template <typename T>
  T load() {
    need(sizeof(T));
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = T(v | (T(data_[pos_ + i]) << (8 * i)));
    pos_ += sizeof(T);
    return v;
  }

  ByteView data_;
  size_t pos_;
};

// Reads at absolute offsets. The module parser checks its bounds itself; here a read outside the
// data still throws the RangeError of ByteReader instead of reading out of bounds.
class OffsetReader {
 public:
  explicit OffsetReader(ByteView data) : data_(data) {}
  size_t length() const { return data_.size(); }

  uint8_t u8(size_t off) const;
  uint16_t u16(size_t off) const;
  uint32_t u32(size_t off) const;
  // Exactly n bytes as characters (no cut at 0).
  std::string str(size_t off, size_t n) const;
  // At most n bytes, stopping at the first 0 or the end of the data, trailing white space (ASCII 9–13
  // and 32; 0xA0 is a letter in code page 437) removed.
  std::string cstr(size_t off, size_t n) const;

 private:
  void need(size_t off, size_t n) const {
    if (off > data_.size() || n > data_.size() - off) throwReadPastEnd(n, off, data_.size());
  }
  ByteView data_;
};

// The text of a byte range cut at its first 0 byte.
std::string textUpToNul(ByteView bytes);

}  // namespace icx::formats
