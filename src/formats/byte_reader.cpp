/*
 * Implements the out-of-line parts of the byte readers: the range error text, text cut at a 0
 * byte, the float and view reads, the two length-prefixed string forms, and OffsetReader's
 * absolute-offset reads. Every read goes through a bounds check before touching the data. A short
 * buffer therefore ends in a RangeError that names the width, position and length.
 */
#include "formats/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace icx::formats {

void throwReadPastEnd(size_t n, size_t pos, size_t length) {
  throw RangeError("Read of " + std::to_string(n) + " bytes at " + std::to_string(pos) + " past end of data (" +
                   std::to_string(length) + ")");
}

std::string textUpToNul(ByteView bytes) {
  // An empty view skips memchr, whose pointer argument could then be null.
  const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
  size_t n = zero ? size_t(static_cast<const uint8_t*>(zero) - bytes.data()) : bytes.size();
  return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

float ByteReader::f32() {
  uint32_t bits = u32();
  float v;
  std::memcpy(&v, &bits, 4);  // std::bit_cast is missing from the web build's libc++
  return v;
}

ByteView ByteReader::bytes(size_t n) {
  need(n);
  ByteView v = data_.subspan(pos_, n);
  pos_ += n;
  return v;
}

std::string ByteReader::fixedStr(size_t n) { return textUpToNul(bytes(n)); }

static void throwTooLong(uint32_t length, uint32_t limit) {
  throw FormatError("String too long (" + std::to_string(length) + " >= " + std::to_string(limit) + ")");
}

std::string ByteReader::terminatedStr(uint32_t limit) {
  uint16_t len = u16();
  if (len >= limit) throwTooLong(len, limit);
  // Reads L + 1 bytes: for L = 3 that is "abc" plus its 0, six bytes counting the length.
  ByteView b = bytes(size_t(len) + 1);
  // Only the last byte must be 0; an earlier 0 just cuts the text.
  if (b[len] != 0) throw FormatError("String is not NUL terminated");
  return textUpToNul(b.first(len));
}

std::string ByteReader::paddedStr(uint32_t limit) {
  uint16_t len = u16();
  if (len >= limit) throwTooLong(len, limit);
  // Length 0 reads nothing beyond its two length bytes.
  if (len == 0) return {};
  return textUpToNul(bytes(len));
}

uint8_t OffsetReader::u8(size_t off) const {
  need(off, 1);
  return data_[off];
}

uint16_t OffsetReader::u16(size_t off) const {
  need(off, 2);
  return uint16_t(data_[off] | (data_[off + 1] << 8));
}

uint32_t OffsetReader::u32(size_t off) const {
  need(off, 4);
  return uint32_t(data_[off]) | (uint32_t(data_[off + 1]) << 8) | (uint32_t(data_[off + 2]) << 16) |
         (uint32_t(data_[off + 3]) << 24);
}

std::string OffsetReader::str(size_t off, size_t n) const {
  need(off, n);
  return std::string(reinterpret_cast<const char*>(data_.data() + off), n);
}

std::string OffsetReader::cstr(size_t off, size_t n) const {
  // The end of the data ends the text like a 0 byte does (the module parser checks its bounds).
  if (off >= data_.size()) return {};
  // n is cut to the bytes left, so cstr(12, 10) on 14 bytes reads 2.
  std::string s = textUpToNul(data_.subspan(off, std::min(n, data_.size() - off)));
  while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.pop_back();
  return s;
}

}  // namespace icx::formats
