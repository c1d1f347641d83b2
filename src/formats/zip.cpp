/*
 * Reads ZIP archives held in memory, including ones with bytes prepended before the archive.
 * readZipDirectory scans back for the end record, derives the stub length from where that record
 * really sits, and walks the central directory into ZipEntry values whose offsets are already
 * shifted. extractZipEntry checks the entry's local header and returns stored or inflated bytes.
 * unzipAll checks the total declared size, then extracts every file. Bounds checks go through
 * inside, and malformed data throws ArchiveError.
 */
#include "formats/zip.h"

#include <algorithm>

#include "formats/inflate.h"
#include "formats/memory_caps.h"
#include "formats/text.h"

namespace icx::formats {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDirSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kEndSize = 22;
constexpr size_t kEndSearch = 65557;  // 22 + the longest comment
constexpr size_t kDirHeader = 46;
constexpr size_t kLocalHeader = 30;

[[noreturn]] void damaged() { throw ArchiveError(kArchiveDamaged); }

// Whether [off, off + n) lies inside the data, with offsets that may be negative or huge.
bool inside(int64_t off, uint64_t n, size_t length) {
  // Comparing n with length - off, instead of off + n with length, avoids unsigned overflow for a
  // huge n.
  return off >= 0 && uint64_t(off) <= length && n <= length - uint64_t(off);
}

}  // namespace

std::string unsupportedCompressionText(unsigned method) {
  return "Unsupported compression in the archive (method " + std::to_string(method) + ").";
}

std::optional<ZipDirectory> readZipDirectory(ByteView data) {
  if (data.size() < kEndSize) return std::nullopt;
  OffsetReader r(data);
  // A comment is at most 65535 bytes, so the record lies within kEndSearch bytes of the end; the
  // scan runs backwards from the last possible start and gives up at that limit.
  size_t stop = data.size() > kEndSearch ? data.size() - kEndSearch : 0;
  size_t at = data.size() - kEndSize;
  for (;; --at) {
    if (r.u32(at) == kEndSignature) break;
    if (at == stop) return std::nullopt;
  }
  unsigned count = r.u16(at + 10);
  uint32_t dirSize = r.u32(at + 12);
  uint32_t dirOffset = r.u32(at + 16);
  ZipDirectory dir;
  // In a plain archive, the directory ends exactly where the record begins, so at = dirOffset +
  // dirSize. Any surplus is bytes in front, such as a 150000-byte stub. A too-large dirOffset or
  // dirSize makes the result negative.
  dir.stubLength = int64_t(at) - int64_t(dirSize) - int64_t(dirOffset);
  int64_t p = int64_t(dirOffset) + dir.stubLength;
  // The reserve is capped by how many 46-byte headers the data could hold, so a false count cannot
  // force a large allocation.
  dir.entries.reserve(std::min<size_t>(count, data.size() / kDirHeader + 1));
  for (unsigned i = 0; i < count; ++i) {
    if (!inside(p, kDirHeader, data.size())) damaged();
    size_t o = size_t(p);
    if (r.u32(o) != kDirSignature) damaged();
    ZipEntry e;
    e.flags = r.u16(o + 8);
    e.method = r.u16(o + 10);
    e.compressedSize = r.u32(o + 20);
    e.size = r.u32(o + 24);
    size_t nameLen = r.u16(o + 28);
    size_t extraLen = r.u16(o + 30);
    size_t commentLen = r.u16(o + 32);
    e.localOffset = int64_t(r.u32(o + 42)) + dir.stubLength;
    // Mended: the name, extra field and comment must lie inside the data too.
    size_t total = kDirHeader + nameLen + extraLen + commentLen;
    if (!inside(p, total, data.size())) damaged();
    std::string raw = r.str(o + kDirHeader, nameLen);
    e.name = (e.flags & 0x0800) ? sanitizeUtf8(raw) : latin1ToUtf8(raw);
    dir.entries.push_back(std::move(e));
    p += int64_t(total);
  }
  return dir;
}

std::optional<std::vector<ZipEntry>> listZip(ByteView data) {
  auto dir = readZipDirectory(data);
  if (!dir) return std::nullopt;
  return std::move(dir->entries);
}

std::vector<uint8_t> extractZipEntry(ByteView data, const ZipEntry& entry) {
  if (!inside(entry.localOffset, kLocalHeader, data.size())) damaged();
  OffsetReader r(data);
  size_t o = size_t(entry.localOffset);
  if (r.u32(o) != kLocalSignature) damaged();
  // The name and extra lengths come from the local header, which may differ from the directory's.
  uint64_t start = uint64_t(o) + kLocalHeader + r.u16(o + 26) + r.u16(o + 28);
  if (!inside(int64_t(start), entry.compressedSize, data.size())) damaged();
  ByteView packed = data.subspan(size_t(start), entry.compressedSize);
  if (entry.method == 0) {
    if (entry.compressedSize != entry.size) damaged();
    return {packed.begin(), packed.end()};
  }
  if (entry.method == 8) {
    if (entry.size > kMaxZipEntrySize) throw ArchiveError(kArchiveTooBig);
    std::vector<uint8_t> out;
    InflateResult res = inflateRaw(packed, out, entry.size);
    // Mended: any size other than the declared one is damage, not only a larger one.
    if (res.status != InflateStatus::kDone || out.size() != entry.size) damaged();
    return out;
  }
  throw ArchiveError(unsupportedCompressionText(entry.method));
}

std::map<std::string, std::vector<uint8_t>> unzipAll(ByteView data) {
  auto dir = readZipDirectory(data);
  if (!dir) throw ArchiveError(kNotAZip);
  uint64_t total = 0;
  for (const auto& e : dir->entries) total += e.size;
  if (total > kMaxZipTotal) throw ArchiveError(kArchiveTooBig);
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : dir->entries) {
    std::string name = e.name;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name.back() == '/') continue;
    files[name] = extractZipEntry(data, e);
  }
  return files;
}

}  // namespace icx::formats
