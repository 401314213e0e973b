// The weather the player chose in the mode panel ("Weather"): a day or night sky, or the rain or
// snow object switched on. SetWeather is what applies it; nothing in code calls it, the play scene
// wires it to a clip that ends as the level opens. The first matching value acts; rain and snow
// leave the sky as it is, and nothing is ever switched back off.
#pragma once

#include "platform/engine/engine.h"
#include "platform/render/components.h"

class EnvironmentSetting : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> rainParticles;
  pf::Ref<pf::SceneObject> snowParticles;
  pf::Ref<pf::SkyMaterial> daySkybox;
  pf::Ref<pf::SkyMaterial> nightSkybox;

  void SetWeather();
  static void describe(pf::ClassBuilder<EnvironmentSetting>& c);
};
