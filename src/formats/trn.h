#pragma once
// TRN tournament files: header, enemy pilots (scrambled records with quotes), the locale block
// (logos, palette, picture file, titles, descriptions with markup, end texts), their writer and the
// localized view.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/palette.h"
#include "formats/pilot.h"
#include "formats/sprite.h"

namespace icx::formats {

inline constexpr size_t kTrnMinSize = 1582;
inline constexpr size_t kTrnOffsetTable = 300;
inline constexpr int kTrnMaxEnemies = 255;
inline constexpr int kTrnLocales = 10;
inline constexpr int kTrnEndTextGroups = 11;
inline constexpr int kTrnEndTextsPerGroup = 10;
inline constexpr int kTrnPaletteFirst = 128;
inline constexpr int kTrnPaletteCount = 40;

using TrnEndTexts = std::array<std::array<std::string, kTrnEndTextsPerGroup>, kTrnEndTextGroups>;

struct TrnLocale {
  Sprite logo;
  std::string title;
  std::string description;          // with its markup
  std::string strippedDescription;  // the visible part
  int descWidth = 320;
  int descCenter = 0;
  int descVmove = 0;
  int descSize = -1;   // none
  int descColor = -1;  // none
  TrnEndTexts endTexts;

  bool operator==(const TrnLocale&) const = default;
};

struct Tournament {
  std::string filename;
  uint16_t enemyCount = 0;
  uint16_t unknownB = 0;
  std::string bkName;  // 14-byte field, kept as stored (a file name)
  float winningsMultiplier = 0;
  int32_t unknownA = 0;
  int32_t registrationFee = 0;
  int32_t assumedInitialValue = 0;
  int32_t tournamentId = 0;
  std::string picFile;  // kept as stored (a file name)
  std::vector<Pilot> enemies;
  std::array<TrnLocale, kTrnLocales> locales;  // 0 English, 1 German
  Palette palette;  // entries 128 … 167 from the file

  bool operator==(const Tournament&) const = default;
};

// Reads the description's markers ({WIDTH n}, {CENTER n}, {VMOVE n}, {SIZE n}, {COLOR n}, each
// word by its first occurrence) into the desc fields, starting from their defaults, and sets the
// visible text.
void parseMarkup(TrnLocale& locale);

// Throws FormatError "TRN: file too small", "TRN: bad enemy count" or "TRN: victory text offset
// mismatch"; an offset outside the file or a record running past its end gives the reader's range
// error. Texts are converted from code page 437.
Tournament readTrn(ByteView bytes, std::string_view filename);
// The enemies' count decides the enemy count (1 … 255, else "TRN: bad enemy count"); `enemyCount`
// is not consulted. The victory-text offset is computed.
std::vector<uint8_t> writeTrn(const Tournament& t);

// A tournament as the asset store shares it.
using TournamentPtr = std::shared_ptr<const Tournament>;

// A tournament text in the current language: (English, German) → text (the language layer's
// `trnText`).
using TrnTextFunction = std::function<std::string(const std::string& english, const std::string& german)>;
// Locale 0 with its title, description and end texts passed through `trnText` (German texts from
// locale 1); a changed description has its markup read again when it contains '{' followed by an
// upper-case letter, and is otherwise visible whole.
TrnLocale localizedTournament(const Tournament& t, const TrnTextFunction& trnText);

}  // namespace icx::formats
