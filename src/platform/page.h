#pragma once
// The page the game runs in: its address, whether it runs in the desktop host, visibility, focus,
// keys, the canvas with its pointer events and the loss of its graphics context, touches and the
// touch controls drawn over the canvas, files dropped onto it, storage changes made by other windows,
// leaving and reloading, timers, and the boot screen with its tips. The window's fullscreen and
// closing belong to the `HostBridge`. The web back-end wraps the document; `ManualPage` serves tests
// and native tools.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace icx::platform {

// Fixed for the page's life.
struct DesktopInfo {
  bool desktop = false;  // inside the desktop host
  bool framed = false;   // not the top window (e.g. the studio's test frame)
  std::string window;    // the controllable window's label; empty when framed or in a browser
};

struct KeyEvent {
  std::string code;  // physical key, e.g. "F2", "KeyA", "NumpadEnter"
  std::string key;   // produced key, e.g. "a", "Enter"
  bool down = true;
  bool repeat = false;
  bool alt = false, ctrl = false, shift = false, meta = false;
};

// What the canvas's graphics context turned out to be.
enum class Graphics {
  HEADLESS,     // no canvas (native tests and tools): the game runs and draws nothing
  WEBGL2,       // a WebGL2 context is current for the game's drawing
  UNAVAILABLE,  // there is a canvas but no WebGL2
};

// A pointer event on the canvas in device pixels: "move", "click", "rclick", "wheelUp", "wheelDown".
struct PointerEvent {
  double x = 0, y = 0;
  std::string kind;
};

// A finger on the page, in CSS pixels of the window, with the window's size at that moment.
struct TouchEvent {
  enum Kind { START, MOVE, END, CANCEL };
  int id = 0;  // the touch's identifier, the same from its start to its end
  Kind kind = START;
  double x = 0, y = 0;
  double width = 0, height = 0;
};

// One round element of the touch controls drawn over the canvas, placed by its box: `x` from the
// left edge (or the right edge), `y` from the top edge (or the bottom edge), `size` its diameter,
// all in CSS pixels.
// A file dropped onto the page: its name and media type (empty when the system gave none).
struct DroppedFile {
  std::string name;
  std::string type;
  bool operator==(const DroppedFile&) const = default;
};

struct TouchCircle {
  std::string kind;   // "stick", "knob", "button" or "pause": how the page styles it
  std::string label;  // the text on it
  double x = 0, y = 0, size = 0;
  bool fromRight = false, fromBottom = false;
  bool pressed = false;
  bool operator==(const TouchCircle&) const = default;
};

class Page {
 public:
  using KeyHandler = std::function<bool(const KeyEvent&)>;  // true: the key was used
  virtual ~Page() = default;

  // The address's query string without "?".
  virtual std::string query() = 0;
  virtual DesktopInfo desktop() = 0;
  virtual bool hidden() = 0;
  virtual bool focused() = 0;
  // Loads the page again, without asking the player to confirm leaving it.
  virtual void reload() = 0;

  virtual void onVisibility(std::function<void(bool hidden)> fn) = 0;
  virtual void onFocus(std::function<void(bool focused)> fn) = 0;
  virtual void onKey(KeyHandler fn) = 0;
  // Another window of the same origin changed a local-storage key (value empty: removed).
  virtual void onStorage(std::function<void(const std::string& key, std::optional<std::string> value)> fn) = 0;
  // A touch; true: the game used it (the page then keeps the browser from acting on it).
  virtual void onTouch(std::function<bool(const TouchEvent&)> fn) = 0;
  // The page is hidden for good (left or closed).
  virtual void onLeave(std::function<void()> fn) = 0;
  // Shows exactly these touch controls over the canvas (none: hides them).
  virtual void drawTouchPad(const std::vector<TouchCircle>& circles) = 0;
  // A timer every `ms` for the page's life, also while hidden.
  virtual void every(int ms, std::function<void(double nowMs)> fn) = 0;
  // Calls fn once, `ms` from now. Page timers follow a browser's virtual time where one runs it
  // (headless screenshots), unlike the page's own storage, which answers in real time.
  virtual void after(int ms, std::function<void()> fn) = 0;
  // Files dropped onto the page; the page never navigates to them.
  virtual void onDrop(std::function<void(const std::vector<DroppedFile>&)> fn) = 0;

  // Creates the canvas's context: WebGL2 without antialiasing, alpha, depth and stencil, not
  // preserving the drawing buffer, preferring high performance.
  virtual Graphics createGraphics() = 0;
  // The canvas in device pixels, first resized to its displayed size × the pixel ratio (at least 1 × 1).
  virtual std::pair<int, int> canvasSize() = 0;
  virtual void onPointer(std::function<void(const PointerEvent&)> fn) = 0;
  // The canvas lost its graphics context (restored false; the page lets the browser restore it) or
  // got it back (restored true).
  virtual void onGraphicsReset(std::function<void(bool restored)> fn) = 0;
  // What the canvas shows now, encoded as PNG; no bytes when there is no picture. Call it right after
  // drawing: the drawing buffer is not kept beyond the task that drew it.
  virtual void canvasPng(std::function<void(std::vector<uint8_t> png)> done) = 0;

