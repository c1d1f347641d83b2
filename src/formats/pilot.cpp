/*
 * Loads and saves pilot records. The full record wraps the player part, with its packed stat
 * words, in tournament text, requirements, attitudes and a palette; the tournament form scrambles
 * that record and follows it with padded quote strings. The player and full loads check the
 * remaining size before changing any field, and loadTrnPilot parses into a copy. Bit fields are
 * unpacked with bits and repacked with field, which masks each value to its width, so out-of-range
 * values lose their high bits on save.
 */
#include "formats/pilot.h"

#include <vector>

#include "formats/codepage.h"
#include "formats/scramble.h"

namespace icx::formats {

namespace {

// Copies the next N bytes of the reader into a fixed-size array.
template <size_t N>
void readBlock(ByteReader& r, std::array<uint8_t, N>& out) {
  ByteView v = r.bytes(N);
  std::copy(v.begin(), v.end(), out.begin());
}

template <size_t N>
void writeBlock(ByteWriter& w, const std::array<uint8_t, N>& in) {
  w.bytes(in);
}

// bits(0x0421, 5, 5) takes bits 5 … 9 and gives 1; bits 0 … 4 and 10 … 14 of that word are also 1.
constexpr uint8_t bits(unsigned word, int shift, int width) { return uint8_t((word >> shift) & ((1u << width) - 1)); }
// The value is masked before shifting, so field(40, 0, 5) stores 8.
constexpr unsigned field(unsigned value, int shift, int width) { return (value & ((1u << width) - 1)) << shift; }

}  // namespace

void Pilot::loadPlayer(ByteReader& r) {
  // Checked up front so that a short part fails before any field changes.
  if (r.remaining() < kPilotPlayerSize) throwReadPastEnd(kPilotPlayerSize, r.pos(), r.length());
  // The 18-byte name field is converted from the code page; savePlayer converts it back.
  name = fromCodePage(r.fixedStr(18));
  wins = r.u16();
  losses = r.u16();
  rank = r.u8();
  harId = r.u8();
  unsigned w = r.u16();
  armPower = bits(w, 0, 5);
  legPower = bits(w, 5, 5);
  armSpeed = bits(w, 10, 5);
  w = r.u16();
  legSpeed = bits(w, 0, 5);
  armor = bits(w, 5, 5);
  stunResistance = bits(w, 10, 5);
  w = r.u16();
  agility = bits(w, 0, 7);
  power = bits(w, 7, 7);
  // Only the low 7 bits of this byte are kept; the next byte is skipped and saved back as 0.
  endurance = bits(r.u8(), 0, 7);
  r.skip(1);
  offense = r.u16();
  defense = r.u16();
  money = r.i32();
  color3 = r.u8();
  color2 = r.u8();
  color1 = r.u8();
}

void Pilot::savePlayer(ByteWriter& w) const {
  w.fixedStr(toCodePage(name), 18);
  w.u16(wins);
  w.u16(losses);
  w.u8(rank);
  w.u8(harId);
  w.u16(uint16_t(field(armPower, 0, 5) | field(legPower, 5, 5) | field(armSpeed, 10, 5)));
  w.u16(uint16_t(field(legSpeed, 0, 5) | field(armor, 5, 5) | field(stunResistance, 10, 5)));
  w.u16(uint16_t(field(agility, 0, 7) | field(power, 7, 7)));
  w.u8(uint8_t(field(endurance, 0, 7)));
  w.u8(0);
  w.u16(offense);
  w.u16(defense);
  w.i32(money);
  w.u8(color3);
  w.u8(color2);
  w.u8(color1);
}

void Pilot::loadFull(ByteReader& r) {
  // Checked up front so that a short record fails before any field changes.
  if (r.remaining() < kPilotRecordSize) throwReadPastEnd(kPilotRecordSize, r.pos(), r.length());
  unknownA = r.u32();
  loadPlayer(r);
  // trnName and trnImage are kept without code-page conversion, unlike trnDesc.
  trnName = r.fixedStr(13);
  trnDesc = fromCodePage(r.fixedStr(31));
  trnImage = r.fixedStr(13);
  trnRankMoney = r.f32();
  trnWinningsMult = r.f32();
  // These 40 bytes are not kept; saveFull writes zeros in their place.
  r.skip(40);
  pilotId = r.u8();
  unknownK = r.u8();
  forceArena = r.u16();
  // Only bits 3 … 4 of this byte are kept, so the other bits are lost on save.
  difficulty = bits(r.u8(), 3, 2);
  readBlock(r, unkBlockB);
  movement = r.u8();
  readBlock(r, unkBlockC);
  readBlock(r, enhancements);
  r.skip(1);
  unsigned flags = r.u8();
  // Only flag bits 1 and 3 survive a load and save.
  secret = flags & 2;
  onlyFightOnce = flags & 8;
  r.skip(1);
  unsigned q = r.u16();
  reqRank = bits(q, 0, 8);
  reqMaxRank = bits(q, 8, 8);
  reqFighter = bits(r.u16(), 0, 5);
  q = r.u16();
  reqEnemy = bits(q, 0, 8);
  reqDifficulty = bits(q, 8, 4);
  q = r.u16();
  reqVitality = bits(q, 0, 7);
  reqAccuracy = bits(q, 7, 7);
  q = r.u16();
  reqAvgDmg = bits(q, 0, 7);
  reqScrap = bits(q, 7, 1);
  reqDestroy = bits(q, 8, 1);
  // attNormal sits in bits 4 … 10 of its word, unlike the other attitudes, which start at bit 0 or
  // 7.
  attNormal = bits(r.u16(), 4, 7);
  q = r.u16();
  attHyper = bits(q, 0, 7);
  attJump = bits(q, 7, 7);
  q = r.u16();
  attDef = bits(q, 0, 7);
  attSniper = bits(q, 7, 7);
  readBlock(r, unkBlockD);
  // Ten signed words in this fixed order; saveFull writes the same list in the same order.
  for (int16_t* v : {&apClose, &apThrow, &apSpecial, &apJump, &apHigh, &apLow, &apMiddle, &prefJump, &prefFwd, &prefBack})
    *v = r.i16();
  unknownE = r.u32();
  learning = r.f32();
  forget = r.f32();
  sound1 = r.i16();
  sound2 = r.i16();
  sound3 = r.i16();
  readBlock(r, unkBlockF);
  enemiesIncUnranked = r.u16();
  enemiesExUnranked = r.u16();
  unkDA = r.u16();
  harTrades = r.u32();
  winnings = r.u32();
  totalValue = r.u32();
  currentHealth = r.i16();
  maximumHealth = r.i16();
  unkFB = r.f32();
  r.skip(8);
  palette.loadRange(r, 0, kPilotPaletteEntries);
  isPlayer = r.u16();
  // Only the low 10 bits are kept, so a stored 1025 reads as 1.
  photoId = uint16_t(r.u16() & 0x3FF);
}

void Pilot::saveFull(ByteWriter& w) const {
  w.u32(unknownA);
  savePlayer(w);
  w.fixedStr(trnName, 13);
  w.fixedStr(toCodePage(trnDesc), 31);
  w.fixedStr(trnImage, 13);
  w.f32(trnRankMoney);
  w.f32(trnWinningsMult);
  w.fill(0, 40);
  w.u8(pilotId);
  w.u8(unknownK);
  w.u16(forceArena);
  w.u8(uint8_t(field(difficulty, 3, 2)));
  writeBlock(w, unkBlockB);
  w.u8(movement);
  writeBlock(w, unkBlockC);
  writeBlock(w, enhancements);
  w.u8(0);
  w.u8(uint8_t((secret ? 2 : 0) | (onlyFightOnce ? 8 : 0)));
  w.u8(0);
  w.u16(uint16_t(field(reqRank, 0, 8) | field(reqMaxRank, 8, 8)));
  w.u16(uint16_t(field(reqFighter, 0, 5)));
  w.u16(uint16_t(field(reqEnemy, 0, 8) | field(reqDifficulty, 8, 4)));
  w.u16(uint16_t(field(reqVitality, 0, 7) | field(reqAccuracy, 7, 7)));
  w.u16(uint16_t(field(reqAvgDmg, 0, 7) | field(reqScrap, 7, 1) | field(reqDestroy, 8, 1)));
  w.u16(uint16_t(field(attNormal, 4, 7)));
  w.u16(uint16_t(field(attHyper, 0, 7) | field(attJump, 7, 7)));
  w.u16(uint16_t(field(attDef, 0, 7) | field(attSniper, 7, 7)));
  writeBlock(w, unkBlockD);
  for (int16_t v : {apClose, apThrow, apSpecial, apJump, apHigh, apLow, apMiddle, prefJump, prefFwd, prefBack}) w.i16(v);
  w.u32(unknownE);
  w.f32(learning);
  w.f32(forget);
  w.i16(sound1);
  w.i16(sound2);
  w.i16(sound3);
  writeBlock(w, unkBlockF);
  w.u16(enemiesIncUnranked);
  w.u16(enemiesExUnranked);
  w.u16(unkDA);
  w.u32(harTrades);
  w.u32(winnings);
  w.u32(totalValue);
  w.i16(currentHealth);
  w.i16(maximumHealth);
  w.f32(unkFB);
  w.fill(0, 8);
  palette.saveRange(w, 0, kPilotPaletteEntries);
  w.u16(isPlayer);
  w.u16(uint16_t(photoId & 0x3FF));
}

void Pilot::loadTrnPilot(ByteReader& r) {
  // The whole scrambled record is taken first, so the outer reader moves exactly one record before
  // the quotes.
  ByteView stored = r.bytes(kPilotRecordSize);
  std::vector<uint8_t> plain(stored.begin(), stored.end());
  descramble(plain, kTrnPilotKey);
  ByteReader record(plain);
  Pilot p = *this;  // a failure below leaves this pilot as it was
  p.loadFull(record);
  // Quotes follow the record in the outer stream; *this is assigned only after all of them are
  // read.
  for (auto& q : p.quotes) q = fromCodePage(r.paddedStr());
  *this = std::move(p);
}

void Pilot::saveTrnPilot(ByteWriter& w) const {
  ByteWriter record(kPilotRecordSize);
  // The record is built in its own buffer so it can be scrambled as one block with the key
  // loadTrnPilot uses to descramble it.
  saveFull(record);
  std::vector<uint8_t> bytes = record.toBytes();
  scramble(bytes, kTrnPilotKey);
  // Quotes first, so a quote too long to store fails before anything is written.
  ByteWriter quoteBytes(256);
  for (const auto& q : quotes) quoteBytes.paddedStr(toCodePage(q));
  w.bytes(bytes);
  w.bytes(quoteBytes.toBytes());
}

}  // namespace icx::formats
