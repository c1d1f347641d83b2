#pragma once
// The built-in file table: every file the web view loads, compressed and embedded in the executable.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace icx::host {

// One file: its absolute path at the application origin and where its compressed bytes lie.
struct BuiltinEntry {
  const char* path;
  uint64_t offset;  // into the blob
  uint64_t packedSize;
  uint64_t size;  // after decompression
};

class FileTable {
 public:
  // Entries must be sorted by path, unique, and lie inside the blob; check with validate().
  FileTable(std::span<const BuiltinEntry> entries, std::span<const uint8_t> blob);

  // Throws std::runtime_error describing the first broken entry.
  void validate() const;

  const BuiltinEntry* find(std::string_view path) const;

  // The file's exact bytes; throws std::runtime_error if they do not decompress to the stored size.
  std::vector<uint8_t> read(const BuiltinEntry& entry) const;

  size_t count() const { return entries_.size(); }
  std::span<const BuiltinEntry> entries() const { return entries_; }
  size_t blobSize() const { return blob_.size(); }

 private:
  std::span<const BuiltinEntry> entries_;
  std::span<const uint8_t> blob_;
};

// The table compiled into this executable.
const FileTable& builtinFiles();

// The table key for a request path: percent-decoded, query and fragment dropped, leading "/" kept.
// Returns an empty string for a path that cannot be a key (bad escapes, NUL, "..", no leading "/").
std::string requestPathToKey(std::string_view requestPath);

// The content type served for a path, by its extension.
std::string_view contentTypeFor(std::string_view path);

// Brotli helpers shared by the packer and the table.
std::vector<uint8_t> brotliCompress(std::span<const uint8_t> data, int quality);
bool brotliDecompress(std::span<const uint8_t> packed, std::span<uint8_t> out);

}  // namespace icx::host
