/*
 * Turns user-supplied files into a map of game files keyed by upper-cased base name. importFiles
 * keeps recognized game files as given and sends large .EXE/.ZIP files through unpackArchive. Its
 * recursive unpack takes one archive's game files and, when FIGHTR0.AF is absent, searches nested
 * archives; a single Budget per unpackArchive call limits the bytes extracted across all levels.
 * importFiles then checks the required files and throws a translated ImportError, and
 * importDropped first filters a dropped folder's files by depth.
 */
#include "formats/import.h"

#include <algorithm>

#include "formats/memory_caps.h"
#include "formats/text.h"
#include "formats/zip.h"

namespace icx::formats {

namespace {

std::string translated(const Translate& tr, std::string_view text) { return tr ? tr(text) : std::string(text); }

bool isNestedArchiveName(std::string_view name) {
  return endsWithNoCase(name, ".exe") || endsWithNoCase(name, ".zip");
}

// Counts what one unpacking extracts, nested archives included.
struct Budget {
  size_t used = 0;
  // Compares with the remaining allowance instead of adding first, so used + n cannot overflow;
  // with used = kMaxZipTotal − 10, n = 10 passes and n = 11 throws.
  void spend(size_t n) {
    if (n > kMaxZipTotal - used) throw ArchiveError(kArchiveTooBig);
    used += n;
  }
};

FileMap unpack(ByteView archive, int depth, Budget& budget) {
  FileMap result;
  auto entries = listZip(archive);
  if (!entries) return result;
  // The declared sizes of all game files are counted before any is extracted.
  for (const auto& e : *entries)
    if (isGameFileName(baseName(e.name))) budget.spend(e.size);
  for (const auto& e : *entries) {
    std::string base = upperAscii(baseName(e.name));
    // Folder paths are dropped, so entries with the same base name collide and the last one in
    // directory order wins.
    if (isGameFileName(base)) result.insert_or_assign(std::move(base), extractZipEntry(archive, e));
  }
  // Nested archives are searched only when this level lacks FIGHTR0.AF and the depth limit allows.
  if (!result.count("FIGHTR0.AF") && depth < kMaxNestingDepth) {
    for (const auto& e : *entries) {
      if (!isNestedArchiveName(e.name) || e.size < kNestedArchiveMinSize) continue;
      // A nested archive's full size is charged here, on top of what its own unpack charges for
      // its game files.
      budget.spend(e.size);
      Bytes inner = extractZipEntry(archive, e);
      FileMap nested = unpack(inner, depth + 1, budget);
      // The first nested result with FIGHTR0.AF replaces this level's files entirely; results
      // without it are discarded.
      if (nested.count("FIGHTR0.AF")) return nested;
    }
  }
  return result;
}

}  // namespace

std::string unpackingText(std::string_view file, const Translate& tr) {
  return fillTemplate(translated(tr, importText::kUnpacking), {{"file", file}});
}

std::string foundText(size_t count, const Translate& tr) {
  return fillTemplate(translated(tr, importText::kFound), {{"size", std::to_string(count)}});
}

std::string couldNotReadText(std::string_view error, const Translate& tr) {
  return fillTemplate(translated(tr, importText::kCouldNotRead), {{"error", error}});
}

FileMap unpackArchive(ByteView archive, int depth) {
  Budget budget;
  return unpack(archive, depth, budget);
}

FileMap importFiles(std::span<const ImportFile> files, const StatusCallback& status, const Translate& tr) {
  FileMap result;
  for (const auto& f : files) {
    std::string base = upperAscii(baseName(f.name));
    if (isGameFileName(base)) {
      result.insert_or_assign(std::move(base), Bytes(f.bytes.begin(), f.bytes.end()));
    } else if ((base.ends_with(".EXE") || base.ends_with(".ZIP")) && f.bytes.size() > kImportArchiveMinSize) {
      if (status) status(unpackingText(f.name, tr));
      FileMap found;
      try {
        found = unpackArchive(f.bytes);
      } catch (const ArchiveError& e) {
        // The archive's fixed texts are the game's own and translate; others stay as they are.
        throw ImportError(translated(tr, e.what()));
      }
      // A file found later overrides an earlier one with the same name, whether it was given
      // directly or came from an archive.
      for (auto& [name, bytes] : found) result.insert_or_assign(name, std::move(bytes));
    }
  }
  auto missing = missingRequired([&](std::string_view n) { return result.count(std::string(n)) > 0; });
  // When all four required files are missing, the no-game-files text is used instead of a list.
  if (missing.size() == std::size(kRequiredFiles)) throw ImportError(translated(tr, importText::kNoGameFiles));
  if (!missing.empty()) {
    std::string list;
    // Names joined with commas, e.g. "FIGHTR0.AF, ENGLISH.DAT".
    for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    throw ImportError(fillTemplate(translated(tr, importText::kSomeMissing), {{"missing", list}}));
  }
  return result;
}

bool droppedFileIncluded(std::string_view relativePath) {
  // The dropped item is depth 0; a file at depth d sits in d − 1 entered sub-folders below it, and
  // sub-folders are entered while their depth is below kFolderMaxDepth: files at depth ≤ 4.
  size_t separators = size_t(std::count_if(relativePath.begin(), relativePath.end(),
                                           [](char c) { return c == '/' || c == '\\'; }));
  // Example: "ICX/SUB/A/B/X.AF" has four separators and is read; a file one folder deeper is not.
  return separators <= size_t(kFolderMaxDepth);
}

FileMap importDropped(std::span<const ImportFile> files, const StatusCallback& status, const Translate& tr) {
  std::vector<ImportFile> kept;
  for (const auto& f : files)
    if (droppedFileIncluded(f.name)) kept.push_back(f);
  return importFiles(kept, status, tr);
}

}  // namespace icx::formats
