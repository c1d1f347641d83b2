/*
 * Decodes a non-interlaced PNG held in memory into 8-bit RGBA. The decoder walks the chunk list
 * and keeps the IHDR, PLTE, tRNS and IDAT bodies, stopping at IEND. It then checks the header,
 * joins the IDAT bodies and inflates exactly the filtered size. Next it undoes each row's filter
 * in place and converts every sample to one RGBA pixel. Palette images also get their index plane
 * and their palette and alpha tables. Every refusal throws FormatError with one of the kPng texts.
 */
#include "formats/png.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>

#include "formats/inflate.h"
#include "formats/memory_caps.h"

namespace icx::formats {

namespace {

// The 8 bytes every PNG file must start with.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

[[noreturn]] void fail(const char* text) { throw FormatError(text); }

// PNG stores multi-byte numbers big-endian.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Samples per pixel for each colour type; 0 for an unknown type, which validDepth has already
// refused before this is used.
unsigned channelsOf(unsigned colorType) {
  switch (colorType) {
    case 0: case 3: return 1;
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
  }
  return 0;
}

// The allowed pairs of colour type and depth; unknown types such as 1, 5 or 7, and pairs such as
// palette with depth 16, give false.
bool validDepth(unsigned colorType, unsigned depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
  }
  return false;
}

// Reverses the per-row filters in place. Each row in raw is one filter byte followed by rowBytes
// bytes. bpp is how far back the matching byte of the left pixel lies. On the first row prev is
// null, so the bytes above and above-left count as 0.
void unfilter(uint8_t* raw, size_t rowBytes, size_t height, size_t bpp) {
  uint8_t* prev = nullptr;
  for (size_t y = 0; y < height; ++y) {
    uint8_t* line = raw + y * (rowBytes + 1);
    uint8_t filter = line[0];
    uint8_t* cur = line + 1;
    switch (filter) {
      case 0: break;
      case 1:
        // The first bpp bytes have no left neighbour (0), so they stay as they are.
        for (size_t i = bpp; i < rowBytes; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
        break;
      case 2:
        if (prev)
          for (size_t i = 0; i < rowBytes; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        break;
      case 3:
        for (size_t i = 0; i < rowBytes; ++i) {
          unsigned a = i >= bpp ? cur[i - bpp] : 0, b = prev ? prev[i] : 0;
          // Average filter with rounding down: left 10 and up 5 give a prediction of 7.
          cur[i] = uint8_t(cur[i] + ((a + b) >> 1));
        }
        break;
      case 4:
        for (size_t i = 0; i < rowBytes; ++i) {
          int a = i >= bpp ? cur[i - bpp] : 0, b = prev ? prev[i] : 0, c = (prev && i >= bpp) ? prev[i - bpp] : 0;
          int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Paeth predictor with ties going to left, then up. For example, left 10, up 20 and
          // up-left 15 give p 15 and distances 5, 5, 0, so up-left (15) is chosen.
          int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          cur[i] = uint8_t(cur[i] + pred);
        }
        break;
      default:
        fail(kPngDamaged);  // an unknown filter type
    }
    // prev points at the row just rebuilt, so the next row predicts from the restored bytes.
    prev = cur;
  }
}

}  // namespace

PngImage readPng(ByteView data) {
  if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0) fail(kPngNotPng);
  const uint8_t* d = data.data();
  bool haveHeader = false, havePalette = false;
  ByteView ihdr, plte, trns;
  std::vector<ByteView> idats;
  size_t idatTotal = 0;
  size_t off = 8;
  // Each chunk needs 12 bytes of length, type and CRC. A tail shorter than that ends the walk, and
  // the CRC is stepped over without being read.
  while (data.size() - off >= 12) {
    uint32_t len = be32(d + off);
    const uint8_t* type = d + off + 4;
    // Mended: a chunk running past the data is damage.
    if (len > data.size() - off - 12) fail(kPngDamaged);
    ByteView body = data.subspan(off + 8, len);
    // A repeated IHDR, PLTE or tRNS replaces the earlier one; IDAT bodies are kept in file order,
    // and chunks of other types are skipped.
    if (!std::memcmp(type, "IHDR", 4)) {
      ihdr = body;
      haveHeader = true;
    } else if (!std::memcmp(type, "PLTE", 4)) {
      plte = body;
      havePalette = true;
    } else if (!std::memcmp(type, "tRNS", 4)) {
      trns = body;
    } else if (!std::memcmp(type, "IDAT", 4)) {
      idats.push_back(body);
      idatTotal += len;
    } else if (!std::memcmp(type, "IEND", 4)) {
      // Nothing after IEND is looked at, even a chunk whose length runs past the data.
      break;
    }
    off += 12 + size_t(len);
  }
  if (!haveHeader || ihdr.size() < 13) fail(kPngDamaged);
  PngImage img;
  img.width = be32(ihdr.data());
  img.height = be32(ihdr.data() + 4);
  img.bitDepth = ihdr[8];
  img.colorType = ihdr[9];
  unsigned interlace = ihdr[12];
  // Width and height must be non-zero, and validDepth also refuses unknown colour types, so
  // channels below is never 0.
  if (img.width == 0 || img.height == 0 || !validDepth(img.colorType, img.bitDepth)) fail(kPngDamaged);
  if (interlace != 0) fail(kPngInterlaced);
  // Multiplied in 64 bits so a huge width × height cannot wrap. The check comes before any buffer
  // is sized or any data is inflated.
  if (uint64_t(img.width) * img.height > kMaxPngPixels) fail(kPngTooBig);
  const bool paletted = img.colorType == 3;
  if (paletted && !havePalette) fail(kPngNoPalette);

  const unsigned channels = channelsOf(img.colorType);
  const unsigned depth = img.bitDepth;
  const size_t w = img.width, h = img.height;
  // Rows are rounded up to whole bytes: width 7 at grey depth 1 is 7 bits, so 1 byte; width 33 as
  // 16-bit RGB is 1584 bits, so 198 bytes.
  const size_t rowBytes = (w * channels * depth + 7) / 8;
  // At least 1 for depths below 8; 16-bit RGBA gives 8.
  const size_t bpp = std::max<size_t>(1, channels * depth / 8);
  // Each row carries one extra filter byte in front.
  const size_t rawSize = (rowBytes + 1) * h;

  std::vector<uint8_t> joined;
  joined.reserve(idatTotal);
  for (ByteView b : idats) joined.insert(joined.end(), b.begin(), b.end());
  std::vector<uint8_t> raw;
  // Inflation stops at rawSize, so surplus data is never decompressed and kFull is accepted.
  // Anything short of exactly rawSize bytes is damage.
  InflateResult res = inflateZlib(joined, raw, rawSize, /*stopAtLimit=*/true);
  if ((res.status != InflateStatus::kDone && res.status != InflateStatus::kFull) || raw.size() != rawSize)
    fail(kPngDamaged);
  joined = {};
  unfilter(raw.data(), rowBytes, h, bpp);

  if (paletted) {
    img.paletted = true;
    // PLTE bytes / 3 entries, capped at 256; a trailing partial triple is ignored, and unused
    // palette slots stay zero.
    img.paletteSize = unsigned(std::min<size_t>(plte.size() / 3, 256));
    if (img.paletteSize) std::memcpy(img.palette.data(), plte.data(), img.paletteSize * 3);
    // Entries that tRNS does not cover stay opaque; tRNS fills at most the first 256 entries.
    img.alpha.fill(255);
    if (!trns.empty()) std::memcpy(img.alpha.data(), trns.data(), std::min<size_t>(trns.size(), 256));
    img.indices.resize(w * h);
  }
  img.rgba.resize(w * h * 4);

  // Transparent key of grey and RGB images, compared with the samples at the image's own depth.
  bool haveKey = false;
  uint16_t key[3] = {};
  // A grey key needs 2 bytes and an RGB key 6; a shorter tRNS gives no key. For palette images
  // tRNS was used as the alpha table above instead.
  if (img.colorType == 0 && trns.size() >= 2) {
    haveKey = true;
    key[0] = be16(trns.data());
  } else if (img.colorType == 2 && trns.size() >= 6) {
    haveKey = true;
    for (int i = 0; i < 3; ++i) key[i] = be16(trns.data() + 2 * i);
  }

  // 15 for depth 4, 1 for depth 1; depths 8 and 16 give 255, but the value only matters for depths
  // below 8.
  const unsigned maxSample = (1u << std::min(depth, 8u)) - 1;
  for (size_t y = 0; y < h; ++y) {
    // + 1 skips the filter byte at the start of the row.
    const uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
    uint8_t* px = img.rgba.data() + y * w * 4;
    // Sample s of the row at the image depth (full 16-bit value for depth 16).
    auto sample = [&](size_t s) -> unsigned {
      switch (depth) {
        case 16: return unsigned(row[2 * s] << 8 | row[2 * s + 1]);
        case 8: return row[s];
        default: {
          size_t bit = s * depth;
          // Samples are packed from the high bit down: at depth 2, sample 5 starts at bit 10, so
          // it is read from byte 1 shifted right by 8 − 2 − 2 = 4.
          return (row[bit >> 3] >> (8 - depth - (bit & 7))) & maxSample;
        }
      }
    };
    auto to8 = [&](unsigned v) -> uint8_t {
      if (depth == 16) return uint8_t(v >> 8);
      if (depth == 8) return uint8_t(v);
      // Stretches the range to 0 … 255: at depth 4, 5 × 255 / 15 gives 85, and at depth 1 the
      // values are 0 or 255.
      return uint8_t(v * 255 / maxSample);
    };
    for (size_t x = 0; x < w; ++x, px += 4) {
      switch (img.colorType) {
        case 0: {
          unsigned v = sample(x);
          px[0] = px[1] = px[2] = to8(v);
          // The key is compared with the raw sample before scaling, so a 16-bit key must match all
          // 16 bits.
          px[3] = (haveKey && v == key[0]) ? 0 : 255;
          break;
        }
        case 2: {
          unsigned r = sample(3 * x), g = sample(3 * x + 1), b = sample(3 * x + 2);
          px[0] = to8(r);
          px[1] = to8(g);
          px[2] = to8(b);
          px[3] = (haveKey && r == key[0] && g == key[1] && b == key[2]) ? 0 : 255;
          break;
        }
        case 3: {
          unsigned i = sample(x);
          img.indices[y * w + x] = uint8_t(i);
          // The index is stored even when it lies past the palette; such pixels become transparent
          // black.
          if (i < img.paletteSize) {
            std::memcpy(px, img.palette.data() + 3 * i, 3);
            px[3] = img.alpha[i];
          } else {
            px[0] = px[1] = px[2] = px[3] = 0;
          }
          break;
        }
        case 4: {
          // Grey followed by its alpha sample.
          px[0] = px[1] = px[2] = to8(sample(2 * x));
          px[3] = to8(sample(2 * x + 1));
          break;
        }
        case 6: {
          for (int c = 0; c < 4; ++c) px[c] = to8(sample(4 * x + size_t(c)));
          break;
        }
      }
    }
  }
  return img;
}

}  // namespace icx::formats
