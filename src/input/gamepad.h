#pragma once
// The gamepad layer: pads as the Gamepad API presents them (whatever their source: the browser, the
// desktop host's pad service, a test), reading one into the game's buttons, pad families and names,
// and rumble.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace icx::input {

struct PadButton {
  double value = 0;
  bool pressed = false;
  bool touched = false;
};

// One pad of the list, shaped like a Gamepad API record.
struct Pad {
  std::string id;          // identification text (name, vendor and product)
  int index = 0;           // position in the list
  bool connected = true;
  std::string mapping;     // "standard", another mapping name, or empty: none given (read as standard)
  double timestamp = 0;
  std::vector<double> axes;
  std::vector<PadButton> buttons;
  bool hasRumble = false;  // has a vibration actuator
};

// What a pad contributes to one poll.
struct PadInput {
  bool up = false, down = false, left = false, right = false;
  bool punch = false, kick = false, special = false;
  bool a = false, b = false, x = false, y = false, start = false, back = false;
  bool operator==(const PadInput&) const = default;
};

// Standard button positions (every pad is read through them).
namespace pad_button {
inline constexpr int A = 0, B = 1, X = 2, Y = 3, LB = 4, RB = 5, LT = 6, RT = 7, VIEW = 8, MENU = 9, LS = 10,
                     RS = 11, UP = 12, DOWN = 13, LEFT = 14, RIGHT = 15, HOME = 16;
}

// Where the pads come from. The browser's Gamepad API and the host's pad service plug in here.
class PadSource {
 public:
  virtual ~PadSource() = default;
  // The current list, indexed by position; empty positions have no value.
  virtual std::vector<std::optional<Pad>> pads() = 0;
  // strength 0..1, ms 0..10000 (already clamped). A pad without a motor ignores it.
  virtual void rumble(int /*index*/, double /*strength*/, int /*ms*/) {}
};

struct VendorProduct {
  std::optional<int> vendor, product;
};
// Up to 4 hex digits after "Vendor:" and "Product:", or a leading "054c-09cc-" prefix.
VendorProduct parseVendorProduct(std::string_view id);
// "playstation", "nintendo" or "xbox".
std::string padFamily(std::string_view id);
// The id without a trailing part in parentheses and without a leading vendor-product prefix.
std::string cleanPadName(std::string_view id);

// Button names of a family for menus and the controls page.
struct PadButtonNames {
  std::string_view bottom, right, left, top, lb, rb, lt, rt, menu;
};
PadButtonNames padButtonNames(std::string_view family);

// The pad layer over one source. Owned by the page's input; the controllers read through it.
class Gamepads {
 public:
  void setSource(PadSource* source) { source_ = source; }
  // settings keys.padLayout ("classic" or "modern") and keys.rumble.
  void setPadLayout(std::string layout) { layout_ = std::move(layout); }
  const std::string& padLayout() const { return layout_; }
  void setRumbleEnabled(bool on) { rumbleEnabled_ = on; }

  std::vector<std::optional<Pad>> gamepads() const;
  std::vector<int> connectedPads() const;
  std::optional<PadInput> readPad(int index) const { return readPad(index, layout_); }
  std::optional<PadInput> readPad(int index, std::string_view layout) const;
  std::string padId(int index) const;
  std::string padName(int index) const { return cleanPadName(padId(index)); }
  std::string padFamily(int index) const { return input::padFamily(padId(index)); }
  void padRumble(int index, double strength, double ms);

 private:
  std::optional<Pad> pad(int index) const;
  int hatAxis(const Pad& p, std::optional<int> vendor) const;

  PadSource* source_ = nullptr;
  std::string layout_ = "modern";
  bool rumbleEnabled_ = true;
  // A hat found at rest, per pad id: a pressed hat reads inside ±1 like any other axis, so it is
  // recognised only while it rests and remembered for the reads that follow.
  mutable std::map<std::string, int> hats_;
};

// The direction of a stick pushed by (x, y), y downward: the angle rounded to one of 8 sectors of
// 45° sets one direction or two (a diagonal). The caller decides how far is far enough.
void stickDirection(double x, double y, PadInput& in);

// Pad reading of one record (no remembered hat; the layer passes the one it knows, -1 none).
PadInput readPadRecord(const Pad& p, std::string_view layout, int hatAxis);

// Rumble for an impact: the robot hit (target) and the other player (source).
struct Rumble {
  double strength = 0;
  double ms = 0;
  bool operator==(const Rumble&) const = default;
};
enum class Impact { HIT, BLOCK, KNOCKOUT, WALL_SLAM, LANDING };
struct ImpactRumble {
  std::optional<Rumble> target, source;
};
// power: the hit's power (HIT, also projectiles and hazards) or the landing's.
ImpactRumble impactRumble(Impact impact, double power = 0);

}  // namespace icx::input
