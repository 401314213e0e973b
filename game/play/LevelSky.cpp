#include "game/play/LevelSky.h"

#include "platform/engine/registry_fields.h"
#include "platform/render/components.h"

void LevelSky::onEnable() {
  if (auto* sky = get<pf::SkyMaterial>()) pf::RenderSettings::setLevelSky(sky);
}

void LevelSky::onDisable() {
  if (auto* sky = get<pf::SkyMaterial>(); sky && pf::RenderSettings::levelSky() == sky)
    pf::RenderSettings::setLevelSky(nullptr);
}
PF_REGISTER(LevelSky)
