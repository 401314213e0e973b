// GLSL sources of the renderer's programs (GL 3.3 core).
#pragma once

namespace pf::shaders {

// Lit, instanced meshes. Colours are squared into linear light and rooted back (a cheap gamma 2).
// On a software rasteriser every interpolated value and every per-pixel operation costs, so the
// vertex shader does all it can: faces are flat, so diffuse and ambient light are exact per vertex,
// the shadow-map position and the view depth are affine (exact when interpolated), and the
// sun highlight is per vertex (soft on big faces, which suits the low-poly look). Both stages are
// compiled per feature set, with SHADOW_TAPS (0, 1, 2), FOG (0, 1), ALPHA (0, 1), LIGHTS (0, 1),
// BAKED (0, 1), TEXTURED (0, 1), FAR (0, 1) and TINT (0, 1: a menu's dimming colour, mixed in
// here instead of blended over the whole window) defined in front: such rasterisers run both
// sides of a branch, so unused features must not be in the code at all. Every value handed to the pixels
// costs each of them, so the sun's share travels as one number times its colour. Lamps and
// headlights (LIGHTS) are the one per-pixel light: their pools are smaller than the faces they fall
// on. Each instance brings the short list of those that reach its bounds, and what none reaches is
// drawn by the variant without them. Street lamps, which never move, are not among them: their
// light on the ground is worked out once into a map (BAKED), one read a pixel however many lamps
// overlap. Untextured things drawn at their lighter level with no shadow or lamp on them (FAR) get
// their whole colour from the corners: one value a pixel, no highlight.
inline const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;   // rgb, paint
layout(location = 4) in vec4 aExtra;   // emission, shine
layout(location = 5) in vec4 iM0;
layout(location = 6) in vec4 iM1;
layout(location = 7) in vec4 iM2;
layout(location = 8) in vec4 iM3;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iUV;     // tiling xy, offset zw
layout(location = 11) in vec4 iParams; // emission, world mapped, unlit, the lights that reach it
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;
uniform vec3 uSunDir;        // towards the sun
uniform vec3 uSunColor;      // linear, times intensity
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform float uEmission;
#if TEXTURED
out vec2 vUV;
out vec3 vPlain;     // albedo = vPlain + vPainted * texture
out vec3 vPainted;
#if ALPHA
out vec2 vAlpha;     // alpha = x + y * texture alpha
#endif
#elif FAR
out vec3 vColor;     // the whole colour as shown: far off, a face is lit as its corners are
uniform vec3 uFogColor;
uniform vec2 uFog;
#if ALPHA
out float vAlpha;
#endif
#else
out vec3 vAlbedo;
#if ALPHA
out float vAlpha;
#endif
#endif
#if FAR
#elif SHADOW_TAPS > 0
out vec3 vAmbient;   // ambient + glow
out float vSun;      // direct sun before shadowing, times uSunColor
out float vGloss;    // highlight, as a multiple of the sun
out vec3 vShadowPos;
#else
out vec3 vLight;     // ambient + glow + sun
out float vHighlight;  // times uSunColor
#endif
#if FOG && !FAR
out float vDepth;
#endif
#if LIGHTS
out vec3 vWorld;
out vec3 vNormal;
#endif
#if BAKED
uniform vec4 uLampRect;  // the lamp map's corner on the ground (x, z), 1 / its width and depth
out vec3 vLamp;          // where on the lamp map, and how much of its light the face takes
#endif
#if LIGHTS
flat out int vLightList;  // count in the low 4 bits, then 4 bits per index into the light arrays
#endif
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  // Inverse-transpose of a rotation * scale matrix without a matrix inverse.
  vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
  vec3 N = normalize(mat3(m) * (aNormal / max(s2, vec3(1e-8))));
  float paint = aColor.a;
#if TEXTURED
  // World mapping picks the plane the face mostly lies in; faces are flat, so per vertex is exact.
  vec3 a = abs(N);
  vec2 uv = aUV;
  if (iParams.y > 0.5) uv = (a.y >= a.x && a.y >= a.z) ? w.xz : (a.x >= a.z ? w.zy : w.xy);
  vUV = uv * iUV.xy + iUV.zw;
  vPlain = aColor.rgb * (1.0 - paint);
  vPainted = aColor.rgb * iColor.rgb * paint;
#if ALPHA
  vAlpha = vec2(1.0 - paint, iColor.a * paint);
#endif
#else
  vec3 albedo = aColor.rgb * (1.0 - paint) + aColor.rgb * iColor.rgb * paint;
#if !FAR
  vAlbedo = albedo;
#endif
#if ALPHA
  vAlpha = 1.0 - paint + iColor.a * paint;
#endif
#endif
  float lit = 1.0 - iParams.z;  // unlit: colour as it is
  float glow = (aExtra.x + iParams.x) * uEmission;
  vec3 ambient = mix(vec3(1.0), mix(uAmbGround, uAmbSky, N.y * 0.5 + 0.5), lit) + vec3(glow);
  float sun = max(dot(N, uSunDir), 0.0) * lit;
  vec3 H = normalize(normalize(uCamPos - w.xyz) + uSunDir);
  float s = max(dot(N, H), 0.0);
  s *= s; s *= s; s *= s; s *= s; s *= s;   // ^32 by squaring
  float gloss = s * aExtra.y * 0.6;
#if FAR
  // No highlight: it would be a pixel or two. Fog by the corners is as good as by the pixel.
  vec3 color = albedo * albedo * (ambient + uSunColor * sun);
#if FOG
  color = mix(color, uFogColor,
              clamp((dot(w.xyz - uCamPos, uCamForward) - uFog.x) * uFog.y, 0.0, 1.0));
#endif
  vColor = sqrt(color);
#elif SHADOW_TAPS > 0
  vAmbient = ambient;
  vSun = sun;
  vGloss = gloss;
  vShadowPos = (uLightViewProj * vec4(w.xyz + N * uShadowNormalOffset, 1.0)).xyz * 0.5 + 0.5;
#else
  vLight = ambient + uSunColor * sun;
  vHighlight = sun * gloss;
#endif
#if FOG && !FAR
  vDepth = dot(w.xyz - uCamPos, uCamForward);
#endif
#if LIGHTS
  vWorld = w.xyz;
  vNormal = N;
  vLightList = int(iParams.w);
#endif
#if BAKED
  // What faces up takes the lamps' light on the ground in full, a wall half, an underside none.
  vLamp = vec3((w.xz - uLampRect.xy) * uLampRect.zw, N.y * 0.5 + 0.5);
#endif
  gl_Position = uViewProj * w;
}
)";

