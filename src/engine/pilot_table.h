#pragma once
// The eleven classic pilots' fight statistics and looks (index = pilot id; names are texts 20 + id).
// Mod pilots bring the same fields; an id that is neither falls back to row 0.
#include <array>

#include "formats/pilot.h"

namespace icx::engine {

struct PilotRow {
  const char* name;
  int power, agility, endurance;
  int color1, color2, color3;
  int sex;  // 1 female
};

inline constexpr std::array<PilotRow, 11> kPilotTable = {{
    {"DEDAROD", 5, 16, 9, 5, 11, 8, 1},
    {"STEFFAN", 13, 9, 8, 10, 15, 7, 0},
    {"MILANO", 7, 20, 4, 11, 12, 7, 0},
    {"CHRISTIAN", 9, 7, 15, 8, 15, 6, 0},
    {"SHIRRO", 20, 1, 8, 4, 7, 14, 0},
    {"JEAN-PAUL", 9, 10, 11, 1, 7, 6, 0},
    {"IBRAHIM", 10, 1, 20, 8, 6, 14, 0},
    {"ANGEL", 7, 10, 13, 0, 15, 7, 1},
    {"COSSETTE", 14, 8, 8, 0, 8, 2, 1},
    {"RAVEN", 14, 4, 12, 9, 10, 4, 0},
    {"DERUVURIV", 16, 15, 16, 5, 1, 15, 0},
}};

// A pilot record with the table's statistics and colours for pilot `id` (row 0 for an unknown id).
inline formats::Pilot classicPilot(int id) {
  const PilotRow& row = kPilotTable[id >= 0 && id < int(kPilotTable.size()) ? size_t(id) : 0];
  formats::Pilot p;
  p.name = row.name;
  p.pilotId = uint8_t(id >= 0 && id < int(kPilotTable.size()) ? id : 0);
  p.power = uint8_t(row.power);
  p.agility = uint8_t(row.agility);
  p.endurance = uint8_t(row.endurance);
  p.color1 = uint8_t(row.color1);
  p.color2 = uint8_t(row.color2);
  p.color3 = uint8_t(row.color3);
  return p;
}

}  // namespace icx::engine
