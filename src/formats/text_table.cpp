#include "formats/text_table.h"

#include <algorithm>
#include <map>

#include "formats/byte_writer.h"
#include "formats/codepage.h"
#include "formats/game_files.h"
#include "formats/log.h"
#include "formats/scramble.h"
#include "formats/utf8.h"

namespace icx::formats {

namespace {

// Bound on the bytes descrambled for one table, relative to its size: the entries of a well-formed table
// never overlap, so their lengths add up to less than the file.
constexpr size_t kOverlapFactor = 4;

void dropTrailingNewline(std::string& s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
}

struct ActiveTable {
  std::vector<std::string> texts;
  std::map<int, std::string> robotNames;
};

ActiveTable& active() {
  static ActiveTable t;
  return t;
}

constexpr const char* kDefaultRobotNames[4] = {"Glacier", "Tempest", "Helix", "Spectre"};

}  // namespace

std::vector<std::string> parseTextTable(ByteView data) {
  const size_t length = data.size();
  std::vector<size_t> offsets;
  for (size_t pos = 0; length - pos >= kTextEntrySize; pos += kTextEntrySize) {
    uint32_t off = uint32_t(data[pos]) | (uint32_t(data[pos + 1]) << 8) | (uint32_t(data[pos + 2]) << 16) |
                   (uint32_t(data[pos + 3]) << 24);
    if (off >= length) break;
    offsets.push_back(off);
  }
  std::vector<std::string> texts;
  texts.reserve(std::max(offsets.size(), kEnglishTextCount));
  const size_t budget = kOverlapFactor * length;
  size_t spent = 0;
  std::vector<uint8_t> buf;
  for (size_t i = 0; i < offsets.size(); ++i) {
    size_t start = offsets[i], end = i + 1 < offsets.size() ? offsets[i + 1] : length;
    if (end <= start) {
      texts.emplace_back();
      continue;
    }
    size_t len = end - start;
    spent += len;
    if (spent > budget) throw FormatError("Text table is damaged (its entries overlap)");
    buf.assign(data.begin() + ptrdiff_t(start), data.begin() + ptrdiff_t(end));
    descramble(buf, uint32_t(len));
    std::string s = fromCodePage(textUpToNul(buf));
    dropTrailingNewline(s);
    texts.push_back(std::move(s));
  }
  if (texts.size() == kGermanTextCount)
    for (int at : kGermanInsertions) texts.insert(texts.begin() + at, std::string());
  return texts;
}

std::vector<std::string> readTextTable(std::string_view fileName) { return parseTextTable(gameData().get(fileName)); }

std::vector<uint8_t> writeTextTable(const std::vector<std::string>& texts, const std::vector<std::string>& descriptions) {
  std::vector<std::string> stored;
  stored.reserve(texts.size());
  size_t total = kTextEntrySize * (texts.size() + 1);
  for (const auto& t : texts) {
    stored.push_back(toCodePage(t) + '\n' + '\0');
    total += stored.back().size();
  }
  if (total > UINT32_MAX) throw FormatError("Text table too big to store (" + std::to_string(total) + " bytes)");
  ByteWriter w(total);
  size_t at = kTextEntrySize * (texts.size() + 1);
  for (size_t i = 0; i <= texts.size(); ++i) {
    w.u32(uint32_t(at));
    w.fixedStr(i < descriptions.size() ? toCodePage(descriptions[i]) : std::string(), 32);
    if (i < texts.size()) at += stored[i].size();
  }
  for (auto& s : stored) {
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
    scramble(bytes, uint32_t(s.size()));
    w.bytes(bytes);
  }
  return w.toBytes();
}

void setTextTable(std::vector<std::string> texts) {
  auto& a = active();
  if (texts.size() <= size_t(kLastRobotNameText)) texts.resize(size_t(kLastRobotNameText) + 1);
  for (int k = 0; k < 4; ++k)
    if (texts[size_t(42 + k)].empty()) texts[size_t(42 + k)] = kDefaultRobotNames[k];
  for (const auto& [robot, name] : a.robotNames)
    if (kRobotNameText + robot <= kLastRobotNameText) texts[size_t(kRobotNameText + robot)] = name;
  a.texts = std::move(texts);
}

// A language change must not fail on a damaged table: it counts as missing, and the log says why.
static std::vector<std::string> tableOrNothing(std::string_view name) {
  if (!gameData().has(name)) return {};
  try {
    return readTextTable(name);
  } catch (const FormatError& e) {
    logLine("[engine] " + std::string(name) + ": " + e.what());
    return {};
  }
}

void buildTextTable(std::string_view code, const std::vector<std::string>* translated) {
  std::vector<std::string> english = tableOrNothing("ENGLISH.DAT");
  std::vector<std::string> tr;
  if (code == "de" && gameData().has("GERMAN.DAT")) {
    tr = tableOrNothing("GERMAN.DAT");
    if (translated) {
      if (tr.size() < translated->size()) tr.resize(translated->size());
      for (size_t i = 0; i < translated->size(); ++i)
        if (!(*translated)[i].empty()) tr[i] = (*translated)[i];
    }
  } else if (code != "en" && translated) {
    tr = *translated;
  }
  std::vector<std::string> table(std::max(english.size(), tr.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    std::string t = i < tr.size() ? tr[i] : std::string();
    dropTrailingNewline(t);
    table[i] = !t.empty() ? std::move(t) : i < english.size() ? english[i] : std::string();
  }
  setTextTable(std::move(table));
}

const std::string& text(int number) {
  static const std::string empty;
  const auto& t = active().texts;
  return number >= 0 && size_t(number) < t.size() ? t[size_t(number)] : empty;
}

size_t textCount() { return active().texts.size(); }

std::string robotName(int robot) {
  const auto& names = active().robotNames;
  if (auto it = names.find(robot); it != names.end()) return it->second;
  // Beyond robot 24, 31 + number is some other text, not a name.
  if (robot < 0 || kRobotNameText + robot > kLastRobotNameText) return {};
  return text(kRobotNameText + robot);
}

void setRobotName(int robot, std::string_view name) {
  if (robot < 0) return;
  std::string normalized;
  if (!name.empty()) {
    size_t pos = 0;
    nextCodePoint(name, pos);
    normalized = std::string(name.substr(0, pos)) + lowerCase(name.substr(pos));
  }
  auto& a = active();
  a.robotNames[robot] = normalized;
  if (kRobotNameText + robot <= kLastRobotNameText) {
    size_t at = size_t(kRobotNameText + robot);
    if (a.texts.size() <= at) a.texts.resize(at + 1);
    a.texts[at] = normalized;
  }
}

void clearRobotNames() { active().robotNames.clear(); }

}  // namespace icx::formats
