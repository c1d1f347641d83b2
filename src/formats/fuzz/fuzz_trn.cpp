// libFuzzer target: readTrn, with a write → read oracle (compared as bytes from the second cycle,
// since float fields may hold NaN), and the localized view.
#include <cstddef>
#include <cstdint>

#include "formats/fuzz/fuzz_check.h"
#include "formats/fuzz/text_format_errors.h"
#include "formats/trn.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tournament first;
  try {
    first = readTrn(ByteView(data, size), "FUZZ.TRN");
  } catch (const FormatError& e) {
    check(fuzz::isTextFormatError(e.what()), "readTrn text", e.what());
    return 0;
  }
  check(first.enemies.size() == first.enemyCount, "enemy count");
  std::vector<uint8_t> bytes = writeTrn(first);
  Tournament second = readTrn(bytes, "FUZZ.TRN");
  check(writeTrn(second) == bytes, "TRN bytes not stable from the second cycle");
  check(second.locales == first.locales, "locales changed in a write-read cycle");
  localizedTournament(first, [](const std::string& e, const std::string& g) { return g.empty() ? e : g; });
  return 0;
}
