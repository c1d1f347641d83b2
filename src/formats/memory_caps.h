#pragma once
// Memory caps of the format layer, chosen for a 32-bit wasm heap (at most 2 GiB with the web
// build's memory growth) rather than 1 GiB ceilings, which such a heap cannot honour
// next to the archive itself and the game's other data.
#include <cstddef>

namespace icx::formats {

// Largest declared size of one ZIP entry that is extracted ("The archive is too big to open.").
// The whole 1994 game is about 10 MB; its installer about 3 MB.
inline constexpr size_t kMaxZipEntrySize = size_t(256) << 20;

// Largest total that one archive operation extracts: unzipAll's declared sizes, and everything an
// import unpacks from one user file, nested archives included ("The archive is too big to open.").
inline constexpr size_t kMaxZipTotal = size_t(512) << 20;

// Largest PNG in pixels ("The image is too big."): 64 MiB of RGBA.
inline constexpr size_t kMaxPngPixels = size_t(16777216);

}  // namespace icx::formats

namespace icx::formats {

// Largest sprite or wide background that is decoded, in pixels (width × height come from 16-bit
// fields of imported files: a dozen bytes could ask for 4 GiB). The game's pictures are at most
// 576 × 200; a bigger one is treated as empty (and logged).
inline constexpr size_t kMaxSpritePixels = size_t(4) << 20;

}  // namespace icx::formats
