/*
 * Reads and writes TRN tournament files and derives each locale's display fields from its
 * description markup. readTrn reads a 42-byte header, then follows a table of absolute offsets at
 * byte 300: one per pilot record, and a final one for the locale block. Before reading the end
 * texts, it checks the stored victory-text offset against where the descriptions end, then parses
 * every locale's markup. writeTrn writes the same layout, building the body first so every offset
 * is known before the header. localizedTournament builds a translated copy of locale 0.
 */
#include "formats/trn.h"

#include <algorithm>
#include <climits>

#include "formats/byte_writer.h"
#include "formats/codepage.h"
#include "formats/text.h"

namespace icx::formats {

namespace {

// A marker's number: an optional sign and decimal digits up to '}' (saturated to int); false when
// the text at `pos` is not one.
bool markerNumber(std::string_view s, size_t pos, int& value) {
  bool negative = false;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
  size_t digits = 0;
  long long v = 0;
  // Accumulation is capped at 2^40, which keeps v * 10 far from overflowing long long; the clamp
  // below then saturates, so {WIDTH 99999999999} gives INT_MAX.
  for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, ++digits) v = std::min<long long>(v * 10 + (s[pos] - '0'), 1LL << 40);
  // The digits must run straight into '}': "{WIDTH abc}" and an unclosed "{VMOVE 5" both fail, and
  // `value` is then left at its fallback.
  if (digits == 0 || pos >= s.size() || s[pos] != '}') return false;
  v = negative ? -v : v;
  value = int(std::clamp<long long>(v, INT_MIN, INT_MAX));
  return true;
}

}  // namespace

