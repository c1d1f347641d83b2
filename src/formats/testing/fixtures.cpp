/*
 * Builds test inputs: raw deflate and zlib streams, CRC-32 values, seeded sample data, ZIP
 * archives (optionally behind an executable-looking stub), the offsets inside such an archive, and
 * PNG files. With zlib the compression goes through the library; without it streams are made of
 * stored deflate blocks with hand-computed Adler-32 and CRC-32, still valid but not smaller.
 * makeZip and makePng both build on crc32Of and the deflate helpers, and zipLayout reads back the
 * offsets that makeZip and makeSelfExtracting lay down.
 */
#include "formats/testing/fixtures.h"

#if ICX_HAVE_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace icx::formats::testing {

#if ICX_HAVE_ZLIB
Bytes deflateRaw(std::span<const uint8_t> data, int level) {
  z_stream z{};
  // Window bits −15 ask zlib for a raw deflate stream, without the zlib header and trailer.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // deflateBound is the worst-case output size, so the single Z_FINISH call should finish the
  // stream; any result other than Z_STREAM_END is treated as failure.
  Bytes out(deflateBound(&z, uLong(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int rc = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  // Shrinks the buffer to the bytes actually produced.
  out.resize(z.total_out);
  return out;
}

Bytes zlibCompress(std::span<const uint8_t> data, int level) {
  uLongf n = compressBound(uLong(data.size()));
  Bytes out(n);
  if (compress2(out.data(), &n, data.data(), uLong(data.size()), level) != Z_OK) throw std::runtime_error("compress2");
  out.resize(n);
  return out;
}

uint32_t crc32Of(std::span<const uint8_t> data) {
  // crc32(0, nullptr, 0) yields zlib's starting CRC value, which then absorbs the whole input.
  return uint32_t(crc32(crc32(0, nullptr, 0), data.data(), uInt(data.size())));
}
#else
// The web build has no zlib (its datagen writes previews through here): streams are stored
// deflate blocks, valid for every reader, only not compressed. Nothing a test pins goes this way.
Bytes deflateRaw(std::span<const uint8_t> data, int /*level*/) {
  Bytes out;
  size_t at = 0;
  // A do-while, so empty input still yields one final empty block. Each block is a header byte
  // (bit 0 set on the last, type bits 0 for stored), the length and its one's complement
  // little-endian, then up to 65,535 raw bytes: 70,000 bytes become blocks of 65,535 and 4,465.
  do {
    const size_t n = std::min<size_t>(data.size() - at, 65535);
    const bool last = at + n == data.size();
    out.insert(out.end(), {uint8_t(last ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    at += n;
  } while (at < data.size());
  return out;
}

Bytes zlibCompress(std::span<const uint8_t> data, int level) {
  Bytes out = {0x78, 0x01};  // deflate with a 32 KiB window, no dictionary; header check bits
  Bytes body = deflateRaw(data, level);
  out.insert(out.end(), body.begin(), body.end());
  uint32_t a = 1, b = 0;  // Adler-32
  // Adler-32 sums modulo 65521 over the uncompressed input; the trailer stores it big-endian,
  // unlike the little-endian block lengths.
  for (uint8_t v : data) a = (a + v) % 65521, b = (b + a) % 65521;
  const uint32_t adler = (b << 16) | a;
  out.insert(out.end(), {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)});
  return out;
}

uint32_t crc32Of(std::span<const uint8_t> data) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t v : data) {
    c ^= v;
    // Bitwise reflected CRC-32: 0u − (c & 1) is all ones only when the low bit is set, so the
    // polynomial is XORed in only then; the final inversion gives the same value as zlib's crc32.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}
#endif

Bytes sampleData(size_t size, int kind, uint32_t seed) {
  Bytes b(size);
  std::mt19937 rng(seed);
  static const char* words[] = {"robot ", "pilot ", "arena ", "punch ", "kick ", "the ", "of ", "tournament ",
                                "\n", "JAGUAR ", "SHADOW ", "3870 ", "power ", "armor ", "a ", "and "};
  size_t i = 0;
  // Kind 0 gives text from the word list cut at size, kind 1 uniform random bytes, kind 2 colour
  // runs, and any other kind all zeros; one seed always yields the same bytes.
  switch (kind) {
    case 0:
      while (i < size) {
        const char* w = words[rng() % 16];
        for (; *w && i < size; ++w) b[i++] = uint8_t(*w);
      }
      break;
    case 1:
      for (auto& x : b) x = uint8_t(rng());
      break;
    case 2:
      // Sprite-like rows: runs of a few colours with occasional noise.
      while (i < size) {
        uint8_t colour = uint8_t(rng() % 48);
        size_t run = 1 + rng() % 24;
        // Each run of 1 to 24 bytes holds one colour below 48, with about one byte in 16 replaced
        // by a random value.
        for (size_t k = 0; k < run && i < size; ++k) b[i++] = (rng() % 16 == 0) ? uint8_t(rng()) : colour;
      }
      break;
    default:
      break;
  }
  return b;
}

void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

namespace {
void add16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void add32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void addStr(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
}  // namespace

Bytes makeZip(const std::vector<ZipItem>& items, const std::string& archiveComment) {
  Bytes out;
  std::vector<uint32_t> offsets;
  std::vector<Bytes> packed;
  for (const auto& it : items) {
    // Method 8 stores deflated bytes; any other method stores the data unchanged, whatever the
    // method field says.
    Bytes data = it.method == 8 ? deflateRaw(it.data) : it.data;
    // Bit 11 of the general-purpose flags marks the name as UTF-8.
    uint16_t flags = it.utf8 ? 0x0800 : 0;
    // Each local header's offset is kept for the central directory entry written later.
    offsets.push_back(uint32_t(out.size()));
    add32(out, 0x04034B50);
    add16(out, 20);
    add16(out, flags);
    add16(out, it.method);
    add16(out, 0);
    add16(out, 0x21);
    // CRC and uncompressed size come from the original data, the compressed size from the bytes
    // actually stored.
    add32(out, crc32Of(it.data));
    add32(out, uint32_t(data.size()));
    add32(out, uint32_t(it.data.size()));
    add16(out, uint16_t(it.name.size()));
    add16(out, uint16_t(it.extra.size()));
    addStr(out, it.name);
    addStr(out, it.extra);
    out.insert(out.end(), data.begin(), data.end());
    packed.push_back(std::move(data));
  }
  size_t dirStart = out.size();
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    add32(out, 0x02014B50);
    add16(out, 20);
    add16(out, 20);
    add16(out, it.utf8 ? 0x0800 : 0);
    add16(out, it.method);
    add16(out, 0);
    add16(out, 0x21);
    add32(out, crc32Of(it.data));
    add32(out, uint32_t(packed[i].size()));
    add32(out, uint32_t(it.data.size()));
    add16(out, uint16_t(it.name.size()));
    add16(out, uint16_t(it.extra.size()));
    add16(out, uint16_t(it.comment.size()));
    add16(out, 0);
    add16(out, 0);
    // Names ending in '/' get the directory attribute in the external attributes.
    add32(out, (!it.name.empty() && it.name.back() == '/') ? 0x10 : 0);
    add32(out, offsets[i]);
    addStr(out, it.name);
    addStr(out, it.extra);
    addStr(out, it.comment);
  }
  size_t dirSize = out.size() - dirStart;
  // End of central directory record: disk numbers 0, entry counts, directory size and offset, then
  // the archive comment.
  add32(out, 0x06054B50);
  add16(out, 0);
  add16(out, 0);
  add16(out, uint16_t(items.size()));
  add16(out, uint16_t(items.size()));
  add32(out, uint32_t(dirSize));
  add32(out, uint32_t(dirStart));
  add16(out, uint16_t(archiveComment.size()));
  addStr(out, archiveComment);
  return out;
}

Bytes makeSelfExtracting(size_t stubSize, const Bytes& zip) {
  // The stub is filled with one byte value, starts with 'MZ' when there is room, and gets a
  // varying byte every 997 positions from 64; the archive's own offsets stay relative to its
  // start.
  Bytes out(stubSize, 0x90);
  if (stubSize >= 2) {
    out[0] = 'M';
    out[1] = 'Z';
  }
  for (size_t i = 64; i < stubSize; i += 997) out[i] = uint8_t(i);
  out.insert(out.end(), zip.begin(), zip.end());
  return out;
}

ZipLayout zipLayout(const Bytes& zip) {
  ZipLayout l{};
  auto u16 = [&](size_t o) { return size_t(zip[o] | (zip[o + 1] << 8)); };
  auto u32 = [&](size_t o) { return size_t(u16(o) | (u16(o + 2) << 16)); };
  // Searches backward from the last position where a 22-byte end record fits, so an archive
  // comment after it is passed over; the first signature match wins.
  for (size_t at = zip.size() - 22;; --at) {
    if (u32(at) == 0x06054B50) {
      l.endRecord = at;
      break;
    }
    if (at == 0) throw std::runtime_error("no end record");
  }
  size_t count = u16(l.endRecord + 10);
  size_t dirSize = u32(l.endRecord + 12);
  l.directory = l.endRecord - dirSize;
  // The gap between where the directory really is and the offset it records is the length of
  // anything prepended, such as a stub; it is added to every local header offset.
  size_t stub = l.directory - u32(l.endRecord + 16);
  size_t p = l.directory;
  for (size_t i = 0; i < count; ++i) {
    l.directoryEntries.push_back(p);
    l.localHeaders.push_back(u32(p + 42) + stub);
    // A central directory entry is 46 fixed bytes plus its name, extra field and comment, whose
    // lengths sit at offsets 28, 30 and 32.
    p += 46 + u16(p + 28) + u16(p + 30) + u16(p + 32);
  }
  return l;
}

unsigned pngChannels(uint8_t colorType) {
  // Colour type 2 is RGB, 4 grey with alpha, 6 RGBA; grey and palette images have one sample per
  // pixel.
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

namespace {
void addBe32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
// Length big-endian, then type and body, then a CRC over type and body but not the length.
void chunk(Bytes& out, const char* type, const Bytes& body) {
  addBe32(out, uint32_t(body.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  addBe32(out, crc32Of(std::span<const uint8_t>(out.data() + start, out.size() - start)));
}
}  // namespace

Bytes makePngChunks(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const auto& [type, body] : chunks) chunk(out, type.c_str(), body);
  return out;
}

Bytes makePng(const PngSource& s) {
  unsigned ch = pngChannels(s.colorType);
  // Rows round up to whole bytes, and the filter's byte distance is at least 1 for sub-byte
  // depths; 3 pixels of 2-bit grey take 6 bits, one byte.
  size_t rowBytes = (size_t(s.width) * ch * s.bitDepth + 7) / 8;
  size_t bpp = std::max<size_t>(1, ch * s.bitDepth / 8);
  Bytes raw;
  Bytes prevRow(rowBytes, 0);
  for (uint32_t y = 0; y < s.height; ++y) {
    Bytes row(rowBytes, 0);
    for (size_t i = 0; i < size_t(s.width) * ch; ++i) {
      // at() throws when samples holds fewer than width × height × channels values.
      uint16_t v = s.samples.at(size_t(y) * s.width * ch + i);
      if (s.bitDepth == 16) {
        row[2 * i] = uint8_t(v >> 8);
        row[2 * i + 1] = uint8_t(v);
      } else if (s.bitDepth == 8) {
        row[i] = uint8_t(v);
      } else {
        size_t bit = i * s.bitDepth;
        // Sub-byte samples are packed from the most significant bit: at depth 2, sample 1 starts
        // at bit 2 and is shifted left by 8 − 2 − 2 = 4.
        row[bit / 8] |= uint8_t(v << (8 - s.bitDepth - bit % 8));
      }
    }
    // Rows cycle through the five filter types (none, sub, up, average, Paeth), so each is
    // exercised.
    uint8_t filter = uint8_t(y % 5);
    raw.push_back(filter);
    for (size_t i = 0; i < rowBytes; ++i) {
      // a, b and c are the left, above and upper-left bytes of the unfiltered rows, 0 outside the
      // image.
      int a = i >= bpp ? row[i - bpp] : 0, b = y ? prevRow[i] : 0, c = (y && i >= bpp) ? prevRow[i - bpp] : 0;
      int pred = 0;
      switch (filter) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: {
          int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
      }
      // The filtered byte is the difference modulo 256; prevRow keeps the unfiltered row for the
      // next row's predictions.
      raw.push_back(uint8_t(row[i] - pred));
    }
    prevRow = row;
  }
  Bytes z = zlibCompress(raw);
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  addBe32(ihdr, s.width);
  addBe32(ihdr, s.height);
  ihdr.push_back(s.bitDepth);
  ihdr.push_back(s.colorType);
  ihdr.push_back(0);
  ihdr.push_back(0);
  ihdr.push_back(s.interlace);
  chunk(out, "IHDR", ihdr);
  // A fixed tEXt chunk sits between IHDR and the palette.
  chunk(out, "tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'i', 'c', 'x'});
  // The palette can be left out on purpose even when its bytes are given.
  if (!s.plte.empty() && s.writePlte) chunk(out, "PLTE", s.plte);
  if (!s.trns.empty()) chunk(out, "tRNS", s.trns);
  int parts = std::max(1, s.idatSplit);
  // The compressed stream is cut into at most idatSplit IDAT chunks of rounded-up size: 10 bytes
  // in 3 parts give 4, 4 and 2.
  size_t step = (z.size() + size_t(parts) - 1) / size_t(parts);
  for (size_t at = 0; at < z.size(); at += step) {
    size_t n = std::min(step, z.size() - at);
    chunk(out, "IDAT", Bytes(z.begin() + ptrdiff_t(at), z.begin() + ptrdiff_t(at + n)));
  }
  chunk(out, "IEND", {});
  return out;
}

}  // namespace icx::formats::testing
