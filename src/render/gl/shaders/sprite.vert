#version 300 es
// One quad per draw command. Positions are native pixels of the frame; the fragment stage derives
// its source texel from integer pixel arithmetic, so the picture matches the CPU composition exactly.
precision highp float;
precision highp int;

uniform vec2 u_frameSize;  // native pixels (320 + 2 × ext, 200)

in vec2 a_pos;
in ivec4 a_dst;     // destination x, y, w, h (native pixels)
in ivec4 a_src;     // atlas x, y of the source rectangle, its width and height (texels)
in ivec4 a_params;  // transparent index, remap offset, remap rounds, palette offset
in ivec4 a_params2; // palette limit, opacity, options, flip

flat out ivec4 v_dst;
flat out ivec4 v_src;
flat out ivec4 v_params;
flat out ivec4 v_params2;

void main() {
  v_dst = a_dst;
  v_src = a_src;
  v_params = a_params;
  v_params2 = a_params2;
  // Frame row 0 lands on window row 0: the index picture is stored top row first.
  gl_Position = vec4(a_pos / u_frameSize * 2.0 - 1.0, 0.0, 1.0);
}
