/*
 * Turns a file Animation into a LoadedAnimation whose sprites carry decoded surfaces.
 * loadAnimationSprites copies the start point, strings and collision points, then walks the
 * sprites in order. A sprite with its own data gets a surface from makeSpriteSurface, keyed by
 * spriteKey, and a nonzero index records that surface in the caller's shared map. A sprite flagged
 * missing takes whatever surface the map already holds for its index. So a borrowing animation
 * finds a surface only if one defining it was loaded earlier with the same map.
 */
#include "formats/loaded_animation.h"

#include <string>

namespace icx::formats {

void LoadedAnimation::fixupCoordinates(int dx, int dy) {
  // Shifts every sprite and collision point by the same offset; startX and startY are left as they
  // are.
  for (auto& s : sprites) s.posX += dx, s.posY += dy;
  for (auto& c : collisionCoords) c.x += dx, c.y += dy;
}

LoadedAnimation LoadedAnimation::fromSingle(const LoadedSprite& sprite, int x, int y) {
  LoadedAnimation a;
  a.id = -1;
  a.startX = x;
  a.startY = y;
  a.animationString = "A9999999999";
  a.sprites.push_back(sprite);
  return a;
}

std::string spriteKey(std::string_view fileName, int animationId, int position) {
  return std::string(fileName) + "/" + std::to_string(animationId) + "/" + std::to_string(position);
}

SurfacePtr makeSpriteSurface(const Sprite& s, std::string key, const LogSink& log) {
  // A zero dimension gives null rather than the 1 × 1 fallback, so callers see no picture at all.
  if (s.width == 0 || s.height == 0) return nullptr;
  std::shared_ptr<Surface> surf;
  std::vector<uint8_t> px;
  if (!s.isEmpty()) px = decodeSpritePixels(s.bytes(), s.width, s.height, log);
  // An empty sprite leaves px empty, and any pixel count other than width × height falls to the 1
  // × 1 surface below.
  if (px.size() == size_t(s.width) * size_t(s.height)) {
    surf = std::make_shared<Surface>();
    surf->width = s.width;
    surf->height = s.height;
    surf->pixels = std::move(px);
  } else {
    surf = std::make_shared<Surface>(1, 1, 0, 0);
  }
  surf->transparentIndex = 0;
  surf->source = {"sprite", std::move(key)};
  return surf;
}

LoadedAnimation loadAnimationSprites(const Animation& a, int id, SpriteSurfaceMap& shared, std::string_view fileName,
                                     const LogSink& log) {
  LoadedAnimation out;
  out.id = id;
  out.startX = a.startX;
  out.startY = a.startY;
  out.animationString = a.animString;
  out.extraStrings = a.extraStrings;
  out.collisionCoords.reserve(a.coords.size());
  for (const auto& c : a.coords) out.collisionCoords.push_back({c.x, c.y, c.frameId});
  out.sprites.reserve(a.sprites.size());
  for (size_t i = 0; i < a.sprites.size(); ++i) {
    const Sprite& s = a.sprites[i];
    // The sprite's id is its position i, the same number used as the last part of its key.
    LoadedSprite ls{int(i), s.posX, s.posY, nullptr};
    if (s.missing != 0) {
      // A missing sprite borrows the surface recorded for its index; if none was recorded, its
      // surface stays null.
      auto it = shared.find(s.index);
      if (it != shared.end()) ls.surface = it->second;
    } else {
      ls.surface = makeSpriteSurface(s, spriteKey(fileName, id, int(i)), log);
      // Index 0 means "not shared": its surface is never recorded (the raw data is, see resolveSharedSprites).
      if (s.index != 0) shared[s.index] = ls.surface;
    }
    out.sprites.push_back(std::move(ls));
  }
  return out;
}

}  // namespace icx::formats
