/*
 * Tests the byte writer: little-endian output cut to each width, and a buffer that doubles as it
 * grows. It checks the fixed, terminated and padded string forms and reads the last two back
 * through ByteReader. Lengths that do not fit their u16 field are refused without a partial write,
 * and bytes above 127 pass through unchanged.
 */
#include "formats/byte_writer.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

#include "formats/byte_reader.h"

namespace icx::formats {
namespace {

using testing::errorOf;

TEST(ByteWriter, WritesLittleEndianAndReducesToWidth) {
  ByteWriter w(4);
  w.u8(uint8_t(0x1FF));
  w.i8(-2);
  w.u16(uint16_t(0x12345));
  w.i16(-2);
  w.u32(0x12345678u);
  w.i32(-1);
  w.f32(1.0f);
  auto bytes = w.toBytes();
  // 0x1FF is cut to FF, and 0x12345 to 0x2345, written as 45 23. −2 is written as FE and as FE FF.
  // 1.0f has the bits 0x3F800000, written as 00 00 80 3F.
  std::vector<uint8_t> expect = {0xFF, 0xFE, 0x45, 0x23, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F};
  EXPECT_EQ(bytes, expect);
  EXPECT_EQ(w.capacity(), 32u);  // 4 doubled until 18 fit
}

TEST(ByteWriter, DefaultCapacityAndBytesFill) {
  ByteWriter w;
  EXPECT_EQ(w.capacity(), 1024u);
  std::vector<uint8_t> data(3000, 7);
  w.bytes(data);
  w.fill(9, 100);
  // 3000 bytes need 1024 → 2048 → 4096, and the 100 filled bytes then fit within 4096.
  EXPECT_EQ(w.capacity(), 4096u);
  auto out = w.toBytes();
  ASSERT_EQ(out.size(), 3100u);
  EXPECT_EQ(out[2999], 7);
  EXPECT_EQ(out[3000], 9);
  EXPECT_EQ(out[3099], 9);
}

TEST(ByteWriter, FixedStringIsAlwaysTerminated) {
  ByteWriter w;
  w.fixedStr("ABCDEF", 4);
  w.fixedStr("AB", 4);
  w.fixedStr("X", 0);
  EXPECT_EQ(w.toBytes(), (std::vector<uint8_t>{'A', 'B', 'C', 0, 'A', 'B', 0, 0}));
}

TEST(ByteWriter, TerminatedAndPaddedForms) {
  ByteWriter w;
  w.terminatedStr("abc");
  w.terminatedStr("");
  w.paddedStr("abc");
  w.paddedStr("");
  // "abc" terminated is 3 0 a b c 0 and the empty text terminated is 0 0 0. "abc" padded stores 4
  // then a b c 0, and the empty text padded is only 0 0.
  EXPECT_EQ(w.toBytes(), (std::vector<uint8_t>{3, 0, 'a', 'b', 'c', 0, 0, 0, 0, 4, 0, 'a', 'b', 'c', 0, 0, 0}));
  auto bytes = w.toBytes();
  ByteReader r(bytes);
  EXPECT_EQ(r.terminatedStr(), "abc");
  EXPECT_EQ(r.terminatedStr(), "");
  EXPECT_EQ(r.paddedStr(), "abc");
  EXPECT_EQ(r.paddedStr(), "");
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteWriter, StringsTooLongForTheirLengthThrowInsteadOfWrapping) {
  // The Part's writer wraps the u16 length and writes a corrupt file; ours refuses.
  ByteWriter w;
  std::string longest(65534, 'x');
  w.terminatedStr(longest);  // the longest that reads back with the default limit
  EXPECT_EQ(w.pos(), 2u + 65534 + 1);
  EXPECT_EQ(errorOf([&] { w.terminatedStr(std::string(65535, 'x')); }), "String too long (65535 >= 65535)");
  EXPECT_EQ(errorOf([&] { w.terminatedStr(std::string(70000, 'x')); }), "String too long (70000 >= 65535)");
  // The refused calls left pos unchanged because the length check runs before any byte is written.
  EXPECT_EQ(w.pos(), 2u + 65534 + 1);  // nothing partial written
  ByteWriter p;
  // 65533 characters store the count 65534, the largest accepted; 65534 characters would store
  // 65535.
  p.paddedStr(std::string(65533, 'y'));
  EXPECT_EQ(errorOf([&] { p.paddedStr(std::string(65534, 'y')); }), "String too long (65535 >= 65535)");
  auto bytes = p.toBytes();
  EXPECT_EQ(ByteReader(bytes).paddedStr().size(), 65533u);
  std::vector<uint8_t> wrote = w.toBytes();
  EXPECT_EQ(ByteReader(wrote).terminatedStr(), longest);
}

TEST(ByteWriter, HighBytesRoundTrip) {
  ByteWriter w;
  std::string text = "Pil\xF6t \x80\xFF";
  // The writer copies bytes above 127 unchanged, with no code page conversion.
  w.terminatedStr(text);
  w.fixedStr(text, 20);
  auto bytes = w.toBytes();
  ByteReader r(bytes);
  EXPECT_EQ(r.terminatedStr(), text);
  EXPECT_EQ(r.fixedStr(20), text);
}

}  // namespace
}  // namespace icx::formats
