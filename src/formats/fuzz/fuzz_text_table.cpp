// libFuzzer target: parseTextTable, with a write → read oracle.
#include <cstddef>
#include <cstdint>

#include "formats/fuzz/fuzz_check.h"
#include "formats/fuzz/text_format_errors.h"
#include "formats/text_table.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> texts;
  try {
    texts = parseTextTable(ByteView(data, size));
  } catch (const FormatError& e) {
    // Only the shared list of text-format messages counts as an expected rejection.
    check(fuzz::isTextFormatError(e.what()), "parseTextTable text", e.what());
    return 0;
  }
  // An accepted table must never come out with exactly kGermanTextCount entries.
  check(texts.size() != kGermanTextCount, "a 990-entry table left unaligned");
  // Round trip: writing the parsed table and parsing it again must give the same entries.
  check(parseTextTable(writeTextTable(texts)) == texts, "texts changed in a write-read cycle");
  return 0;
}
