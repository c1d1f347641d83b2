#pragma once
// AF robot files: the reader and writer (`AfRaw`), the run-time `AfFile` built from a raw record, and
// mod robots completed from FIGHTR0.AF.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/animation.h"
#include "formats/bk.h"
#include "formats/loaded_animation.h"

namespace icx::formats {

inline constexpr int kAfMoveSlots = 70;

struct AfMove {
  Animation animation;
  uint16_t aiFlags = 0;
  uint16_t posConstraint = 0;
  std::array<uint8_t, 8> unknown{};
  uint8_t playIfHit = 0;
  uint8_t category = 0;
  uint8_t blockDamage = 0;
  uint8_t blockStun = 0;
  uint8_t successorId = 0;
  uint8_t damageAmount = 0;
  uint8_t throwDuration = 0;
  uint8_t extraStringSelector = 0;
  uint8_t points = 0;  // units of kMovePointsUnit
  std::string moveString;  // 21-byte fixed string (20 characters when written)
  std::string footerString;
  bool operator==(const AfMove&) const = default;
};

struct AfRaw {
  uint16_t fighterId = 0;
  uint16_t execWindow = 10;
  uint32_t endurance = 0;
  uint8_t upwardsJumpFrameLimit = 0;
  uint16_t health = 0;
  double forwardSpeed = 0;  // pixels per tick (stored × 256)
  double reverseSpeed = 0;
  double jumpSpeed = 0;
  double fallSpeed = 0;
  uint8_t version1 = 50;
  uint8_t aiProjectileYThreshold = 0;
  std::array<std::optional<AfMove>, kAfMoveSlots> moves;
  SoundTable soundTable{};
  bool operator==(const AfRaw&) const = default;
};

AfRaw readAf(ByteView data, bool lenient = false);
// Speeds are stored as roundHalfUp(value × 256); errors carry "move {id}: ".
std::vector<uint8_t> writeAf(const AfRaw& af);

// The shared moves a mod robot takes from FIGHTR0.AF when it lacks them.
inline constexpr int kSharedMoves[] = {7, 8, 12, 13, 14, 55, 56, 57};
void completeModRobot(AfRaw& mod, const AfRaw& fighter0);

std::string robotFileName(int robot);  // "FIGHTR<n>.AF"

// A move's stored points count in units of 400.
inline constexpr int kMovePointsUnit = 400;
// Move 1 is drawn this many pixels higher than stored (its sprites and collision points).
inline constexpr int kRaisedMove = 1;
inline constexpr int kRaisedMoveLift = 60;
// Sound slots a loaded robot leaves empty: a robot file's own entries there are not played.
inline constexpr int kUnusedRobotSoundSlots[] = {25, 26, 27};

struct MoveRecord {
  int id = 0;
  LoadedAnimation ani;
  int posConstraints = 0;       // low 8 bits
  int posConstraintsFull = 0;
  int aiFlags = 0;
  int nextMove = 0;
  int successorId = 0;
  int category = 0;
  int points = 0;  // × kMovePointsUnit
  int blockDamage = 0;
  int blockStun = 0;
  int throwDuration = 0;
  int extraStringSelector = 0;
  int damage = 0;
  int stun = 0;
  std::string moveString;
  std::string footerString;
};

struct AfFile {
  int id = 0;
  uint32_t endurance = 0;
  int health = 0;
  double forwardSpeed = 0, reverseSpeed = 0, jumpSpeed = 0, fallSpeed = 0;
  int aiProjectileYThreshold = 0;
  std::string file;
  std::array<std::optional<MoveRecord>, kAfMoveSlots> moves;
  SoundTable soundTranslationTable{};

  const MoveRecord* move(int id) const {
    return id >= 0 && id < kAfMoveSlots && moves[size_t(id)] ? &*moves[size_t(id)] : nullptr;
  }
};

// The run-time record of the robot file `fileName` from its raw record.
AfFile makeAfFile(const AfRaw& raw, std::string_view fileName, const LogSink& log = {});

}  // namespace icx::formats
