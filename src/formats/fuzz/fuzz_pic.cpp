// libFuzzer target: parsePic, with a write → read oracle.
#include <cstddef>
#include <cstdint>

#include "formats/fuzz/fuzz_check.h"
#include "formats/fuzz/text_format_errors.h"
#include "formats/pic.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

// Any input must either fail with a text-format error or parse into photos that come back
// unchanged through writePic and parsePic.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PicPhoto> photos;
  try {
    photos = parsePic(ByteView(data, size));
  } catch (const FormatError& e) {
    check(fuzz::isTextFormatError(e.what()), "parsePic text", e.what());
    return 0;
  }
  // Only the photos are compared, so the writer need not reproduce the input bytes.
  check(parsePic(writePic(photos)) == photos, "photos changed in a write-read cycle");
  return 0;
}