inline const char* kMeshFragment = R"(
#if FAR
in vec3 vColor;
#if ALPHA
in float vAlpha;
#endif
out vec4 fragColor;
#if TINT
uniform vec4 uTint;  // a dimming colour over the scene: what it adds, and the share kept
#endif
void main() {
#if ALPHA
  fragColor = vec4(vColor, vAlpha);
#else
  fragColor = vec4(vColor, 1.0);
#endif
#if TINT
  fragColor.rgb = fragColor.rgb * uTint.a + uTint.rgb;
#endif
}
#else
#if TEXTURED
in vec2 vUV;
in vec3 vPlain;
in vec3 vPainted;
#if ALPHA
in vec2 vAlpha;
#endif
#else
in vec3 vAlbedo;
#if ALPHA
in float vAlpha;
#endif
#endif
#if SHADOW_TAPS > 0
in vec3 vAmbient;
in float vSun;
in float vGloss;
in vec3 vShadowPos;
#else
in vec3 vLight;
in float vHighlight;
#endif
#if FOG
in float vDepth;
#endif
#if BAKED
in vec3 vLamp;
uniform sampler2D uLampMap;  // the still lamps' light on the ground: the square root of a quarter
#endif
#if LIGHTS
in vec3 vWorld;
in vec3 vNormal;
flat in int vLightList;
uniform vec4 uLightPos[MAX_LIGHTS];    // xyz, 1 / range
uniform vec4 uLightColor[MAX_LIGHTS];  // linear, times intensity; 1 / width of the cone's soft edge
uniform vec4 uLightDir[MAX_LIGHTS];    // where a spot points; cosine where its cone starts (-3: all round)
#endif
out vec4 fragColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uFogColor;      // linear
uniform vec2 uFog;           // start, 1 / (end - start)
uniform vec3 uSunColor;      // linear, times intensity
#if TINT
uniform vec4 uTint;  // a dimming colour over the scene: what it adds, and the share kept
#endif

