// ENGLISH.DAT and GERMAN.DAT text tables: by their names whatever their size (a table too short for a
// directory holds no texts), and by their directory under other names.
#include <string>

#include "format.h"
#include "formats/text_table.h"

using namespace icx::formats;

namespace {

// The first entry's offset is where the texts begin: right after the directory, so a multiple of 36
// inside the file.
bool sniffTexts(icxtool::Data d) {
  if (d.size() < 2 * kTextEntrySize) return false;
  uint32_t first = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
  return first >= 2 * kTextEntrySize && first < d.size() && first % kTextEntrySize == 0;
}

std::string checkTexts(icxtool::Data d) {
  auto texts = parseTextTable(d);
  size_t empty = 0;
  for (const auto& t : texts) empty += t.empty();
  return "text table, " + std::to_string(texts.size()) + " texts (" + std::to_string(empty) + " empty)";
}

nlohmann::ordered_json dumpTexts(icxtool::Data d) {
  auto texts = parseTextTable(d);
  nlohmann::ordered_json j;
  j["format"] = "texts";
  j["count"] = texts.size();
  j["texts"] = texts;
  return j;
}

}  // namespace

ICXTOOL_FORMAT(texts, {"texts", "text table (ENGLISH.DAT, GERMAN.DAT)", {"english.dat", "german.dat"}, sniffTexts, checkTexts, dumpTexts});
