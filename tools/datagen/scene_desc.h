#pragma once
// The readable descriptions of the scenes (content/scenes/*.txt): which file, its palettes as
// named ramps, its sound table, its texts and its animations (position, chances, damage, chains,
// strings, and which painter draws the sprites with what settings). Prose lines start with '#'.
//
//   bk ARENA1.BK                      the file (first statement)
//   include scenes/arena-slots.txt    the statements of another content file
//   id 16                             the file id
//   palette 1                         the following colours go to palette 1 (a copy of palette 0)
//   ramp 96 16 steel 101418 5a6878 c8d4e0    entries 96 … 111 through the colour stops
//   colour 207 text fff0c8            one entry
//   role 192 8 console                a name for entries that another ramp colours
//   sound 14 10                       sound table entry 14 = 10 (1 + a SOUNDS.DAT slot)
//   text caption "IN THE YEAR 3870"   a text for the painters
//   anim 6 at 160 40 play "A4-B4-"    an animation; more on lines that start with a blank:
//       chance 1000 damage 30 chain-hit 7 chain-nohit 8 reaction "..." variant "..." repeat 0
//       draw banner word=ROUND size=3 a painter and its settings
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene_paint.h"

namespace icx::datagen {

struct RampDesc {
  int palette = 0;
  int start = 0;
  int count = 0;
  std::string name;
  std::vector<paint::Rgb> stops;  // empty for a role (the entry keeps its colour)
  int line = 0;
};

struct AnimDesc {
  int id = 0;
  std::string source;  // the content path it was read from (descriptions may include others)
  int line = 0;
  int x = 0, y = 0;
  uint16_t chance = 0;  // the BK probability
  uint8_t damage = 0, chainHit = 0, chainNoHit = 0, repeat = 0;
  std::string reaction, play;
  std::vector<std::string> variants;
  std::string painter;
  std::map<std::string, std::string> params;

  bool has(const std::string& key) const { return params.count(key) != 0; }
  // A painter setting: the text, or the number (throws naming the line when it is not one).
  std::string text(const std::string& key, const std::string& fallback = "") const;
  int number(const std::string& key, int fallback) const;
};

struct SceneDesc {
  std::string source;  // the content path, for messages
  std::string bk;
  uint32_t fileId = 0;
  int paletteCount = 1;
  std::vector<RampDesc> ramps;
  std::array<int, 30> sounds{};  // 0 = no sound
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<AnimDesc> anims;

  const std::string& textOf(const std::string& key) const;  // throws when absent
  const AnimDesc* anim(int id) const;
  // "{source}:{line}: {what}" as a std::runtime_error.
  [[noreturn]] void fail(int line, const std::string& what) const;
};

// Throws std::runtime_error "{source}:{line}: {what}" at the first malformed line.
SceneDesc parseSceneDesc(std::string_view text, std::string_view source);

// Lines of the form "KIND ID NAME key=value …" (figures.txt); '#' starts a remark.
struct Record {
  int line = 0;
  std::string kind;
  int id = 0;
  std::string name;
  std::map<std::string, std::string> params;
  // The setting, or a std::runtime_error "{source}:{line}: no setting '{key}'".
  const std::string& get(const std::string& key) const;
  int number(const std::string& key) const;
  paint::Rgb colour(const std::string& key) const;
  std::string source;
};
std::vector<Record> parseRecords(std::string_view text, std::string_view source);

}  // namespace icx::datagen
