/*
 * Turns a parsed pilot record into ordered JSON, grouping the flat fields into nested objects such
 * as stats, requirements, attitude and preferences. With playerOnly, the output stops after the
 * colours; the pilot format asks for this when the data is the 43-byte player part. Otherwise the
 * tournament fields, health, palette and quotes follow. Keys come out in the order they are set,
 * because ordered_json keeps insertion order.
 */
#pragma once
// A pilot record as JSON (shared by the pilot and TRN formats).
#include <nlohmann/json.hpp>

#include "formats/pilot.h"
#include "formats/text.h"

namespace icxtool {

// playerOnly defaults to false, which produces the whole record.
inline nlohmann::ordered_json pilotJson(const icx::formats::Pilot& p, bool playerOnly = false) {
  using icx::formats::sanitizeUtf8;
  nlohmann::ordered_json j;
  j["name"] = p.name;
  j["wins"] = p.wins;
  j["losses"] = p.losses;
  j["rank"] = p.rank;
  j["harId"] = p.harId;
  j["stats"] = {{"armPower", p.armPower}, {"legPower", p.legPower}, {"armSpeed", p.armSpeed},
                {"legSpeed", p.legSpeed}, {"armor", p.armor},       {"stunResistance", p.stunResistance},
                {"agility", p.agility},   {"power", p.power},       {"endurance", p.endurance}};
  j["offense"] = p.offense;
  j["defense"] = p.defense;
  j["money"] = p.money;
  j["colors"] = {p.color1, p.color2, p.color3};
  // Every field set below this point, palette and quotes included, is left out of a player-only
  // dump.
  if (playerOnly) return j;
  // trnName and trnImage go through sanitizeUtf8, because nlohmann's dump throws on invalid UTF-8
  // by default. trnDesc is stored as it stands.
  j["trnName"] = sanitizeUtf8(p.trnName);
  j["trnDesc"] = p.trnDesc;
  j["trnImage"] = sanitizeUtf8(p.trnImage);
  j["trnRankMoney"] = p.trnRankMoney;
  j["trnWinningsMult"] = p.trnWinningsMult;
  j["pilotId"] = p.pilotId;
  j["forceArena"] = p.forceArena;
  j["difficulty"] = p.difficulty;
  j["movement"] = p.movement;
  j["enhancements"] = p.enhancements;
  j["secret"] = p.secret;
  j["onlyFightOnce"] = p.onlyFightOnce;
  j["requirements"] = {{"rank", p.reqRank},         {"maxRank", p.reqMaxRank},   {"fighter", p.reqFighter},
                       {"enemy", p.reqEnemy},       {"difficulty", p.reqDifficulty}, {"vitality", p.reqVitality},
                       {"accuracy", p.reqAccuracy}, {"avgDmg", p.reqAvgDmg},     {"scrap", p.reqScrap},
                       {"destroy", p.reqDestroy}};
  j["attitude"] = {{"normal", p.attNormal}, {"hyper", p.attHyper}, {"jump", p.attJump}, {"def", p.attDef},
                   {"sniper", p.attSniper}};
  j["preferences"] = {{"apClose", p.apClose}, {"apThrow", p.apThrow}, {"apSpecial", p.apSpecial},
                      {"apJump", p.apJump},   {"apHigh", p.apHigh},   {"apLow", p.apLow},
                      {"apMiddle", p.apMiddle}, {"prefJump", p.prefJump}, {"prefFwd", p.prefFwd},
                      {"prefBack", p.prefBack}};
  j["learning"] = p.learning;
  j["forget"] = p.forget;
  j["sounds"] = {p.sound1, p.sound2, p.sound3};
  j["enemiesIncUnranked"] = p.enemiesIncUnranked;
  j["enemiesExUnranked"] = p.enemiesExUnranked;
  j["harTrades"] = p.harTrades;
  j["winnings"] = p.winnings;
  j["totalValue"] = p.totalValue;
  // Health is written as the pair [current, maximum].
  j["health"] = {p.currentHealth, p.maximumHealth};
  j["isPlayer"] = p.isPlayer;
  j["photoId"] = p.photoId;
  auto& pal = j["palette"] = nlohmann::ordered_json::array();
  // The palette has kPilotPaletteEntries entries, each written as r, g, b.
  for (int i = 0; i < icx::formats::kPilotPaletteEntries; ++i) pal.push_back({p.palette.r(i), p.palette.g(i), p.palette.b(i)});
  // The quotes key appears only when at least one quote is non-empty, so a pilot whose quotes are
  // all blank has no quotes key at all.
  bool anyQuote = false;
  for (const auto& q : p.quotes) anyQuote = anyQuote || !q.empty();
  if (anyQuote) j["quotes"] = p.quotes;
  return j;
}

}  // namespace icxtool
