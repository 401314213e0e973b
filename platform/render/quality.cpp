// The skies (day, night, overcast, snow, dusk) and the table of quality levels.
#include "platform/render/renderer_parts.h"

namespace pf {

Environment Environment::day() { return {}; }

Environment Environment::night() {
  Environment e;
  e.skyTop = {0.01f, 0.02f, 0.07f};
  e.skyHorizon = {0.07f, 0.1f, 0.2f};
  e.skyGround = {0.03f, 0.04f, 0.06f};
  e.sunDirection = {0.3f, -0.8f, -0.4f};  // the moon
  e.sunColor = {0.55f, 0.65f, 0.9f};
  e.sunIntensity = 0.35f;
  e.sunDisc = 0.4f;
  e.ambientSky = {0.2f, 0.25f, 0.42f};
  e.ambientGround = {0.1f, 0.1f, 0.14f};
  e.ambientIntensity = 0.4f;
  e.fogColor = {0.06f, 0.08f, 0.15f};
  e.fogStart = 40;
  e.fogEnd = 260;
  e.stars = 1;
  e.emissionStrength = 1.6f;
  e.localLights = 1;
  return e;
}

Environment Environment::overcast() {
  Environment e;
  e.skyTop = {0.38f, 0.42f, 0.48f};
  e.skyHorizon = {0.62f, 0.65f, 0.69f};
  e.skyGround = {0.4f, 0.42f, 0.44f};
  e.sunColor = {0.85f, 0.88f, 0.92f};
  e.sunIntensity = 0.45f;
  e.sunDisc = 0;
  e.ambientSky = {0.62f, 0.66f, 0.72f};
  e.ambientGround = {0.4f, 0.4f, 0.41f};
  e.ambientIntensity = 0.9f;
  e.fogColor = {0.6f, 0.63f, 0.67f};
  e.fogStart = 30;
  e.fogEnd = 220;
  e.emissionStrength = 1.0f;
  return e;
}

Environment Environment::snow() {
  Environment e = overcast();
  e.skyTop = {0.6f, 0.68f, 0.78f};
  e.skyHorizon = {0.86f, 0.89f, 0.93f};
  e.fogColor = {0.86f, 0.89f, 0.93f};
  e.sunIntensity = 0.55f;
  e.ambientSky = {0.75f, 0.8f, 0.88f};
  e.fogStart = 25;
  e.fogEnd = 200;
  return e;
}

Environment Environment::dusk() {
  Environment e;
  e.skyTop = {0.18f, 0.22f, 0.45f};
  e.skyHorizon = {0.98f, 0.6f, 0.35f};
  e.skyGround = {0.3f, 0.25f, 0.25f};
  e.sunDirection = {-0.8f, -0.18f, 0.55f};
  e.sunColor = {1.0f, 0.7f, 0.45f};
  e.sunIntensity = 0.8f;
  e.ambientSky = {0.45f, 0.42f, 0.55f};
  e.ambientGround = {0.3f, 0.25f, 0.24f};
  e.fogColor = {0.85f, 0.6f, 0.45f};
  e.emissionStrength = 1.1f;
  e.localLights = 0.5f;
  return e;
}

const std::vector<QualityLevel>& defaultQualityLevels() {
  // clang-format off
  static const std::vector<QualityLevel> levels{
      // name        scale  shadows map  shadow m  draw m  lod m
      {"Very Low",   0.5f,  false,  1024, 40,      150,    15},
      {"Low",        0.75f, false,  1024, 50,      220,    20},
      {"Medium",     1.0f,  false,  1024, 50,      320,    30},
      {"High",       1.0f,  true,   1024, 60,      500,    40},
      {"Ultra",      1.0f,  true,   1536, 100,     800,    80},
  };
  // clang-format on
  // Ultra's map: over its 100 m a texel is 6.5 cm, about High's 5.9 cm over 60 m, and its two-tap
  // filter softens the edge past the texel (four taps looked the same to the eye and cost a
  // software rasteriser 2 to 6 ms more a frame; one tap shows the texels' steps). A 2048 map
  // bought 4.9 cm for 78% more texels to clear and fill, which a software rasteriser pays for in
  // full.
  return levels;
}
}  // namespace pf
