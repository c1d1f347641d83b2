/*
 * Holds game files by upper-cased name in an ordered map of shared, read-only byte buffers, and
 * decides which base names count as game files. Every lookup, insert and removal upper-cases the
 * name first, so "main.bk" and "MAIN.BK" are one entry. get and getShared both go through find and
 * throw FormatError naming the file as the caller spelled it. get returns a view into the stored
 * buffer, so the view is only good while that entry is kept.
 */
#include "formats/game_files.h"

#include "formats/text.h"

namespace icx::formats {

namespace {
constexpr std::string_view kGameSuffixes[] = {".AF", ".BK", ".PSM", ".PIC", ".TRN"};
constexpr std::string_view kGameDatFiles[] = {"ALTPALS.DAT", "CHARSMAL.DAT", "GRAPHCHR.DAT",
                                              "ENGLISH.DAT", "GERMAN.DAT",   "SOUNDS.DAT"};
}  // namespace

bool isGameFileName(std::string_view base) {
  std::string up = upperAscii(base);
  for (auto s : kGameSuffixes)
    if (up.size() >= s.size() && std::string_view(up).substr(up.size() - s.size()) == s) return true;
  for (auto n : kGameDatFiles)
    if (up == n) return true;
  return false;
}

std::string_view baseName(std::string_view path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void GameFiles::registerFile(std::string_view name, Bytes bytes) {
  registerFile(name, std::make_shared<const Bytes>(std::move(bytes)));
}

void GameFiles::registerFile(std::string_view name, SharedBytes bytes) {
  files_.insert_or_assign(upperAscii(name), std::move(bytes));
}

void GameFiles::registerAll(FileMap files) {
  for (auto& [name, bytes] : files) registerFile(name, std::move(bytes));
}

bool GameFiles::has(std::string_view name) const { return files_.find(upperAscii(name)) != files_.end(); }

std::vector<std::string> GameFiles::list(std::string_view suffix) const {
  std::string up = upperAscii(suffix);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_)  // the map keeps ascending byte order
    if (name.size() >= up.size() && name.compare(name.size() - up.size(), up.size(), up) == 0) names.push_back(name);
  return names;
}

SharedBytes GameFiles::getShared(std::string_view name) const {
  if (auto bytes = find(name)) return bytes;
  throw FormatError("Game file not loaded: " + std::string(name));
}

std::span<const uint8_t> GameFiles::get(std::string_view name) const { return *getShared(name); }

SharedBytes GameFiles::find(std::string_view name) const {
  auto it = files_.find(upperAscii(name));
  return it == files_.end() ? nullptr : it->second;
}

bool GameFiles::remove(std::string_view name) { return files_.erase(upperAscii(name)) > 0; }

}  // namespace icx::formats
