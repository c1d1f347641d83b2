// The GL path against the CPU composition of the classic look, pixel for pixel, on Mesa through EGL.
#include "render/gl/classic_gl.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "render/classic_test_scenes.h"
#include "render/gl/egl_headless.h"

namespace icx::render {
namespace {

namespace ts = testscenes;

// Fixture shared by every test in the suite: one headless context and one ClassicGl, so the
// shaders compile once and the atlas, targets and counters carry over from test to test.
class ClassicGlTest : public ::testing::Test {
 protected:
  // The context comes first because the ClassicGl constructor needs a current GL ES 3.0 context to
  // compile and link its programs.
  static void SetUpTestSuite() {
    gl = std::make_unique<HeadlessGl>();
    classic = std::make_unique<ClassicGl>();
  }
  // Teardown runs in reverse so ClassicGl deletes its GL objects while its context still exists
  // and is current.
  static void TearDownTestSuite() {
    classic.reset();
    gl.reset();
  }
  static std::unique_ptr<HeadlessGl> gl;
  static std::unique_ptr<ClassicGl> classic;
};
std::unique_ptr<HeadlessGl> ClassicGlTest::gl;
std::unique_ptr<ClassicGl> ClassicGlTest::classic;

// "" when equal, else where and how the first pixel differs.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
  // A size mismatch is reported first so the loop below never indexes past the end of `b`.
  if (a.size() != b.size()) return "sizes differ: " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  // Steps four bytes per pixel but compares only the first three (R, G, B), so alpha differences
  // are ignored.
  for (size_t i = 0; i < a.size(); i += 4) {
    if (std::equal(a.begin() + std::ptrdiff_t(i), a.begin() + std::ptrdiff_t(i + 3), b.begin() + std::ptrdiff_t(i))) continue;
    // The byte offset becomes a pixel number, then a column and a row: with width 320, i = 1288
    // gives px 322, which is (2, 1).
    size_t px = i / 4;
    return "pixel (" + std::to_string(px % size_t(width)) + ", " + std::to_string(px / size_t(width)) + "): GL " +
           std::to_string(a[i]) + "," + std::to_string(a[i + 1]) + "," + std::to_string(a[i + 2]) + " reference " +
           std::to_string(b[i]) + "," + std::to_string(b[i + 1]) + "," + std::to_string(b[i + 2]);
  }
  // The empty string means equal, so comparing against "" prints the first differing pixel when a
  // check fails.
  return "";
}

// Each scene is drawn by the GL path and composed on the CPU by composeClassic from the same draw
// list, ext and tables, and the two results must agree pixel for pixel.
TEST_F(ClassicGlTest, EveryBlendModeMatchesTheReference) {
  for (const auto& scene : ts::scenes()) {
    ts::Fixture f;
    std::vector<std::shared_ptr<Surface>> kept;
    f.dl.begin();
    scene.fill(f, kept);
    VgaState vga;
    vga.setBasePalette(f.palette);
    vga.setRemaps(f.remaps);
    // render() computes the current palette and remaps from the base tables before the GL path
    // uploads them.
    vga.render();
    // Two passes per scene: 0 and kFramebufferPlainPalette, the same value that composeClassic
    // takes as `plain`.
    for (int plain : {0, kFramebufferPlainPalette}) {
      f.dl.setFramebufferOptions(plain);
      classic->renderColorOnly(f.dl, vga, scene.ext);
      int w = 0, h = 0;
      std::vector<uint8_t> got = classic->readColor(w, h);
      ClassicImage ref = composeClassic(planFrame(f.dl, scene.ext), f.palette, f.remaps, plain);
      EXPECT_EQ(w, ref.width) << scene.name;
      EXPECT_EQ(h, ref.height) << scene.name;
      EXPECT_EQ(firstDifference(got, ref.rgba, w), "") << scene.name << (plain ? " (plain palette)" : "");
    }
    // GL errors are checked once per scene, after both passes.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << scene.name;
  }
}

// Five quads in three runs of one blend mode each (normal, shadow, normal) give three draw calls;
// the last normal quad is not merged with the first run because the shadow run lies between them.
TEST_F(ClassicGlTest, BlendModeRunsBecomeDrawCalls) {
  ts::Fixture f;
  Surface a = ts::pattern(10, 10, 1);
  f.dl.begin();
  f.dl.draw(&a, 0, 0);
  f.dl.draw(&a, 10, 0);
  f.dl.drawRemap(&a, 0, 0, -1, 1, formats::kDrawShadow);
  f.dl.drawRemap(&a, 5, 0, -1, 1, formats::kDrawShadow);
  f.dl.draw(&a, 20, 0);
  VgaState vga;
  // No palette is set: this test only counts quads and draw calls.
  vga.render();
  classic->renderColorOnly(f.dl, vga, 0);
  EXPECT_EQ(classic->quadsDrawn(), 5);
  EXPECT_EQ(classic->drawCalls(), 3);
}

TEST_F(ClassicGlTest, PresentLetterboxesAndShakeMovesThePicture) {
  ts::Fixture f;
  VgaState vga;
  vga.setBasePalette(f.palette);
  vga.setRemaps(f.remaps);
  vga.render();
  const int cw = 800, ch = 400;
  // An offscreen RGBA8 texture stands in for the canvas so the presented frame can be read back.
  unsigned tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, cw, ch);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  // Each frame uses wide style 2, the background at the origin and the shake offset (dx, dy),
  // presents the frame into `fbo` and returns its pixels.
  auto frame = [&](int dx, int dy) {
    f.dl.begin();
    f.dl.setWideStyle(2);
    f.dl.draw(&f.background, 0, 0);
    f.dl.moveTarget(dx, dy);
    classic->render(f.dl, vga, ClassicOptions{"sharp", false}, cw, ch, fbo);
    std::vector<uint8_t> px(size_t(cw) * ch * 4);
    // Binds `fbo` again so the pixels are read from it, whatever binding render() leaves behind.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  };
  // glReadPixels returns rows bottom first, so a row counted from the top is ch − 1 − y: y = 0
  // reads row 399.
  auto at = [&](const std::vector<uint8_t>& px, int x, int yFromTop) {
    size_t i = (size_t(ch - 1 - yFromTop) * cw + size_t(x)) * 4;
    return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
  };
  std::vector<uint8_t> still = frame(0, 0);
  const Viewport& v = classic->viewport();
  EXPECT_EQ(v.vw, 533);  // 320 × 5/3: a 4:3 picture in a 2:1 canvas
  // x = 10 lies left of the picture's left edge, in the side bar.
  EXPECT_EQ(at(still, 10, 200), (std::array<int, 3>{0, 0, 0}));  // the bars are black
  EXPECT_NE(at(still, 400, 200), (std::array<int, 3>{0, 0, 0}));
  std::vector<uint8_t> shaken = frame(3, -2);
  // The shake is in native pixels and is scaled by the viewport: with sx = 2·5/6 and sy = 2, (3,
  // −2) moves the picture by 5 device pixels right and 4 up.
  const int sx = int(std::lround(3 * v.sx)), sy = int(std::lround(-2 * v.sy));
  // Samples stay 20 pixels inside the picture's sides and away from the top and bottom, so each
  // shifted sample still lands inside the picture.
  for (int y = 40; y < 360; y += 17)
    for (int x = v.vx + 20; x < v.vx + v.vw - 20; x += 23) ASSERT_EQ(at(still, x, y), at(shaken, x + sx, y + sy)) << x << "," << y;
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
}

}  // namespace
}  // namespace icx::render
