// libFuzzer target: readPng on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/fuzz/fuzz_check.h"
#include "formats/memory_caps.h"
#include "formats/png.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

// Any input is tried; only FormatError is expected, so any other exception ends the run as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    PngImage img = readPng(ByteView(data, size));
    // The product is computed in size_t, so the cap check sees the true pixel count.
    size_t pixels = size_t(img.width) * img.height;
    check(pixels > 0 && pixels <= kMaxPngPixels, "pixel count");
    // Decoded pixels always take four bytes each, e.g. a 5×6 picture needs 120 bytes.
    check(img.rgba.size() == pixels * 4, "rgba size");
    check(!img.paletted || img.indices.size() == pixels, "index size");
  } catch (const FormatError& e) {
    // A rejection must carry one of the five fixed texts; check reports any other text.
    std::string m = e.what();
    check(m == kPngNotPng || m == kPngDamaged || m == kPngInterlaced || m == kPngTooBig || m == kPngNoPalette,
          "readPng text", m);
  }
  return 0;
}
