/*
 * Creates a GL ES 3.0 context with no window and releases it. The constructor takes Mesa's
 * surfaceless EGL display, initialises it, binds the ES API, picks a config and creates a 3.0
 * context. It then makes that context current with no surfaces, so drawing goes only into
 * framebuffer objects. Any failing step throws std::runtime_error naming that step. The destructor
 * unbinds, destroys and terminates in reverse order.
 */
#include "render/gl/egl_headless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <stdexcept>

namespace icx::render {

HeadlessGl::HeadlessGl() {
  // eglGetPlatformDisplayEXT is an extension entry point, so it is looked up at run time; a null
  // pointer means the EGL library does not offer it.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) throw std::runtime_error("EGL has no eglGetPlatformDisplayEXT");
  EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY) throw std::runtime_error("EGL has no surfaceless display");
  if (!eglInitialize(d, nullptr, nullptr)) throw std::runtime_error("EGL could not be initialised");
  display_ = d;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) throw std::runtime_error("EGL cannot bind OpenGL ES");
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // A pbuffer-capable config is tried first. If none exists, any ES 3 config will do, because the
  // context is made current without surfaces.
  if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count < 1) {
    const EGLint any[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    if (!eglChooseConfig(d, any, &config, 1, &count) || count < 1) throw std::runtime_error("EGL has no GL ES 3 config");
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttribs);
  if (c == EGL_NO_CONTEXT) throw std::runtime_error("EGL could not create a GL ES 3.0 context");
  context_ = c;
  if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) throw std::runtime_error("EGL could not make the context current");
}

HeadlessGl::~HeadlessGl() {
  // A null display means there is nothing to release.
  if (!display_) return;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display_, context_);
  eglTerminate(display_);
}

std::string HeadlessGl::renderer() const {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString can return null, for example with no current context; that case gives an empty
  // string.
  return r ? r : "";
}

}  // namespace icx::render
