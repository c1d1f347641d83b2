#pragma once
// A table of game files by upper-case name, and the rules about game file names. A plain in-memory
// table: the asset store (src/assets) keeps one per source (built-in set, imported set, mods) and
// puts the parse caches over them; its game-data store fills them from the built-in files, the
// database and the import.
#include <cstdint>
#include <map>
#include <memory>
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
  // stays valid while the entry is neither replaced nor removed.
  std::span<const uint8_t> get(std::string_view name) const;
  // The same bytes, shared, for callers that keep them beyond a replacement.
  SharedBytes getShared(std::string_view name) const;
  // The bytes, or null when the table has no such file.
  SharedBytes find(std::string_view name) const;
  // Forgets the file; true when there was one.
  bool remove(std::string_view name);

  size_t size() const { return files_.size(); }
  void clear() { files_.clear(); }

 private:
  std::map<std::string, SharedBytes, std::less<>> files_;
};

}  // namespace icx::formats
