#pragma once
// The palette state that the whole game changes and that the renderer reads once per frame: the
// scene's base palette, this frame's transforms (at most 8 per recomputation), the palettes they
// give with and without darkening, the fade factor and the remap tables.
#include <cstdint>
#include <functional>
#include <vector>

#include "formats/palette.h"

namespace icx::render {

using formats::Palette;
using formats::RemapTables;

class VgaState {
 public:
  static constexpr int kMaxTransforms = 8;
  using Transform = std::function<void(Palette&)>;

  void pushPalette() { pushed = base; }
  void popPalette();
  void setBasePalette(const Palette& p);
  void setBasePaletteRange(const Palette& p, int destination, int source, int count);
  void setBaseIndex(int index, uint8_t r, uint8_t g, uint8_t b);
  void copyBaseRange(int destination, int source, int count);
  void mulBasePalette(int from, int to, double factor);
  void setRemaps(const RemapTables& tables);
  void markDirty();

  // Appends a transform for the next recomputation; ignored when 8 are already registered.
  void enableTransform(Transform fn);
  // The `darken` transform with `level` (counted in the frame's fade factor).
  void enableDarken(int level);
  int transformCount() const { return int(transforms_.size()); }

  // Recomputes `current`, `undarkened` and `fade` when needed (see the class comment).
  void render();

  Palette base;
  Palette current;
  Palette undarkened;
  double fade = 1;
  Palette pushed;
  RemapTables remaps;
  uint32_t paletteVersion = 1;
  uint32_t remapVersion = 1;

 private:
  struct Entry {
    Transform fn;
    int darkenLevel = -1;  // ≥ 0: a darkening transform
  };
  std::vector<Entry> transforms_;
  bool baseDirty_ = true;
  bool hadTransforms_ = false;
};

}  // namespace icx::render
