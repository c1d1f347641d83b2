#pragma once
// Import of user-supplied files, as pure functions on
// bytes: single files, a dropped folder, ZIP archives, the self-extracting installer ICX21.EXE and
// archives nested in them. The panel, pickers, drag-and-drop and the persistent store are the web
// glue's (src/platform); it shows the texts below through the translation table.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/errors.h"
#include "formats/game_files.h"

namespace icx::formats {

// Thresholds of the import.
inline constexpr size_t kImportArchiveMinSize = 100000;    // a top-level .EXE/.ZIP must be larger
inline constexpr size_t kNestedArchiveMinSize = 1000000;   // a nested .exe/.zip must be at least this
inline constexpr int kMaxNestingDepth = 2;                 // nested archives are searched while d < 2
inline constexpr int kFolderMaxDepth = 4;                  // dropped sub-folders are entered while depth < 4

// One file as the user supplied it. `name` is its name or its path relative to the dropped item
// (either separator); the bytes are a view the caller keeps alive for the call.
struct ImportFile {
  std::string name;
  ByteView bytes;
};

// Texts of the import and its panel, as templates with {placeholders}. Each passes through the
// translation before the values are filled in.
namespace importText {
inline constexpr const char* kTitleLines[3] = {"IRONCLASH", "3870", "REMASTERED"};
inline constexpr const char* kIntro =
    "This web version plays the original game's data, which it does not include. {game} has been freeware "
    "since 1999: give it the installer {file} of the freeware release, a zip of the game, or the folder of an "
    "installed copy.";
inline constexpr const char* kIntroGame = "Ironclash 3870";  // shown in italics
inline constexpr const char* kInstallerFile = "ICX21.EXE";   // shown in code style
inline constexpr const char* kDropZone = "Drop {file}, a zip or the game folder here";
inline constexpr const char* kChooseFile = "Choose a file\u2026";
inline constexpr const char* kChooseFolder = "Choose a folder\u2026";
inline constexpr const char* kPickerAccept = ".exe,.zip,.af,.bk,.dat";
inline constexpr const char* kNote =
    "Nothing is uploaded: the files are unpacked in your browser and kept there for your next visit.";
inline constexpr const char* kReading = "Reading the game files\u2026";
inline constexpr const char* kUnpacking = "Unpacking {file}\u2026";
inline constexpr const char* kFound = "Found {size} game files. Saving them in this browser\u2026";
inline constexpr const char* kReady = "Ready!";
inline constexpr const char* kCouldNotRead = "Could not read the files: {error}";
inline constexpr const char* kNoGameFiles =
    "No Ironclash 3870 files were found there. Use ICX21.EXE, a zip of the game, or its installed folder.";
inline constexpr const char* kSomeMissing = "Some game files are missing: {missing}.";
}  // namespace importText

// The translation applied to a template before its values are filled; identity when empty.
using Translate = std::function<std::string(std::string_view)>;
using StatusCallback = std::function<void(const std::string&)>;

std::string unpackingText(std::string_view file, const Translate& tr = {});
std::string foundText(size_t count, const Translate& tr = {});
std::string couldNotReadText(std::string_view error, const Translate& tr = {});

// Archive unpacking at depth d: the game files of the archive by upper-case base name; when there
// is no FIGHTR0.AF and d < 2, the first nested .exe/.zip (≥ 1,000,000 bytes, directory order) whose
// own unpacking holds FIGHTR0.AF is returned instead. No ZIP directory: an empty map. ArchiveErrors
// pass through, and "The archive is too big to open." once more than kMaxZipTotal bytes have been
// extracted in one call (nested archives included).
FileMap unpackArchive(ByteView archive, int depth = 0);

// importFiles: classifies each file by its upper-cased base name (game file, archive of more than
// 100,000 bytes ending in .EXE/.ZIP, or ignored), unpacks archives (status "Unpacking {file}…"),
// and checks requiredFiles. Throws ImportError with the no-game-files or missing-files text, or
// with the message of an ArchiveError; other errors pass through.
FileMap importFiles(std::span<const ImportFile> files, const StatusCallback& status = {}, const Translate& tr = {});

// Whether a file found under a dropped folder is read: `relativePath` starts with the dropped
// folder's name (depth 0); a file lies inside sub-folders entered while their depth is below 4.
bool droppedFileIncluded(std::string_view relativePath);

// A drop: keeps the files droppedFileIncluded accepts, then importFiles.
FileMap importDropped(std::span<const ImportFile> files, const StatusCallback& status = {}, const Translate& tr = {});

}  // namespace icx::formats
