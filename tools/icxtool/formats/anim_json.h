#pragma once
// The parsed frames and tags of an animation string as JSON (shared by the BK, AF and anim formats
// and the `anim` subcommand).
#include <nlohmann/json.hpp>
#include <string>

#include "formats/anim_script.h"

namespace icxtool {

inline nlohmann::ordered_json animJson(const std::string& text) {
  using namespace icx::formats;
  AnimationScript s = parseAnimation(text);
  nlohmann::ordered_json j;
  j["source"] = s.source;
  j["totalTicks"] = s.totalTicks;
  auto& frames = j["frames"] = nlohmann::ordered_json::array();
  for (int i = 0; i < s.frameCount(); ++i) {
    const auto& f = s.frames[size_t(i)];
    nlohmann::ordered_json fj;
    fj["start"] = s.starts[size_t(i)];
    fj["sprite"] = std::string(1, char('A' + f.sprite));
    fj["ticks"] = f.tickLen;
    auto& tags = fj["tags"] = nlohmann::ordered_json::array();
    for (const auto& t : f.tags) {
      if (t.key == INVALID) tags.push_back({{"invalid", std::string(1, char(t.value))}});
      else if (t.hasNumber) tags.push_back({{tagInfo(t.key).name, t.value}});
      else tags.push_back(tagInfo(t.key).name);
    }
    frames.push_back(fj);
  }
  return j;
}

}  // namespace icxtool
