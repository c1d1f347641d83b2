// libFuzzer target: import classification. The input is one archive unpacked at depth 0–2 and, cut
// into named pieces, a set of user files for importFiles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/fuzz/fuzz_check.h"
#include "formats/import.h"
#include "formats/zip.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

namespace {
// The only texts that an archive failure may carry.
bool archiveText(const std::string& m) {
  return m == kArchiveDamaged || m == kArchiveTooBig ||
         m.rfind("Unsupported compression in the archive (method ", 0) == 0;
}
// Eight names, chosen for each piece by its first byte modulo 8.
const char* const kNames[] = {"FIGHTR0.AF", "main.bk", "SOUNDS.DAT", "dir/ENGLISH.DAT", "ICX21.EXE",
                              "game.zip",   "a\\b.psm", "README.TXT"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteView in(data, size);
  try {
    // The first byte picks the unpacking depth 0, 1 or 2. Every unpacked entry must have a
    // game-file name.
    FileMap m = unpackArchive(in, size ? data[0] % 3 : 0);
    for (const auto& [name, bytes] : m) check(isGameFileName(name), "a non-game file was unpacked", name);
  } catch (const ArchiveError& e) {
    check(archiveText(e.what()), "unpackArchive text", e.what());
  }

  // Pieces: [name index][u16 length][bytes]...
  std::vector<ImportFile> files;
  size_t p = 0;
  while (p + 3 <= size && files.size() < 16) {
    const char* name = kNames[data[p] % 8];
    // A length past the end is cut to the bytes left. For example, a length of 300 with 10 bytes
    // left after the header gives 10.
    size_t n = std::min<size_t>(size - p - 3, data[p + 1] | (data[p + 2] << 8));
    files.push_back({name, in.subspan(p + 3, n)});
    p += 3 + n;
  }
  try {
    FileMap m = importFiles(files, [](const std::string& s) { check(s.rfind("Unpacking ", 0) == 0, "status", s); });
    // A successful import must contain each required file exactly once.
    for (auto req : kRequiredFiles) check(m.count(std::string(req)) == 1, "a required file is missing");
  } catch (const ImportError& e) {
    std::string m = e.what();
    // A failed import may only report no game files, missing game files, or one of the archive
    // texts.
    check(m == importText::kNoGameFiles || m.rfind("Some game files are missing: ", 0) == 0 || archiveText(m),
          "importFiles text", m);
  }
  return 0;
}
