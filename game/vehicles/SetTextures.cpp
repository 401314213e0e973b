/*
 * Turns a mode name into one index shared by two parallel lists, road textures and skies, and
 * applies both at start.
 */
#include "game/vehicles/SetTextures.h"

#include "platform/engine/registry_fields.h"
#include "platform/store/prefs.h"

void SetTextures::onStart() {
  std::string mode = pf::Prefs::getString("Mode", "");
  size_t i = 0;
  if (mode == "Snow")
    i = 0;
  else if (mode == "Night")
    i = 1;
  else if (mode == "Nature")
    i = 2;
  else
    return;
  // Tested before the sky is touched: with two textures and three skies, "Nature" (i = 2) changes
  // neither.
  if (i >= textures.size()) return;
  if (pf::SharedMaterial* road = roadMaterial.get()) road->SetTexture(textures[i]);
  if (i < skyBoxes.size()) pf::RenderSettings::setSky(skyBoxes[i].get());
}

void SetTextures::describe(pf::ClassBuilder<SetTextures>& c) {
  c.field("roadMaterial", &SetTextures::roadMaterial);
  c.field("textures", &SetTextures::textures);
  c.field("skyBoxes", &SetTextures::skyBoxes);
}
PF_REGISTER(SetTextures)