  // The boot screen: a status text and a bar from 0 to 100 %; the error state; hiding it.
  virtual void bootProgress(const std::string& status, int percent) = 0;
  virtual void bootError(const std::string& message) = 0;
  // Fades the boot screen out for good.
  virtual void hideBoot() = 0;
  // Hides the boot screen for a while (the import panel) and shows it again.
  virtual void setBootVisible(bool visible) = 0;
  // The tip under the boot screen's bar; a new tip fades in over the old one (450 ms), an empty
  // text removes it.
  virtual void showBootTip(const std::string& text) = 0;
};

// Everything by hand: tests and tools set the fields and call the `emit` functions.
class ManualPage : public Page {
 public:
  std::string queryText;
  DesktopInfo desktopInfo;
  bool isHidden = false, isFocused = true;
  int reloads = 0;
  std::string bootStatus, bootTip;
  int bootPercent = 0;
  std::optional<std::string> bootFailure;
  bool bootHidden = false, bootCovered = false;
  std::vector<std::pair<int, std::function<void(double)>>> timers;
  std::vector<std::pair<int, std::function<void()>>> delayed;  // waiting one-shot timers, oldest first
  Graphics graphics = Graphics::HEADLESS;
  int canvasWidth = 1280, canvasHeight = 800;
  std::vector<TouchCircle> touchPad;  // what the page shows now
  int touchPadDraws = 0;
  std::vector<uint8_t> canvasPicture;  // what canvasPng answers (empty: no picture)

  std::string query() override { return queryText; }
  DesktopInfo desktop() override { return desktopInfo; }
  bool hidden() override { return isHidden; }
  bool focused() override { return isFocused; }
  void reload() override { ++reloads; }
  void onVisibility(std::function<void(bool)> fn) override { visibility_.push_back(std::move(fn)); }
  void onFocus(std::function<void(bool)> fn) override { focus_.push_back(std::move(fn)); }
  void onKey(KeyHandler fn) override { keys_.push_back(std::move(fn)); }
  void onStorage(std::function<void(const std::string&, std::optional<std::string>)> fn) override {
    storage_.push_back(std::move(fn));
  }
  void onTouch(std::function<bool(const TouchEvent&)> fn) override { touch_.push_back(std::move(fn)); }
  void onLeave(std::function<void()> fn) override { leave_.push_back(std::move(fn)); }
  void drawTouchPad(const std::vector<TouchCircle>& circles) override {
    touchPad = circles;
    ++touchPadDraws;
  }
  void every(int ms, std::function<void(double)> fn) override { timers.emplace_back(ms, std::move(fn)); }
  void after(int ms, std::function<void()> fn) override { delayed.emplace_back(ms, std::move(fn)); }
  void onDrop(std::function<void(const std::vector<DroppedFile>&)> fn) override { drop_.push_back(std::move(fn)); }
  void onGraphicsReset(std::function<void(bool)> fn) override { graphicsReset_.push_back(std::move(fn)); }
  void showBootTip(const std::string& text) override { bootTip = text; }
  Graphics createGraphics() override { return graphics; }
  std::pair<int, int> canvasSize() override { return {canvasWidth, canvasHeight}; }
  void onPointer(std::function<void(const PointerEvent&)> fn) override { pointer_.push_back(std::move(fn)); }
  void canvasPng(std::function<void(std::vector<uint8_t>)> done) override { done(canvasPicture); }
  void bootProgress(const std::string& status, int percent) override {
    bootStatus = status;
    bootPercent = percent;
  }
  void bootError(const std::string& message) override { bootFailure = message; }
  void hideBoot() override { bootHidden = true; }
  void setBootVisible(bool visible) override { bootCovered = !visible; }

  void emitVisibility(bool hidden) {
    isHidden = hidden;
    for (auto& fn : visibility_) fn(hidden);
  }
  void emitFocus(bool focused) {
    isFocused = focused;
    for (auto& fn : focus_) fn(focused);
  }
  bool emitKey(const KeyEvent& e) {
    for (auto& fn : keys_) {
      if (fn(e)) return true;
    }
    return false;
  }
  void emitPointer(const PointerEvent& e) {
    for (auto& fn : pointer_) fn(e);
  }
  bool emitTouch(const TouchEvent& e) {
    bool used = false;
    for (auto& fn : touch_) used = fn(e) || used;
    return used;
  }
  void emitLeave() {
    for (auto& fn : leave_) fn();
  }
  void emitStorage(const std::string& key, std::optional<std::string> value) {
    for (auto& fn : storage_) fn(key, value);
  }
  void emitDrop(const std::vector<DroppedFile>& files) {
    for (auto& fn : drop_) fn(files);
  }
  void emitGraphicsReset(bool restored) {
    for (auto& fn : graphicsReset_) fn(restored);
  }
  // Runs the oldest waiting one-shot timer, whatever its delay; false when none waits.
  bool fireDelayed() {
    if (delayed.empty()) return false;
    auto fn = std::move(delayed.front().second);
    delayed.erase(delayed.begin());
    fn();
    return true;
  }

 private:
  std::vector<std::function<void(bool)>> visibility_, focus_;
  std::vector<KeyHandler> keys_;
  std::vector<std::function<void(const PointerEvent&)>> pointer_;
  std::vector<std::function<void(const std::string&, std::optional<std::string>)>> storage_;
  std::vector<std::function<bool(const TouchEvent&)>> touch_;
  std::vector<std::function<void()>> leave_;
  std::vector<std::function<void(const std::vector<DroppedFile>&)>> drop_;
  std::vector<std::function<void(bool)>> graphicsReset_;
};

}  // namespace icx::platform
