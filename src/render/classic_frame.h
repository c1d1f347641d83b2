#pragma once
// The classic look's frame, independent of the graphics interface: which quads a draw list gives
// (wide arena background, flips, the 4096 cap), the per-pixel rules of the sprite pass (what a quad
// writes into the four-channel index picture) and of the resolve pass (index picture → colours),
// and a CPU composition of a whole frame that the GL path is tested against pixel for pixel.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/palette.h"
#include "render/draw_list.h"
#include "render/wide_background.h"

namespace icx::render {

using formats::RemapTables;

inline constexpr int kNativeW = 320;
inline constexpr int kNativeH = 200;
inline constexpr int kMaxWideExt = 128;
inline constexpr int kMaxQuads = 4096;
inline constexpr int kDarkTintRounds = 12;  // a dark tint's rounds in the remap encoding, which also mark it as a tint

struct Quad {
  const Surface* surf = nullptr;
  // Destination in native pixels of the frame (already shifted by ext).
  int dx = 0, dy = 0, dw = 0, dh = 0;
  // Source rectangle in the surface's stored pixels.
  int sx = 0, sy = 0, sw = 0, sh = 0;
  int transparent = 0;
  int remapOffset = 0, remapRounds = 0, palOffset = 0, palLimit = 255, opacity = 255, flip = 0;
  uint32_t options = 0;
  BlendMode mode = BlendMode::SET;
};

struct FramePlan {
  int ext = 0;
  int width = kNativeW;  // 320 + 2 × ext
  int scale = 1;         // frame-buffer pixels per native pixel
  std::vector<Quad> quads;
  formats::SurfacePtr wideBackground;  // kept alive for the frame
};

// The quads of a frame. `ext` is the rounded viewport extension (used only when the list's wide style
// is 1); `drawable` says whether a surface can be drawn (the GL path: it has an atlas place);
// `wides` keeps the wide backgrounds between frames (without it each plan makes its own).
FramePlan planFrame(const DrawList& list, int ext, const std::vector<bool>* drawable = nullptr,
                    WideBackgrounds* wides = nullptr);
// The surfaces a frame needs (the wide background replacing the scene's, if any, first), in order.
std::vector<const Surface*> frameSurfaces(const DrawList& list, int ext, formats::SurfacePtr& wide,
                                          WideBackgrounds* wides = nullptr);

// One texel of the index picture: R (SET index), G (remap encoding), B (dark tint), A (index add).
using IndexTexel = std::array<uint8_t, 4>;

// What the sprite pass writes for frame-buffer pixel (px, py) of a quad (rows from the top), or
// false when the pixel is skipped.
bool spriteFragment(const Quad& q, const RemapTables& remaps, int px, int py, int scale, IndexTexel& out);
// Writes `value` into `dst` with the channel rules of the mode (SHADOW keeps the larger G).
void applyChannelWrites(BlendMode mode, const IndexTexel& value, IndexTexel& dst);
// The resolve of one pixel: its palette index.
int resolveIndex(const IndexTexel& t, const RemapTables& remaps, int framebufferOptions);

// The CPU composition of a frame: the index picture (width × scale by 200 × scale, rows from the top)
// and its colours as RGBA (alpha 255).
struct ClassicImage {
  int width = 0, height = 0;
  std::vector<IndexTexel> index;
  std::vector<uint8_t> rgba;
};
ClassicImage composeClassic(const FramePlan& plan, const formats::Palette& palette, const RemapTables& remaps,
                            int framebufferOptions);

}  // namespace icx::render
