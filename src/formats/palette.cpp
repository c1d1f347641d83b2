/*
 * Implements entry access, range copies, 6-bit load and save, colour lookups, the remap tables and
 * the ALTPALS.DAT reader. set wraps any index to 0 … 255, while the range methods skip or clamp
 * out-of-range positions themselves before calling it.
 */
#include "formats/palette.h"

#include <algorithm>

namespace icx::formats {

void Palette::set(int i, uint8_t rr, uint8_t gg, uint8_t bb) {
  // i & 255 wraps the index, so set(256, …) writes entry 0.
  size_t o = size_t(i & 255) * 3;
  data[o] = rr;
  data[o + 1] = gg;
  data[o + 2] = bb;
}

void Palette::copyRange(const Palette& source, int start, int count) { copyFrom(source, start, start, count); }

void Palette::copyFrom(const Palette& source, int sourceStart, int destStart, int count) {
  for (int k = 0; k < count; ++k) {
    int s = sourceStart + k, d = destStart + k;
    // Positions outside the palette are skipped one by one, so a range straddling the end copies
    // only its inside part.
    if (s < 0 || s > 255 || d < 0 || d > 255) continue;
    set(d, source.r(s), source.g(s), source.b(s));
  }
}

void Palette::loadRange(ByteReader& rd, int start, int count) {
  for (int k = 0; k < count; ++k) {
    // All three bytes are read even when i falls outside the palette, keeping the reader in step
    // with the file.
    uint8_t rr = rd.u8(), gg = rd.u8(), bb = rd.u8();
    int i = start + k;
    if (i >= 0 && i <= 255) set(i, expand6(rr), expand6(gg), expand6(bb));
  }
}

void Palette::saveRange(ByteWriter& w, int start, int count) const {
  for (int k = 0; k < count; ++k) {
    // Positions are clamped, so saveRange(w, 250, 10) writes entries 250 … 255 and then entry 255
    // four more times, always 3 × count bytes.
    int i = std::clamp(start + k, 0, 255);
    w.u8(reduce8(r(i)));
    w.u8(reduce8(g(i)));
    w.u8(reduce8(b(i)));
  }
}

int Palette::resolve(uint8_t rr, uint8_t gg, uint8_t bb) const {
  for (int i = 0; i < 256; ++i)
    if (r(i) == rr && g(i) == gg && b(i) == bb) return i;
  return 0;
}

int Palette::resolveClosest(int first, int last, int rr, int gg, int bb) const {
  first = std::clamp(first, 0, 255);
  last = std::clamp(last, 0, 255);
  // 195076 is one more than 3 × 255², the largest distance between two colours with 0 … 255
  // components, so the first entry checked always beats it.
  int best = first, bestDist = 195076;
  for (int i = first; i <= last; ++i) {
    int dr = r(i) - rr, dg = g(i) - gg, db = b(i) - bb;
    int d = dr * dr + dg * dg + db * db;
    // The strict < keeps the lower index on ties; an exact match ends the scan early.
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

RemapTables::RemapTables() {
  for (auto& t : tables)
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i);
}

void RemapTables::load(ByteReader& r) {
  for (auto& t : tables) {
    ByteView v = r.bytes(256);
    std::copy(v.begin(), v.end(), t.begin());
  }
}

void RemapTables::save(ByteWriter& w) const {
  for (const auto& t : tables) w.bytes(t);
}

std::vector<Palette> readAltPalettes(ByteView data) {
  ByteReader r(data);
  // Eleven 768-byte palettes are read back to back from one reader, with no header.
  std::vector<Palette> pals(kAltPaletteCount);
  for (auto& p : pals) p.load(r);
  return pals;
}

}  // namespace icx::formats