void main() {
#if TEXTURED
  vec4 tex = texture(uTex, vUV);
  vec3 albedo = vPlain + vPainted * tex.rgb;
#else
  vec3 albedo = vAlbedo;
#endif
  vec3 base = albedo * albedo;
#if SHADOW_TAPS == 1
  float sh = texture(uShadowMap, vShadowPos);
#elif SHADOW_TAPS == 2
  // Each tap is already a 2 x 2 compare-and-blend; two across the diagonal soften the edge.
  vec3 q = vec3(uShadowTexel, uShadowTexel, 0.0);
  float sh = 0.5 * (texture(uShadowMap, vShadowPos - q) + texture(uShadowMap, vShadowPos + q));
#endif
#if SHADOW_TAPS > 0
  // Fade out towards the edge of the shadowed square instead of a hard border.
  vec2 e = min(vShadowPos.xy, 1.0 - vShadowPos.xy);
  sh = mix(1.0, sh, clamp(min(e.x, e.y) * 12.0, 0.0, 1.0));
  vec3 color = base * vAmbient + uSunColor * (vSun * sh) * (base + vGloss);
#else
  vec3 color = base * vLight + uSunColor * vHighlight;
#endif
#if LIGHTS || BAKED
  vec3 local = vec3(0.0);
#endif
#if BAKED
  // Street lamps never move: their light where this pixel stands, read from the map.
  vec3 lamp = texture(uLampMap, vLamp.xy).rgb;
  local += lamp * lamp * (4.0 * vLamp.z);
#endif
#if LIGHTS
  vec3 n = normalize(vNormal);
  // Only the lights that reach this object: on the ground's tiles and most props none or one.
  // Drawn with this code only when at least one reaches it; tested at the end of each round, a
  // software rasteriser runs no extra round to find the loop done.
  int count = vLightList & 15;
  int k = 0;
  do {
    int i = (vLightList >> (4 + 4 * k)) & 15;
    vec3 d = uLightPos[i].xyz - vWorld;
    float dd = max(dot(d, d), 1e-8);
    float inv = inversesqrt(dd);
    vec3 l = d * inv;
    float fall = clamp(1.0 - dd * inv * uLightPos[i].w, 0.0, 1.0);
    // The cone's soft edge as a smoothstep written out; all-round lights start it far below -1.
    float t = clamp((dot(-l, uLightDir[i].xyz) - uLightDir[i].w) * uLightColor[i].w, 0.0, 1.0);
    float cone = t * t * (3.0 - 2.0 * t);
    local += uLightColor[i].rgb * (max(dot(n, l), 0.0) * fall * fall * cone);
  } while (++k < count);
#endif
#if LIGHTS || BAKED
  color += base * local;  // never unlit things: they are drawn without lamps
#endif
#if FOG
  color = mix(color, uFogColor, clamp((vDepth - uFog.x) * uFog.y, 0.0, 1.0));
#endif
#if ALPHA
#if TEXTURED
  fragColor = vec4(sqrt(color), vAlpha.x + vAlpha.y * tex.a);
#else
  fragColor = vec4(sqrt(color), vAlpha);
#endif
#else
  fragColor = vec4(sqrt(color), 1.0);
#endif
#if TINT
  fragColor.rgb = fragColor.rgb * uTint.a + uTint.rgb;
#endif
}
#endif
)";

// Depth only, for the shadow map.
inline const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 5) in vec4 iM0;
layout(location = 6) in vec4 iM1;
layout(location = 7) in vec4 iM2;
layout(location = 8) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

