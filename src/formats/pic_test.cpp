/*
 * Tests the PIC reader and writer against a hand-built one-photo file. They cover the minus-one
 * size storage, the count check, offsets and truncation that run past the data, and round trips
 * through writePic.
 */
#include "formats/pic.h"

#include <gtest/gtest.h>

#include "formats/testing/fixtures.h"

#include "formats/game_files.h"
#include "formats/testing/game_fixtures.h"
#include "formats/testing/text_fixtures.h"

namespace icx::formats {
namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian helpers that patch a value into an existing buffer.
void put16(Bytes& b, size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

using testing::errorOf;

// One photo at offset 300 whose sprite stores 71 × 53, built by hand.
Bytes onePhotoFile() {
  // Bytes 0 … 299 are the count, padding and offset table, with the photo placed at 300.
  Bytes b(300, 0);
  put32(b, 0, 1);
  put32(b, 200, 300);
  b.push_back(1);                               // isPlayer
  b.push_back(1), b.push_back(0);               // sex: female
  for (int i = 0; i < 48; ++i) b.push_back(uint8_t(i)), b.push_back(63), b.push_back(0);
  b.push_back(1);                               // hasPhoto
  Bytes rle = {3, 0};                           // the end word only
  size_t s = b.size();
  b.resize(s + 12);
  put16(b, s, uint16_t(rle.size()));
  // posX is stored as 65531 in 16 bits and parses back as −5.
  put16(b, s + 2, uint16_t(-5));
  put16(b, s + 4, 7);
  put16(b, s + 6, 71);
  put16(b, s + 8, 53);
  b.insert(b.end(), rle.begin(), rle.end());
  return b;
}

TEST(Pic, SizesAreStoredMinusOne) {
  auto photos = parsePic(onePhotoFile());
  ASSERT_EQ(photos.size(), 1u);
  const auto& p = photos[0];
  EXPECT_EQ(p.sprite.width, 72);
  EXPECT_EQ(p.sprite.height, 54);
  EXPECT_EQ(p.sprite.posX, -5);
  EXPECT_EQ(p.isPlayer, 1);
  EXPECT_EQ(p.sex, 1);
  EXPECT_EQ(p.hasPhoto, 1);
  EXPECT_EQ(p.palette.r(47), expand6(47));
  EXPECT_EQ(p.palette.g(0), 255);
  Bytes written = writePic(photos);
  EXPECT_EQ(parsePic(written), photos);
  // 204 is the header plus one table entry; 148 = 1 + 2 + 48 × 3 + 1 bytes precede the sprite.
  size_t sprite = 204 + 148;  // after the one offset: isPlayer, sex, palette, hasPhoto
  // Offsets 6 and 8 of the sprite header hold width and height, written back one less.
  EXPECT_EQ(written[sprite + 6], 71);
  EXPECT_EQ(written[sprite + 8], 53);
}

TEST(Pic, BadCountsAndOffsetsFailWithTheirTexts) {
  struct Case {
    const char* what;
    int32_t count;
    uint32_t offset;
    size_t size;  // the file cut to this size (0: whole)
    std::string error;
  };
  // The full file is 300 + 148 + 12 + 2 = 462 bytes; cutting it to 461 leaves only one byte of the
  // two-byte word at 460.
  const Case cases[] = {
      {"negative count", -1, 300, 0, "PIC: bad photo count"},
      {"count 256", 256, 300, 0, "PIC: bad photo count"},
      {"offset past the end", 1, 5000, 0, "Read of 1 bytes at 5000 past end of data (462)"},
      {"negative offset", 1, 0xFFFFFFFF, 0, "Read of 1 bytes at 4294967295 past end of data (462)"},
      {"sprite data cut short", 1, 300, 461, "Read of 2 bytes at 460 past end of data (461)"},
      {"offset table beyond the file", 1, 300, 100, "Read of 4 bytes at 200 past end of data (100)"},
  };
  for (const auto& c : cases) {
    Bytes b = onePhotoFile();
    put32(b, 0, uint32_t(c.count));
    put32(b, 200, c.offset);
    if (c.size) b.resize(c.size);
    EXPECT_EQ(errorOf([&] { parsePic(b); }), c.error) << c.what;
  }
  // Count 0 reads no table entry, so a four-byte file is enough.
  EXPECT_TRUE(parsePic(Bytes{0, 0, 0, 0}).empty());
  EXPECT_EQ(errorOf([] { writePic(std::vector<PicPhoto>(256)); }), "PIC: bad photo count");
}

TEST(Pic, WriterRoundTrips) {
  std::vector<PicPhoto> photos = {testing::samplePhoto(72, 54, 1), testing::samplePhoto(40, 30, 2), PicPhoto{}};
  // Width 0 is written as 65535 and parsed back to 0, so the lists still compare equal.
  photos[2].sprite.width = 0;  // an empty picture stores 65535 and reads back as 0
  Bytes file = writePic(photos);
  EXPECT_EQ(parsePic(file), photos);
}

}  // namespace
}  // namespace icx::formats
