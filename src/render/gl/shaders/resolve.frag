#version 300 es
// Index picture → colours through the palette and the remap tables.
precision highp float;
precision highp int;
precision highp usampler2D;

uniform sampler2D u_index;   // RGBA8: the index picture
uniform sampler2D u_palette; // 256 × 1 colours
uniform usampler2D u_remap;  // 256 × 19 tables
uniform int u_options;       // bit 1: the plain palette

out vec4 o_color;

int remapAt(int row, int idx) { return int(texelFetch(u_remap, ivec2(clamp(idx, 0, 255), row), 0).r); }

void main() {
  ivec4 t = ivec4(round(texelFetch(u_index, ivec2(gl_FragCoord.xy), 0) * 255.0));
  int idx = t.r;
  int enc = t.g;
  int tint = t.b;
  int add = t.a * 60;
  if ((u_options & 1) != 0) {
    o_color = vec4(texelFetch(u_palette, ivec2(min(idx + add, 255), 0), 0).rgb, 1.0);
    return;
  }
  int row = enc % 19;
  int rounds = enc / 19;
  idx = min(idx + add, 255);
  if (tint > 0 && rounds != 12) {
    idx = tint;
  } else if (tint >= 0x60) {
    idx = tint;
    rounds = 0;
  } else if (tint > 0) {
    // The tint's band lit by what lies behind; its 12 rounds then apply like any encoding's.
    int behind = 1 + clamp(remapAt(4, idx) - 0xA8, 0, 7) * 2;
    idx = (tint & 0xF0) + ((tint & 0x0F) * 3 + behind * 2) / 5;
  }
  for (int r = 0; r < 13; ++r) {
    if (r >= rounds) break;
    idx = remapAt(row, idx);
  }
  o_color = vec4(texelFetch(u_palette, ivec2(clamp(idx, 0, 255), 0), 0).rgb, 1.0);
}
