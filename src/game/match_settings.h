#pragma once
// The match rules as the settings record gives them.
#include "engine/match_settings.h"
#include "settings/settings.h"

namespace icx::game {

using engine::FightStats;
using engine::KnockDown;
using engine::MatchSettings;

// From the settings record.
MatchSettings matchSettingsReset(const Settings& s);
// The fixed defaults.
inline MatchSettings matchSettingsDefaults() { return MatchSettings{}; }

}  // namespace icx::game
