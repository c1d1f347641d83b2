#pragma once
// Drawing into an indexed `Surface` (menus, generated pictures, text). Every operation is clipped to
// the image and bumps the surface's version, so the renderers' caches upload it again.
#include <cstdint>
#include <memory>

#include "formats/surface.h"

namespace icx::render {

using formats::Surface;

// A copy (pixels, transparent index, render size and source) with its own id.
std::shared_ptr<Surface> cloneSurface(const Surface& s);

void setPixel(Surface& s, int x, int y, int v);
// 0 outside the image.
int getPixel(const Surface& s, int x, int y);
void clearSurface(Surface& s, int v = 0);
void fillRect(Surface& s, int x, int y, int w, int h, int v);
// Bresenham from end to end; every point is clamped into the image (a line running off an edge
// continues along it, as the menus expect of their frames).
void drawLine(Surface& s, int x0, int y0, int x1, int y1, int v);
// Outline from (x, y) to (x + w, y + h) inclusive.
void drawRect(Surface& s, int x, int y, int w, int h, int v);
// Outline with a colour per side: top, bottom, right and left lines, in that order.
void drawRectBevel(Surface& s, int x, int y, int w, int h, int top, int right, int bottom, int left);
// Copies every pixel of the source rectangle (transparent ones too); `mirror` reverses each row.
void blit(Surface& dst, const Surface& src, int x, int y, int sx = 0, int sy = 0, int w = -1, int h = -1,
          bool mirror = false);
// Every pixel that is not transparent becomes v.
void flattenToMask(Surface& s, int v);
// Robot colour bands (non-transparent pixels below 96) become greys 208 + trunc((v mod 16) × levels / 15).
void convertHarToGrayscale(Surface& s, int levels);
// For v in [from, to): k = (v − from) mod block; v becomes v − k + max(0, k − drop).
void compressIndexBlocks(Surface& s, int from, int to, int block, int drop);
// For v in [from, to): v becomes base − abs((v − from) − shift).
void compressRemap(Surface& s, int from, int to, int base, int shift);
// Where both pixels are not 0: pixel = (pixel AND 0xF0) OR min(15, ((pixel AND 0x0F) × decal) >> 4).
void multiplyDecal(Surface& s, const Surface& decal, int x, int y);

}  // namespace icx::render
