// libFuzzer target: readAf (first byte: lenient when odd), with a read → write → read oracle.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/af.h"
#include "formats/fuzz/format_errors.h"
#include "formats/fuzz/fuzz_check.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool lenient = data[0] & 1;
  AfRaw first;
  try {
    first = readAf(ByteView(data + 1, size - 1), lenient);
  } catch (const FormatError& e) {
    check(fuzz::isReaderText(e.what()), "readAf text", e.what());
    return 0;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = writeAf(first);
  } catch (const FormatError& e) {
    check(lenient, "writeAf refused a strict read", e.what());
    return 0;
  }
  // A 21-byte move string without a terminating 0 reads 21 characters and writes 20.
  for (auto& m : first.moves)
    if (m && m->moveString.size() > 20) m->moveString.resize(20);
  AfRaw second = readAf(bytes);
  check(second == first, "AF records changed in a write-read cycle");
  check(writeAf(second) == bytes, "AF bytes not stable from the second cycle");
  return 0;
}
