/*
 * Fits the 320 × 200 picture, with native pixels 5:6 wide to tall, into the canvas and maps canvas
 * points back to native coordinates.
 */
#include "render/viewport.h"

#include <algorithm>
#include <cmath>

namespace icx::render {

Viewport computeViewport(int canvasW, int canvasH, bool wideAllowed) {
  Viewport v;
  const double cw = std::max(canvasW, 1), ch = std::max(canvasH, 1);
  v.sy = ch / 200.0;
  v.sx = v.sy * 5.0 / 6.0;
  if (320.0 * v.sx > cw) {
    v.sx = cw / 320.0;
    v.sy = v.sx * 6.0 / 5.0;
  }
  // A 1280 × 800 canvas gives sy 4, sx 3.33 and (384 − 320) / 2 = 32 extra columns per side,
  // filling all 1280 pixels.
  v.ext = wideAllowed ? std::max(0.0, std::min(128.0, (cw / v.sx - 320.0) / 2.0)) : 0.0;
  v.vw = int(std::lround((320.0 + 2.0 * v.ext) * v.sx));
  v.vh = int(std::lround(200.0 * v.sy));
  v.vx = int(std::floor((cw - v.vw) / 2.0));
  v.vy = int(std::floor((ch - v.vh) / 2.0));
  return v;
}

void canvasToNative(const Viewport& v, double x, double y, double& nx, double& ny) {
  nx = (x - v.vx) / v.sx - v.ext;
  ny = (y - v.vy) / v.sy;
}

}  // namespace icx::render
