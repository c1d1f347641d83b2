#pragma once
// Our own RFC 1951 inflate: synchronous, bounded by the caller's output limit, the same in the
// native and the web build (the web view's compression streams are not needed).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace icx::formats {

enum class InflateStatus {
  kDone,       // the final block ended; the output is complete (at most `limit` bytes)
  kFull,       // stopAtLimit: the output reached `limit` bytes and decoding stopped there
  kOverflow,   // the stream holds more than `limit` bytes of output (decoding stopped at the limit)
  kTruncated,  // the input ended inside the stream
  kCorrupt,    // the stream is not valid deflate
};

struct InflateResult {
  InflateStatus status;
  size_t inputUsed;  // whole bytes of input read (for kDone: the length of the deflate stream)
};

// Decodes raw deflate from `in` into `out` (replacing its contents), never producing more than
// `limit` bytes and never allocating more than `limit` bytes of output. The validity rules are
// zlib's (the fuzz target checks that both agree), so the same streams succeed and fail.
InflateResult inflateRaw(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t limit,
                         bool stopAtLimit = false);

// The same for a zlib stream (RFC 1950): the 2-byte header must be valid deflate without a preset
// dictionary, else kCorrupt. The Adler-32 trailer is not checked (the game checks no checksums).
InflateResult inflateZlib(std::span<const uint8_t> in, std::vector<uint8_t>& out, size_t limit,
                          bool stopAtLimit = false);

}  // namespace icx::formats
