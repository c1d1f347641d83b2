#pragma once
// The 8-bit indexed image that the format layer produces (sprites, backgrounds, generated pictures).
// The renderers find a picture again by its `source` (kind and key); how it is drawn is the
// renderer's business. Surfaces made from cached file data are shared read-only
// (std::shared_ptr<const Surface>); a scene that changes one works on its own copy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace icx::formats {

struct SurfaceSource {
  std::string kind;  // "sprite", "background", "generated"; empty when none
  std::string key;   // e.g. "ARENA0.BK/0/0", "ARENA0.BK/bg", "FIGHTR3.AF/60/idle"
  bool operator==(const SurfaceSource&) const = default;
};

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width × height indices, row by row
  int transparentIndex = 0;     // −1: every index is drawn
  SurfaceSource source;
  uint32_t version = 0;         // bumped by whoever changes the pixels
  // A registered wide version of a background (the arena's .WID picture), if any.
  std::shared_ptr<const Surface> wide;

  Surface() = default;
  Surface(int w, int h, uint8_t fill = 0, int transparent = 0)
      : width(w), height(h), pixels(size_t(w) * size_t(h), fill), transparentIndex(transparent) {}

  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

using SurfacePtr = std::shared_ptr<const Surface>;

}  // namespace icx::formats
