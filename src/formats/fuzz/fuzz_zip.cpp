// libFuzzer target: listZip, extractZipEntry and unzipAll on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/fuzz/fuzz_check.h"
#include "formats/zip.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

namespace {
// The expected extraction failures: the three fixed archive texts, or the unsupported-method
// message with its method number after the prefix.
bool knownText(const std::string& m) {
  return m == kArchiveDamaged || m == kArchiveTooBig || m == kNotAZip ||
         m.rfind("Unsupported compression in the archive (method ", 0) == 0;
}
// 64u << 20 is 67,108,864 bytes of declared entry sizes per run.
constexpr uint64_t kBudget = 64u << 20;  // keeps each run fast; the caps themselves are unit-tested
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteView in(data, size);
  std::optional<ZipDirectory> dir;
  try {
    // Directory reading may only fail with the damaged text; a buffer without a directory yields
    // an empty optional.
    dir = readZipDirectory(in);
  } catch (const ArchiveError& e) {
    check(std::string(e.what()) == kArchiveDamaged, "listZip text", e.what());
    return 0;
  }
  if (!dir) return 0;
  uint64_t spent = 0, declared = 0;
  for (const auto& e : dir->entries) {
    declared += e.size;
    // Entries that would push the total past the budget are skipped, but their sizes still count
    // in declared, which gates unzipAll below.
    if (spent + e.size > kBudget) continue;
    spent += e.size;
    try {
      auto bytes = extractZipEntry(in, e);
      check(bytes.size() == e.size, "extracted size differs from the declared size");
      // Method 0 stores bytes uncompressed, so both sizes must agree.
      if (e.method == 0) check(e.compressedSize == e.size, "stored sizes differ");
    } catch (const ArchiveError& err) {
      check(knownText(err.what()), "extract text", err.what());
    }
  }
  if (declared <= kBudget) {
    try {
      auto files = unzipAll(in);
      // Names ending in '/' are folder entries, which unzipAll must leave out.
      for (const auto& [name, bytes] : files) check(name.empty() || name.back() != '/', "folder entry kept");
    } catch (const ArchiveError& err) {
      check(knownText(err.what()), "unzipAll text", err.what());
    }
  }
  return 0;
}