void parseMarkup(TrnLocale& l) {
  struct Marker {
    const char* word;
    int* field;
    int fallback;
  };
  const Marker markers[] = {{"WIDTH", &l.descWidth, 320},
                            {"CENTER", &l.descCenter, 0},
                            {"VMOVE", &l.descVmove, 0},
                            {"SIZE", &l.descSize, -1},
                            {"COLOR", &l.descColor, -1}};
  std::string_view d = l.description;
  size_t last = std::string_view::npos;
  for (const auto& m : markers) {
    *m.field = m.fallback;
    // The word must be followed by a space, and find takes only the first occurrence, so in "{SIZE
    // 6}{SIZE 9}" the 6 wins.
    std::string opening = std::string("{") + m.word + " ";
    size_t at = d.find(opening);
    if (at == std::string_view::npos) continue;
    if (markerNumber(d, at + opening.size(), *m.field)) last = last == std::string_view::npos ? at : std::max(last, at);
  }
  size_t start = 0;
  if (last != std::string_view::npos) {
    // The visible text starts after the '}' that closes the latest valid marker. For example, in
    // "{COLOR 5}A{SIZE 8}B", SIZE at 10 is the latest, its '}' is at 17, so the text starts at 18
    // and is "B".
    size_t close = d.find('}', last);
    start = close == std::string_view::npos ? 0 : close + 1;
  }
  // The visible text runs only to the next '{', so "Text{X}" keeps "Text", and "{VMOVE 5", which
  // has no valid marker, keeps nothing.
  size_t end = d.find('{', start);
  l.strippedDescription = std::string(d.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

Tournament readTrn(ByteView bytes, std::string_view filename) {
  if (bytes.size() < kTrnMinSize) throw FormatError("TRN: file too small");
  ByteReader r(bytes);
  Tournament t;
  t.filename = std::string(filename);
  t.enemyCount = r.u16();
  if (t.enemyCount < 1 || t.enemyCount > kTrnMaxEnemies) throw FormatError("TRN: bad enemy count");
  t.unknownB = r.u16();
  int32_t victoryOffset = r.i32();
  t.bkName = r.fixedStr(14);
  t.winningsMultiplier = r.f32();
  t.unknownA = r.i32();
  t.registrationFee = r.i32();
  t.assumedInitialValue = r.i32();
  t.tournamentId = r.i32();

  // Offsets are absolute: a negative one is as far outside the file as its unsigned value.
  std::vector<size_t> offsets(size_t(t.enemyCount) + 1);
  r.seek(kTrnOffsetTable);
  for (auto& o : offsets) o = size_t(r.u32());
  t.enemies.resize(t.enemyCount);
  for (size_t i = 0; i < t.enemies.size(); ++i) {
    r.seek(offsets[i]);
    t.enemies[i].loadTrnPilot(r);
  }

  r.seek(offsets.back());
  for (auto& l : t.locales) l.logo = readSprite(r);
  t.palette.loadRange(r, kTrnPaletteFirst, kTrnPaletteCount);
  uint16_t n = r.u16();
  if (n > 0) t.picFile = r.fixedStr(n);
  for (auto& l : t.locales) {
    l.title = fromCodePage(r.paddedStr());
    l.description = fromCodePage(r.paddedStr());
  }
  // The reader must stand exactly at the stored offset. A negative value is rejected first, so the
  // cast only ever widens a non-negative one.
  if (victoryOffset < 0 || r.pos() != size_t(uint32_t(victoryOffset)))
    throw FormatError("TRN: victory text offset mismatch");
  for (auto& l : t.locales)
    for (auto& group : l.endTexts)
      for (auto& s : group) s = fromCodePage(r.paddedStr());
  for (auto& l : t.locales) parseMarkup(l);
  return t;
}

std::vector<uint8_t> writeTrn(const Tournament& t) {
  if (t.enemies.empty() || t.enemies.size() > size_t(kTrnMaxEnemies)) throw FormatError("TRN: bad enemy count");
  const size_t enemies = t.enemies.size();
  ByteWriter body;  // everything after the offset table
  // With 3 enemies, the body starts at 300 + 4 * 4 = 316, which is the first pilot offset.
  const size_t bodyStart = kTrnOffsetTable + 4 * (enemies + 1);
  std::vector<uint32_t> offsets;
  for (const auto& p : t.enemies) {
    offsets.push_back(uint32_t(bodyStart + body.pos()));
    p.saveTrnPilot(body);
  }
  offsets.push_back(uint32_t(bodyStart + body.pos()));
  for (const auto& l : t.locales) writeSprite(body, l.logo);
  t.palette.saveRange(body, kTrnPaletteFirst, kTrnPaletteCount);
  if (t.picFile.empty()) {
    body.u16(0);
  } else {
    // The stored length counts one byte past the name and must fit in u16; for example, an 11-byte
    // name stores 12.
    if (t.picFile.size() >= 65535) throw FormatError("String too long (" + std::to_string(t.picFile.size() + 1) + " >= 65535)");
    body.u16(uint16_t(t.picFile.size() + 1));
    body.fixedStr(t.picFile, t.picFile.size() + 1);
  }
  for (const auto& l : t.locales) {
    body.paddedStr(toCodePage(l.title));
    body.paddedStr(toCodePage(l.description));
  }
  const size_t victoryOffset = bodyStart + body.pos();
  for (const auto& l : t.locales)
    for (const auto& group : l.endTexts)
      for (const auto& s : group) body.paddedStr(toCodePage(s));
  // The limit comes from victoryOffset being written as a signed 32-bit value.
  if (bodyStart + body.pos() > size_t(INT32_MAX)) throw FormatError("TRN: too big to store");

  // Ten locales of 110 end texts alone keep the file above the minimum size.
  ByteWriter w(bodyStart + body.pos());
  w.u16(uint16_t(enemies));
  w.u16(t.unknownB);
  w.i32(int32_t(victoryOffset));
  w.fixedStr(t.bkName, 14);
  w.f32(t.winningsMultiplier);
  w.i32(t.unknownA);
  w.i32(t.registrationFee);
  w.i32(t.assumedInitialValue);
  w.i32(t.tournamentId);
  w.fill(0, kTrnOffsetTable - w.pos());
  for (uint32_t o : offsets) w.u32(o);
  w.bytes(body.toBytes());
  return w.toBytes();
}

TrnLocale localizedTournament(const Tournament& t, const TrnTextFunction& trnText) {
  const TrnLocale& en = t.locales[0];
  const TrnLocale& de = t.locales[1];
  TrnLocale out = en;
  out.title = trnText(en.title, de.title);
  for (size_t g = 0; g < out.endTexts.size(); ++g)
    for (size_t k = 0; k < out.endTexts[g].size(); ++k) out.endTexts[g][k] = trnText(en.endTexts[g][k], de.endTexts[g][k]);
  std::string description = trnText(en.description, de.description);
  if (description != en.description) {
    out.description = std::move(description);
    bool markup = false;
    // Markup is assumed only for '{' followed by an upper-case letter, so "x{y} " is shown whole
    // and keeps locale 0's desc fields instead of resetting them.
    for (size_t i = 0; i + 1 < out.description.size() && !markup; ++i)
      markup = out.description[i] == '{' && out.description[i + 1] >= 'A' && out.description[i + 1] <= 'Z';
    if (markup) parseMarkup(out);
    else out.strippedDescription = out.description;
  }
  return out;
}

}  // namespace icx::formats
