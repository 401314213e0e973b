/*
 * Reads the stored one-based vehicle number at start and puts the matching texture on up to three
 * shared materials.
 */
#include "game/vehicles/SetBikeTextures.h"

#include "platform/engine/registry_fields.h"
#include "platform/misc/math.h"
#include "platform/store/prefs.h"

void SetBikeTextures::onStart() {
  // Saturating: a hand-edited store holding the lowest int must not wrap round to a valid index.
  index = pf::saturatingSub(pf::Prefs::getInt("Vehicle", 0), 1);
  // A missing entry reads as 0 and gives -1, leaving the materials unchanged. With three textures,
  // 3 gives index 2 and 4 is rejected.
  if (index < 0 || index >= static_cast<int>(textures.size())) return;
  for (pf::SharedMaterial* m : {mat1.get(), mat2.get(), mat3.get()})
    if (m) m->SetTexture(textures[index]);
}

void SetBikeTextures::describe(pf::ClassBuilder<SetBikeTextures>& c) {
  c.field("mat1", &SetBikeTextures::mat1);
  c.field("mat2", &SetBikeTextures::mat2);
  c.field("mat3", &SetBikeTextures::mat3);
  c.field("textures", &SetBikeTextures::textures);
  c.field("index", &SetBikeTextures::index);
  c.op("SetTexture", &SetBikeTextures::SetTexture);
}
PF_REGISTER(SetBikeTextures)
