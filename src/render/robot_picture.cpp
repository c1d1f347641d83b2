/*
 * Builds the robot pictures of the selection screens from a robot's raw move records. A move whose
 * first sprite exists, decodes to its declared size and is not empty is returned as it is, with
 * its own position. Otherwise, only the cell and versus moves go on. They decode the first idle
 * sprite that is non-empty, narrower than the limit and decodable, and find the topmost row with a
 * non-zero pixel. The cell picture crops a fixed window around the mean column of those rows. The
 * versus picture scales the figure from that row down with nearest-neighbour sampling. Made
 * pictures carry the source "generated" and position 0, 0.
 */
#include "render/robot_picture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/numeric.h"
#include "formats/loaded_animation.h"
#include "formats/text.h"

namespace icx::render {

using formats::AfRaw;
using formats::Sprite;
using formats::Surface;

namespace {
// Idle sprites this wide or wider are not figures.
constexpr int kMaxIdleWidth = 1000;
// The selection cell: its size, its fill outside the sprite and the rows kept above the head.
constexpr int kCellW = 51;
constexpr int kCellH = 36;
constexpr uint8_t kCellBackground = 208;
constexpr int kCellHeadroom = 3;
// The versus figure is scaled towards this height, by 1 to kVersusMaxScale.
constexpr int kVersusHeight = 130;
constexpr double kVersusMaxScale = 3.0;
}  // namespace

std::optional<RobotPicture> robotPicture(const AfRaw& raw, std::string_view fileName, int moveId) {
  if (moveId < 0 || moveId >= formats::kAfMoveSlots) return std::nullopt;
  // The upper-cased name feeds both the sprite keys and the made pictures' keys.
  const std::string name = formats::upperAscii(fileName);
  const auto& move = raw.moves[size_t(moveId)];
  if (move && !move->animation.sprites.empty() && !move->animation.sprites[0].isEmpty()) {
    const Sprite& s = move->animation.sprites[0];
    auto surf = formats::makeSpriteSurface(s, formats::spriteKey(name, moveId, 0));
    // A surface whose size differs from the sprite's falls through to the fallback, so only the
    // cell and versus moves can still get a picture.
    if (surf && surf->width == s.width && surf->height == s.height) return RobotPicture{surf, s.posX, s.posY};
  }
  if (moveId != kCellPictureMove && moveId != kVersusPictureMove) return std::nullopt;
  const auto& idle = raw.moves[kIdleMove];
  if (!idle) return std::nullopt;
  const Sprite* src = nullptr;
  std::vector<uint8_t> px;
  for (const auto& s : idle->animation.sprites) {
    if (s.isEmpty() || s.width >= kMaxIdleWidth) continue;
    px = formats::decodeSpritePixels(s.bytes(), s.width, s.height);
    // A decode whose size is not width × height is skipped, and the next idle sprite is tried.
    if (px.size() != size_t(s.width) * s.height) continue;  // too big to decode
    src = &s;
    break;
  }
  if (!src) return std::nullopt;
  int w = src->width, h = src->height;
  auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
  // Index 0 counts as empty. With no non-zero pixel, `top` stays on the last row; the outer loop
  // ends as soon as a row sets it.
  int top = h - 1;
  for (int y = 0; y < h && top == h - 1; ++y)
    for (int x = 0; x < w; ++x)
      if (at(x, y)) {
        top = y;
        break;
      }
  auto out = std::make_shared<Surface>();
  if (moveId == kCellPictureMove) {
    // Centred on the mean column of the top rows' pixels, starting a few rows above the head.
    double sum = 0;
    int count = 0;
    for (int y = top; y <= std::min(h - 1, top + kCellH - 1); ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y)) sum += x, ++count;
    // The mean column is rounded half up: pixels at columns 10 and 13 give 11.5, so 12. With no
    // pixels the centre column w/2 is used.
    int c = count ? int(core::roundHalfUp(sum / count)) : w / 2;
    *out = Surface(kCellW, kCellH, kCellBackground, 0);
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) {
        // The window starts 25 columns left of the centre and 3 rows above the head. With c = 12,
        // source columns −13 … 37 are read; outside the sprite, and on zero pixels, the cell keeps
        // index 208.
        int sx = c - kCellW / 2 + x, sy = top - kCellHeadroom + y;
        if (sx >= 0 && sx < w && sy >= 0 && sy < h && at(sx, sy))
          out->pixels[size_t(y) * kCellW + size_t(x)] = at(sx, sy);
      }
  } else {
    // The figure's height (h − top) is scaled toward 130 but kept within 1 … 3: 50 rows give 2.6,
    // 30 rows give 3, and 200 rows give 1.
    double s = std::clamp(double(kVersusHeight) / std::max(1, h - top), 1.0, kVersusMaxScale);
    int ow = int(core::roundHalfUp(w * s)), oh = int(core::roundHalfUp((h - top) * s));
    *out = Surface(ow, oh, 0, 0);
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x) {
        // Output pixels map back by floor(y / s), clamped to the last row and column, because the
        // rounded-up size can reach one past the source.
        int sy = top + std::min(h - top - 1, int(std::floor(y / s)));
        int sx = std::min(w - 1, int(std::floor(x / s)));
        out->pixels[size_t(y) * size_t(ow) + size_t(x)] = at(sx, sy);
      }
  }
  out->source = {"generated", name + "/" + std::to_string(moveId) + "/idle"};
  return RobotPicture{out, 0, 0};
}


}  // namespace icx::render
