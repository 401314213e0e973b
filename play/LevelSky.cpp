/*
 * Without a SkyMaterial beside it, enabling leaves the current sky unchanged.
 */
#include "play/LevelSky.h"

#include "platform/engine/registry_fields.h"
#include "platform/render/components.h"

void LevelSky::onEnable() {
  if (auto* sky = get<pf::SkyMaterial>()) pf::RenderSettings::setSky(sky);
}
PF_REGISTER(LevelSky)
