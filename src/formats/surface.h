#pragma once
// The 8-bit indexed image that the format layer produces (sprites, backgrounds, generated pictures).
// The renderers find a picture again by its `source` (kind and key); how it is drawn is the
// renderer's business. Surfaces made from cached file data are shared read-only
// (std::shared_ptr<const Surface>); a scene that changes one works on its own copy.
#include <atomic>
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

// A surface's identity for the renderers' caches: unique per process, increasing from 1. A copy is a
// new picture as far as a cache is concerned, so copying gives a fresh id. The counter is shared by
// every game in the process, which costs nothing: an id only has to differ from the others.
class SurfaceId {
 public:
  SurfaceId() : value_(next()) {}
  SurfaceId(const SurfaceId&) : value_(next()) {}
  SurfaceId& operator=(const SurfaceId&) {
    value_ = next();
    return *this;
  }
  uint32_t value() const { return value_; }

 private:
  static uint32_t next() {
    static std::atomic<uint32_t> counter{0};
    return ++counter;
  }
  uint32_t value_;
};

struct Surface {
  SurfaceId id;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width × height indices, row by row
  int transparentIndex = 0;     // −1: every index is drawn
  SurfaceSource source;
  uint32_t version = 0;         // bumped by whoever changes the pixels
  // A registered wide version of a background (the arena's .WID picture), if any.
  std::shared_ptr<const Surface> wide;
  // The size the picture covers when drawn, when it differs from the stored size (a high-resolution
  // glyph stores `hires` times more pixels per side); 0: the stored size.
  int renderWidth = 0;
  int renderHeight = 0;
  int hires = 0;  // pixels per native pixel of a high-resolution glyph; 0 for ordinary pictures

  int drawWidth() const { return renderWidth > 0 ? renderWidth : width; }
  int drawHeight() const { return renderHeight > 0 ? renderHeight : height; }

  Surface() = default;
  Surface(int w, int h, uint8_t fill = 0, int transparent = 0)
      : width(w), height(h), pixels(size_t(w) * size_t(h), fill), transparentIndex(transparent) {}

  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

using SurfacePtr = std::shared_ptr<const Surface>;

}  // namespace icx::formats
