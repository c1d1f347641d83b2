#pragma once
// What the game state needs of a live object. The fight engine's animated objects and robots
// implement it; `AnimObject` plays scene animations.
#include <cstdint>
#include <functional>

#include "render/draw_list.h"
#include "render/vga_state.h"

namespace icx::game {

// Object groups (`GameObject::group`, one value per object; masks of them select objects to clear).
inline constexpr int kGroupScenery = 1;     // scene scenery and anything not classified
inline constexpr int kGroupRobot = 2;
inline constexpr int kGroupScrap = 4;       // large scrap pieces
inline constexpr int kGroupProjectile = 8;  // projectiles and objects spawned by hazards
inline constexpr int kGroupHazard = 16;     // hazards the fight scene starts at random
inline constexpr int kGroupBanner = 32;     // round-start banners

// Collision layer bits (`GameObject::layers`): two objects can collide only when they share a bit.
// A robot has kLayerRobot plus its player's bit; a projectile has kLayerProjectile plus the other
// player's bit, so it only meets the opposing robot.
inline constexpr uint32_t kLayerScenery = 1;
inline constexpr uint32_t kLayerRobot = 2;
inline constexpr uint32_t kLayerPlayer1 = 4;
inline constexpr uint32_t kLayerPlayer2 = 8;
inline constexpr uint32_t kLayerEffect = 16;  // debris, scrap and sparks: meets nothing that reacts
inline constexpr uint32_t kLayerProjectile = 32;
inline constexpr uint32_t kLayerHazard = 64;

class GameObject {
 public:
  GameObject() = default;
  virtual ~GameObject() = default;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Given by the game state the object joins (GameState::addObject), which counts from 1: a replay
  // builds the same ids, and two games in one process do not share a counter. 0 until then.
  int id() const { return id_; }
  int group = 0;        // a kGroup value (0: none)
  uint32_t layers = 0;  // kLayer bits
  bool hudLayer = false;

  virtual int animationId() const { return -1; }
  virtual double px() const { return 0; }
  // Robots: health left, and whether they draw in front of the other one.
  virtual double health() const { return 0; }
  virtual bool inFront() const { return false; }

  virtual void staticTick() {}
  virtual void snapshotPosition() {}
  virtual void dynamicTickAdvance() {}
  virtual void move() {}
  virtual void collide(GameObject& /*other*/) {}
  virtual void dynamicTickApply() {}
  virtual bool isFinished() const { return false; }
  // Releases what the object holds; called once when it leaves the game.
  virtual void free() {}
  virtual void paletteTransformRegister(render::VgaState&) {}
  virtual void render(render::DrawList&) {}
  virtual void renderShadow(render::DrawList&) {}

  // Requests the object makes of the game: spawn (animation id, x, y, x velocity, y velocity, flags)
  // and destroy (an animation id).
  std::function<void(GameObject& parent, int anim, double x, double y, double vx, double vy, int flags)> spawnHook;
  std::function<void(int anim)> destroyHook;

  bool alive = true;  // false once removed (it may still be in a loop's snapshot)

 private:
  friend class GameState;
  int id_ = 0;
};

}  // namespace icx::game
