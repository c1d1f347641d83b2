/*
 * Builds match rules from the settings record by copying each advanced and gameplay value across,
 * casting knockDown to the KnockDown enum and always setting sim to false; fields it does not set
 * keep their MatchSettings{} values.
 */
#include "game/match_settings.h"

namespace icx::game {

MatchSettings matchSettingsReset(const Settings& s) {
  MatchSettings m;
  m.throwRange = s.advanced.throwRange;
  m.hitPause = s.advanced.hitPause;
  m.blockDamage = s.advanced.blockDamage;
  m.vitality = s.advanced.vitality;
  m.jumpHeight = s.advanced.jumpHeight;
  m.knockDown = KnockDown(s.advanced.knockDown);  // stored 0..3
  m.rehit = s.advanced.rehitMode;
  m.defensiveThrows = s.advanced.defensiveThrows;
  m.power1 = s.gameplay.power1;
  m.power2 = s.gameplay.power2;
  m.hazards = s.gameplay.hazards;
  m.rounds = s.gameplay.rounds;
  m.fightMode = s.gameplay.fightMode;
  m.sim = false;
  return m;
}

}  // namespace icx::game
