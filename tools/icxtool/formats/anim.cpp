// Animation strings: a text file with one string per line (".anim").
#include <sstream>
#include <string>

#include "format.h"
#include "formats/anim_json.h"

namespace {

// Splits on '\n' and drops one trailing '\r' per line. Empty lines are kept, but nothing follows a
// final newline. For example, "a\n\nb" gives three lines and "a\n" gives one.
std::vector<std::string> lines(icxtool::Data d) {
  std::vector<std::string> out;
  std::string cur;
  for (uint8_t c : d) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      out.push_back(cur), cur.clear();
    } else {
      cur += char(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string checkAnim(icxtool::Data d) {
  size_t n = 0, frames = 0;
  // Every line, empty ones included, is parsed and counted, and any parse error aborts the check.
  for (const auto& l : lines(d)) frames += icx::formats::parseAnimation(l).frames.size(), ++n;
  return "animation strings: " + std::to_string(n) + " strings, " + std::to_string(frames) + " frames";
}

nlohmann::ordered_json dumpAnim(icxtool::Data d) {
  nlohmann::ordered_json j;
  j["format"] = "anim";
  auto& a = j["strings"] = nlohmann::ordered_json::array();
  for (const auto& l : lines(d)) a.push_back(icxtool::animJson(l));
  return j;
}

}  // namespace

ICXTOOL_FORMAT(anim, {"anim", "animation strings, one per line", {".anim"}, nullptr, checkAnim, dumpAnim});
