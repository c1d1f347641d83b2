#pragma once
// A GL ES 3.0 context without a window, natively: EGL's surfaceless platform on Mesa (its software
// renderer where there is no GPU). Tests and the benchmark draw into framebuffer objects with it.
#include <memory>
#include <string>

namespace icx::render {

class HeadlessGl {
 public:
  // Throws std::runtime_error naming the step that failed.
  HeadlessGl();
  ~HeadlessGl();
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;
  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string renderer() const;

 private:
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace icx::render
