#pragma once
// The game's own built-in data set, generated from the texts and tables in this folder. Every run
// gives the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/font.h"
#include "formats/palette.h"

namespace icx::datagen {

struct DataFile {
  std::string name;  // as the game looks it up, e.g. "CHARSMAL.DAT"
  std::vector<uint8_t> bytes;
};

// Every file the generator knows, in a fixed order, the manifest last.
std::vector<DataFile> generateDataSet();

// The parts of the set, each from a source file of its own.
std::vector<DataFile> textTables();            // ENGLISH.DAT, GERMAN.DAT (texts.cpp)
std::vector<DataFile> soundBank();             // SOUNDS.DAT (sounds.cpp)
std::vector<DataFile> pilotsAndTournaments();  // PLAYERS.PIC, the tournaments' TRN and PIC (tournaments.cpp)
std::vector<DataFile> scenesAndArenas();       // the scene BKs and ARENA0 … ARENA4.BK (scenes.cpp)
std::vector<DataFile> robots();                // FIGHTR0 … FIGHTR10.AF (robots.cpp)

// Files to look at and listen to (datagen --preview DIR), named as they are written.
std::vector<DataFile> generatePreviews();
std::vector<DataFile> soundPreviews();     // a WAV per sound (sounds.cpp)
std::vector<DataFile> portraitPreviews();  // PNGs of the pilot pictures (tournaments.cpp)
std::vector<DataFile> scenePreviews();     // backgrounds and animation contact sheets (scenes.cpp)
std::vector<DataFile> robotPreviews();     // every robot's moves as sheets (robots.cpp)

// The text catalogue (content/texts/*.txt): every text number the game reads, where it shows,
// and its English and German wording. The parser throws std::runtime_error "PATH:LINE: what" for
// a duplicate or out-of-range number, a missing language, or a text that does not fit the code
// page, its width, its box or its printf arguments.
struct CatalogueText {
  int number = 0;
  std::string description;  // the directory's 32-byte field
  std::string usedBy;
  std::string english, german;
};
struct CatalogueFile {
  std::string_view path, text;
};
std::vector<CatalogueText> parseTextCatalogue(const std::vector<CatalogueFile>& files);  // sorted by number
std::vector<CatalogueText> textCatalogue();

// The file of that name; throws std::runtime_error "no NAME" when there is none.
const DataFile& fileNamed(const std::vector<DataFile>& files, std::string_view name);

// FNV-1a (64 bits, lower-case hex) over every file's name, a 0 byte and its bytes, in order.
std::string setDigest(const std::vector<DataFile>& files);

// manifest.json: the listing the game loads the built-in set by, {"files": [{"name", "size"}, ...]}.
inline constexpr const char* kManifestName = "manifest.json";
std::vector<uint8_t> writeManifest(const std::vector<DataFile>& files);

// A font from its drawn text (blocks of "@XX" and size rows of '#' and '.'), completed with the
// composed glyphs. Throws std::runtime_error naming the file and line of a malformed block, or the
// codes that are neither drawn nor composable.
formats::Font fontFromText(std::string_view text, std::string_view file, int size);
formats::Font smallFont();  // CHARSMAL.DAT
formats::Font bigFont();    // GRAPHCHR.DAT

// ALTPALS.DAT: palette 0 holds the 16 robot colour ramps, 1 … 10 hue-turned variants of it.
std::vector<formats::Palette> altPalettes();
std::vector<uint8_t> writeAltPalettes(const std::vector<formats::Palette>& palettes);

// Preview pictures (PNG bytes): every glyph of both fonts with a line of sample text, and the 11
// palettes as 16 × 16 swatch grids.
std::vector<uint8_t> fontSheetPng(const formats::Font& small, const formats::Font& big);
std::vector<uint8_t> paletteSheetPng(const std::vector<formats::Palette>& palettes);

}  // namespace icx::datagen
