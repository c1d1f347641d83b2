/*
 * Packs surfaces into the atlas shelf by shelf. `place` keeps a surface's cell while its size
 * holds, queuing a new upload only when its version changed; otherwise it inserts at the shelf's
 * end, emptying the whole atlas once when no room is left. `placeAll` redoes a frame from an empty
 * atlas when that emptying may have dropped cells placed earlier in the same frame.
 */
#include "render/atlas.h"

#include <algorithm>

namespace icx::render {

const AtlasCell* Atlas::find(const Surface& s) const {
  auto it = cells_.find(s.id.value());
  return it == cells_.end() ? nullptr : &it->second;
}

void Atlas::reset() {
  cells_.clear();
  pending.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
}

const AtlasCell* Atlas::insert(const Surface& s) {
  const int cw = s.width + 2 * kBorder, ch = s.height + 2 * kBorder;
  if (cw > size_ || ch > size_) return nullptr;
  // No room left on this shelf: the next one starts below the current shelf's tallest cell.
  if (shelfX_ + cw > size_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + ch > size_) return nullptr;
  AtlasCell cell{shelfX_ + kBorder, shelfY_ + kBorder, s.width, s.height, s.version};
  shelfX_ += cw;
  shelfH_ = std::max(shelfH_, ch);
  auto& stored = cells_[s.id.value()] = cell;
  pending.push_back({&s, cell});
  return &stored;
}

const AtlasCell* Atlas::place(const Surface& s) {
  if (s.width <= 0 || s.height <= 0 || s.width > kMaxSide || s.height > kMaxSide) return nullptr;
  if (s.pixels.size() < size_t(s.width) * size_t(s.height)) return nullptr;  // a malformed picture is not drawn
  auto it = cells_.find(s.id.value());
  if (it != cells_.end()) {
    AtlasCell& cell = it->second;
    if (cell.w == s.width && cell.h == s.height) {
      if (cell.version != s.version) {
        cell.version = s.version;
        pending.push_back({&s, cell});
      }
      return &cell;
    }
    // The old cell's space is not reused before the next reset.
    cells_.erase(it);  // a new size needs a new cell
  }
  if (const AtlasCell* c = insert(s)) return c;
  // On an empty atlas the retry fails only when the cell is larger than the atlas itself.
  reset();
  emptied = true;
  return insert(s);
}

int Atlas::placeAll(const std::vector<const Surface*>& surfaces) {
  emptied = false;
  bool failed = false;
  for (const Surface* s : surfaces)
    if (s && !place(*s)) failed = true;
  // Either case may have cost surfaces placed earlier this frame their cells, so all are placed
  // again in order; `emptied` can still end true when they do not fit together.
  if (failed || emptied) {
    reset();
    emptied = false;
    for (const Surface* s : surfaces)
      if (s) place(*s);
  }
  int placed = 0;
  for (const Surface* s : surfaces)
    if (s && find(*s)) ++placed;
  return placed;
}

std::vector<uint8_t> Atlas::cellTexels(const Surface& s) {
  const int cw = s.width + 2 * kBorder, ch = s.height + 2 * kBorder;
  // An opaque surface (negative transparentIndex) overwrites every texel with its nearest pixel,
  // so in a 2 × 2 surface's 10 × 10 cell, corner (0, 0) repeats pixel (0, 0).
  std::vector<uint8_t> out(size_t(cw) * size_t(ch), uint8_t(s.transparentIndex & 0xFF));
  const bool opaque = s.transparentIndex < 0;
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x) {
      int sx = x - kBorder, sy = y - kBorder;
      bool in = sx >= 0 && sy >= 0 && sx < s.width && sy < s.height;
      if (!in && !opaque) continue;
      out[size_t(y) * size_t(cw) + size_t(x)] = s.at(std::clamp(sx, 0, s.width - 1), std::clamp(sy, 0, s.height - 1));
    }
  }
  return out;
}

}  // namespace icx::render
