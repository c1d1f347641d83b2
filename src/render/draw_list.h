#pragma once
// The frame's draw commands: scenes, objects, widgets and text push them in drawing order; the
// renderers read them once per display frame. Entries are pooled: once the pool has grown, a frame
// allocates nothing.
#include <array>
#include <cstdint>
#include <vector>

#include "formats/blend_mode.h"
#include "formats/surface.h"

namespace icx::render {

using formats::BlendMode;
using formats::Surface;

// What a command is, for the renderers.
enum DrawTag : int { TAG_OBJECTS = 0, TAG_BACKGROUND = 1, TAG_ROBOTS = 2, TAG_HUD = 3, TAG_MENUS = 4 };

// `framebufferOptions` bit: resolve with the plain palette (no remap, no tint).
inline constexpr int kFramebufferPlainPalette = 1;

struct DrawCommand {
  // Not owned: the surface must live until the frame is drawn (scenes and their objects own theirs).
  const Surface* surf = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  int remapOffset = 0;  // may be −1 (shadows)
  int remapRounds = 0;
  int palOffset = 0;
  int palLimit = 255;
  int opacity = 255;
  int flip = 0;  // bit 1 horizontal, bit 2 vertical
  uint32_t options = 0;
  BlendMode mode = BlendMode::SET;
  int tag = 0;
  double fx = 0, fy = 0;  // x + subX, y + subY (motion smoothing of the remastered look)
  int bar = -1;           // the HUD bar this command starts; −2 for its other commands
};

// How a command draws its surface, beyond where and how large; the defaults draw it plainly.
struct DrawStyle {
  int remapOffset = 0;  // remap table; −1 for shadows
  int remapRounds = 0;
  int palOffset = 0;
  int palLimit = 255;
  int opacity = 255;
  int flip = 0;           // bit 1 horizontal, bit 2 vertical
  uint32_t options = 0;   // formats::kDraw* bits
};

struct BarRecord {
  int x = 0, y = 0, w = 0, h = 0;
  double value = 0, trail = 0;
  int dir = 0;
  std::array<int, 7> colors{};
  int palOffset = 0;
  bool clearTrack = false, flash = false, low = false;
};

class DrawList {
 public:
  // Starts a frame: no commands, no bars, the per-frame fields reset.
  void begin(double interpolation = -1);

  void draw(const Surface* s, double x, double y);
  void drawOffset(const Surface* s, double x, double y, int palOffset, int palLimit);
  void drawSize(const Surface* s, double x, double y, int w, int h);
  void drawRemap(const Surface* s, double x, double y, int remapOffset, int remapRounds, uint32_t options);
  // Nothing is drawn without a surface or with a size that is not positive.
  void drawFull(const Surface* s, double x, double y, int w, int h, const DrawStyle& style = {});

  void moveTarget(int dx, int dy) {
    targetMoveX = dx;
    targetMoveY = dy;
  }
  void setFramebufferOptions(int bits) { framebufferOptions = bits; }
  void setTag(int tag) { currentTag = tag; }
  void setWideStyle(int style) { wideStyle = style; }
  // Marks the commands from `firstCommand` to the last one as one HUD bar; the record is the caller's
  // to fill (valid until the next pushBar).
  BarRecord& pushBar(int firstCommand);

  int count() const { return count_; }
  const DrawCommand& cmd(int i) const { return cmds_[size_t(i)]; }
  int barCount() const { return barCount_; }
  const BarRecord& barAt(int i) const { return bars_[size_t(i)]; }

  int framebufferOptions = 0;
  int targetMoveX = 0, targetMoveY = 0;  // kept across frames: the game state sets it every dynamic tick
  int currentTag = 0;
  int wideStyle = 0;
  double interpAlpha = -1;
  double subX = 0, subY = 0;

 private:
  std::vector<DrawCommand> cmds_;
  int count_ = 0;
  std::vector<BarRecord> bars_;
  int barCount_ = 0;
};

}  // namespace icx::render
