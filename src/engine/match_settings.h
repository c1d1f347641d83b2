#pragma once
// The rules of the coming match and the statistics of the last fight.
#include <array>
#include <optional>
#include <string>

namespace icx::engine {

// Which hits knock a robot down; the numbers are the settings' stored values.
enum class KnockDown : int { NONE = 0, KICKS = 1, PUNCHES = 2, BOTH = 3 };

struct MatchSettings {
  int throwRange = 100;
  int hitPause = 4;
  int blockDamage = 0;
  int vitality = 100;
  int jumpHeight = 100;
  KnockDown knockDown = KnockDown::NONE;
  bool rehit = false;
  bool defensiveThrows = false;
  int power1 = 5;
  int power2 = 5;
  bool hazards = true;
  int rounds = 1;  // 0 one round, 1 best of 3, 2 best of 5, 3 best of 7
  int fightMode = 0;
  bool sim = false;  // a tournament fight started by the mechlab's SIM command
  bool operator==(const MatchSettings&) const = default;
};

struct FightStats {
  int winner = 0;
  int plugText = 0;
  std::string sold;
  int winnings = 0;
  int bonuses = 0;
  int repairCost = 0;
  int profit = 0;
  int hp = 0;
  int maxHp = 0;
  int finish = 0;
  std::optional<int> challenger;
  std::array<int, 2> hitsLanded{};
  std::array<double, 2> averageDamage{};
  std::array<int, 2> totalAttacks{};
  std::array<double, 2> hitMissRatio{};
  int arena = 0;
  bool operator==(const FightStats&) const = default;
};

}  // namespace icx::engine
