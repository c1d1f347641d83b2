/*
 * Tests the Pilot record in its three stored forms: the 43-byte player part, the 428-byte full
 * record and the scrambled tournament form followed by quotes. The first test round-trips sample
 * pilots through each form. The second builds a record byte by byte and checks where each field
 * and bit field lands, and which bits are dropped on writing. The last two check that a short
 * input throws and leaves the target pilot unchanged, and that a quote too long to store throws
 * before anything is written.
 */
#include "formats/pilot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "formats/testing/text_fixtures.h"

namespace icx::formats {
namespace {

using testing::samplePilot;
using Bytes = std::vector<uint8_t>;

// Serializes a pilot with saveFull, so a record can be compared byte for byte.
Bytes full(const Pilot& p) {
  ByteWriter w;
  p.saveFull(w);
  return w.toBytes();
}

// Only the fields of the 43-byte part.
Pilot playerPart(const Pilot& p) {
  Pilot q;
  q.name = p.name;
  q.wins = p.wins, q.losses = p.losses, q.rank = p.rank, q.harId = p.harId;
  q.armPower = p.armPower, q.legPower = p.legPower, q.armSpeed = p.armSpeed;
  q.legSpeed = p.legSpeed, q.armor = p.armor, q.stunResistance = p.stunResistance;
  q.agility = p.agility, q.power = p.power, q.endurance = p.endurance;
  q.offense = p.offense, q.defense = p.defense, q.money = p.money;
  q.color3 = p.color3, q.color2 = p.color2, q.color1 = p.color1;
  return q;
}

// Seeds 0, 1 and 6 give differently filled sample pilots.
TEST(Pilot, RoundTripsInAllThreeForms) {
  for (uint32_t seed : {0u, 1u, 6u}) {
    Pilot p = samplePilot(seed);
    // The full record carries no quotes, so the expected value for loadFull is the sample with its
    // quotes cleared; every other field of the sample must survive the record.
    Pilot noMemoryFields = p;
    noMemoryFields.quotes = {};

    ByteWriter wp;
    p.savePlayer(wp);
    ASSERT_EQ(wp.pos(), kPilotPlayerSize);
    Pilot a;
    auto playerBytes = wp.toBytes();
    ByteReader rp2(playerBytes);
    a.loadPlayer(rp2);
    EXPECT_EQ(a, playerPart(p));

    Bytes record = full(p);
    ASSERT_EQ(record.size(), kPilotRecordSize);
    Pilot b;
    ByteReader rf(record);
    b.loadFull(rf);
    EXPECT_EQ(b, noMemoryFields);
    // Writing the loaded pilot again must give the identical 428 bytes, so load and save agree on
    // every bit, including the dropped ones.
    EXPECT_EQ(full(b), record);

    ByteWriter wt;
    p.saveTrnPilot(wt);
    // Each byte i is stored XORed with the low byte of 200 + i: byte 0 with 200, byte 55 with 255,
    // byte 56 with 0 (256 wraps), so byte 56 is stored unchanged.
    Bytes trn = wt.toBytes();
    // The record part is the full record scrambled with key 200.
    for (size_t i = 0; i < kPilotRecordSize; ++i) ASSERT_EQ(uint8_t(trn[i] ^ uint8_t(200 + i)), record[i]) << i;
    Pilot c;
    ByteReader rt(trn);
    c.loadTrnPilot(rt);
    // Nothing is left over, so loadTrnPilot reads exactly the scrambled record and all ten quotes.
    EXPECT_EQ(rt.remaining(), 0u);
    EXPECT_EQ(c, p);
    // Changing a quote and a palette entry of the clone must leave the original equal to the
    // sample, which shows the copy shares no data.
    Pilot d = c.clone();
    d.quotes[0] = "changed";
    d.palette.set(0, 1, 2, 3);
    EXPECT_EQ(c, p);
  }
}

// Starts from an all-zero record and sets single bytes or little-endian words at known offsets,
// then checks the decoded fields.
TEST(Pilot, FieldsSitAtTheirOffsetsAndBits) {
  Bytes r(kPilotRecordSize, 0);
  auto put16 = [&](size_t at, uint16_t v) { r[at] = uint8_t(v), r[at + 1] = uint8_t(v >> 8); };
  std::memcpy(&r[4], "HER\x8E", 4);  // code page 437: A with diaeresis
  // Three 5-bit fields in one word: bits 0 to 4 are armPower, 5 to 9 legPower, 10 to 14 armSpeed.
  put16(28, uint16_t(31 << 10 | 1 << 5 | 2));   // armSpeed 31, legPower 1, armPower 2
  put16(30, uint16_t(0x8000 | 3 << 10 | 4 << 5 | 5));  // bit 15 is no field
  // Bits 0 to 6 are agility (127) and bits 7 to 13 are power (100).
  put16(32, uint16_t(100 << 7 | 127));
  r[34] = 0xFF;                                 // endurance keeps 7 bits
  r[35] = 0x77;                                 // reserved
  r[44] = 1, r[45] = 2, r[46] = 3;              // color3, color2, color1
  std::memcpy(&r[47], "WAR.TRN", 7);
  std::memcpy(&r[104], "\x00\x00\xC0\x3F", 4);  // trnRankMoney 1.5f
  // 0xFF >> 3 is 31, and 31 & 3 gives difficulty 3; it is written back as 3 << 3, which is the
  // 0x18 checked below.
  r[156] = 0xFF;                                // difficulty (byte >> 3) & 3
  r[166] = 9, r[176] = 10;                      // enhancements 0 and 10
  r[178] = 0x0A;                                // secret and onlyFightOnce
  // Little-endian, so byte 180 is 5 (reqRank) and byte 181 is 12 (reqMaxRank).
  put16(180, 0x0C05);                           // reqRank 5, reqMaxRank 12
  put16(184, 0x0F07);                           // reqEnemy 7, reqDifficulty 15
  // reqAvgDmg takes bits 0 to 6, reqScrap bit 7 and reqDestroy bit 8.
  put16(188, uint16_t(1 << 8 | 1 << 7 | 33));   // reqDestroy, reqScrap, reqAvgDmg 33
  // 0x07F0 >> 4 is 0x7F, so attNormal reads 127.
  put16(190, 0x07F0);                           // attNormal bits 4-10
  put16(194, uint16_t(9 << 7 | 8));             // attSniper 9, attDef 8
  put16(200, 0xFFFF);                           // apClose −1
  put16(218, 7);                                // prefBack
  put16(264, 180);                              // currentHealth
  // The palette spans 48 entries of 3 bytes from offset 280, which ends at 423; the 6-bit value 63
  // reads back as 255.
  r[280] = 63, r[281] = 32, r[423] = 1;         // palette entry 0 and entry 47's blue
  put16(424, 1);
  // Only the low 10 bits are kept, so photoId is 1023 and it is written back as 0x03FF, which
  // gives byte 427 the value 0x03.
  put16(426, 0xFFFF);                           // photoId keeps 10 bits
  Pilot p;
  ByteReader rd(r);
  p.loadFull(rd);
  EXPECT_EQ(p.name, "HER\u00C4");
  EXPECT_EQ(p.armPower, 2);
  EXPECT_EQ(p.legPower, 1);
  EXPECT_EQ(p.armSpeed, 31);
  EXPECT_EQ(p.legSpeed, 5);
  EXPECT_EQ(p.armor, 4);
  EXPECT_EQ(p.stunResistance, 3);
  EXPECT_EQ(p.agility, 127);
  EXPECT_EQ(p.power, 100);
  EXPECT_EQ(p.endurance, 127);
  EXPECT_EQ(p.color3, 1);
  EXPECT_EQ(p.color1, 3);
  EXPECT_EQ(p.trnName, "WAR.TRN");
  EXPECT_EQ(p.trnRankMoney, 1.5f);
  EXPECT_EQ(p.difficulty, 3);
  EXPECT_EQ(p.enhancements[0], 9);
  EXPECT_EQ(p.enhancements[10], 10);
  EXPECT_TRUE(p.secret);
  EXPECT_TRUE(p.onlyFightOnce);
  EXPECT_EQ(p.reqRank, 5);
  EXPECT_EQ(p.reqMaxRank, 12);
  EXPECT_EQ(p.reqEnemy, 7);
  EXPECT_EQ(p.reqDifficulty, 15);
  EXPECT_EQ(p.reqAvgDmg, 33);
  EXPECT_TRUE(p.reqScrap);
  EXPECT_TRUE(p.reqDestroy);
  EXPECT_EQ(p.attNormal, 127);
  EXPECT_EQ(p.attDef, 8);
  EXPECT_EQ(p.attSniper, 9);
  EXPECT_EQ(p.apClose, -1);
  EXPECT_EQ(p.prefBack, 7);
  EXPECT_EQ(p.currentHealth, 180);
  EXPECT_EQ(p.palette.r(0), 255);
  EXPECT_EQ(p.palette.g(0), expand6(32));
  EXPECT_EQ(p.palette.b(47), expand6(1));
  EXPECT_EQ(p.isPlayer, 1);
  EXPECT_EQ(p.photoId, 1023);

  // Written back: reserved bytes and the bits outside fields are 0.
  Bytes w = full(p);
  EXPECT_EQ(w[35], 0);
  // The word is rewritten as 3 << 10 | 4 << 5 | 5, which is 0x0C85, so its high byte is 0x0C.
  EXPECT_EQ(w[31], 0x0C);  // bit 15 of the leg/armour word dropped
  EXPECT_EQ(w[156], 0x18);
  EXPECT_EQ(w[178], 0x0A);
  EXPECT_EQ(w[427], 0x03);
  for (size_t i = 112; i < 152; ++i) EXPECT_EQ(w[i], 0) << i;
}

// Cuts one byte off a full record. The error text shows that the whole 428 bytes are requested as
// one read at offset 0, before any field is set, which is why q keeps its earlier value.
TEST(Pilot, ShortInputFailsAndChangesNothing) {
  Pilot p = samplePilot(3);
  Bytes record = full(p);
  record.pop_back();
  Pilot q = samplePilot(4);
  ByteReader r(record);
  try {
    q.loadFull(r);
    ADD_FAILURE() << "short record read";
  } catch (const RangeError& e) {
    EXPECT_STREQ(e.what(), "Read of 428 bytes at 0 past end of data (427)");
  }
  EXPECT_EQ(q, samplePilot(4));

  ByteWriter w;
  p.saveTrnPilot(w);
  Bytes trn = w.toBytes();
  // Losing three trailing bytes must also throw without changing q.
  trn.resize(trn.size() - 3);  // the last quote cut
  ByteReader rt(trn);
  EXPECT_THROW(q.loadTrnPilot(rt), RangeError);
  EXPECT_EQ(q, samplePilot(4));
}

// The oversized last quote must raise FormatError with the writer still at position 0, so the
// length check runs before any byte of the record is written.
TEST(Pilot, QuoteTooLongToStoreWritesNothing) {
  Pilot p = samplePilot(1);
  p.quotes[9] = std::string(70000, 'a');
  ByteWriter w;
  EXPECT_THROW(p.saveTrnPilot(w), FormatError);
  EXPECT_EQ(w.pos(), 0u);
}

}  // namespace
}  // namespace icx::formats