inline const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Sky: a dome around the camera at the far plane, coloured per vertex (cheap on a software
// rasteriser), drawn only where nothing else covered the screen. The sun is a small disc quad and
// the stars are points, drawn with the same program in their own modes.
inline const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aDir;     // unit direction (dome, stars) or disc corner (sun)
uniform mat4 uViewProj;                // view-projection with the camera at the origin
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;                  // towards the sun
uniform vec3 uSunColor;
uniform float uSunDisc;
uniform float uStars;
uniform int uMode;                     // 0 dome, 1 sun disc, 2 stars
out vec3 vColor;
out vec2 vCorner;
void main() {
  vec3 dir = aDir;
  vCorner = vec2(0.0);
  if (uMode == 1) {
    // Billboard around the sun direction; aDir.xy is the corner in [-1, 1].
    vec3 right = normalize(cross(abs(uSunDir.y) > 0.99 ? vec3(0, 0, 1) : vec3(0, 1, 0), uSunDir));
    vec3 up = cross(uSunDir, right);
    dir = normalize(uSunDir + (right * aDir.x + up * aDir.y) * 0.06);
    vCorner = aDir.xy;
    vColor = uSunColor * uSunDisc;
  } else if (uMode == 2) {
    float twinkle = aDir.y > 0.0 ? smoothstep(0.0, 0.3, aDir.y) : 0.0;
    vColor = vec3(uStars * twinkle);
  } else {
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.55))
                      : mix(uHorizon, uGround, pow(clamp(-y * 3.0, 0.0, 1.0), 0.7));
    float sd = max(dot(dir, uSunDir), 0.0);
    c += uSunColor * uSunDisc * (pow(sd, 8.0) * 0.22 + pow(sd, 64.0) * 0.25);
    vColor = c;
  }
  vec4 p = uViewProj * vec4(dir, 1.0);
  gl_Position = p.xyww;   // on the far plane
  gl_PointSize = 1.5;
}
)";

inline const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
in vec2 vCorner;
out vec4 fragColor;
uniform int uMode;
uniform vec4 uTint;  // a dimming colour over the scene: what it adds, and the share kept
void main() {
  float a = 1.0;
  if (uMode == 1) a = clamp((1.0 - length(vCorner)) * 6.0, 0.0, 1.0) * 0.9;
  // The sun and the stars add to the dome under them, so they are only dimmed (where they would
  // saturate the dome they come out a little brighter than under a blended dimming quad).
  fragColor = vec4(min(vColor, vec3(1.0)) * uTint.a + (uMode == 0 ? uTint.rgb : vec3(0.0)), a);
}
)";

