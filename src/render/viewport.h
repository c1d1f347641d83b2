#pragma once
// Where the 320 × 200 picture sits in the canvas: a 4:3 shape, letterboxed, with up to 128 extra
// native columns per side in wide arenas.
namespace icx::render {

struct Viewport {
  int vx = 0, vy = 0, vw = 0, vh = 0;
  double ext = 0;  // extra native columns on each side
  double sx = 1, sy = 1;  // device pixels per native pixel
};

// `wideAllowed`: the look is remastered, or classic widescreen is on.
Viewport computeViewport(int canvasW, int canvasH, bool wideAllowed);
// Canvas pixel → native coordinates (pointer input).
void canvasToNative(const Viewport& v, double x, double y, double& nx, double& ny);

}  // namespace icx::render
