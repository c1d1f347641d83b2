#pragma once
// The text tables ENGLISH.DAT and GERMAN.DAT (scrambled code-page-437 texts behind a directory of
// 36-byte entries), their writer, and the game's active text table with the robot names.
#include <array>
#include <cstdint>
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
// gameData's file by name (the store's error when it is not loaded).
std::vector<std::string> readTextTable(std::string_view fileName);

// A table the reader reads back as `texts` (a 990-entry list reads back aligned). Each text is
// stored in code page 437 followed by "\n" and a 0 byte, scrambled; a last directory entry holding
// the file length ends the directory. `descriptions` (optional, per entry) fill the 32-byte fields.
std::vector<uint8_t> writeTextTable(const std::vector<std::string>& texts,
                                    const std::vector<std::string>& descriptions = {});

// The active table (the game's texts in the current language).
// Installs `texts`: numbers 42 … 45 get the default names of robots 11 … 14 where empty, then every
// registered robot name goes to 31 + its number.
void setTextTable(std::vector<std::string> texts);
// Builds and installs the table for a language from gameData's ENGLISH.DAT and GERMAN.DAT and the
// language's translated entries (`translated` may be null). A missing or damaged ENGLISH.DAT leaves
// the English side empty rather than failing a language change (a damaged table is logged).
void buildTextTable(std::string_view code, const std::vector<std::string>* translated);
// The active text, or the empty text for a number outside the table.
const std::string& text(int number);
size_t textCount();

// The registered name of a robot, else text 31 + number (robots 0 … 24); empty for other numbers.
std::string robotName(int robot);
// Registers a mod robot's name (first character kept, the rest lower case) and writes it into the
// active table when 31 + robot ≤ 55.
void setRobotName(int robot, std::string_view name);
// Forgets the registered names (mods unloaded).
void clearRobotNames();

}  // namespace icx::formats
