#pragma once
// ZIP reader: central directory, stored and deflated entries, and the
// self-extracting installer whose offsets count from the start of its archive.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/errors.h"

namespace icx::formats {

inline constexpr const char* kArchiveDamaged = "The archive is damaged.";
inline constexpr const char* kArchiveTooBig = "The archive is too big to open.";
inline constexpr const char* kNotAZip = "This is not a zip archive.";
// "Unsupported compression in the archive (method {n})."
std::string unsupportedCompressionText(unsigned method);

struct ZipEntry {
  std::string name;  // UTF-8 (flag 0x0800) or Latin-1 converted to UTF-8; invalid UTF-8 becomes U+FFFD
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  int64_t localOffset = 0;  // already shifted by the stub length
};

struct ZipDirectory {
  int64_t stubLength = 0;  // bytes before the archive (the installer's executable)
  std::vector<ZipEntry> entries;
};

// The directory, or nothing if the bytes hold no end-of-central-directory record. Throws
// ArchiveError "The archive is damaged." for a directory entry that does not lie wholly inside the
// data (header, name, extra field and comment) or lacks its signature.
std::optional<ZipDirectory> readZipDirectory(ByteView data);
std::optional<std::vector<ZipEntry>> listZip(ByteView data);

// The entry's bytes, exactly `entry.size` of them. ArchiveErrors: damaged (bad local header, data
// outside the archive, stored sizes differ, inflate error or any other output size), too big (a
// declared size above kMaxZipEntrySize), unsupported compression.
std::vector<uint8_t> extractZipEntry(ByteView data, const ZipEntry& entry);

// Every file entry by name, `\` replaced by `/`, folder entries skipped (the mod loader's entry
// point). "This is not a zip archive." without a directory; too big above kMaxZipTotal in total.
std::map<std::string, std::vector<uint8_t>> unzipAll(ByteView data);

}  // namespace icx::formats
