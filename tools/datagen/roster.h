#pragma once
// The robots of the set, by id: robot N is FIGHTR<N>.AF, described in
// content/robots/fightr<N>_<name in lower case>.txt (whose "robot" and "id" lines must agree), and
// named by text 31 + N. Every list of the robots is read from here.
#include <string>

namespace icx::datagen {

inline constexpr int kRobotCount = 11;
inline constexpr const char* kRobotNames[kRobotCount] = {"DEZADU",  "SHADOW",   "THORN", "PYROS",    "ELECTRA", "KATANA",
                                                         "SHREDDER", "FLAIL", "ZODOVUDU", "CHRONOS", "DEZU"};

// The content path of robot `id`'s description (0 ≤ id < kRobotCount).
inline std::string robotContentPath(int id) {
  std::string name = kRobotNames[id];
  for (char& c : name) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return "robots/fightr" + std::to_string(id) + "_" + name + ".txt";
}

}  // namespace icx::datagen
