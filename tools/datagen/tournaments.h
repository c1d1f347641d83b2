#pragma once
// The four tournaments (content/tournaments/*.txt) with their pilots' photos, and the checks the
// game's use of them needs: the description parser refuses what the game could not use, naming
// the file and line.
#include <string>
#include <string_view>
#include <vector>

#include "formats/trn.h"
#include "portraits.h"
#include "roster.h"

namespace icx::datagen {

// A fighting style: the pilot's computer-opponent fields (content/tournaments/styles.txt).
struct PilotStyle {
  uint8_t attNormal = 0, attHyper = 0, attJump = 0, attDef = 0, attSniper = 0;
  int16_t apClose = 0, apThrow = 0, apSpecial = 0, apJump = 0, apHigh = 0, apLow = 0, apMiddle = 0;
  int16_t prefJump = 0, prefFwd = 0, prefBack = 0;
  float learning = 0, forget = 0;
};
using StyleTable = std::map<std::string, PilotStyle, std::less<>>;
StyleTable parseStyles(std::string_view text, std::string_view file);

// The highest level of each upgrade per robot, in the order arm power, arm speed, leg power, leg
// speed, armour, stun resistance.
int upgradeMaximum(int robot, int upgrade);
// The pilot's `totalValue`: its upgrades' worth as the tournament economy counts it.
uint32_t upgradesValue(const formats::Pilot& p);

// A tournament description read against its photos: the TRN record as written (locales parsed).
// Throws std::runtime_error "{file}:{line}: …".
formats::Tournament parseTournament(std::string_view text, std::string_view file, const PicSource& pic,
                                    const StyleTable& styles);

struct TournamentSource {
  formats::Tournament trn;
  PicSource pic;
};
// NORTH_AM, KATUSHAI, WAR and WORLD, in that order.
std::vector<TournamentSource> tournamentSources();

// Why secret enemy `index` could never challenge the player, or "" when some fight result lets
// it: every requirement it sets must be reachable at once.
std::string unreachableChallenger(const formats::Tournament& t, size_t index);

// Why a locale's description would not show properly in the tournament choice (markup, colour,
// the text's box), or "".
std::string descriptionProblem(const formats::TrnLocale& locale);

}  // namespace icx::datagen
