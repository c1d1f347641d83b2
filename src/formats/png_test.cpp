/*
 * Tests readPng on PNGs built by the test fixtures from a PngSource description of raw samples,
 * chunks and header fields. It decodes random images in every allowed colour type and depth at
 * several widths and checks each pixel against values worked out independently. It also checks the
 * palette and alpha tables, the transparent keys of grey and RGB images, and the keeping of high
 * bytes at depth 16. The remaining tests patch header bytes or hand-build chunk lists, checking
 * each refusal text, damaged and truncated data, chunks after IEND, and data longer than the
 * header needs.
 */
#include "formats/png.h"

#include <gtest/gtest.h>

#include <random>

#include "formats/testing/fixtures.h"

namespace icx::formats {
namespace {

using testing::Bytes;
using testing::PngSource;

// Returns the FormatError text, or (no error) when reading succeeds, so each test can compare one
// string.
std::string errorOf(const Bytes& png) {
  try {
    readPng(png);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "(no error)";
}

// Fills every channel of every pixel with a value in 0 … 2^depth − 1 drawn from a fixed-seed
// generator, so every run sees the same image.
PngSource randomSource(uint8_t colorType, uint8_t depth, uint32_t w, uint32_t h, uint32_t seed) {
  PngSource s;
  s.width = w;
  s.height = h;
  s.colorType = colorType;
  s.bitDepth = depth;
  std::mt19937 rng(seed);
  unsigned ch = testing::pngChannels(colorType);
  s.samples.resize(size_t(w) * h * ch);
  unsigned max = (1u << depth) - 1;
  for (auto& v : s.samples) v = uint16_t(rng() % (max + 1));
  return s;
}

// The expected conversion to 8 bits, worked out apart from the reader: depth 2 maps 1 to 85, and
// depth 16 keeps the high byte.
uint8_t to8(unsigned v, unsigned depth) {
  if (depth == 16) return uint8_t(v >> 8);
  return uint8_t(v * 255 / ((1u << depth) - 1));
}

struct Kind {
  uint8_t colorType, depth;
};

TEST(Png, DecodesEveryAllowedColourTypeAndDepth) {
  // All 15 pairs that validDepth accepts.
  const Kind kinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {3, 1}, {3, 2}, {3, 4}, {3, 8},
                        {2, 8}, {2, 16}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const Kind& k : kinds) {
    for (uint32_t w : {1u, 7u, 33u}) {
      // The seed is made from width and depth, so each case gets a different but repeatable image.
      PngSource s = randomSource(k.colorType, k.depth, w, 11, w * 100 + k.depth);
      unsigned ch = testing::pngChannels(k.colorType);
      if (k.colorType == 3) {
        // Depth 1 gives one entry, so index 1 falls outside the palette; depth 8 gives 255
        // entries, so index 255 falls outside.
        unsigned entries = (1u << k.depth) - 1;  // one index value lies beyond the palette
        for (unsigned i = 0; i < entries; ++i) {
          s.plte.push_back(uint8_t(i * 3));
          s.plte.push_back(uint8_t(255 - i));
          s.plte.push_back(uint8_t(i * 7));
        }
        s.trns = {0, 128};  // entries 0 and 1 get alpha; the rest stay 255
      }
      s.idatSplit = 3;
      PngImage img = readPng(testing::makePng(s));
      SCOPED_TRACE("colour type " + std::to_string(k.colorType) + " depth " + std::to_string(k.depth) + " width " +
                   std::to_string(w));
      ASSERT_EQ(img.width, w);
      ASSERT_EQ(img.height, 11u);
      ASSERT_EQ(img.rgba.size(), size_t(w) * 11 * 4);
      EXPECT_EQ(img.paletted, k.colorType == 3);
      for (size_t p = 0; p < size_t(w) * 11; ++p) {
        const uint16_t* v = &s.samples[p * ch];
        const uint8_t* px = &img.rgba[p * 4];
        uint8_t expect[4];
        switch (k.colorType) {
          case 0: expect[0] = expect[1] = expect[2] = to8(v[0], k.depth); expect[3] = 255; break;
          case 2: for (int c = 0; c < 3; ++c) expect[c] = to8(v[c], k.depth); expect[3] = 255; break;
          case 4: expect[0] = expect[1] = expect[2] = to8(v[0], k.depth); expect[3] = to8(v[1], k.depth); break;
          case 6: for (int c = 0; c < 4; ++c) expect[c] = to8(v[c], k.depth); break;
          case 3: {
            unsigned i = v[0];
            ASSERT_EQ(img.indices[p], i);
            // Same as i < entries: the index names a whole palette triple.
            if (i * 3 < s.plte.size()) {
              expect[0] = s.plte[i * 3];
              expect[1] = s.plte[i * 3 + 1];
              expect[2] = s.plte[i * 3 + 2];
              expect[3] = i < s.trns.size() ? s.trns[i] : 255;
            } else {
              expect[0] = expect[1] = expect[2] = expect[3] = 0;  // beyond the palette
            }
            break;
          }
        }
        ASSERT_EQ(Bytes(px, px + 4), Bytes(expect, expect + 4)) << "pixel " << p;
      }
    }
  }
}

TEST(Png, PaletteAndAlphaTables) {
  PngSource s = randomSource(3, 8, 4, 4, 1);
  // Six PLTE bytes make two entries, and one tRNS byte gives alpha only to entry 0.
  s.plte = {10, 20, 30, 40, 50, 60};
  s.trns = {7};
  PngImage img = readPng(testing::makePng(s));
  EXPECT_EQ(img.paletteSize, 2u);
  EXPECT_EQ(img.palette[0], 10);
  EXPECT_EQ(img.palette[5], 60);
  EXPECT_EQ(img.palette[6], 0);  // zero-padded to 768 bytes
  EXPECT_EQ(img.alpha[0], 7);
  EXPECT_EQ(img.alpha[1], 255);
  EXPECT_EQ(img.alpha[255], 255);
}

TEST(Png, TransparentKeyForGreyAndRgb) {
  PngSource g = randomSource(0, 4, 8, 2, 3);
  // A 8 × 2 image at depth 4; 5 is the grey key, so every 5 becomes transparent.
  g.samples = {0, 5, 15, 5, 1, 2, 3, 4, 5, 5, 5, 5, 0, 0, 0, 0};
  g.trns = {0, 5};
  PngImage gi = readPng(testing::makePng(g));
  EXPECT_EQ(gi.rgba[3], 255);
  EXPECT_EQ(gi.rgba[4 * 1 + 3], 0);   // grey 5 is the key
  EXPECT_EQ(gi.rgba[4 * 1 + 0], 85);  // 5 × 17
  EXPECT_EQ(gi.rgba[4 * 2 + 3], 255);

  PngSource g16 = randomSource(0, 16, 2, 1, 3);
  g16.samples = {0x1234, 0x12FF};
  g16.trns = {0x12, 0x34};  // compared with the full 16-bit sample, not its high byte
  PngImage g16i = readPng(testing::makePng(g16));
  EXPECT_EQ(g16i.rgba[3], 0);
  EXPECT_EQ(g16i.rgba[7], 255);
  EXPECT_EQ(g16i.rgba[4], 0x12);

  PngSource c = randomSource(2, 8, 2, 1, 3);
  c.samples = {1, 2, 3, 1, 2, 4};
  // The key is three 16-bit values (1, 2, 3); the first pixel matches, while the second differs in
  // blue (4).
  c.trns = {0, 1, 0, 2, 0, 3};
  PngImage ci = readPng(testing::makePng(c));
  EXPECT_EQ(ci.rgba[3], 0);
  EXPECT_EQ(ci.rgba[7], 255);
}

TEST(Png, SixteenBitRgbaKeepsTheHighBytes) {
  PngSource s = randomSource(6, 16, 1, 1, 0);
  s.samples = {0xABCD, 0x0102, 0xFF00, 0x80FF};
  PngImage img = readPng(testing::makePng(s));
  // Each 16-bit channel keeps only its high byte.
  EXPECT_EQ(img.rgba, (Bytes{0xAB, 0x01, 0xFF, 0x80}));
}

TEST(Png, Refusals) {
  Bytes good = testing::makePng(randomSource(6, 8, 5, 5, 9));
  EXPECT_EQ(errorOf(Bytes{}), "This is not a PNG image.");
  Bytes notPng = good;
  notPng[1] = 'Q';
  EXPECT_EQ(errorOf(notPng), "This is not a PNG image.");

  PngSource inter = randomSource(6, 8, 5, 5, 9);
  inter.interlace = 1;
  EXPECT_EQ(errorOf(testing::makePng(inter)), "Interlaced PNG images are not supported: save it without interlacing.");

  PngSource noPal = randomSource(3, 8, 4, 4, 1);
  noPal.plte = {1, 2, 3};
  noPal.writePlte = false;
  EXPECT_EQ(errorOf(testing::makePng(noPal)), "The PNG image is damaged (no palette).");

  // Combinations validDepth refuses, including the unknown colour types 1, 5 and 7.
  for (Kind k : {Kind{0, 3}, Kind{3, 16}, Kind{2, 4}, Kind{4, 1}, Kind{6, 2}, Kind{1, 8}, Kind{5, 8}, Kind{7, 8}}) {
    Bytes b = good;
    // Byte 24 is the depth and byte 25 the colour type: 8 signature bytes, 8 bytes of IHDR length
    // and type, then 8 bytes of width and height.
    b[8 + 8 + 8] = k.depth;
    b[8 + 8 + 9] = k.colorType;
    EXPECT_EQ(errorOf(b), "The PNG image is damaged.") << int(k.colorType) << "/" << int(k.depth);
  }
  Bytes zeroWidth = good;
  // Byte 19 is the low byte of the width (5), so the width becomes 0.
  zeroWidth[16 + 3] = 0;
  EXPECT_EQ(errorOf(zeroWidth), "The PNG image is damaged.");
}

TEST(Png, TooBig) {
  // Header says 4097 × 4096 (over 16,777,216 pixels); the data never gets inflated.
  Bytes b = testing::makePng(randomSource(0, 8, 1, 1, 0));
  auto setBe = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  // 4097 × 4096 is 16,781,312 pixels.
  setBe(16, 4097);
  setBe(20, 4096);
  EXPECT_EQ(errorOf(b), "The image is too big.");
  // 4096 × 4096 is exactly the limit, so the size check passes, and the one-pixel data then
  // inflates short.
  setBe(16, 4096);
  EXPECT_EQ(errorOf(b), "The PNG image is damaged.");  // exactly the limit is allowed, but the data is short
}

TEST(Png, DamagedData) {
  PngSource s = randomSource(2, 8, 20, 20, 5);
  Bytes good = testing::makePng(s);
  // A chunk that runs past the end of the data.
  Bytes cut = good;
  // Dropping the last 20 bytes leaves a chunk whose length runs past the end.
  cut.resize(cut.size() - 20);
  EXPECT_EQ(errorOf(cut), "The PNG image is damaged.");
  // No IDAT at all, and an image whose data is short by one row.
  PngSource tall = s;
  Bytes taller = testing::makePng(tall);
  // Byte 23 is the low byte of the height, so 20 becomes 21.
  taller[20 + 3] = 21;  // height 21: one row more than the data holds
  EXPECT_EQ(errorOf(taller), "The PNG image is damaged.");
  // Hand-made chunk sets: a 2 × 1 grey image.
  Bytes ihdr = {0, 0, 0, 2, 0, 0, 0, 1, 8, 0, 0, 0, 0};
  // A Paeth filter (4) on the first row is valid, since there is no row above it.
  EXPECT_NO_THROW(readPng(testing::makePngChunks({{"IHDR", ihdr}, {"IDAT", testing::zlibCompress(Bytes{4, 9, 9})}})));
  // Filter byte 5 matches no case in unfilter.
  EXPECT_EQ(errorOf(testing::makePngChunks({{"IHDR", ihdr}, {"IDAT", testing::zlibCompress(Bytes{5, 9, 9})}})),
            "The PNG image is damaged.") << "unknown filter type";
  EXPECT_EQ(errorOf(testing::makePngChunks({{"IHDR", ihdr}, {"IEND", {}}})), "The PNG image is damaged.") << "no IDAT";
  EXPECT_EQ(errorOf(testing::makePngChunks({{"IDAT", testing::zlibCompress(Bytes{0, 9, 9})}})),
            "The PNG image is damaged.") << "no IHDR";
  EXPECT_EQ(errorOf(testing::makePngChunks({{"IHDR", Bytes(ihdr.begin(), ihdr.begin() + 12)},
                                            {"IDAT", testing::zlibCompress(Bytes{0, 9, 9})}})),
            "The PNG image is damaged.") << "short IHDR";
  Bytes garbled = testing::zlibCompress(Bytes{0, 9, 9});
  // Overwrites a byte of the compressed stream so that inflation fails.
  garbled[2] = 0xFF;
  EXPECT_EQ(errorOf(testing::makePngChunks({{"IHDR", ihdr}, {"IDAT", garbled}})), "The PNG image is damaged.")
      << "inflate error";
  // Chunks after IEND are not read, even broken ones.
  Bytes afterEnd = testing::makePngChunks({{"IHDR", ihdr}, {"IDAT", testing::zlibCompress(Bytes{0, 1, 2})}, {"IEND", {}}});
  // A chunk with length 0xFFFFFFFF after IEND would fail the bound check if it were read.
  afterEnd.insert(afterEnd.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'J', 'U', 'N', 'K', 0, 0, 0, 0});
  // Filter 0 leaves the samples 1 and 2, which become opaque grey pixels.
  EXPECT_EQ(readPng(afterEnd).rgba, (Bytes{1, 1, 1, 255, 2, 2, 2, 255}));
}

TEST(Png, MoreDataThanNeededIsIgnored) {
  PngSource s = randomSource(0, 8, 4, 4, 5);
  Bytes b = testing::makePng(s);
  // The header claims 3 rows while the data holds 4; the surplus row is never inflated and the
  // image is 3 rows high.
  b[20 + 3] = 3;  // claims 3 rows of the 4 that are there: inflation stops after 3
  PngImage img = readPng(b);
  EXPECT_EQ(img.height, 3u);
}

}  // namespace
}  // namespace icx::formats