// Rain streaks, snowflakes and rain splashes: one instanced quad each, placed from the instance
// number and the time in a box that wraps around the camera (or a centre given), so the field never
// runs out and costs no CPU work. Splashes are rings on the ground plane that grow and fade, each
// on its own cycle.
inline const char* kWeatherVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;   // -1..1
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCentre;                   // the middle of the wrapping box
uniform float uTime;
uniform int uMode;                      // 0 rain, 1 snow, 2 splashes
uniform vec3 uBox;                      // size of the wrapping box
uniform float uGround;                  // height of the ground the splashes sit on
out vec2 vCorner;
out float vFade;
float hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }
void main() {
  float id = float(gl_InstanceID);
  vec3 seed = vec3(hash(id), hash(id + 17.0), hash(id + 43.0)) * uBox;
  vCorner = aCorner;
  if (uMode == 2) {
    // A fixed spot near the centre (wrapped like the drops), a new ring every cycle.
    float cycle = 0.45 + 0.35 * hash(id + 5.0);
    float phase = fract(uTime / cycle + hash(id + 71.0));
    vec2 rel = mod(seed.xz + floor(uTime / cycle + hash(id + 71.0)) * vec2(3.1, 5.7) - uCentre.xz +
                   uBox.xz * 0.25, uBox.xz * 0.5) - uBox.xz * 0.25;
    float r = 0.04 + 0.22 * phase;
    vec3 world = vec3(uCentre.x + rel.x + aCorner.x * r, uGround + 0.03, uCentre.z + rel.y + aCorner.y * r);
    vFade = (1.0 - phase) * (1.0 - smoothstep(uBox.x * 0.12, uBox.x * 0.25, length(rel)));
    gl_Position = uViewProj * vec4(world, 1.0);
    return;
  }
  bool snow = uMode == 1;
  float fall = hash(id + 5.0);
  vec3 vel = snow ? vec3(0.4, -1.2 - fall, 0.2) : vec3(0.6, -16.0 - 4.0 * fall, 0.3);
  vec3 p = seed + vel * uTime;
  if (snow) p.x += sin(uTime * 1.3 + id) * 0.4;
  // Wrap into the box around its centre (the camera, or the player's vehicle).
  vec3 rel = mod(p - uCentre + uBox * 0.5, uBox) - uBox * 0.5;
  vec3 world = uCentre + rel;
  vec3 toCam = normalize(uCamPos - world);
  vec3 up = snow ? vec3(0, 1, 0) : normalize(-vel);
  vec3 side = normalize(cross(up, toCam));
  if (snow) up = normalize(cross(toCam, side));
  vec2 size = snow ? vec2(0.05, 0.05) : vec2(0.012, 0.35);
  world += side * aCorner.x * size.x + up * aCorner.y * size.y;
  // Gone far away, and right at the lens where a drop would fill the screen.
  vFade = (1.0 - smoothstep(uBox.x * 0.25, uBox.x * 0.5, length(rel))) * smoothstep(1.5, 4.0, length(world - uCamPos));
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline const char* kWeatherFragment = R"(#version 330 core
in vec2 vCorner;
in float vFade;
out vec4 fragColor;
uniform int uMode;
uniform vec4 uColor;
void main() {
  float d = length(vCorner);
  float a = uMode == 1 ? clamp((1.0 - d) * 3.0, 0.0, 1.0)
          : uMode == 2 ? clamp(1.0 - abs(d - 0.8) * 6.0, 0.0, 1.0)
                       : 1.0 - abs(vCorner.x);
  fragColor = vec4(uColor.rgb, uColor.a * a * vFade);
}
)";

// The 2D canvas: sprites and glyphs from one atlas, rounded corners, outlines and fills per pixel.
inline const char* kCanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;   // half width, half height, radius, outline (pixels)
layout(location = 5) in vec4 aFill;    // method, amount, origin, clockwise
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
out vec4 vFill;
void main() {
  vUV = aUV;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  vFill = aFill;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Quads of one flat colour: no texture to sample.
inline const char* kCanvasFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Compiled twice: with SHAPED 0 it only tints the atlas; SHAPED 1 adds corners, outlines and fills.
inline const char* kCanvasFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
in vec4 vFill;
out vec4 fragColor;
uniform sampler2D uAtlas;
const float TAU = 6.28318530718;
void main() {
  vec4 c = texture(uAtlas, vUV) * vColor;
#if SHAPED
  if (vShape.z > 0.0 || vShape.w > 0.0) {
    vec2 p = (vLocal - 0.5) * 2.0 * vShape.xy;
    float r = vShape.z;
    vec2 d = abs(p) - vShape.xy + r;
    float sd = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
    float a = clamp(0.5 - sd, 0.0, 1.0);
    if (vShape.w > 0.0) a *= clamp(0.5 + sd + vShape.w, 0.0, 1.0);
    c.a *= a;
  }
  int mode = int(vFill.x + 0.5);
  if (mode == 1) {
    float t = vFill.z < 0.5 ? vLocal.x : 1.0 - vLocal.x;
    if (t > vFill.y) discard;
  } else if (mode == 2) {
    float t = vFill.z < 0.5 ? vLocal.y : 1.0 - vLocal.y;
    if (t > vFill.y) discard;
  } else if (mode == 3) {
    vec2 d = vLocal - 0.5;
    float ang = atan(d.y, d.x);
    float start = radians(-90.0 + 90.0 * vFill.z);
    float rel = vFill.w > 0.5 ? start - ang : ang - start;
    rel = mod(rel, TAU);
    if (rel > vFill.y * TAU) discard;
  }
#endif
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

}  // namespace pf::shaders
