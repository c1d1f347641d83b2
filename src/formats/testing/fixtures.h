#pragma once
// Writers of ZIP archives and PNG images for tests, fuzz seeds, the benchmark and the icxtool
// ctest. They compress with the system zlib, which the game library never uses (the web build,
// which has none, builds just enough for datagen's previews: see fixtures.cpp).
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace icx::formats::testing {

// The message of what `f` throws, or "(no error)": tests compare the exact user-facing texts.
template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

using Bytes = std::vector<uint8_t>;

Bytes deflateRaw(std::span<const uint8_t> data, int level = 6);
Bytes zlibCompress(std::span<const uint8_t> data, int level = 6);
uint32_t crc32Of(std::span<const uint8_t> data);

// Deterministic test content: `kind` 0 text-like, 1 random bytes, 2 structured binary, 3 zeros.
Bytes sampleData(size_t size, int kind, uint32_t seed = 1);

struct ZipItem {
  ZipItem(std::string name_, Bytes data_, uint16_t method_ = 8, bool utf8_ = false, std::string extra_ = {},
          std::string comment_ = {})
      : name(std::move(name_)), data(std::move(data_)), method(method_), utf8(utf8_), extra(std::move(extra_)),
        comment(std::move(comment_)) {}
  std::string name;   // stored as these bytes
  Bytes data;
  uint16_t method;    // 0 stored, 8 deflated, anything else written as stored bytes
  bool utf8;          // general flag 0x0800
  std::string extra;  // extra field of both headers
  std::string comment;  // entry comment in the directory
};

// A ZIP whose offsets count from its own start. `archiveComment` goes after the end record.
Bytes makeZip(const std::vector<ZipItem>& items, const std::string& archiveComment = "");

// An executable-like stub ("MZ" and filler) of `stubSize` bytes followed by the archive.
Bytes makeSelfExtracting(size_t stubSize, const Bytes& zip);

// Offsets inside an archive written by makeZip, for damaging it on purpose.
struct ZipLayout {
  size_t endRecord;        // the end-of-central-directory record
  size_t directory;        // first directory entry
  std::vector<size_t> localHeaders;
  std::vector<size_t> directoryEntries;
};
ZipLayout zipLayout(const Bytes& zip);

void put16(Bytes& b, size_t at, uint16_t v);
void put32(Bytes& b, size_t at, uint32_t v);

struct PngSource {
  uint32_t width = 1, height = 1;
  uint8_t colorType = 6, bitDepth = 8;
  uint8_t interlace = 0;
  std::vector<uint16_t> samples;  // width × height × channels samples at bitDepth, row-major
  Bytes plte;                     // written when not empty
  Bytes trns;                     // written when not empty
  bool writePlte = true;
  int idatSplit = 1;              // number of IDAT chunks
};
unsigned pngChannels(uint8_t colorType);
// A PNG signature followed by these chunks (type, body), each with its CRC.
Bytes makePngChunks(const std::vector<std::pair<std::string, Bytes>>& chunks);
// Packs and filters the rows (filter type cycles 0–4 by row), compresses and writes the chunks.
Bytes makePng(const PngSource& source);

}  // namespace icx::formats::testing
