// libFuzzer target: our inflate against the system zlib on the same bytes. Both must succeed with
// the same output and the same stream length, or both fail; the output limit always holds.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/fuzz/fuzz_check.h"
#include "formats/inflate.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

namespace {
constexpr size_t kLimit = 1 << 18;

struct ZlibResult {
  bool done = false;
  std::vector<uint8_t> out;
  size_t used = 0;
};

ZlibResult zlibInflate(const uint8_t* data, size_t size, int windowBits) {
  ZlibResult r;
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) abort();
  static uint8_t buffer[kLimit];
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  z.next_out = buffer;
  z.avail_out = uInt(kLimit);
  int rc = inflate(&z, Z_NO_FLUSH);
  r.done = rc == Z_STREAM_END;
  r.out.assign(buffer, buffer + z.total_out);
  r.used = size - z.avail_in;
  inflateEnd(&z);
  return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  std::vector<uint8_t> mine;
  InflateResult r = inflateRaw(in, mine, kLimit);
  check(mine.size() <= kLimit, "output past the limit");
  ZlibResult ref = zlibInflate(data, size, -15);
  bool ok = r.status == InflateStatus::kDone;
  check(ok == ref.done, ok ? "we accept what zlib refuses" : "we refuse what zlib accepts");
  if (ok) {
    check(mine == ref.out, "output differs from zlib");
    check(r.inputUsed == ref.used, "stream length differs from zlib");
  }

  // Stopping early yields a prefix of the complete output.
  if (ref.done && !ref.out.empty()) {
    size_t limit = 1 + (size ? data[0] : 0) % ref.out.size();
    std::vector<uint8_t> part;
    InflateResult p = inflateRaw(in, part, limit, /*stopAtLimit=*/true);
    check(p.status == InflateStatus::kFull || p.status == InflateStatus::kDone, "stopAtLimit status");
    check(part.size() == limit && std::equal(part.begin(), part.end(), ref.out.begin()), "stopAtLimit prefix");
  }

  // The zlib wrapper, when the input happens to carry a valid header.
  std::vector<uint8_t> wrapped;
  InflateResult zr = inflateZlib(in, wrapped, kLimit);
  ZlibResult zref = zlibInflate(data, size, 15);
  if (zr.status == InflateStatus::kDone) {
    // zlib also checks the Adler-32 trailer, which we do not; the data must still agree.
    // std::equal, not memcmp: an empty output has no data pointer.
    check(zref.out.size() >= wrapped.size() && std::equal(wrapped.begin(), wrapped.end(), zref.out.begin()),
          "zlib-wrapped output differs");
  } else {
    check(!zref.done, "we refuse a zlib stream that zlib accepts");
  }
  return 0;
}
