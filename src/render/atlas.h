#pragma once
// The packing of the renderer's surface atlas: one 4096 × 4096 texture of indices, shelves filled
// left to right and top to bottom, each surface in a cell 8 texels larger than itself with its
// pixels 4 texels in. The border holds the transparent index (opaque surfaces repeat their edge), so
// neighbouring reads never see another surface. The graphics back-end uploads what `pending` lists.
#include <cstdint>
#include <map>
#include <vector>

#include "formats/surface.h"

namespace icx::render {

using formats::Surface;

struct AtlasCell {
  int x = 0, y = 0;  // the surface's first pixel (inside the border)
  int w = 0, h = 0;
  uint32_t version = 0;
};

class Atlas {
 public:
  static constexpr int kSize = 4096;
  static constexpr int kBorder = 4;
  static constexpr int kMaxSide = kSize - 2 * kBorder;  // 4088

  explicit Atlas(int size = kSize) : size_(size) {}

  // Places (or finds) a surface; null when it does not fit even after emptying the atlas (then
  // `emptied` tells that the atlas was emptied during the call).
  const AtlasCell* place(const Surface& s);
  const AtlasCell* find(const Surface& s) const;
  void reset();
  // True once `place` had to empty the atlas; cleared by the caller.
  bool emptied = false;

  // One frame's surfaces: placed together; when one fails or the atlas was emptied meanwhile, the
  // atlas is emptied and all are placed once more. Returns how many have a place.
  int placeAll(const std::vector<const Surface*>& surfaces);

  struct Upload {
    const Surface* surface;
    AtlasCell cell;
  };
  // Surfaces placed or changed since the back-end last took them.
  std::vector<Upload> pending;
  // The cell's texels (w + 8) × (h + 8): the pixels with their border.
  static std::vector<uint8_t> cellTexels(const Surface& s);

  int size() const { return size_; }
  int cellCount() const { return int(cells_.size()); }

 private:
  const AtlasCell* insert(const Surface& s);
  int size_;
  std::map<uint32_t, AtlasCell> cells_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace icx::render
