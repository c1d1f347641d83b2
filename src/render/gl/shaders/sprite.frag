#version 300 es
// Writes a command's pixel into the four-channel index picture: R palette index (SET), G remap
// encoding (row + 19 × rounds, + the sprite index for REMAP and SHADOW), B dark-tint index, A index
// add. Which channels reach the picture is the blend state's business (per blend mode).
precision highp float;
precision highp int;
precision highp usampler2D;

uniform usampler2D u_atlas;
uniform usampler2D u_remap;
uniform int u_scale;  // frame-buffer pixels per native pixel
uniform int u_frameH; // native rows (200)

flat in ivec4 v_dst;
flat in ivec4 v_src;
flat in ivec4 v_params;
flat in ivec4 v_params2;

out vec4 o_index;

const int OPT_REMAP = 1;
const int OPT_SHADOW = 2;
const int OPT_ADD = 4;
const int OPT_KEEP_HIGH = 8;
const int OPT_DARK_TINT = 16;

int atlasAt(int x, int y) { return int(texelFetch(u_atlas, ivec2(x, y), 0).r); }

void main() {
  int px = int(gl_FragCoord.x);
  int py = int(gl_FragCoord.y);
  int w = v_dst.z * u_scale;
  int h = v_dst.w * u_scale;
  int lx = px - v_dst.x * u_scale;
  int ly = py - v_dst.y * u_scale;
  if (lx < 0 || ly < 0 || lx >= w || ly >= h) discard;

  int transparent = v_params.x;
  int remapOffset = v_params.y;
  int remapRounds = v_params.z;
  int palOffset = v_params.w;
  int palLimit = v_params2.x;
  int opacity = v_params2.y;
  int options = v_params2.z;
  int flip = v_params2.w;

  if (opacity < 255) {
    const float phi = 1.61803398874989484820459;
    float nx = (float(px) + 0.5) / float(u_scale);
    float ny = (float(u_frameH * u_scale - py) - 0.5) / float(u_scale);
    float n = fract(tan(10.0 * phi * ny) + 107.0 * nx / 256.0);
    if (n > float(opacity) / 255.0) discard;
  }

  int tx = lx * v_src.z / w;
  int ty = ly * v_src.w / h;
  if ((flip & 1) != 0) tx = v_src.z - 1 - tx;
  if ((flip & 2) != 0) ty = v_src.w - 1 - ty;
  int sx = v_src.x + tx;
  int sy = v_src.y + ty;

  int index;
  if ((options & OPT_SHADOW) != 0) {
    int count = 0;
    for (int d = -1; d <= 2; ++d) {
      if (atlasAt(sx, sy + d) != transparent) count++;
    }
    if (count == 0) discard;
    index = count;
  } else {
    index = atlasAt(sx, sy);
    if (index == transparent) discard;
    if (index <= palLimit) index = clamp(index + palOffset, 0, palLimit);
    if ((options & OPT_REMAP) != 0 && !((options & OPT_KEEP_HIGH) != 0 && index > 48)) {
      index = int(texelFetch(u_remap, ivec2(clamp(index, 0, 255), clamp(remapOffset, 0, 18)), 0).r);
    }
  }

  ivec4 enc = ivec4(0);
  if ((options & OPT_DARK_TINT) != 0) {
    enc.g = remapOffset + 12 * 19;
    enc.b = index;
  } else if (remapRounds > 0) {
    enc.g = remapOffset + remapRounds * 19 + index;
  } else if ((options & OPT_ADD) != 0) {
    enc.a = index;
  } else {
    enc.r = index;
  }
  o_index = vec4(clamp(enc, 0, 255)) / 255.0;
}
