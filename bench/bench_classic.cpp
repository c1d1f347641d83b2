// The classic look's speed: frames per second of whole frames (sprite pass, resolve, present) at
// 1280 × 800 on the native GL path (EGL without a window; Mesa's software renderer on a machine without
// a GPU), and the CPU composition's time per frame.   build/bin/bench_classic [FRAMES]
#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/classic_test_scenes.h"
#include "render/gl/classic_gl.h"
#include "render/gl/egl_headless.h"

using namespace icx::render;
namespace ts = icx::render::testscenes;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A busy fight-like frame: the background, 40 sprites, their shadows, some lights and tints.
void fillFrame(ts::Fixture& f, std::vector<std::shared_ptr<Surface>>& keep, int frame) {
  f.dl.begin();
  f.dl.setWideStyle(2);
  f.dl.draw(&f.background, 0, 0);
  if (keep.empty())
    for (int i = 0; i < 8; ++i) keep.push_back(std::make_shared<Surface>(ts::pattern(30 + i * 5, 40 + i * 6, i)));
  // As the game state orders them: every shadow, then the sprites with their lights and tints.
  for (int i = 0; i < 40; ++i) {
    const Surface* s = keep[size_t(i) % keep.size()].get();
    f.dl.drawFull(s, (i * 37 + frame * 3) % 300, 180, s->width, 10,
                  {.remapOffset = -1, .remapRounds = 1, .options = icx::formats::kDrawShadow});
  }
  for (int i = 0; i < 40; ++i) {
    const Surface* s = keep[size_t(i) % keep.size()].get();
    int x = (i * 37 + frame * 3) % 300, y = 40 + (i * 23) % 120;
    f.dl.drawFull(s, x, y, s->width, s->height, {.flip = i & 1});
    if (i % 5 == 0) f.dl.drawRemap(s, x + 5, y + 5, 2, 1, 0);
    if (i % 7 == 0)
      f.dl.drawFull(s, x, y, s->width, s->height, {.remapOffset = 5, .options = icx::formats::kDrawDarkTint});
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  ts::Fixture f;
  std::vector<std::shared_ptr<Surface>> keep;
  VgaState vga;
  vga.setBasePalette(f.palette);
  vga.setRemaps(f.remaps);
  vga.render();

  HeadlessGl gl;
  ClassicGl classic;
  const int cw = 1280, ch = 800;
  unsigned tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, cw, ch);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);

  std::printf("renderer: %s\n", gl.renderer().c_str());
  for (const char* filter : {"sharp", "smooth", "crt"}) {
    fillFrame(f, keep, 0);
    classic.render(f.dl, vga, ClassicOptions{filter, false}, cw, ch, fbo);  // warm-up: atlas upload
    glFinish();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      fillFrame(f, keep, i);
      classic.render(f.dl, vga, ClassicOptions{filter, false}, cw, ch, fbo);
      glFinish();
    }
    double s = seconds(t0, std::chrono::steady_clock::now());
    std::printf("GL classic look 1280x800 (%s): %.1f frames/s (%.2f ms/frame, %d quads, %d draw calls)\n", filter,
                frames / s, 1000 * s / frames, classic.quadsDrawn(), classic.drawCalls());
  }

  const int cpuFrames = std::max(1, frames / 4);
  auto t0 = std::chrono::steady_clock::now();
  size_t sink = 0;
  for (int i = 0; i < cpuFrames; ++i) {
    fillFrame(f, keep, i);
    ClassicImage img = composeClassic(planFrame(f.dl, 0), vga.current, vga.remaps, 0);
    sink += img.rgba[size_t(i) % img.rgba.size()];
  }
  double s = seconds(t0, std::chrono::steady_clock::now());
  std::printf("CPU composition 320x200 (index picture and resolve): %.2f ms/frame (%zu)\n", 1000 * s / cpuFrames,
              sink % 2);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  return 0;
}
