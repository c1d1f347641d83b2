/*
 * Renders a DrawList with OpenGL ES 3. A sprite pass writes the planned quads into an RGBA8 index
 * target, and a resolve pass turns that target into colour through the palette and remap textures.
 * render() then scales the colour target onto the caller's framebuffer. drawFrame runs the first
 * two passes: it uploads changed palette and remap rows, places and uploads atlas cells, plans
 * quads, packs vertices and draws each run of equal blend mode at once. Up to four targets are
 * cached by size, and current_ names the last one drawn for render() and readColor.
 */
#include "render/gl/classic_gl.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render_shaders.h"

namespace icx::render {

namespace {

// Each vertex holds a_pos as two floats at byte 0, then four groups of four int16 at bytes 8, 16,
// 24 and 32 for a_dst, a_src, a_params and a_params2.
constexpr int kVertexBytes = 40;  // 2 floats + 16 int16
// Each texture keeps its own unit, and the sampler uniforms are pointed at these units once in the
// constructor.
constexpr int kAtlasUnit = 0, kRemapUnit = 1, kIndexUnit = 2, kPaletteUnit = 3, kColorUnit = 4;

// On failure the shader is deleted and its info log, cut to 2047 characters, goes into the
// GlError.
unsigned compile(GLenum kind, const char* source, const char* name) {
  unsigned s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw GlError(std::string("Shader ") + name + " failed to compile: " + log);
  }
  return s;
}

// The shaders are deleted right after linking, since the program keeps what it needs. On a link
// failure the program is deleted before the throw.
unsigned program(const char* vs, const char* fs, const char* name) {
  unsigned v = compile(GL_VERTEX_SHADER, vs, name);
  unsigned f = compile(GL_FRAGMENT_SHADER, fs, name);
  unsigned p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw GlError(std::string("Program ") + name + " failed to link: " + log);
  }
  return p;
}

// Gives immutable single-level storage with clamp-to-edge. The new texture is bound to whichever
// unit is active, so callers choose the unit first.
unsigned texture(GLenum internal, int w, int h, GLenum format, GLenum type, GLint filter) {
  unsigned t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexStorage2D(GL_TEXTURE_2D, 1, internal, w, h);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  (void)format;
  (void)type;
  return t;
}

void checkFramebuffer() {
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", unsigned(status));
    throw GlError(std::string("Framebuffer incomplete: 0x") + hex);
  }
}

void putShorts(uint8_t* p, std::initializer_list<int> values) {
  for (int v : values) {
    // Values saturate at the int16 range instead of wrapping; for example, 40000 is written as
    // 32767.
    int16_t s = int16_t(std::clamp(v, -32768, 32767));
    std::memcpy(p, &s, 2);
    p += 2;
  }
}

void setMode(BlendMode mode) {
  // Each mode writes only some channels of the index target, so a quad leaves the masked-off
  // channels from earlier quads unchanged. For example, REMAP over SET changes only green.
  switch (mode) {
    case BlendMode::SET:
      glDisable(GL_BLEND);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      break;
    case BlendMode::ADD:
      glDisable(GL_BLEND);
      // ADD writes alpha alone.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
      break;
    case BlendMode::REMAP:
      glDisable(GL_BLEND);
      glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
      break;
    case BlendMode::SHADOW:
      // Two shadows keep the darker row: the larger encoding.
      glEnable(GL_BLEND);
      glBlendEquation(GL_MAX);
      glBlendFunc(GL_ONE, GL_ONE);
      glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
      break;
    case BlendMode::DARK_TINT:
      glDisable(GL_BLEND);
      glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
      break;
  }
}

}  // namespace

