#pragma once
// A scene object that plays one BK animation: each frame of the animation string shows its sprite
// for its ticks. On entering a frame it applies the tags scene films use: `x=`/`y=` (absolute
// position from the start point, sliding toward the next frame that sets one), `bs`/`bf` (an
// opacity ramp over the frame) and `m` (spawn another animation of the scene, with `mx`, `my`, `mi`).
// The fight engine's objects interpret the full tag set.
#include <memory>

#include "assets/asset_store.h"
#include "formats/anim_script.h"
#include "formats/loaded_animation.h"
#include "game/game_object.h"

namespace icx::game {

class AnimObject : public GameObject {
 public:
  // The animation string's script comes from `assets` (it outlives the object).
  AnimObject(assets::AssetStore& assets, const formats::LoadedAnimation& animation, double x, double y, double vx = 0,
             double vy = 0);

  void setRepeat(bool r) { repeat_ = r; }
  int animationId() const override { return animation_.id; }
  double px() const override { return x_; }
  double py() const { return y_; }
  void dynamicTickAdvance() override;
  void move() override;
  bool isFinished() const override { return finished_; }
  void render(render::DrawList& dl) override;
  int64_t animTick() const { return tick_; }
  // The sprite shown now, or null.
  const formats::LoadedSprite* currentSprite() const;
  // 0..255: `bf` when the frame has no length, else the ramp from `bs` to `bf` over the frame.
  int opacity() const;

 private:
  void enterFrame();

  formats::LoadedAnimation animation_;
  const formats::AnimationScript* script_ = nullptr;  // the store's; null when unreadable
  double startX_, startY_;
  double x_, y_, vx_, vy_;
  double slideVX_ = 0, slideVY_ = 0;
  int slideTimerX_ = 0, slideTimerY_ = 0;
  int64_t tick_ = 0;
  int frameIndex_ = -1;
  int timer_ = 0, duration_ = 0;
  int blendStart_ = 255, blendFinish_ = 255;
  bool started_ = false;
  bool repeat_ = false;
  bool finished_ = false;
};

}  // namespace icx::game
