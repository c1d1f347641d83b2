/*
 * Builds a frame's quads from a draw list and composes them on the CPU. planFrame clamps the arena
 * extension and takes the largest hires factor, up to 8, as the scale. It puts a wide background
 * quad first in place of the scene background, then adds each drawable command shifted by the
 * extension, up to kMaxQuads. spriteFragment decides what one frame-buffer pixel of a quad writes
 * into the four index channels, applyChannelWrites merges that by blend mode, and resolveIndex
 * turns each finished texel into the palette index that composeClassic colours.
 */
#include "render/classic_frame.h"

#include <algorithm>
#include <cmath>


namespace icx::render {

namespace {

bool isSceneBackground(const DrawCommand& c) {
  return c.surf && c.surf->source.kind == "background" && c.x == 0 && c.y == 0 && c.surf->width == kNativeW &&
         c.surf->height == kNativeH;
}

// The extension counts only in wide style 1 and is clamped to 0–128: 200 becomes 128, and any
// other style gives 0.
int frameExt(const DrawList& list, int ext) { return list.wideStyle == 1 ? std::clamp(ext, 0, kMaxWideExt) : 0; }

// The first scene background of the list, when a wide arena replaces it.
int replacedBackground(const DrawList& list, int ext) {
  if (ext <= 0) return -1;
  for (int i = 0; i < list.count(); ++i)
    if (isSceneBackground(list.cmd(i))) return i;
  return -1;
}

// The whole surface is the source; ext moves native x into the wider frame, so with ext 50 an x of
// 0 lands at 50.
Quad quadOf(const DrawCommand& c, int ext) {
  Quad q;
  q.surf = c.surf;
  q.dx = c.x + ext;
  q.dy = c.y;
  q.dw = c.w;
  q.dh = c.h;
  q.sw = c.surf->width;
  q.sh = c.surf->height;
  q.transparent = c.surf->transparentIndex;
  q.remapOffset = c.remapOffset;
  q.remapRounds = c.remapRounds;
  q.palOffset = c.palOffset;
  q.palLimit = c.palLimit;
  q.opacity = c.opacity;
  q.flip = c.flip;
  q.options = c.options;
  q.mode = c.mode;
  return q;
}

bool usable(const Surface* s) {
  return s && s->width > 0 && s->height > 0 && s->pixels.size() >= size_t(s->width) * size_t(s->height);
}

uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

std::vector<const Surface*> frameSurfaces(const DrawList& list, int ext, formats::SurfacePtr& wide,
                                          WideBackgrounds* wides) {
  std::vector<const Surface*> out;
  ext = frameExt(list, ext);
  int replaced = replacedBackground(list, ext);
  wide = nullptr;
  if (replaced >= 0) {
    const Surface& bg = *list.cmd(replaced).surf;
    WideBackgrounds own;
    // Without a shared cache the wide picture is made for this call alone and lives on only
    // through `wide`.
    wide = (wides ? *wides : own).of(bg);
    if (wide) out.push_back(wide.get());
  }
  for (int i = 0; i < list.count(); ++i)
    if (i != replaced || !wide) out.push_back(list.cmd(i).surf);
  return out;
}

FramePlan planFrame(const DrawList& list, int ext, const std::vector<bool>* drawable, WideBackgrounds* wides) {
  FramePlan plan;
  plan.ext = frameExt(list, ext);
  plan.width = kNativeW + 2 * plan.ext;
  for (int i = 0; i < list.count(); ++i) {
    const Surface* s = list.cmd(i).surf;
    if (s && s->hires > plan.scale) plan.scale = std::min(s->hires, 8);
  }
  std::vector<const Surface*> surfaces = frameSurfaces(list, ext, plan.wideBackground, wides);
  size_t k = 0;  // position in `surfaces` (and `drawable`)
  // Each call advances k whether or not the surface is drawn, so calls must follow frameSurfaces'
  // order: the wide picture first, then the commands without the replaced one.
  auto canDraw = [&](const Surface* s) {
    bool ok = usable(s) && (!drawable || (k < drawable->size() && (*drawable)[k]));
    ++k;
    return ok;
  };
  int replaced = plan.wideBackground ? replacedBackground(list, plan.ext) : -1;
  if (replaced >= 0) {
    const Surface* w = plan.wideBackground.get();
    if (canDraw(w)) {
      Quad q = quadOf(list.cmd(replaced), 0);
      q.surf = w;
      q.dx = 0;
      q.dy = 0;
      q.dw = plan.width;
      q.dh = kNativeH;
      // The wide picture is read from its middle: with ext 50 and 576 columns, 78 columns are
      // skipped and 420 are drawn.
      q.sx = std::clamp(kMaxWideExt - plan.ext, 0, std::max(0, w->width - plan.width));
      q.sy = 0;
      q.sw = std::min(plan.width, w->width);
      q.sh = std::min(kNativeH, w->height);
      q.transparent = w->transparentIndex;
      plan.quads.push_back(q);
    }
  }
  for (int i = 0; i < list.count(); ++i) {
    if (i == replaced) continue;
    const DrawCommand& c = list.cmd(i);
    if (!canDraw(c.surf)) continue;
    // The cap is checked after canDraw so that k stays in step; commands past 4096 quads are
    // dropped.
    if (int(plan.quads.size()) >= kMaxQuads) break;
    plan.quads.push_back(quadOf(c, plan.ext));
  }
  return plan;
}

bool spriteFragment(const Quad& q, const RemapTables& remaps, int px, int py, int scale, IndexTexel& out) {
  const int x0 = q.dx * scale, y0 = q.dy * scale, w = q.dw * scale, h = q.dh * scale;
  const int lx = px - x0, ly = py - y0;
  if (lx < 0 || ly < 0 || lx >= w || ly >= h) return false;
  if (q.opacity < 255) {
    // Row-by-row dither: a pseudo-random offset per row, a threshold advancing by 107/256 per pixel.
    const double phi = 1.61803398874989484820459;
    // Coordinates are in native units with y counted from the bottom; the pixel is kept when the
    // fractional part n is at most opacity/255, so opacity 0 keeps almost nothing.
    const double nx = (px + 0.5) / scale;
    const double ny = (double(kNativeH) * scale - py - 0.5) / scale;
    const double t = std::tan(10.0 * phi * ny) + 107.0 * nx / 256.0;
    const double n = t - std::floor(t);
    if (n > q.opacity / 255.0) return false;
  }
  // Nearest sample, widened to 64 bits before the multiply: dw 2 at scale 2 gives w 4, and lx 3
  // reads tx 1.
  int tx = int(int64_t(lx) * q.sw / w), ty = int(int64_t(ly) * q.sh / h);
  if (q.flip & 1) tx = q.sw - 1 - tx;
  if (q.flip & 2) ty = q.sh - 1 - ty;
  const Surface& s = *q.surf;
  const int sx = q.sx + tx, sy = q.sy + ty;
  int index;
  if (q.options & formats::kDrawShadow) {
    // The index becomes the count of non-transparent pixels among rows sy−1 to sy+2 of this
    // column, 1 to 4. Rows outside count as transparent border, or as the repeated edge for opaque
    // surfaces.
    int count = 0;
    for (int dy = -1; dy <= 2; ++dy) {
      int yy = sy + dy;
      int v;
      if (yy < 0 || yy >= s.height) {
        if (s.transparentIndex >= 0) continue;  // the atlas border: transparent
        v = s.at(sx, std::clamp(yy, 0, s.height - 1));
      } else {
        v = s.at(sx, yy);
      }
      if (v != s.transparentIndex) ++count;
    }
    if (count == 0) return false;
    index = count;
  } else {
    index = s.at(sx, sy);
    if (index == q.transparent) return false;
    // Only indices up to palLimit shift, and they stay within it: offset 10 with limit 100 turns
    // 48 into 58 and leaves 200 unchanged.
    if (index <= q.palLimit) index = std::clamp(index + q.palOffset, 0, q.palLimit);
    if ((q.options & formats::kDrawRemap) && !((q.options & formats::kDrawKeepHigh) && index > 48)) {
      index = remaps.tables[size_t(std::clamp(q.remapOffset, 0, RemapTables::kCount - 1))][size_t(std::clamp(index, 0, 255))];
    }
  }
  out = {0, 0, 0, 0};
  // One channel route applies. A dark tint puts its row with 12 rounds in G and the index in B.
  // Remap rounds fold row, rounds and index into G (row 2, one round, index 1 gives 2 + kCount +
  // 1). An index add uses A; otherwise the index goes to R.
  if (q.options & formats::kDrawDarkTint) {
    out[1] = clampByte(q.remapOffset + kDarkTintRounds * RemapTables::kCount);
    out[2] = clampByte(index);
  } else if (q.remapRounds > 0) {
    out[1] = clampByte(q.remapOffset + q.remapRounds * RemapTables::kCount + index);
  } else if (q.options & formats::kDrawIndexAdd) {
    out[3] = clampByte(index);
  } else {
    out[0] = clampByte(index);
  }
  return true;
}

void applyChannelWrites(BlendMode mode, const IndexTexel& v, IndexTexel& dst) {
  switch (mode) {
    // SET replaces all four channels, clearing any pending remap, tint or add; DARK_TINT leaves R,
    // the index behind it.
    case BlendMode::SET: dst = v; break;
    case BlendMode::ADD: dst[3] = v[3]; break;
    case BlendMode::REMAP: dst[1] = v[1]; break;
    case BlendMode::SHADOW: dst[1] = std::max(dst[1], v[1]); break;
    case BlendMode::DARK_TINT:
      dst[1] = v[1];
      dst[2] = v[2];
      dst[3] = v[3];
      break;
  }
}

int resolveIndex(const IndexTexel& t, const RemapTables& remaps, int framebufferOptions) {
  int idx = t[0];
  // Each unit of A adds 60, capped at 255: R 10 with A 2 gives 130.
  const int enc = t[1], tint = t[2], add = t[3] * 60;
  if (framebufferOptions & kFramebufferPlainPalette) return std::min(idx + add, 255);
  int row = enc % RemapTables::kCount, rounds = enc / RemapTables::kCount;
  idx = std::min(idx + add, 255);
  if (tint > 0 && rounds != kDarkTintRounds) {
    // A later REMAP or SHADOW overwrote the tint's encoding: the tint index shows, remapped by it.
    idx = tint;
  } else if (tint >= 0x60) {
    idx = tint;  // tint sprites such as flames draw opaque
    rounds = 0;
  } else if (tint > 0) {
    // The tint's band, lit by what lies behind, then remapped through the tint's row 12 times like
    // any encoding: imported tables may rely on those rounds. The built-in tables keep the tint
    // bands fixed in that row, so there the mixed shade is what shows.
    const int behind = 1 + std::clamp(int(remaps.tables[4][size_t(idx)]) - 0xA8, 0, 7) * 2;
    idx = (tint & 0xF0) + ((tint & 0x0F) * 3 + behind * 2) / 5;
  }
  for (int r = 0; r < rounds; ++r) idx = remaps.tables[size_t(row)][size_t(std::clamp(idx, 0, 255))];
  return std::clamp(idx, 0, 255);
}

ClassicImage composeClassic(const FramePlan& plan, const formats::Palette& palette, const RemapTables& remaps,
                            int framebufferOptions) {
  ClassicImage img;
  img.width = plan.width * plan.scale;
  img.height = kNativeH * plan.scale;
  // Every texel starts as R 0 with no encoding; quads are drawn in plan order, clipped to the
  // image, and later ones merge over earlier ones by their mode.
  img.index.assign(size_t(img.width) * size_t(img.height), IndexTexel{0, 0, 0, 0});
  for (const Quad& q : plan.quads) {
    const int x0 = std::max(q.dx * plan.scale, 0), y0 = std::max(q.dy * plan.scale, 0);
    const int x1 = std::min((q.dx + q.dw) * plan.scale, img.width), y1 = std::min((q.dy + q.dh) * plan.scale, img.height);
    IndexTexel v;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (spriteFragment(q, remaps, x, y, plan.scale, v))
          applyChannelWrites(q.mode, v, img.index[size_t(y) * size_t(img.width) + size_t(x)]);
  }
  img.rgba.resize(img.index.size() * 4);
  for (size_t i = 0; i < img.index.size(); ++i) {
    int c = resolveIndex(img.index[i], remaps, framebufferOptions);
    img.rgba[i * 4] = palette.r(c);
    img.rgba[i * 4 + 1] = palette.g(c);
    img.rgba[i * 4 + 2] = palette.b(c);
    img.rgba[i * 4 + 3] = 255;
  }
  return img;
}

}  // namespace icx::render
