/*
 * Keeps the base palette and the per-frame palettes the renderer reads: every base edit sets a
 * dirty flag, and remap changes bump remapVersion. render() rebuilds current from base by running
 * this frame's queued transforms in registration order, multiplies the darkening ones' fade
 * factors into fade, and builds undarkened from the non-darkening transforms only. The queue is
 * emptied on each recomputation, so a transform must be enabled again every frame it should apply.
 */
#include "render/vga_state.h"

#include <algorithm>

#include "formats/palette_transform.h"

namespace icx::render {

void VgaState::popPalette() {
  base = pushed;
  baseDirty_ = true;
}

void VgaState::setBasePalette(const Palette& p) {
  base = p;
  baseDirty_ = true;
}

void VgaState::setBasePaletteRange(const Palette& p, int destination, int source, int count) {
  base.copyFrom(p, source, destination, count);
  baseDirty_ = true;
}

void VgaState::setBaseIndex(int index, uint8_t r, uint8_t g, uint8_t b) {
  if (index < 0 || index > 255) return;
  base.set(index, r, g, b);
  baseDirty_ = true;
}

void VgaState::copyBaseRange(int destination, int source, int count) {
  // copyFrom reads from this snapshot rather than from base while base is being written.
  const Palette from = base;
  base.copyFrom(from, source, destination, count);
  baseDirty_ = true;
}

void VgaState::mulBasePalette(int from, int to, double factor) {
  // The range is cut to 0..255, and from ≥ to changes nothing; factor 0.5 turns 201 into 100.5,
  // stored as 100.
  for (int i = std::max(from, 0); i < std::min(to, 256); ++i) {
    for (int c = 0; c < 3; ++c) {
      double v = base.data[size_t(i) * 3 + size_t(c)] * factor;
      // Clamped before the int conversion, so a large factor gives 255 instead of an out-of-range
      // byte.
      v = std::clamp(v, 0.0, 255.0);
      base.data[size_t(i) * 3 + size_t(c)] = uint8_t(int(v));
    }
  }
  baseDirty_ = true;
}

void VgaState::setRemaps(const RemapTables& tables) {
  remaps = tables;
  ++remapVersion;
}

void VgaState::markDirty() {
  baseDirty_ = true;
  ++remapVersion;
}

void VgaState::enableTransform(Transform fn) {
  if (int(transforms_.size()) >= kMaxTransforms) return;
  transforms_.push_back({std::move(fn), -1});
}

void VgaState::enableDarken(int level) {
  if (int(transforms_.size()) >= kMaxTransforms) return;
  transforms_.push_back({[level](Palette& p) { formats::darken(p, level); }, level});
}

void VgaState::render() {
  // The frame after the last one with transforms still recomputes, so current falls back to the
  // plain base.
  if (!baseDirty_ && transforms_.empty() && !hadTransforms_) return;
  current = base;
  double frameFade = 1;
  for (const auto& t : transforms_) {
    t.fn(current);
    if (t.darkenLevel >= 0) frameFade *= formats::darkenFadeFactor(t.darkenLevel);
  }
  fade = frameFade;
  // Only a darkening transform lowers fade, so without one undarkened is just current.
  if (fade < 1) {
    undarkened = base;
    for (const auto& t : transforms_) {
      if (t.darkenLevel < 0) t.fn(undarkened);
    }
  } else {
    undarkened = current;
  }
  // Remembered so the next render runs once more.
  hadTransforms_ = !transforms_.empty();
  transforms_.clear();
  baseDirty_ = false;
  ++paletteVersion;
}

}  // namespace icx::render
