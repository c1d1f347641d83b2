#pragma once
// The text tables ENGLISH.DAT and GERMAN.DAT (scrambled code-page-437 texts behind a directory of
// 36-byte entries), their writer, and `TextTable`: the texts of one language with the robot names.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_reader.h"

namespace icx::formats {

inline constexpr size_t kTextEntrySize = 36;  // u32 offset + 32-byte description
inline constexpr size_t kEnglishTextCount = 1013;
inline constexpr size_t kGermanTextCount = 990;
// Where GERMAN.DAT lacks entries that ENGLISH.DAT has: an empty text goes in at each position, in
// this order, each insertion shifting the rest.
inline constexpr std::array<int, 23> kGermanInsertions = {149, 150, 200, 173, 174, 175, 176, 177, 178, 179, 180, 181,
                                                          182, 183, 184, 185, 267, 269, 270, 271, 284, 295, 305};

// Text numbers of the robot names: robot n is text 31 + n, for n up to 24.
inline constexpr int kRobotNameText = 31;
inline constexpr int kLastRobotNameText = 55;

// The texts: descrambled, cut at the first 0 byte, converted from code page 437 (UTF-8), one
// trailing "\n" removed; a table of exactly 990 entries is aligned to 1,013. An entry whose next
// offset lies before its own is empty. Throws FormatError "Text table is damaged (its entries
// overlap)" when overlapping entries would decode to several times more text than the file holds (a few
// hundred bytes could otherwise ask for gigabytes).
std::vector<std::string> parseTextTable(ByteView data);

// A table the reader reads back as `texts` (a 990-entry list reads back aligned). Each text is
// stored in code page 437 followed by "\n" and a 0 byte, scrambled; a last directory entry holding
// the file length ends the directory. `descriptions` (optional, per entry) fill the 32-byte fields.
std::vector<uint8_t> writeTextTable(const std::vector<std::string>& texts,
                                    const std::vector<std::string>& descriptions = {});

// The texts of language `code`: each entry is the language's own text where it has one, else the
// English one. The language's texts are GERMAN.DAT's (`german`, null when the file is absent) with
// the non-empty `translated` entries over them for "de", `translated` for other languages but "en"
// (`translated` may be null). Trailing "\n"s of the language's texts are dropped.
std::vector<std::string> composeTextTable(std::string_view code, const std::vector<std::string>& english,
                                          const std::vector<std::string>* german,
                                          const std::vector<std::string>* translated);

// The game's texts in the current language, with the robot names registered by mods.
class TextTable {
 public:
  // Installs `texts`: numbers 42 … 45 get the default names of robots 11 … 14 where empty, then every
  // registered robot name goes to 31 + its number.
  void install(std::vector<std::string> texts);
  // The text, or the empty text for a number outside the table.
  const std::string& text(int number) const;
  size_t count() const { return texts_.size(); }

  // The registered name of a robot, else text 31 + number (robots 0 … 24); empty for other numbers.
  std::string robotName(int robot) const;
  // Registers a mod robot's name (first character kept, the rest lower case) and writes it into the
  // table when 31 + robot ≤ 55.
  void setRobotName(int robot, std::string_view name);
  // Forgets the registered names (mods unloaded).
  void clearRobotNames() { robotNames_.clear(); }

 private:
  std::vector<std::string> texts_;
  std::map<int, std::string> robotNames_;
};

}  // namespace icx::formats
