#pragma once
// The 428-byte pilot record shared by tournament files (scrambled, with quotes) and save files
// (the 43-byte player part alone, or the whole record).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"
#include "formats/palette.h"
#include "formats/sprite.h"

namespace icx::formats {

inline constexpr size_t kPilotPlayerSize = 43;
inline constexpr size_t kPilotRecordSize = 428;
inline constexpr uint32_t kTrnPilotKey = 200;
inline constexpr int kPilotQuotes = 10;
inline constexpr int kPilotPaletteEntries = 48;

// Texts are UTF-8 in memory; `name`, `trnDesc` and the quotes are code page 437 in the file.
// Bit fields hold at most their width when written (higher bits are dropped).
struct Pilot {
  uint32_t unknownA = 0;
  std::string name;  // 18-byte field: at most 17 characters are written
  uint16_t wins = 0;
  uint16_t losses = 0;
  uint8_t rank = 0;
  uint8_t harId = 0;
  uint8_t armPower = 0, legPower = 0, armSpeed = 0;          // 5 bits each
  uint8_t legSpeed = 0, armor = 0, stunResistance = 0;       // 5 bits each
  uint8_t agility = 0, power = 0;                            // 7 bits each
  uint8_t endurance = 0;                                     // 7 bits
  uint16_t offense = 0;
  uint16_t defense = 0;
  int32_t money = 0;
  uint8_t color3 = 0, color2 = 0, color1 = 0;

  std::string trnName;   // 13-byte file name, kept as stored
  std::string trnDesc;   // 31 bytes
  std::string trnImage;  // 13-byte file name, kept as stored
  float trnRankMoney = 0;
  float trnWinningsMult = 0;
  uint8_t pilotId = 0;
  uint8_t unknownK = 0;
  uint16_t forceArena = 0;
  uint8_t difficulty = 0;  // 2 bits
  std::array<uint8_t, 2> unkBlockB{};
  uint8_t movement = 0;
  std::array<uint8_t, 6> unkBlockC{};
  std::array<uint8_t, 11> enhancements{};
  bool secret = false;
  bool onlyFightOnce = false;
  uint8_t reqRank = 0, reqMaxRank = 0;
  uint8_t reqFighter = 0;  // 5 bits
  uint8_t reqEnemy = 0;
  uint8_t reqDifficulty = 0;  // 4 bits
  uint8_t reqVitality = 0, reqAccuracy = 0, reqAvgDmg = 0;  // 7 bits each
  bool reqScrap = false;
  bool reqDestroy = false;
  uint8_t attNormal = 0, attHyper = 0, attJump = 0, attDef = 0, attSniper = 0;  // 7 bits each
  std::array<uint8_t, 4> unkBlockD{};
  int16_t apClose = 0, apThrow = 0, apSpecial = 0, apJump = 0, apHigh = 0, apLow = 0, apMiddle = 0;
  int16_t prefJump = 0, prefFwd = 0, prefBack = 0;
  uint32_t unknownE = 0;
  float learning = 0;
  float forget = 0;
  int16_t sound1 = 0, sound2 = 0, sound3 = 0;
  std::array<uint8_t, 8> unkBlockF{};
  uint16_t enemiesIncUnranked = 0;
  uint16_t enemiesExUnranked = 0;
  uint16_t unkDA = 0;
  uint32_t harTrades = 0;
  uint32_t winnings = 0;
  uint32_t totalValue = 0;
  int16_t currentHealth = 0;
  int16_t maximumHealth = 0;
  float unkFB = 0;
  Palette palette;  // entries 0 … 47: the robot's colour ramps (6-bit in the file)
  uint16_t isPlayer = 0;
  uint16_t photoId = 0;  // 10 bits

  // In memory only.
  std::array<std::string, kPilotQuotes> quotes;
  uint16_t sex = 0;  // 0 male, 1 female (from the photo)
  std::optional<Sprite> photo;

  // The 43-byte player part (name … color1).
  void loadPlayer(ByteReader& r);
  void savePlayer(ByteWriter& w) const;
  // The 428-byte record.
  void loadFull(ByteReader& r);
  void saveFull(ByteWriter& w) const;
  // A tournament enemy: the record scrambled with key 200, then 10 padded quotes (code page 437).
  void loadTrnPilot(ByteReader& r);
  void saveTrnPilot(ByteWriter& w) const;
  // Values throughout (the photo's pixels are shared and never modified), so a copy is deep.
  Pilot clone() const { return *this; }

  bool operator==(const Pilot&) const = default;
};

}  // namespace icx::formats
