/*
 * Switches the weather objects below it and the render settings' level sky as the level comes and
 * goes.
 */
#include "game/play/LevelSky.h"

#include "platform/engine/registry_fields.h"
#include "platform/render/components.h"
#include "platform/store/prefs.h"

bool LevelSky::shows() const { return forPlay || !pf::Prefs::hasKey("Weather"); }

void LevelSky::onEnable() {
  bool own = shows();
  for (size_t i = 0; i < object().childCount(); ++i) object().child(i)->setActive(own);
  if (!own) return;
  if (auto* sky = get<pf::SkyMaterial>()) pf::RenderSettings::setLevelSky(sky);
}

void LevelSky::onDisable() {
  // Cleared only while it is still this sky, so one set since by another level stays.
  if (auto* sky = get<pf::SkyMaterial>(); sky && pf::RenderSettings::levelSky() == sky)
    pf::RenderSettings::setLevelSky(nullptr);
}

void LevelSky::describe(pf::ClassBuilder<LevelSky>& c) { c.field("forPlay", &LevelSky::forPlay); }
PF_REGISTER(LevelSky)
