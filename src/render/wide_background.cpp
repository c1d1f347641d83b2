/*
 * Builds the background 256 columns wider by mirroring its edges, and caches that result for the
 * last four backgrounds so the same picture returns until the source's version or pixels change.
 */
#include "render/wide_background.h"

#include <algorithm>
#include <memory>
#include <string>

namespace icx::render {

formats::SurfacePtr mirroredBackground(const formats::Surface& bg) {
  auto out = std::make_shared<formats::Surface>(bg.width + 256, bg.height, 0, -1);
  if (bg.width > 0)
    for (int c = 0; c < out->width; ++c) {
      int s = c - 128;
      // Reflection about the left edge: column 0 reads source column 127.
      if (s < 0) s = -s - 1;
      // Reflection about the right edge: with width 320, column 448 (s = 320) reads 319.
      if (s >= bg.width) s = 2 * bg.width - s - 1;
      s = std::clamp(s, 0, bg.width - 1);
      for (int y = 0; y < bg.height; ++y) out->pixels[size_t(y) * size_t(out->width) + size_t(c)] = bg.at(s, y);
    }
  out->source = {bg.source.kind.empty() ? "background" : bg.source.kind,
                 (bg.source.key.empty() ? std::string("bg") : bg.source.key) + "#ext"};
  return out;
}

formats::SurfacePtr WideBackgrounds::of(const formats::Surface& bg) {
  if (bg.wide) return bg.wide;
  for (auto& e : entries_)
    if (e.owner == &bg && e.version == bg.version && e.pixels == bg.pixels) return e.result;
  auto out = mirroredBackground(bg);
  // Drops the oldest entry.
  if (entries_.size() >= kKept) entries_.erase(entries_.begin());
  entries_.push_back({&bg, bg.version, bg.pixels, out});
  return out;
}

}  // namespace icx::render
