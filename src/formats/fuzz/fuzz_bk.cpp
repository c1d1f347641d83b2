// libFuzzer target: readBk (first byte: lenient when odd), with a read → write → read oracle.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/bk.h"
#include "formats/fuzz/format_errors.h"
#include "formats/fuzz/fuzz_check.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool lenient = data[0] & 1;
  BkRaw first;
  try {
    first = readBk(ByteView(data + 1, size - 1), lenient);
  } catch (const FormatError& e) {
    check(fuzz::isReaderText(e.what()), "readBk text", e.what());
    return 0;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = writeBk(first);
  } catch (const FormatError& e) {
    check(lenient, "writeBk refused a strict read", e.what());  // lenient records may exceed the writer's limits
    return 0;
  }
  BkRaw second = readBk(bytes);
  check(second == first, "BK records changed in a write-read cycle");
  check(writeBk(second) == bytes, "BK bytes not stable from the second cycle");
  return 0;
}
