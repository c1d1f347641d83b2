#pragma once
// Run-time animations built from a file `Animation`: sprites become shared surfaces with their
// source keys ("FILE/animation id/sprite position").
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/animation.h"
#include "formats/surface.h"

namespace icx::formats {

struct LoadedSprite {
  int id = 0;  // position in its animation
  int posX = 0;
  int posY = 0;
  SurfacePtr surface;  // null: no picture

  int width() const { return surface ? surface->width : 0; }
  int height() const { return surface ? surface->height : 0; }
  std::shared_ptr<Surface> copy() const { return surface ? std::make_shared<Surface>(*surface) : nullptr; }
};

struct CollisionPoint {
  int x = 0;
  int y = 0;
  int frameIndex = 0;  // the sprite with which the point is active
  bool operator==(const CollisionPoint&) const = default;
};

struct LoadedAnimation {
  int id = -1;  // animation or move number; −1 for a single picture
  int startX = 0;
  int startY = 0;
  std::vector<CollisionPoint> collisionCoords;
  std::string animationString;
  std::vector<std::string> extraStrings;
  std::vector<LoadedSprite> sprites;

  // The sprite, or null when i is outside the list.
  const LoadedSprite* getSprite(int i) const {
    return i >= 0 && size_t(i) < sprites.size() ? &sprites[size_t(i)] : nullptr;
  }
  int spriteCount() const { return int(sprites.size()); }
  void fixupCoordinates(int dx, int dy);
  // Id −1, start (x, y), the string "A9999999999" and that one sprite.
  static LoadedAnimation fromSingle(const LoadedSprite& sprite, int x, int y);
};

// Sprite `index` → surface (null: recorded without one), shared by all animations of one file load.
using SpriteSurfaceMap = std::map<uint8_t, SurfacePtr>;

// The key "FILE/id/position" of a sprite surface.
std::string spriteKey(std::string_view fileName, int animationId, int position);

// A sprite's picture: width × height with the decoded pixels, 1 × 1 transparent when the sprite is
// empty (or too big to decode, noted to `log`), null when width or height is 0. Transparent index 0,
// kind "sprite".
SurfacePtr makeSpriteSurface(const Sprite& s, std::string key, const LogSink& log = {});

LoadedAnimation loadAnimationSprites(const Animation& a, int id, SpriteSurfaceMap& shared, std::string_view fileName,
                                     const LogSink& log = {});

}  // namespace icx::formats
