/*
 * Builds the game's built-in data set as named byte files. The two fonts and the alternate
 * palettes come first. Each part function's files follow in a fixed order, and a manifest listing
 * all earlier files comes last. generatePreviews collects the preview files the same way.
 * setDigest folds names and bytes into one FNV-1a value, so two sets can be compared by a short
 * string.
 */
#include "datagen.h"

#include <nlohmann/json.hpp>
#include <cstdio>
#include <stdexcept>

namespace icx::datagen {

std::vector<uint8_t> writeAltPalettes(const std::vector<formats::Palette>& palettes) {
  // An unexpected count is refused instead of writing a file of the wrong size.
  if (palettes.size() != size_t(formats::kAltPaletteCount))
    throw std::invalid_argument("ALTPALS.DAT holds exactly 11 palettes");
  // 11 × 768 = 8448 bytes, the ALTPALS.DAT size the data set test expects.
  formats::ByteWriter w(size_t(formats::kAltPaletteCount) * 768);
  for (const auto& p : palettes) p.saveRange(w, 0, 256);
  return w.toBytes();
}

std::vector<uint8_t> writeManifest(const std::vector<DataFile>& files) {
  nlohmann::json list = nlohmann::json::array();
  // The entries keep the order of files.
  for (const auto& f : files) list.push_back({{"name", f.name}, {"size", f.bytes.size()}});
  // dump(1) indents by one space, and the trailing newline ends the text with a line break.
  std::string text = nlohmann::json({{"files", list}}).dump(1) + "\n";
  return {text.begin(), text.end()};
}

// Linear search; if two files share a name, the first one wins.
const DataFile& fileNamed(const std::vector<DataFile>& files, std::string_view name) {
  for (const auto& f : files)
    if (f.name == name) return f;
  throw std::runtime_error("no " + std::string(name));
}

std::string setDigest(const std::vector<DataFile>& files) {
  // The 64-bit FNV offset basis; each byte is XORed in and then multiplied by the FNV prime.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (const auto& f : files) {
    for (char c : f.name) mix(uint8_t(c));
    // The 0 byte separates a name from its bytes, so "AB" with bytes "C" hashes differently from
    // "A" with "BC".
    mix(0);
    for (uint8_t b : f.bytes) mix(b);
  }
  char text[17];
  // 16 zero-padded hex digits plus the terminating NUL fit the 17 chars.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::vector<DataFile> generateDataSet() {
  std::vector<DataFile> files;
  files.push_back({"CHARSMAL.DAT", formats::writeFont(smallFont())});
  files.push_back({"GRAPHCHR.DAT", formats::writeFont(bigFont())});
  files.push_back({"ALTPALS.DAT", writeAltPalettes(altPalettes())});
  // Each part is called once, in this order, and its files are moved to the end of the list.
  for (auto* part : {textTables, soundBank, pilotsAndTournaments, scenesAndArenas, robots})
    for (auto& f : part()) files.push_back(std::move(f));
  // The manifest is built from the list so far, so it names every file but itself.
  files.push_back({kManifestName, writeManifest(files)});
  return files;
}

std::vector<DataFile> generatePreviews() {
  std::vector<DataFile> files;
  files.push_back({"fonts.png", fontSheetPng(smallFont(), bigFont())});
  files.push_back({"palettes.png", paletteSheetPng(altPalettes())});
  for (auto* part : {soundPreviews, portraitPreviews, scenePreviews, robotPreviews})
    for (auto& f : part()) files.push_back(std::move(f));
  return files;
}

}  // namespace icx::datagen
