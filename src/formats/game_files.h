#pragma once
// The table of game files by upper-case name (`gameData`) and the mods' override table
// (`overrideFiles`). Plain in-memory tables: the platform layer (src/platform) adds the
// fetches of `load`/`loadManifest`, the persistent store (`restoreStored`, `saveImported`) and the
// loads in flight on top, feeding bytes in through registerFile/registerAll.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/errors.h"

namespace icx::formats {

using Bytes = std::vector<uint8_t>;
// File bytes shared between the table and anyone who keeps them; never modified once stored.
using SharedBytes = std::shared_ptr<const Bytes>;
// A name-to-bytes map, as the import returns it (names already upper case).
using FileMap = std::map<std::string, Bytes>;

// `requiredFiles`, in this order.
inline constexpr std::string_view kRequiredFiles[4] = {"FIGHTR0.AF", "MAIN.BK", "SOUNDS.DAT", "ENGLISH.DAT"};

// `gameFilePattern`: whether a base name (no folder part) is a 1994 game file, ignoring case.
bool isGameFileName(std::string_view baseName);

// The part after the last '/' or '\'.
std::string_view baseName(std::string_view path);

// The names of kRequiredFiles that `has` does not find, in requiredFiles order.
template <typename Has>
std::vector<std::string> missingRequired(Has&& has) {
  std::vector<std::string> missing;
  for (auto name : kRequiredFiles)
    if (!has(name)) missing.emplace_back(name);
  return missing;
}

class GameFiles {
 public:
  // Stores under the upper-case name, replacing an earlier entry.
  void registerFile(std::string_view name, Bytes bytes);
  void registerFile(std::string_view name, SharedBytes bytes);
  void registerAll(FileMap files);

  bool has(std::string_view name) const;
  // The upper-case names ending in the upper-cased suffix (all without one), ascending.
  std::vector<std::string> list(std::string_view suffix = {}) const;
  // The bytes; throws FormatError "Game file not loaded: {name}" with the name as given. The view
  // stays valid while the entry is not replaced (files are never unloaded).
  std::span<const uint8_t> get(std::string_view name) const;
  // The same bytes, shared, for callers that keep them beyond a replacement.
  SharedBytes getShared(std::string_view name) const;

  size_t size() const { return files_.size(); }
  void clear() { files_.clear(); }

 private:
  std::map<std::string, SharedBytes, std::less<>> files_;
};

class OverrideFiles {
 public:
  void set(std::string_view name, Bytes bytes);
  // The bytes or nothing.
  std::optional<std::span<const uint8_t>> get(std::string_view name) const;
  bool has(std::string_view name) const;
  void remove(std::string_view name);
  std::vector<std::string> list() const;

 private:
  std::map<std::string, SharedBytes, std::less<>> files_;
};

// The game's two tables (the game runs on one thread).
GameFiles& gameData();
OverrideFiles& overrideFiles();

}  // namespace icx::formats
