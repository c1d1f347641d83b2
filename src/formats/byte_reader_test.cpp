/*
 * Tests ByteReader's little-endian reads, its range errors and cursor rules, and the view returned
 * by bytes. It also covers the three string forms with their limits, and OffsetReader's absolute
 * reads and trimming. Error texts are compared whole through errorOf, so any change to their
 * wording fails here.
 */
#include "formats/byte_reader.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

#include <cmath>
#include <vector>

namespace icx::formats {
namespace {

// Each int is narrowed to one byte, so 0xFE stays a single byte.
std::vector<uint8_t> b(std::initializer_list<int> v) {
  std::vector<uint8_t> r;
  for (int x : v) r.push_back(uint8_t(x));
  return r;
}

using testing::errorOf;

TEST(ByteReader, ReadsLittleEndianAndAdvances) {
  // Laid out as u8 1, i8 0xFE, u16 0x1234, i16 0xFFFE, u32 0x12345678, i32 of all ones, and float
  // 1.0 as 00 00 80 3F.
  auto d = b({0x01, 0xFE, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F});
  ByteReader r(d);
  EXPECT_EQ(r.length(), 18u);
  EXPECT_EQ(r.u8(), 1);
  EXPECT_EQ(r.i8(), -2);
  EXPECT_EQ(r.u16(), 0x1234);
  EXPECT_EQ(r.i16(), -2);
  EXPECT_EQ(r.u32(), 0x12345678u);
  EXPECT_EQ(r.i32(), -1);
  EXPECT_EQ(r.f32(), 1.0f);
  EXPECT_EQ(r.pos(), 18u);
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_FALSE(r.ok());
}

TEST(ByteReader, ReadPastEndNamesWidthPositionAndLength) {
  auto d = b({1, 2, 3});
  // The cursor starts at 2, with one byte left.
  ByteReader r(d, 2);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 1u);
  EXPECT_EQ(errorOf([&] { r.u16(); }), "Read of 2 bytes at 2 past end of data (3)");
  EXPECT_EQ(r.pos(), 2u);  // a failed read does not move
  EXPECT_THROW(r.u32(), RangeError);
  // Skipping past the end fails like a read and leaves the cursor; seeking there is allowed.
  EXPECT_EQ(errorOf([&] { r.skip(2); }), "Read of 2 bytes at 2 past end of data (3)");
  EXPECT_EQ(r.pos(), 2u);
  r.skip(1);
  EXPECT_EQ(r.pos(), 3u);
  // need() compares n with length − pos, so a SIZE_MAX skip is refused instead of wrapping pos +
  // n.
  EXPECT_EQ(errorOf([&] { r.skip(SIZE_MAX); }), "Read of " + std::to_string(SIZE_MAX) + " bytes at 3 past end of data (3)");
  r.seek(7);
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(errorOf([&] { r.u8(); }), "Read of 1 bytes at 7 past end of data (3)");
  // A cursor past the end fails on the pos > length test before any subtraction.
  r.seek(SIZE_MAX);
  EXPECT_EQ(errorOf([&] { r.bytes(4); }), "Read of 4 bytes at " + std::to_string(SIZE_MAX) + " past end of data (3)");
}

TEST(ByteReader, BytesIsAViewNotACopy) {
  auto d = b({9, 8, 7, 6});
  ByteReader r(d);
  r.u8();
  ByteView v = r.bytes(2);
  EXPECT_EQ(v.data(), d.data() + 1);
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(r.bytes(0).size(), 0u);
  EXPECT_EQ(errorOf([&] { r.bytes(2); }), "Read of 2 bytes at 3 past end of data (4)");
}

TEST(ByteReader, FixedStringCutsAtFirstZeroAndKeepsHighBytes) {
  auto d = b({'A', 0xE9, 0, 'B', 'C', 'D'});
  ByteReader r(d);
  EXPECT_EQ(r.fixedStr(5), std::string("A\xE9"));
  EXPECT_EQ(r.pos(), 5u);
  EXPECT_EQ(r.fixedStr(1), "D");
}

TEST(ByteReader, TerminatedString) {
  // Three strings: L 3 "abc", L 3 with a 0 after 'a', and L 0 with only its terminator, 15 bytes
  // in all.
  auto d = b({3, 0, 'a', 'b', 'c', 0, 3, 0, 'a', 0, 'c', 0, 0, 0, 0});
  ByteReader r(d);
  EXPECT_EQ(r.terminatedStr(), "abc");
  EXPECT_EQ(r.terminatedStr(), "a");  // cut at an inner 0
  EXPECT_EQ(r.terminatedStr(), "");   // L = 0: one 0 byte
  EXPECT_EQ(r.pos(), 15u);
}

TEST(ByteReader, TerminatedStringLimitsAndTerminator) {
  // Two length bytes and 1025 filler bytes; d[1] = 4 makes L = 0x0400 = 1024.
  std::vector<uint8_t> d(2 + 1025, 'x');
  d[0] = 0x00;
  d[1] = 0x04;  // 1024
  EXPECT_EQ(errorOf([&] { ByteReader(d).terminatedStr(1024); }), "String too long (1024 >= 1024)");
  d[1] = 0x03;
  // L = 0x03FF = 1023 passes the limit, but the byte after the text is 'x'.
  d[0] = 0xFF;  // 1023: allowed, but the last byte is not 0
  EXPECT_EQ(errorOf([&] { ByteReader(d).terminatedStr(1024); }), "String is not NUL terminated");
  d[2 + 1023] = 0;
  EXPECT_EQ(ByteReader(d).terminatedStr(1024).size(), 1023u);
  auto big = b({0xFF, 0xFF});
  // The default limit is 65535, so even the largest u16 length is refused.
  EXPECT_EQ(errorOf([&] { ByteReader(big).terminatedStr(); }), "String too long (65535 >= 65535)");
  auto shortData = b({5, 0, 'a'});
  // L 5 needs 6 bytes at 2, and only one is there.
  EXPECT_EQ(errorOf([&] { ByteReader(shortData).terminatedStr(); }), "Read of 6 bytes at 2 past end of data (3)");
}

TEST(ByteReader, PaddedString) {
  // L 0, then L 4 "abc\0", then L 4 "a\0c\0", then 'Z'.
  auto d = b({0, 0, 4, 0, 'a', 'b', 'c', 0, 4, 0, 'a', 0, 'c', 0, 'Z'});
  ByteReader r(d);
  EXPECT_EQ(r.paddedStr(), "");
  EXPECT_EQ(r.pos(), 2u);  // length 0 consumes only its two bytes
  EXPECT_EQ(r.paddedStr(), "abc");
  EXPECT_EQ(r.paddedStr(), "a");
  EXPECT_EQ(r.u8(), 'Z');
  auto lim = b({10, 0});
  EXPECT_EQ(errorOf([&] { ByteReader(lim).paddedStr(10); }), "String too long (10 >= 10)");
  // With limit 11, L 10 passes and the read of its 10 bytes fails.
  EXPECT_EQ(errorOf([&] { ByteReader(lim).paddedStr(11); }), "Read of 10 bytes at 2 past end of data (2)");
}

TEST(OffsetReader, ReadsAtAbsoluteOffsets) {
  auto d = b({'N', 'a', 'm', 'e', ' ', '\t', 0, 'x', 0x34, 0x12, 0x78, 0x56, 0x34, 0x12});
  OffsetReader r(d);
  EXPECT_EQ(r.u8(8), 0x34);
  EXPECT_EQ(r.u16(8), 0x1234);
  EXPECT_EQ(r.u32(10), 0x12345678u);
  EXPECT_EQ(r.str(0, 8), std::string("Name \t\0x", 8));
  // The text stops at the 0 after 6 bytes, and the trailing space and tab are trimmed.
  EXPECT_EQ(r.cstr(0, 8), "Name");
  EXPECT_EQ(r.cstr(0, 3), "Nam");
  EXPECT_EQ(r.cstr(12, 10), "4\x12");  // stops at the end of the data
  EXPECT_EQ(r.cstr(40, 4), "");
  EXPECT_EQ(errorOf([&] { r.u32(12); }), "Read of 4 bytes at 12 past end of data (14)");
  EXPECT_THROW(r.str(10, 5), RangeError);
  // A SIZE_MAX offset fails on the off > length test.
  EXPECT_THROW(r.u8(SIZE_MAX), RangeError);
}

}  // namespace
}  // namespace icx::formats
