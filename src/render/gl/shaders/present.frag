#version 300 es
// The colour picture scaled into the letterbox: "sharp" keeps texels flat and blends only across a
// band about one output pixel wide at their borders, "smooth" is bilinear, "crt" adds scan lines and
// a three-pixel mask.
precision highp float;
precision highp int;

uniform sampler2D u_color;  // linear filtering
uniform vec2 u_texSize;     // texels
uniform vec2 u_outSize;     // output pixels of the letterbox rectangle
uniform int u_mode;         // 0 sharp, 1 smooth, 2 crt
uniform float u_scale;      // frame-buffer pixels per native pixel

in vec2 v_uv;
out vec4 o_color;

vec3 sharpSample(vec2 uv) {
  vec2 p = max(u_outSize / u_texSize, vec2(1.0));
  vec2 t = uv * u_texSize;
  vec2 f = floor(t);
  vec2 s = fract(t) - 0.5;
  vec2 r = 0.5 - 0.5 / p;
  vec2 c = (f + (s - clamp(s, -r, r)) * p + 0.5) / u_texSize;
  return texture(u_color, c).rgb;
}

void main() {
  // The colour picture is stored top row first; the output's first row is the bottom.
  vec2 uv = vec2(v_uv.x, 1.0 - v_uv.y);
  if (u_mode == 1) {
    o_color = vec4(texture(u_color, uv).rgb, 1.0);
    return;
  }
  vec3 c = sharpSample(uv);
  if (u_mode == 2) {
    const float twoPi = 6.283185307179586;
    float row = uv.y * u_texSize.y;
    float scan = 0.72 + 0.28 * cos(twoPi * (fract(row / u_scale) - 0.5));
    float mask = 0.93 + 0.07 * cos(floor(gl_FragCoord.x) * twoPi / 3.0);
    c = c * scan * mask * 1.15;
  }
  o_color = vec4(c, 1.0);
}
