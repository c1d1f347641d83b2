/*
 * Builds the pilot, photo and tournament fixtures. samplePilot sets every field, drawing the
 * seed-dependent ones from a small hash so different seeds give different records.
 * sampleTournament reuses samplePilot for its enemies, builds two locales with pattern-sprite
 * logos and texts, and runs parseMarkup on every locale last, after all their texts are set.
 */
#include "formats/testing/text_fixtures.h"

#include <string>

#include "formats/testing/game_fixtures.h"

namespace icx::formats::testing {

Pilot samplePilot(uint32_t seed) {
  Pilot p;
  // Hashes the seed with key k and masks the result to the field's width. With seed 1 and k 1 the
  // sum is 0x9E3817E8, so wins is 0x17E8 = 6120.
  auto v = [&](uint32_t k, uint32_t mask) { return (seed * 2654435761u + k * 40503u) & mask; };
  p.unknownA = 0xA1B2C3D4u ^ seed;
  p.name = "P\u00DCLOT " + std::to_string(seed);
  p.wins = uint16_t(v(1, 0xFFFF));
  p.losses = uint16_t(v(2, 0xFFFF));
  p.rank = uint8_t(v(3, 0xFF));
  p.harId = uint8_t(seed % 11);
  p.armPower = 31;
  p.legPower = uint8_t(v(4, 31));
  p.armSpeed = 17;
  p.legSpeed = uint8_t(v(5, 31));
  p.armor = 30;
  p.stunResistance = 31;
  p.agility = 127;
  p.power = uint8_t(v(6, 127));
  p.endurance = 99;
  p.offense = 200;
  p.defense = 150;
  // Negative and different for each seed: seed 2 gives −12347.
  p.money = -12345 - int32_t(seed);
  p.color3 = 3;
  p.color2 = 7;
  p.color1 = 16;
  p.trnName = "NORTH_AM.TRN";
  p.trnDesc = "NORTH AMERICAN CIRCUIT \u00E9";
  p.trnImage = "NORTH_AM.PIC";
  p.trnRankMoney = 1.5f;
  p.trnWinningsMult = 0.25f + float(seed);
  p.pilotId = uint8_t(v(7, 0xFF));
  p.unknownK = 0x5A;
  p.forceArena = 3;
  p.difficulty = 3;
  p.unkBlockB = {1, 2};
  p.movement = 4;
  p.unkBlockC = {9, 8, 7, 6, 5, uint8_t(seed)};
  for (size_t i = 0; i < p.enhancements.size(); ++i) p.enhancements[i] = uint8_t(i % 4);
  // Secret on even seeds, reqDestroy only when the seed is a multiple of 3, so a run over seeds
  // covers both states of each flag.
  p.secret = seed % 2 == 0;
  p.onlyFightOnce = true;
  p.reqRank = 12;
  p.reqMaxRank = 250;
  p.reqFighter = 31;
  p.reqEnemy = 7;
  p.reqDifficulty = 15;
  p.reqVitality = 127;
  p.reqAccuracy = 64;
  p.reqAvgDmg = 100;
  p.reqScrap = true;
  p.reqDestroy = seed % 3 == 0;
  p.attNormal = 127;
  p.attHyper = 1;
  p.attJump = 127;
  p.attDef = 50;
  p.attSniper = 77;
  p.unkBlockD = {0xDE, 0xAD, 0xBE, 0xEF};
  p.apClose = -1;
  p.apThrow = 300;
  p.apSpecial = -300;
  p.apJump = 5;
  p.apHigh = 6;
  p.apLow = 7;
  p.apMiddle = 8;
  p.prefJump = 9;
  p.prefFwd = -10;
  p.prefBack = 11;
  p.unknownE = 0xFEEDFACEu;
  p.learning = 0.75f;
  p.forget = 0.125f;
  p.sound1 = 10;
  p.sound2 = -20;
  p.sound3 = 30;
  p.unkBlockF = {1, 1, 2, 3, 5, 8, 13, 21};
  p.enemiesIncUnranked = 16;
  p.enemiesExUnranked = 14;
  p.unkDA = 0x1234;
  p.harTrades = 2;
  p.winnings = 123456;
  p.totalValue = 654321;
  p.currentHealth = 180;
  p.maximumHealth = 200;
  p.unkFB = -2.5f;
  for (int i = 0; i < kPilotPaletteEntries; ++i)
    p.palette.set(i, expand6(uint8_t((i + seed) & 63)), expand6(uint8_t(i & 63)), expand6(uint8_t((63 - i) & 63)));
  p.isPlayer = 1;
  // Photo ids stay in 1000 … 1023.
  p.photoId = uint16_t(1000 + seed % 24);
  for (int i = 0; i < kPilotQuotes; ++i)
    p.quotes[size_t(i)] = i == 3 ? "" : "QUOTE " + std::to_string(i) + (i == 5 ? " \u00BFQU\u00C9?" : "");
  return p;
}

PicPhoto samplePhoto(uint16_t w, uint16_t h, uint32_t seed) {
  PicPhoto p;
  // Both the player flag and the sex alternate with the seed's parity.
  p.isPlayer = uint8_t(seed % 2);
  p.sex = uint16_t(seed % 2);
  for (int i = 0; i < kPicPaletteEntries; ++i)
    p.palette.set(i, expand6(uint8_t(i)), expand6(uint8_t((i * 3 + seed) & 63)), expand6(uint8_t(63 - i)));
  p.hasPhoto = 1;
  p.sprite = patternSprite(w, h, seed);
  return p;
}

Tournament sampleTournament(int enemies, uint32_t seed) {
  Tournament t;
  t.filename = "SAMPLE.TRN";
  t.enemyCount = uint16_t(enemies);
  t.unknownB = 0xBEEF;
  t.bkName = "katushai.bk";
  t.winningsMultiplier = 1.25f;
  t.unknownA = -7;
  t.registrationFee = 2000;
  t.assumedInitialValue = 15000;
  t.tournamentId = int32_t(seed % 5);
  t.picFile = "KATUSHAI.PIC";
  for (int i = 0; i < enemies; ++i) {
    // Seeds seed × 100 + i keep each enemy distinct. The player flag is cleared because
    // samplePilot sets it to 1.
    Pilot p = samplePilot(seed * 100 + uint32_t(i));
    p.isPlayer = 0;
    t.enemies.push_back(p);
  }
  for (int i = kTrnPaletteFirst; i < kTrnPaletteFirst + kTrnPaletteCount; ++i)
    t.palette.set(i, expand6(uint8_t(i & 63)), expand6(uint8_t((i + seed) & 63)), expand6(uint8_t(63 - (i & 63))));
  TrnLocale& en = t.locales[0];
  en.logo = patternSprite(30, 20, seed);
  en.title = "KATUSHAI CHALLENGE";
  en.description = "{WIDTH 308}\n{VMOVE 50}{SIZE 6}{COLOR 167}If you think you can win, sign up.";
  TrnLocale& de = t.locales[1];
  // Seed + 1 makes the German logo differ from the English one.
  de.logo = patternSprite(30, 20, seed + 1);
  de.title = "KATUSHAI-HERAUSFORDERUNG";
  de.description = "{WIDTH 300}{CENTER 1}Gr\u00FC\u00DFe aus M\u00FCnchen.";
  for (int g = 0; g < kTrnEndTextGroups; ++g)
    for (int k = 0; k < kTrnEndTextsPerGroup; ++k) {
      // In English, group 10 has its texts after index 2 empty; in German, every odd index is
      // empty.
      en.endTexts[size_t(g)][size_t(k)] = g == 10 && k > 2 ? "" : "END " + std::to_string(g) + "." + std::to_string(k);
      de.endTexts[size_t(g)][size_t(k)] = k % 2 ? "" : "ENDE " + std::to_string(g) + "." + std::to_string(k);
    }
  for (auto& l : t.locales) parseMarkup(l);
  return t;
}

}  // namespace icx::formats::testing
