#pragma once
// The background 256 pixels wider that a wide arena view draws: the arena's .WID picture when its
// BK file has one (Surface::wide), else the background extended by mirroring its borders.
#include <cstdint>
#include <vector>

#include "formats/surface.h"

namespace icx::render {

// The background with 128 mirrored columns on each side, key "{key}#ext".
formats::SurfacePtr mirroredBackground(const formats::Surface& background);

// The renderer's wide backgrounds: the mirrored extension is kept for the last few backgrounds
// until their pixels change, so the atlas sees the same picture frame after frame.
class WideBackgrounds {
 public:
  formats::SurfacePtr of(const formats::Surface& background);

 private:
  struct Entry {
    const formats::Surface* owner = nullptr;
    uint32_t version = 0;
    std::vector<uint8_t> pixels;  // to tell a reused address from the same background
    formats::SurfacePtr result;
  };
  static constexpr size_t kKept = 4;
  std::vector<Entry> entries_;
};

}  // namespace icx::render