ClassicGl::ClassicGl() {
  spriteProg_ = program(shaders::kSpriteVert, shaders::kSpriteFrag, "sprite");
  resolveProg_ = program(shaders::kFullscreenVert, shaders::kResolveFrag, "resolve");
  presentProg_ = program(shaders::kFullscreenVert, shaders::kPresentFrag, "present");

  // Rows of one-byte texels, such as the 256-wide remap rows or cells of any width, move with no
  // row padding in either direction.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
  atlasTex_ = texture(GL_R8UI, Atlas::kSize, Atlas::kSize, GL_RED_INTEGER, GL_UNSIGNED_BYTE, GL_NEAREST);
  glActiveTexture(GL_TEXTURE0 + kRemapUnit);
  remapTex_ = texture(GL_R8UI, 256, RemapTables::kCount, GL_RED_INTEGER, GL_UNSIGNED_BYTE, GL_NEAREST);
  glActiveTexture(GL_TEXTURE0 + kPaletteUnit);
  paletteTex_ = texture(GL_RGBA8, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Sized for kMaxQuads quads of four vertices each, and refilled per frame with glBufferSubData.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMaxQuads) * 4 * kVertexBytes, nullptr, GL_DYNAMIC_DRAW);
  const char* names[] = {"a_pos", "a_dst", "a_src", "a_params", "a_params2"};
  for (int i = 0; i < 5; ++i) {
    GLint loc = glGetAttribLocation(spriteProg_, names[i]);
    // An attribute the linker dropped has location −1 and is skipped.
    if (loc < 0) continue;
    glEnableVertexAttribArray(GLuint(loc));
    if (i == 0) {
      glVertexAttribPointer(GLuint(loc), 2, GL_FLOAT, GL_FALSE, kVertexBytes, nullptr);
    } else {
      // The integer pointer passes the shorts to the shader unconverted; attribute i starts at
      // byte 8 + 8 × (i − 1).
      glVertexAttribIPointer(GLuint(loc), 4, GL_SHORT, kVertexBytes,
                             reinterpret_cast<const void*>(uintptr_t(8 + (i - 1) * 8)));
    }
  }
  std::vector<uint16_t> indices;
  indices.reserve(size_t(kMaxQuads) * 6);
  // Quad q owns vertices 4q..4q+3 in the corner order (x0,y0), (x1,y0), (x0,y1), (x1,y1), and
  // triangles (0,1,2) and (2,1,3) cover it. The indices are 16-bit, so this holds only while 4 ×
  // kMaxQuads ≤ 65536.
  for (int q = 0; q < kMaxQuads; ++q) {
    uint16_t b = uint16_t(q * 4);
    for (uint16_t k : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(2), uint16_t(1), uint16_t(3)})
      indices.push_back(uint16_t(b + k));
  }
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  // Bound for the full-screen passes, which draw three vertices with no attribute buffers.
  glGenVertexArrays(1, &emptyVao_);
  // CPU staging for the vertex bytes, the same size as the GPU buffer.
  vertices_.resize(size_t(kMaxQuads) * 4 * kVertexBytes);

  // Sampler uniforms are fixed to their units here, so the passes only need to bind textures.
  glUseProgram(spriteProg_);
  glUniform1i(glGetUniformLocation(spriteProg_, "u_atlas"), kAtlasUnit);
  glUniform1i(glGetUniformLocation(spriteProg_, "u_remap"), kRemapUnit);
  glUseProgram(resolveProg_);
  glUniform1i(glGetUniformLocation(resolveProg_, "u_index"), kIndexUnit);
  glUniform1i(glGetUniformLocation(resolveProg_, "u_palette"), kPaletteUnit);
  glUniform1i(glGetUniformLocation(resolveProg_, "u_remap"), kRemapUnit);
  glUseProgram(presentProg_);
  glUniform1i(glGetUniformLocation(presentProg_, "u_color"), kColorUnit);
  glUseProgram(0);
}

