#pragma once
// The touch controls: a stick that appears where the left thumb lands, round punch, kick and special
// buttons at the right, and a pause button that presses Escape. Shown only while the scene wants them
// and the setting allows ("auto": once the screen has been touched). Player 1's keyboard controller
// reads them like a pad; the page forwards the touches and draws what `view` describes.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "input/gamepad.h"
#include "input/keyboard.h"
#include "platform/page.h"

namespace icx::input {

class TouchPad {
 public:
  // All sizes in CSS pixels.
  static constexpr double kStickZoneWidth = 0.45;   // of the window, from the left
  static constexpr double kStickZoneHeight = 0.70;  // of the window, from the bottom
  static constexpr double kBaseSize = 112, kKnobSize = 48;
  static constexpr double kKnobRadius = 56;  // how far the knob follows the finger
  static constexpr double kDeadZone = 14;    // no direction this close to the base's centre
  static constexpr double kPauseSize = 44, kPauseMargin = 12;
  static constexpr double kPauseMs = 120;  // how long the pause button holds Escape

  enum class Control { STICK, PUNCH, KICK, SPECIAL, PAUSE };
  // A round button by its box: diameter, distance from the right and from the bottom edge.
  struct Button {
    Control control;
    const char* label;
    double size, right, bottom;
  };
  static constexpr Button kButtons[] = {
      {Control::PUNCH, "P", 76, 116, 34},
      {Control::KICK, "K", 76, 28, 64},
      {Control::SPECIAL, "S", 60, 76, 128},
  };

  // Presses Escape on `keyboard`, which must outlive the pad.
  explicit TouchPad(KeyboardState& keyboard) : keyboard_(keyboard) {}
  TouchPad(const TouchPad&) = delete;
  TouchPad& operator=(const TouchPad&) = delete;

  // settings keys.touch: "auto", "on" or "off".
  void setMode(const std::string& mode);
  // Whether the current scene wants the pad.
  void setWanted(bool wanted);
  bool shown() const;

  // A touch from the page at `nowMs`; true when it went to one of the controls.
  bool touch(const platform::TouchEvent& e, double nowMs);
  // Releases the pause button's Escape once its time is up; run once per frame.
  void update(double nowMs);

  // The pad state the controls give now; none while hidden.
  std::optional<PadInput> input() const;
  // What the page draws: the stick's base and knob while a thumb is on it, the buttons and the
  // pause button; nothing while hidden.
  std::vector<platform::TouchCircle> view() const;

 private:
  // Lets go of every touch and of Escape.
  void release();
  // Hides the pad when the mode or the scene no longer allow it.
  void sync();
  bool held(Control c) const;
  std::optional<Control> hit(double x, double y, double width, double height) const;

  KeyboardState& keyboard_;
  std::string mode_ = "auto";
  bool wanted_ = false;
  bool touched_ = false;  // the screen has been touched since the page opened
  std::map<int, Control> touches_;  // each touch keeps the control it started on
  double baseX_ = 0, baseY_ = 0, knobX_ = 0, knobY_ = 0;
  PadInput stick_;  // the stick's directions
  bool escapeHeld_ = false;
  double escapeUntil_ = 0;
};

}  // namespace icx::input
