#pragma once
// The classic look on OpenGL ES 3.0 as WebGL2 offers it (GLSL ES 3.00): the sprite pass into an
// RGBA8 index picture (integer attachments cannot blend in WebGL2, and shadows need MAX blending),
// the resolve through palette and remap tables into a colour target, and the present pass into the
// letterboxed window with the sharp, smooth or CRT filter and the shake offset. One code path: the
// page runs it in its WebGL2 context, native tests on Mesa through EGL without a window.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/atlas.h"
#include "render/classic_frame.h"
#include "render/draw_list.h"
#include "render/vga_state.h"
#include "render/viewport.h"

namespace icx::render {

struct GlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ClassicOptions {
  std::string scaleMode = "sharp";  // "sharp", "smooth" or "crt"; anything else draws as "sharp"
  bool classicWidescreen = false;
};

class ClassicGl {
 public:
  // Needs a current GL ES 3.0 / WebGL2 context. Throws GlError with "Shader {name} failed to
  // compile: ..." or "Program {name} failed to link: ...".
  ClassicGl();
  ~ClassicGl();
  ClassicGl(const ClassicGl&) = delete;
  ClassicGl& operator=(const ClassicGl&) = delete;

  // One frame into framebuffer `target` (0: the canvas) of canvasW × canvasH device pixels.
  void render(const DrawList& list, const VgaState& vga, const ClassicOptions& options, int canvasW, int canvasH,
              unsigned target = 0);
  // Empties the atlas (every scene change).
  void resetAtlas() { atlas_.reset(); }
  const Viewport& viewport() const { return viewport_; }

  // Tests and the benchmark: draws the index picture and resolves it, without presenting; then
  // `readColor` gives the colour target as RGBA rows, top row first.
  void renderColorOnly(const DrawList& list, const VgaState& vga, int ext);
  std::vector<uint8_t> readColor(int& width, int& height);
  int quadsDrawn() const { return quadsDrawn_; }
  int drawCalls() const { return drawCalls_; }

 private:
  struct Target {
    int w = 0, h = 0;
    unsigned indexTex = 0, indexFbo = 0, colorTex = 0, colorFbo = 0;
    uint64_t lastUse = 0;
  };
  Target& targetFor(int w, int h);
  void uploadPalette(const VgaState& vga);
  void uploadAtlas();
  void drawFrame(const DrawList& list, const VgaState& vga, int ext);

  unsigned spriteProg_ = 0, resolveProg_ = 0, presentProg_ = 0;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, emptyVao_ = 0;
  unsigned atlasTex_ = 0, paletteTex_ = 0, remapTex_ = 0;
  Atlas atlas_;
  WideBackgrounds wides_;
  uint32_t paletteVersion_ = 0, remapVersion_ = 0;
  std::vector<Target> targets_;
  Target* current_ = nullptr;
  uint64_t frameCounter_ = 0;
  int frameScale_ = 1;
  Viewport viewport_;
  std::vector<uint8_t> vertices_;
  int quadsDrawn_ = 0, drawCalls_ = 0;
};

}  // namespace icx::render
