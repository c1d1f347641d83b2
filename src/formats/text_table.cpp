/*
 * Reads and writes the scrambled text tables and holds one language's texts. parseTextTable walks
 * the 36-byte directory until an offset falls outside the file or fewer than 36 bytes remain, then
 * decodes each entry from its offset to the next. writeTextTable produces the layout it reads
 * back. composeTextTable lays a language over English. TextTable's install and setRobotName both
 * put the registered robot names into texts 31 … 55, so names may be registered before or after
 * install.
 */
#include "formats/text_table.h"

#include <algorithm>

#include "formats/byte_writer.h"
#include "formats/codepage.h"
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

// Robots 11 … 14 have names even where the data leaves them empty.
constexpr const char* kDefaultRobotNames[4] = {"Glacier", "Tempest", "Helix", "Spectre"};
constexpr int kDefaultRobotNameText = kRobotNameText + 11;

const std::string kNoText;

}  // namespace

std::vector<std::string> parseTextTable(ByteView data) {
  const size_t length = data.size();
  std::vector<size_t> offsets;
  // Written as a difference so it cannot wrap: pos only grows while 36 bytes remain, so pos never
  // exceeds length.
  for (size_t pos = 0; length - pos >= kTextEntrySize; pos += kTextEntrySize) {
    uint32_t off = uint32_t(data[pos]) | (uint32_t(data[pos + 1]) << 8) | (uint32_t(data[pos + 2]) << 16) |
                   (uint32_t(data[pos + 3]) << 24);
    // The writer's closing entry holds the file length, so it ends the loop here without becoming
    // a text.
    if (off >= length) break;
    offsets.push_back(off);
  }
  std::vector<std::string> texts;
  // Reserves at least 1,013 because a 990-entry table grows to that size below.
  texts.reserve(std::max(offsets.size(), kEnglishTextCount));
  // A 100-byte file may decode at most 400 bytes in total.
  const size_t budget = kOverlapFactor * length;
  size_t spent = 0;
  std::vector<uint8_t> buf;
  for (size_t i = 0; i < offsets.size(); ++i) {
    size_t start = offsets[i], end = i + 1 < offsets.size() ? offsets[i + 1] : length;
    // Empty or backward entries cost nothing against the budget.
    if (end <= start) {
      texts.emplace_back();
      continue;
    }
    size_t len = end - start;
    spent += len;
    if (spent > budget) throw FormatError("Text table is damaged (its entries overlap)");
    buf.assign(data.begin() + ptrdiff_t(start), data.begin() + ptrdiff_t(end));
    // The key depends on the whole span, including the "\n" and the 0 byte the writer adds, so len
    // must be end − start.
    descramble(buf, uint32_t(len));
    std::string s = fromCodePage(textUpToNul(buf));
    dropTrailingNewline(s);
    texts.push_back(std::move(s));
  }
  if (texts.size() == kGermanTextCount)
    for (int at : kGermanInsertions) texts.insert(texts.begin() + at, std::string());
  return texts;
}

std::vector<uint8_t> writeTextTable(const std::vector<std::string>& texts, const std::vector<std::string>& descriptions) {
  std::vector<std::string> stored;
  stored.reserve(texts.size());
  // One extra directory entry closes the table. For texts "A" and "B" the total is 3 × 36 + 3 + 3
  // = 114.
  size_t total = kTextEntrySize * (texts.size() + 1);
  for (const auto& t : texts) {
    stored.push_back(toCodePage(t) + '\n' + '\0');
    total += stored.back().size();
  }
  // Offsets are stored as u32, so the whole file must fit in 32 bits.
  if (total > UINT32_MAX) throw FormatError("Text table too big to store (" + std::to_string(total) + " bytes)");
  ByteWriter w(total);
  size_t at = kTextEntrySize * (texts.size() + 1);
  for (size_t i = 0; i <= texts.size(); ++i) {
    // Offsets are directory size plus the stored sizes before the entry; for the example above
    // they are 108, 111 and 114. The last one equals the file length.
    w.u32(uint32_t(at));
    w.fixedStr(i < descriptions.size() ? toCodePage(descriptions[i]) : std::string(), 32);
    if (i < texts.size()) at += stored[i].size();
  }
  for (auto& s : stored) {
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
    // Scrambles in place only after the offsets are written, using the same full stored size the
    // reader uses as the key.
    scramble(bytes, uint32_t(s.size()));
    w.bytes(bytes);
  }
  return w.toBytes();
}

void TextTable::install(std::vector<std::string> texts) {
  // A short list grows to 56 entries so every robot name slot exists; an empty list becomes 56
  // empty texts.
  if (texts.size() <= size_t(kLastRobotNameText)) texts.resize(size_t(kLastRobotNameText) + 1);
  for (int k = 0; k < 4; ++k)
    if (texts[size_t(kDefaultRobotNameText + k)].empty()) texts[size_t(kDefaultRobotNameText + k)] = kDefaultRobotNames[k];
  for (const auto& [robot, name] : robotNames_)
    if (kRobotNameText + robot <= kLastRobotNameText) texts[size_t(kRobotNameText + robot)] = name;
  texts_ = std::move(texts);
}

std::vector<std::string> composeTextTable(std::string_view code, const std::vector<std::string>& english,
                                          const std::vector<std::string>* german,
                                          const std::vector<std::string>* translated) {
  std::vector<std::string> tr;
  // When GERMAN.DAT is absent, "de" falls through to `translated` alone.
  if (code == "de" && german) {
    tr = *german;
    if (translated) {
      // A longer `translated` list extends the German one.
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
    // An empty language text falls back to English, so a translation cannot blank an English text.
    // English texts themselves keep their trailing "\n".
    table[i] = !t.empty() ? std::move(t) : i < english.size() ? english[i] : std::string();
  }
  return table;
}

const std::string& TextTable::text(int number) const {
  // A static empty string, so the returned reference stays valid.
  return number >= 0 && size_t(number) < texts_.size() ? texts_[size_t(number)] : kNoText;
}

std::string TextTable::robotName(int robot) const {
  // A registered name wins even for robots beyond 24.
  if (auto it = robotNames_.find(robot); it != robotNames_.end()) return it->second;
  // Beyond robot 24, 31 + number is some other text, not a name.
  if (robot < 0 || kRobotNameText + robot > kLastRobotNameText) return {};
  return text(kRobotNameText + robot);
}

void TextTable::setRobotName(int robot, std::string_view name) {
  if (robot < 0) return;
  std::string normalized;
  if (!name.empty()) {
    size_t pos = 0;
    // The first code point is measured whole, so a multibyte first letter is not split. An empty
    // name registers an empty string.
    nextCodePoint(name, pos);
    normalized = std::string(name.substr(0, pos)) + lowerCase(name.substr(pos));
  }
  robotNames_[robot] = normalized;
  if (kRobotNameText + robot <= kLastRobotNameText) {
    size_t at = size_t(kRobotNameText + robot);
    // Grows the table so a name set before install, or on a short table, still lands at its slot.
    if (texts_.size() <= at) texts_.resize(at + 1);
    texts_[at] = normalized;
  }
}

}  // namespace icx::formats
