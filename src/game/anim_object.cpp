/*
 * Plays one animation script tick by tick. `dynamicTickAdvance` moves the tick counter and calls
 * `enterFrame` on the first call, on every loop restart and whenever the script's frame index at
 * the new tick changes. `enterFrame` resets the frame timer and opacity ramp, places the object
 * from the frame's tags, sets the slide velocities that `move` then applies, and asks `spawnHook`
 * for new objects. `render` draws the sprite of the frame at the current tick with `opacity()`.
 */
#include "game/anim_object.h"

#include <algorithm>
#include <cmath>

namespace icx::game {

using formats::AnimTag;

AnimObject::AnimObject(assets::AssetStore& assets, const formats::LoadedAnimation& animation, double x, double y,
                       double vx, double vy)
    : animation_(animation), startX_(x), startY_(y), x_(x), y_(y), vx_(vx), vy_(vy) {
  try {
    script_ = &assets.animationScript(animation_.animationString);
  } catch (const std::exception&) {
    script_ = nullptr;  // an unreadable string makes the animation a no-op
  }
}

void AnimObject::enterFrame() {
  // Only reached after `dynamicTickAdvance` has found a script with a positive length, so
  // `script_` is not null here.
  frameIndex_ = script_->frameIndexAt(tick_);
  const formats::ScriptFrame* f = script_->frame(frameIndex_);
  timer_ = 0;
  // A negative or absent length gives duration 0, which makes `opacity()` return `blendFinish_`
  // directly.
  duration_ = f ? std::max(f->tickLen, 0) : 0;
  blendStart_ = blendFinish_ = 255;
  if (!f) return;
  if (f->has(AnimTag::BS)) blendStart_ = f->get(AnimTag::BS);
  if (f->has(AnimTag::BF)) blendFinish_ = f->get(AnimTag::BF);
  // Absolute positions, sliding so as to reach the next frame's target on its first tick.
  auto place = [&](uint8_t tag, double start, double& pos, double& slide, int& timer) {
    if (!f->has(tag)) return;
    pos = start + f->get(tag);
    slide = 0;
    timer = 0;
    // Only the first later frame that sets the same tag counts. Example: the tag is 0 at tick 10
    // and the next frame with it starts at tick 20 with 30, so the slide is 3 per tick for 10
    // moves.
    for (int i = frameIndex_ + 1; i < script_->frameCount(); ++i) {
      if (!script_->frames[size_t(i)].has(tag)) continue;
      const double target = start + script_->frames[size_t(i)].get(tag);
      const int64_t ticks = script_->starts[size_t(i)] - tick_;
      if (ticks > 0 && target != pos) {
        slide = (target - pos) / double(ticks);
        // Capped so a huge tick gap still fits in an int.
        timer = int(std::min<int64_t>(ticks, 1 << 30));
      }
      break;
    }
  };
  place(AnimTag::X_EQ, startX_, x_, slideVX_, slideTimerX_);
  place(AnimTag::Y_EQ, startY_, y_, slideVY_, slideTimerY_);
  if (f->has(AnimTag::M) && spawnHook) {
    // MI gives the spawn count, clamped to 0..64, and is 1 when absent. A missing MX or MY gives
    // 0, not the start point.
    const int count = f->has(AnimTag::MI) ? std::clamp(int(f->get(AnimTag::MI)), 0, 64) : 1;
    const double sx = f->has(AnimTag::MX) ? startX_ + f->get(AnimTag::MX) : 0;
    const double sy = f->has(AnimTag::MY) ? startY_ + f->get(AnimTag::MY) : 0;
    for (int i = 0; i < count; ++i) spawnHook(*this, int(f->get(AnimTag::M)), std::trunc(sx), std::trunc(sy), 0, 0, 0);
  }
}

void AnimObject::dynamicTickAdvance() {
  if (finished_) return;
  if (!script_ || script_->totalTicks <= 0) {
    finished_ = !repeat_;
    return;
  }
  // The first call enters the frame at tick 0 without advancing.
  if (!started_) {
    started_ = true;
    enterFrame();
    return;
  }
  ++tick_;
  ++timer_;
  if (tick_ >= script_->totalTicks) {
    if (!repeat_) {
      finished_ = true;
      return;
    }
    // Looping returns the object to its start point before re-entering the first frame.
    tick_ = 0;
    x_ = startX_;
    y_ = startY_;
    enterFrame();
    return;
  }
  if (script_->frameIndexAt(tick_) != frameIndex_) enterFrame();
}

void AnimObject::move() {
  x_ += vx_;
  y_ += vy_;
  // The slide runs on top of the constant velocity until its timer runs out.
  if (slideTimerX_ > 0) {
    x_ += slideVX_;
    --slideTimerX_;
  }
  if (slideTimerY_ > 0) {
    y_ += slideVY_;
    --slideTimerY_;
  }
}

int AnimObject::opacity() const {
  if (duration_ == 0) return std::clamp(blendFinish_, 0, 255);
  // Example: bs 0, bf 255, duration 10, timer 4 gives 255*4/10, truncated to 102.
  return std::clamp(int(std::trunc(blendStart_ + double(blendFinish_ - blendStart_) * timer_ / duration_)), 0, 255);
}

const formats::LoadedSprite* AnimObject::currentSprite() const {
  if (finished_ || !script_) return nullptr;
  const formats::ScriptFrame* f = script_->frameAt(tick_);
  return f ? animation_.getSprite(f->sprite) : nullptr;
}

void AnimObject::render(render::DrawList& dl) {
  const formats::LoadedSprite* s = currentSprite();
  if (!s || !s->surface) return;
  const formats::Surface& surf = *s->surface;
  // The sprite's own offset is added to the object position.
  dl.drawFull(&surf, std::trunc(x_ + s->posX), std::trunc(y_ + s->posY), surf.drawWidth(), surf.drawHeight(),
              {.opacity = opacity()});
}

}  // namespace icx::game
