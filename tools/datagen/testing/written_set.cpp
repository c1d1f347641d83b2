/*
 * Loads the data set the datagen tool wrote into a folder. It parses the folder's manifest as
 * JSON, reads every file the manifest lists, and checks each file's byte count against the listed
 * size. The result is kept in a function-local static that is built on the first successful call
 * and returned by every later call. writtenFiles copies the entries of that set whose names pass a
 * filter.
 */
#include "testing/written_set.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace icx::datagen::testing {

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string() +
                             " (ctest writes the set in its fixture datagen.set; without ctest run datagen on that folder)");
  // Reads the whole stream by iterating its buffer to the end; an empty file gives an empty
  // vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<DataFile> readSet(const std::filesystem::path& dir) {
  std::vector<DataFile> files;
  auto manifest = readFile(dir / kManifestName);
  auto listing = nlohmann::json::parse(manifest);
  // Entries keep the manifest's order, because they are appended while its "files" array is
  // walked.
  for (const auto& entry : listing["files"]) {
    std::string name = entry["name"];
    auto bytes = readFile(dir / name);
    if (bytes.size() != entry["size"].get<size_t>())
      throw std::runtime_error((dir / name).string() + " does not have the size its manifest lists");
    files.push_back({name, std::move(bytes)});
  }
  // The manifest comes last and keeps the raw bytes it was parsed from, not a re-serialised form.
  files.push_back({kManifestName, std::move(manifest)});
  return files;
}

}  // namespace

const std::vector<DataFile>& writtenSet() {
  // Read once per test program; the folder does not change while it runs.
  static const std::vector<DataFile> set = readSet(ICX_DATAGEN_SET_DIR);
  return set;
}

// Each kept entry is copied out of the cached set, so callers may move or change the result
// freely.
std::vector<DataFile> writtenFiles(const std::function<bool(std::string_view name)>& keep) {
  std::vector<DataFile> out;
  for (const auto& f : writtenSet())
    if (keep(f.name)) out.push_back(f);
  return out;
}

}  // namespace icx::datagen::testing
