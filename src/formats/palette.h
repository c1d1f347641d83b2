#pragma once
// VGA palettes (6-bit components in files, 8-bit in memory), their 19 remap tables and ALTPALS.DAT.
#include <array>
#include <cstdint>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"

namespace icx::formats {

// 6-bit file component → 8 bits: 0 → 0, 32 → 130, 63 → 255.
constexpr uint8_t expand6(uint8_t v) { return uint8_t(((v << 2) | ((v & 0x30) >> 4)) & 0xFF); }
// 8-bit component → the 6-bit file form.
constexpr uint8_t reduce8(uint8_t c) { return uint8_t((c >> 2) & 63); }

struct Palette {
  std::array<uint8_t, 768> data{};  // R G B per entry, 8 bits each

  uint8_t r(int i) const { return data[size_t(i & 255) * 3]; }
  uint8_t g(int i) const { return data[size_t(i & 255) * 3 + 1]; }
  uint8_t b(int i) const { return data[size_t(i & 255) * 3 + 2]; }
  void set(int i, uint8_t r, uint8_t g, uint8_t b);

  Palette clone() const { return *this; }
  // Entries start … start + count − 1 from the same positions of `source` (clipped to 0 … 255).
  void copyRange(const Palette& source, int start, int count);
  void copyFrom(const Palette& source, int sourceStart, int destStart, int count);

  // count entries in the 6-bit file form (clipped to the palette; the reader still consumes them all).
  void loadRange(ByteReader& r, int start, int count);
  void saveRange(ByteWriter& w, int start, int count) const;
  void load(ByteReader& r) { loadRange(r, 0, 256); }

  // The first index with exactly this colour, 0 if none.
  int resolve(uint8_t r, uint8_t g, uint8_t b) const;
  // The nearest colour over first … last inclusive (squared distance, lower index on ties).
  int resolveClosest(int first, int last, int r, int g, int b) const;

  bool operator==(const Palette&) const = default;
};

struct RemapTables {
  static constexpr int kCount = 19;
  std::array<std::array<uint8_t, 256>, kCount> tables;

  RemapTables();  // 19 identity tables
  void load(ByteReader& r);
  void save(ByteWriter& w) const;
  bool operator==(const RemapTables&) const = default;
};

// ALTPALS.DAT: 11 palettes, no header (8,448 bytes).
inline constexpr int kAltPaletteCount = 11;
std::vector<Palette> readAltPalettes(ByteView data);

}  // namespace icx::formats
