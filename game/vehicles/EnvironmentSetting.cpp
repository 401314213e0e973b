/*
 * Reads the stored weather when SetWeather is called and applies it either by replacing the sky or
 * by activating a particle object. It does not watch the preference, so a later change shows only
 * after another call.
 */
#include "game/vehicles/EnvironmentSetting.h"

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"

void EnvironmentSetting::SetWeather() {
  pf::Log::info("Inside Weather Function");
  // With nothing stored the day sky is used; a value that matches none of the four names changes
  // nothing.
  std::string weather = pf::Prefs::getString("Weather", "Sunny");
  if (weather == "Sunny") {
    pf::Log::info("Set Day Skybox");
    pf::RenderSettings::setSky(daySkybox.get());
  } else if (weather == "Night") {
    pf::RenderSettings::setSky(nightSkybox.get());
  } else if (weather == "Raining") {
    if (pf::SceneObject* rain = rainParticles.get()) rain->setActive(true);
  } else if (weather == "Snow") {
    if (pf::SceneObject* snow = snowParticles.get()) snow->setActive(true);
  }
}

void EnvironmentSetting::describe(pf::ClassBuilder<EnvironmentSetting>& c) {
  c.field("rainParticles", &EnvironmentSetting::rainParticles);
  c.field("snowParticles", &EnvironmentSetting::snowParticles);
  c.field("daySkybox", &EnvironmentSetting::daySkybox);
  c.field("nightSkybox", &EnvironmentSetting::nightSkybox);
  c.op("SetWeather", &EnvironmentSetting::SetWeather);
}
PF_REGISTER(EnvironmentSetting)
