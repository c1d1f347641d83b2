/*
 * Maps each touch to the control it started on, and from those touches derives pad input and a
 * list of circles to draw. `touch` records a control per touch id on START, moves the stick's knob
 * on MOVE and drops the touch on any other kind. `input` and `view` read only that map and the
 * stick state. The pause button presses Escape on the shared keyboard state, and `update` lets go
 * of it once kPauseMs has passed, so `update` must run every frame. Whenever the mode or the scene
 * hides the pad, `sync` releases every touch and Escape so that nothing stays held.
 */
#include "input/touch_pad.h"

#include <algorithm>
#include <cmath>

namespace icx::input {

namespace {
constexpr const char* kEscape = "Escape";
}

void TouchPad::setMode(const std::string& mode) {
  mode_ = mode;
  sync();
}

void TouchPad::setWanted(bool wanted) {
  wanted_ = wanted;
  sync();
}

// touched_ never goes back to false, so in "auto" the pad stays available after the first touch
// until the mode or the scene changes.
bool TouchPad::shown() const { return wanted_ && (mode_ == "on" || (mode_ == "auto" && touched_)); }

void TouchPad::sync() {
  if (!shown()) release();
}

void TouchPad::release() {
  touches_.clear();
  stick_ = {};
  // Only an Escape that this pad pressed is released here.
  if (escapeHeld_) keyboard_.setKey(kEscape, false);
  escapeHeld_ = false;
}

bool TouchPad::held(Control c) const {
  return std::any_of(touches_.begin(), touches_.end(), [c](const auto& t) { return t.second == c; });
}

std::optional<TouchPad::Control> TouchPad::hit(double x, double y, double width, double height) const {
  // A circle's centre comes from its box: for kick (size 76, right 28, bottom 64) in an 800x600
  // window, r = 38, cx = 800 - 28 - 38 = 734, top = 600 - 64 - 76 = 460, cy = 498.
  auto inside = [&](double size, double right, double top) {
    const double r = size / 2, cx = width - right - r, cy = top + r;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
  // Pause is tested first, so it wins wherever it overlaps another control.
  if (inside(kPauseSize, kPauseMargin, kPauseMargin)) return Control::PAUSE;
  for (const Button& b : kButtons)
    if (inside(b.size, b.right, height - b.bottom - b.size)) return b.control;
  // The stick zone is the left 45% and the bottom 70% of the window (x < 360 and y >= 180 at
  // 800x600); while one thumb holds the stick, a second touch in the zone hits nothing.
  if (x < width * kStickZoneWidth && y >= height * (1 - kStickZoneHeight) && !held(Control::STICK))
    return Control::STICK;
  return std::nullopt;
}

bool TouchPad::touch(const platform::TouchEvent& e, double nowMs) {
  using K = platform::TouchEvent::Kind;
  if (e.kind == K::START) {
    // Set before the `shown` test, so in "auto" the very first touch makes the pad visible and is
    // taken by it.
    touched_ = true;
    if (!shown()) return false;
    const auto control = hit(e.x, e.y, e.width, e.height);
    if (!control) return false;
    touches_[e.id] = *control;
    // Base and knob both start under the thumb, so the stick begins neutral wherever it lands.
    if (*control == Control::STICK) baseX_ = knobX_ = e.x, baseY_ = e.y, knobY_ = e.y;
    if (*control == Control::PAUSE) {
      keyboard_.setKey(kEscape, true);
      escapeHeld_ = true;
      // Escape stays down for 120 ms even if the finger lifts sooner; lifting the finger only
      // erases the touch, and `update` does the release.
      escapeUntil_ = nowMs + kPauseMs;
    }
    return true;
  }
  auto it = touches_.find(e.id);
  // Touches that began off the controls, or that were dropped by `release`, are never tracked, so
  // their later events return false.
  if (it == touches_.end()) return false;
  const Control control = it->second;
  // Any kind other than START and MOVE ends the touch.
  if (e.kind != K::MOVE) {
    touches_.erase(it);
    if (control == Control::STICK) stick_ = {};
    return true;
  }
  if (control == Control::STICK) {
    const double dx = e.x - baseX_, dy = e.y - baseY_, length = std::hypot(dx, dy);
    // The knob is clamped to kKnobRadius: a drag of dx = 112, dy = 0 gives follow = 0.5, so the
    // knob sits 56 px from the base.
    const double follow = length > kKnobRadius ? kKnobRadius / length : 1;
    knobX_ = baseX_ + dx * follow, knobY_ = baseY_ + dy * follow;
    stick_ = {};
    // The direction comes from the raw offset, not from the clamped knob; within 14 px the stick
    // stays neutral.
    if (length > kDeadZone) stickDirection(dx, dy, stick_);
  }
  return true;
}

void TouchPad::update(double nowMs) {
  if (escapeHeld_ && nowMs >= escapeUntil_) {
    keyboard_.setKey(kEscape, false);
    escapeHeld_ = false;
  }
}

std::optional<PadInput> TouchPad::input() const {
  if (!shown()) return std::nullopt;
  // Buttons are read from the held touches, so two fingers on one button still count as one press.
  PadInput in = stick_;
  in.punch = held(Control::PUNCH);
  in.kick = held(Control::KICK);
  in.special = held(Control::SPECIAL);
  return in;
}

std::vector<platform::TouchCircle> TouchPad::view() const {
  std::vector<platform::TouchCircle> v;
  if (!shown()) return v;
  if (held(Control::STICK)) {
    // Stick and knob are placed by their top-left corner (centre minus half the size); buttons and
    // pause pass their edge distances as stored.
    v.push_back({"stick", "", baseX_ - kBaseSize / 2, baseY_ - kBaseSize / 2, kBaseSize});
    v.push_back({"knob", "", knobX_ - kKnobSize / 2, knobY_ - kKnobSize / 2, kKnobSize, false, false, true});
  }
  for (const Button& b : kButtons)
    v.push_back({"button", b.label, b.right, b.bottom, b.size, true, true, held(b.control)});
  v.push_back({"pause", "II", kPauseMargin, kPauseMargin, kPauseSize, true, false, escapeHeld_});
  return v;
}

}  // namespace icx::input
