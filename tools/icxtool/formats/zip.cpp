// ZIP archives and the self-extracting installer: the directory, every entry extracted
// through the game's reader, and the game files found as the import finds them.
#include <algorithm>
#include <string>

#include "format.h"
#include "formats/game_files.h"
#include "formats/import.h"
#include "formats/zip.h"

using namespace icx::formats;

namespace {

// Holds the result of read(): the parsed directory, how many entries are folders, and the game
// files that the import's unpacking produced.
struct Archive {
  ZipDirectory dir;
  size_t folders = 0;
  FileMap gameFiles;
};

// Reads like the game: the directory, then every file entry, then the import's unpacking.
Archive read(icxtool::Data data) {
  auto dir = readZipDirectory(data);
  // An empty optional means the data holds no ZIP directory, which is reported as kNotAZip.
  if (!dir) throw ArchiveError(kNotAZip);
  Archive a{std::move(*dir), 0, {}};
  for (const auto& e : a.dir.entries) {
    // Names that end in '/' or '\' are counted as folders and are not extracted. An empty name is
    // treated as a file.
    if (!e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\')) {
      ++a.folders;
      continue;
    }
    // The extracted bytes are not kept. The call runs each file entry through the game's reader,
    // so any exception it throws ends read() and becomes the reported error.
    extractZipEntry(data, e);
  }
  // The import unpacks the whole data again by itself, so gameFiles can differ from the list of
  // directory entries.
  a.gameFiles = unpackArchive(data);
  return a;
}

std::string summary(const Archive& a, const char* kind) {
  std::string s = kind;
  // Only data with bytes before the ZIP (as in the installer) gets the stub note.
  if (a.dir.stubLength > 0) s += " after a " + std::to_string(a.dir.stubLength) + "-byte stub";
  s += ", " + std::to_string(a.dir.entries.size()) + " entries";
  if (a.folders) s += " (" + std::to_string(a.folders) + " folders)";
  s += ", " + std::to_string(a.gameFiles.size()) + " game files";
  auto missing = missingRequired([&](std::string_view n) { return a.gameFiles.count(std::string(n)) > 0; });
  // Missing files are listed only when some game files were found, so an archive unrelated to the
  // game is not followed by every required name.
  if (!missing.empty() && !a.gameFiles.empty()) {
    s += " (missing";
    for (const auto& m : missing) s += " " + m;
    s += ")";
  }
  return s;
}

nlohmann::ordered_json toJson(const Archive& a, const char* format) {
  nlohmann::ordered_json j;
  j["format"] = format;
  j["stubLength"] = a.dir.stubLength;
  auto& entries = j["entries"] = nlohmann::ordered_json::array();
  for (const auto& e : a.dir.entries) {
    entries.push_back({{"name", e.name},
                       {"utf8", (e.flags & 0x0800) != 0},
                       {"method", e.method},
                       {"compressedSize", e.compressedSize},
                       {"size", e.size},
                       {"localOffset", e.localOffset}});
  }
  auto& files = j["gameFiles"] = nlohmann::ordered_json::array();
  for (const auto& [name, bytes] : a.gameFiles) files.push_back({{"name", name}, {"size", bytes.size()}});
  // Unlike the summary, the JSON always carries the missing list, even when it is empty or no game
  // files were found.
  j["missingRequired"] = missingRequired([&](std::string_view n) { return a.gameFiles.count(std::string(n)) > 0; });
  return j;
}

bool sniffZip(icxtool::Data data) {
  try {
    // An empty optional means this is not a ZIP.
    return readZipDirectory(data).has_value();
  } catch (const ArchiveError&) {
    return true;  // a damaged ZIP is still a ZIP: check reports the damage
  }
}

}  // namespace

ICXTOOL_FORMAT(zip, {"zip", "ZIP archive", {".zip"}, sniffZip,
                     [](icxtool::Data d) { return summary(read(d), "ZIP archive"); },
                     [](icxtool::Data d) { return toJson(read(d), "zip"); }});

// The installer has no sniff function and shares the ".exe" extension. It reuses the ZIP reading,
// which relies on stubLength to find the archive after the executable part.
ICXTOOL_FORMAT(installer, {"installer", "self-extracting installer (ICX21.EXE)", {".exe"}, nullptr,
                           [](icxtool::Data d) { return summary(read(d), "installer"); },
                           [](icxtool::Data d) { return toJson(read(d), "installer"); }});
