/*
 * Records a frame's draw commands into pools that are reused across frames. begin() rewinds the
 * counters, and every draw* wrapper forwards to drawFull, which overwrites the next pooled entry.
 * pushBar groups the latest commands under one bar record. A null surface makes every draw call a
 * no-op.
 */
#include "render/draw_list.h"

#include <cmath>

namespace icx::render {

namespace {
// Positions are cut toward zero; NaN and values far off screen are kept representable.
int cut(double v) {
  // NaN is the only value unequal to itself, and it maps to 0. The ±1e9 clamps keep the int
  // conversion in range. Truncation goes toward zero: −3.7 becomes −3 and 3.7 becomes 3.
  if (!(v == v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return int(std::trunc(v));
}
}  // namespace

// targetMoveX and targetMoveY are left untouched. The pools keep their entries for reuse.
void DrawList::begin(double interpolation) {
  count_ = 0;
  barCount_ = 0;
  framebufferOptions = 0;
  currentTag = 0;
  wideStyle = 0;
  interpAlpha = interpolation;
  subX = subY = 0;
}

void DrawList::draw(const Surface* s, double x, double y) {
  if (!s) return;
  drawFull(s, x, y, s->drawWidth(), s->drawHeight());
}

void DrawList::drawOffset(const Surface* s, double x, double y, int palOffset, int palLimit) {
  if (!s) return;
  drawFull(s, x, y, s->drawWidth(), s->drawHeight(), {.palOffset = palOffset, .palLimit = palLimit});
}

void DrawList::drawSize(const Surface* s, double x, double y, int w, int h) {
  drawFull(s, x, y, w, h);
}

void DrawList::drawRemap(const Surface* s, double x, double y, int remapOffset, int remapRounds, uint32_t options) {
  if (!s) return;
  drawFull(s, x, y, s->drawWidth(), s->drawHeight(),
           {.remapOffset = remapOffset, .remapRounds = remapRounds, .options = options});
}

void DrawList::drawFull(const Surface* s, double x, double y, int w, int h, const DrawStyle& style) {
  if (!s || w <= 0 || h <= 0) return;
  // The pool grows only when every entry is in use. Otherwise an entry from an earlier frame is
  // overwritten, so every field below has to be assigned.
  if (size_t(count_) == cmds_.size()) cmds_.emplace_back();
  DrawCommand& c = cmds_[size_t(count_++)];
  c.surf = s;
  c.x = cut(x);
  c.y = cut(y);
  c.w = w;
  c.h = h;
  c.remapOffset = style.remapOffset;
  c.remapRounds = style.remapRounds;
  c.palOffset = style.palOffset;
  c.palLimit = style.palLimit;
  c.opacity = style.opacity;
  c.flip = style.flip;
  c.options = style.options;
  // The blend mode is derived once here from the options and the remap rounds.
  c.mode = formats::blendModeOf(style.options, style.remapRounds);
  c.tag = currentTag;
  // fx and fy keep the uncut position plus the sub-pixel offset. For example, x 10.6 with subX
  // 0.25 gives x 10 and fx 10.85.
  c.fx = x + subX;
  c.fy = y + subY;
  c.bar = -1;
}

BarRecord& DrawList::pushBar(int firstCommand) {
  if (size_t(barCount_) == bars_.size()) bars_.emplace_back();
  BarRecord& b = bars_[size_t(barCount_)];
  b = BarRecord{};
  // The first command gets the bar's index and later ones get −2. Negative indices are skipped,
  // and a start at or past count_ marks nothing but still adds a record.
  for (int i = firstCommand; i < count_; ++i) {
    if (i < 0) continue;
    cmds_[size_t(i)].bar = i == firstCommand ? barCount_ : -2;
  }
  ++barCount_;
  return b;
}

}  // namespace icx::render