ClassicGl::~ClassicGl() {
  for (auto& t : targets_) {
    glDeleteFramebuffers(1, &t.indexFbo);
    glDeleteFramebuffers(1, &t.colorFbo);
    glDeleteTextures(1, &t.indexTex);
    glDeleteTextures(1, &t.colorTex);
  }
  unsigned textures[] = {atlasTex_, paletteTex_, remapTex_};
  glDeleteTextures(3, textures);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteProgram(spriteProg_);
  glDeleteProgram(resolveProg_);
  glDeleteProgram(presentProg_);
}

ClassicGl::Target& ClassicGl::targetFor(int w, int h) {
  // frameCounter_ advances on every lookup and stamps the target it returns, so lastUse orders
  // targets by most recent use.
  ++frameCounter_;
  for (auto& t : targets_) {
    if (t.w == w && t.h == h) {
      t.lastUse = frameCounter_;
      return t;
    }
  }
  if (targets_.size() >= 4) {
    // At most four sizes: the least recently used pair goes.
    auto oldest = std::min_element(targets_.begin(), targets_.end(),
                                   [](const Target& a, const Target& b) { return a.lastUse < b.lastUse; });
    glDeleteFramebuffers(1, &oldest->indexFbo);
    glDeleteFramebuffers(1, &oldest->colorFbo);
    glDeleteTextures(1, &oldest->indexTex);
    glDeleteTextures(1, &oldest->colorTex);
    targets_.erase(oldest);
  }
  Target t;
  t.w = w;
  t.h = h;
  t.lastUse = frameCounter_;
  // Choosing the unit before each creation makes the creation bind land on the index or colour
  // unit, leaving the atlas, remap and palette bindings alone.
  glActiveTexture(GL_TEXTURE0 + kIndexUnit);
  t.indexTex = texture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  glActiveTexture(GL_TEXTURE0 + kColorUnit);
  // The index target samples nearest so indices are never blended; the colour target samples
  // linearly for scaled presenting.
  t.colorTex = texture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
  glGenFramebuffers(1, &t.indexFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.indexFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.indexTex, 0);
  checkFramebuffer();
  glGenFramebuffers(1, &t.colorFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.colorFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colorTex, 0);
  checkFramebuffer();
  targets_.push_back(t);
  return targets_.back();
}

