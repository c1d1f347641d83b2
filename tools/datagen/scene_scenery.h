#pragma once
// Pieces of the industrial world that several scenes share: perspective steel floors, pipes,
// girders, crowds, light beams, haze, skylines and mountains. All light comes from the upper left.
#include <cstdint>
#include <vector>

#include "scene_paint.h"

namespace icx::datagen::scenery {

using paint::Image;
using paint::Rgb;

// A riveted steel floor in perspective between rows y0 and y1, seams converging on (vx, vy).
void floor(Image& img, int y0, int y1, double vx, double vy, Rgb dark, Rgb light, uint32_t seed);
// A shaded cylinder along a segment (pipes, pistons, columns).
void cylinder(Image& img, double x0, double y0, double x1, double y1, double r, Rgb base);
// A lattice girder filling the box; horizontal or vertical.
void girder(Image& img, double x, double y, double w, double h, Rgb c, bool horizontal);
// Rows of spectators: heads and shoulders in shirt colours over a dark stand, camera flashes.
void crowd(Image& img, int x0, int y0, int w, int h, uint32_t seed, const std::vector<Rgb>& shirts, Rgb dark, Rgb flash);
// Mixes every pixel between rows y0 and y1 towards c by up to `amount` (haze, fog).
void haze(Image& img, int y0, int y1, Rgb c, double amount);
// An additive cone of light from (x0, y0) to (x1, y1), w0 and w1 wide at the ends.
void beam(Image& img, double x0, double y0, double x1, double y1, double w0, double w1, Rgb c, double amount);
void stars(Image& img, int y1, uint32_t seed, Rgb c);
// City blocks along baseY, up to maxH tall, with lit windows.
void skyline(Image& img, int baseY, int maxH, uint32_t seed, Rgb body, Rgb window, double windowChance);
// A ridge of hills between baseY − amp and baseY, shaded from top to bottom colour.
void mountains(Image& img, int baseY, int amp, double freq, uint32_t seed, Rgb top, Rgb bottom);
// Darkens the corners.
void vignette(Image& img, double amount);
// Yellow and black warning stripes in the box.
void stripes(Image& img, double x, double y, double w, double h, Rgb a, Rgb b, int width = 6);

}  // namespace icx::datagen::scenery
