// libFuzzer target: sprite decoding with width and height from the input's first 4 bytes, and
// re-encoding of what was decoded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/errors.h"
#include "formats/fuzz/fuzz_check.h"
#include "formats/memory_caps.h"
#include "formats/sprite.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int w = data[0] | (data[1] << 8), h = data[2] | (data[3] << 8);
  size_t total = size_t(w) * size_t(h);
  // Between 64 Ki pixels and the decoder's cap every size runs the code a smaller one runs, at up to
  // 64 times the cost (the picture is allocated, encoded and decoded again); sizes above the cap stay.
  if (total > (size_t(1) << 16) && total <= kMaxSpritePixels) return 0;
  std::span<const uint8_t> rle(data + 4, size - 4);
  auto px = decodeSpritePixels(rle, w, h);
  check(px.size() == total || px.size() == 1, "decoded size");
  if (px.size() != total) return 0;
  try {
    auto enc = encodeSpritePixels(px, w, h);
    check(decodeSpritePixels(enc, w, h) == px || enc.size() == 2, "re-encoded pixels differ");
  } catch (const FormatError& e) {
    check(w > 16383 || h > 16383 || total > 16383, "encoder refused a small sprite", e.what());
  }
  return 0;
}