void ClassicGl::uploadPalette(const VgaState& vga) {
  // Each upload happens only when VgaState's counter differs from the last one uploaded, and the
  // palette and the remaps are tracked separately.
  if (vga.paletteVersion != paletteVersion_) {
    uint8_t rgba[256 * 4];
    for (int i = 0; i < 256; ++i) {
      rgba[i * 4] = vga.current.r(i);
      rgba[i * 4 + 1] = vga.current.g(i);
      rgba[i * 4 + 2] = vga.current.b(i);
      rgba[i * 4 + 3] = 255;
    }
    glActiveTexture(GL_TEXTURE0 + kPaletteUnit);
    glBindTexture(GL_TEXTURE_2D, paletteTex_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    paletteVersion_ = vga.paletteVersion;
  }
  if (vga.remapVersion != remapVersion_) {
    uint8_t tables[256 * RemapTables::kCount];
    // Row k of the remap texture holds table k, 256 entries wide.
    for (int k = 0; k < RemapTables::kCount; ++k) std::memcpy(tables + k * 256, vga.remaps.tables[size_t(k)].data(), 256);
    glActiveTexture(GL_TEXTURE0 + kRemapUnit);
    glBindTexture(GL_TEXTURE_2D, remapTex_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, RemapTables::kCount, GL_RED_INTEGER, GL_UNSIGNED_BYTE, tables);
    remapVersion_ = vga.remapVersion;
  }
}

void ClassicGl::uploadAtlas() {
  if (atlas_.pending.empty()) return;
  glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  for (const auto& u : atlas_.pending) {
    std::vector<uint8_t> texels = Atlas::cellTexels(*u.surface);
    // Each cell is written with kBorder texels of margin on every side. For example, a 40 × 30
    // cell with border b covers (40 + 2b) × (30 + 2b) texels, starting b left of and above the
    // cell.
    glTexSubImage2D(GL_TEXTURE_2D, 0, u.cell.x - Atlas::kBorder, u.cell.y - Atlas::kBorder, u.cell.w + 2 * Atlas::kBorder,
                    u.cell.h + 2 * Atlas::kBorder, GL_RED_INTEGER, GL_UNSIGNED_BYTE, texels.data());
  }
  // Cleared, so each placed cell uploads once.
  atlas_.pending.clear();
}

void ClassicGl::drawFrame(const DrawList& list, const VgaState& vga, int ext) {
  uploadPalette(vga);
  formats::SurfacePtr wide;
  std::vector<const Surface*> surfaces = frameSurfaces(list, ext, wide, &wides_);
  atlas_.placeAll(surfaces);
  std::vector<bool> drawable(surfaces.size());
  // A surface counts as drawable only if it is non-null and has an atlas cell after placeAll.
  for (size_t i = 0; i < surfaces.size(); ++i) drawable[i] = surfaces[i] && atlas_.find(*surfaces[i]);
  // New cells must reach the texture before the sprite pass samples them.
  uploadAtlas();
  FramePlan plan = planFrame(list, ext, &drawable, &wides_);
  frameScale_ = plan.scale;
  // The target is the plan's width and the native height, each times the integer scale: scale 3
  // gives 3 × plan.width by 3 × kNativeH pixels.
  const int fw = plan.width * plan.scale, fh = kNativeH * plan.scale;
  Target& t = targetFor(fw, fh);
  current_ = &t;

  // Vertices.
  uint8_t* p = vertices_.data();
  for (const Quad& q : plan.quads) {
    const AtlasCell* cell = atlas_.find(*q.surf);
    const float x0 = float(q.dx), y0 = float(q.dy), x1 = float(q.dx + q.dw), y1 = float(q.dy + q.dh);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const auto& c : corners) {
      std::memcpy(p, c, 8);
      // Only a_pos differs between the four corners. The 16 shorts repeat on every vertex, so each
      // corner carries the whole quad: destination, source in atlas coordinates, then transparent,
      // remap, palette, opacity, options and flip.
      putShorts(p + 8, {q.dx, q.dy, q.dw, q.dh, cell->x + q.sx, cell->y + q.sy, q.sw, q.sh, q.transparent,
                        q.remapOffset, q.remapRounds, q.palOffset, q.palLimit, q.opacity, int(q.options), q.flip});
      p += kVertexBytes;
    }
  }
  quadsDrawn_ = int(plan.quads.size());
  drawCalls_ = 0;

  // The sprite pass.
  glBindFramebuffer(GL_FRAMEBUFFER, t.indexFbo);
  glViewport(0, 0, fw, fh);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Cleared to zero, so pixels no quad touches are 0 in every channel.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!plan.quads.empty()) {
    glUseProgram(spriteProg_);
    glUniform2f(glGetUniformLocation(spriteProg_, "u_frameSize"), float(plan.width), float(kNativeH));
    glUniform1i(glGetUniformLocation(spriteProg_, "u_scale"), plan.scale);
    glUniform1i(glGetUniformLocation(spriteProg_, "u_frameH"), kNativeH);
    glActiveTexture(GL_TEXTURE0 + kAtlasUnit);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glActiveTexture(GL_TEXTURE0 + kRemapUnit);
    glBindTexture(GL_TEXTURE_2D, remapTex_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Only the bytes this frame's quads use are sent.
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(plan.quads.size()) * 4 * kVertexBytes, vertices_.data());
    // One draw call per run of equal blend modes.
    size_t start = 0;
    // Quads are drawn in plan order, so later ones still land over earlier ones. With modes SET,
    // SET, SHADOW, SET the loop makes three calls: 12 indices at byte 0, 6 at byte 24 and 6 at
    // byte 36.
    while (start < plan.quads.size()) {
      size_t end = start + 1;
      while (end < plan.quads.size() && plan.quads[end].mode == plan.quads[start].mode) ++end;
      setMode(plan.quads[start].mode);
      glDrawElements(GL_TRIANGLES, GLsizei((end - start) * 6), GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(uintptr_t(start * 6 * 2)));
      ++drawCalls_;
      start = end;
    }
    glBindVertexArray(0);
    // Blend and mask are restored so the resolve writes every channel.
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  // The resolve.
  glBindFramebuffer(GL_FRAMEBUFFER, t.colorFbo);
  glViewport(0, 0, fw, fh);
  glUseProgram(resolveProg_);
  // framebufferOptions goes to the resolve shader unchanged; kFramebufferPlainPalette is its
  // plain-palette bit.
  glUniform1i(glGetUniformLocation(resolveProg_, "u_options"), list.framebufferOptions);
  glActiveTexture(GL_TEXTURE0 + kIndexUnit);
  glBindTexture(GL_TEXTURE_2D, t.indexTex);
  glActiveTexture(GL_TEXTURE0 + kPaletteUnit);
  glBindTexture(GL_TEXTURE_2D, paletteTex_);
  glActiveTexture(GL_TEXTURE0 + kRemapUnit);
  glBindTexture(GL_TEXTURE_2D, remapTex_);
  glBindVertexArray(emptyVao_);
  // One triangle covers the whole colour target.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Runs the sprite and resolve passes without presenting; readColor then returns the colour target.
void ClassicGl::renderColorOnly(const DrawList& list, const VgaState& vga, int ext) { drawFrame(list, vga, ext); }

void ClassicGl::render(const DrawList& list, const VgaState& vga, const ClassicOptions& options, int canvasW,
                       int canvasH, unsigned target) {
  viewport_ = computeViewport(canvasW, canvasH, options.classicWidescreen);
  // Only wide style 1 widens the frame. width is kNativeW + 2 × ext, so ext 100 adds 200 columns.
  const int ext = list.wideStyle == 1 ? int(std::lround(viewport_.ext)) : 0;
  drawFrame(list, vga, ext);
  const int width = kNativeW + 2 * ext;

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, canvasW, canvasH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // m is the frame's width on the canvas. The frame is centred horizontally and then shifted by
  // targetMove scaled to canvas pixels.
  const int m = int(std::lround(width * viewport_.sx));
  const int x = int(std::floor((canvasW - m) / 2.0)) + int(std::lround(list.targetMoveX * viewport_.sx));
  const int y = viewport_.vy + int(std::lround(list.targetMoveY * viewport_.sy));
  // GL counts rows from the bottom.
  glViewport(x, canvasH - y - viewport_.vh, m, viewport_.vh);
  glUseProgram(presentProg_);
  // "smooth" maps to 1, "crt" to 2 and anything else to 0.
  const int mode = options.scaleMode == "smooth" ? 1 : options.scaleMode == "crt" ? 2 : 0;
  glUniform1i(glGetUniformLocation(presentProg_, "u_mode"), mode);
  glUniform2f(glGetUniformLocation(presentProg_, "u_texSize"), float(current_->w), float(current_->h));
  glUniform2f(glGetUniformLocation(presentProg_, "u_outSize"), float(m), float(viewport_.vh));
  glUniform1f(glGetUniformLocation(presentProg_, "u_scale"), float(frameScale_));
  glActiveTexture(GL_TEXTURE0 + kColorUnit);
  glBindTexture(GL_TEXTURE_2D, current_->colorTex);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

std::vector<uint8_t> ClassicGl::readColor(int& width, int& height) {
  // With no frame drawn yet, the result is 0 × 0 and empty. Otherwise it holds 4 bytes per pixel,
  // with rows starting from the bottom as glReadPixels returns them.
  width = current_ ? current_->w : 0;
  height = current_ ? current_->h : 0;
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
  if (!current_) return out;
  glBindFramebuffer(GL_FRAMEBUFFER, current_->colorFbo);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

}  // namespace icx::render
