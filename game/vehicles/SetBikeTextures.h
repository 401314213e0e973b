// The selected vehicle's texture on three shared materials: at start, index = "Vehicle" - 1 and
// mat1, mat2, mat3 take textures[index]. A fresh store reads "Vehicle" as 0 here (not 1), so the
// first vehicle then plays without its texture. An index outside the list sets nothing but is kept.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/components.h"

class SetBikeTextures : public pf::Behaviour {
 public:
  pf::Ref<pf::SharedMaterial> mat1, mat2, mat3;
  std::vector<std::string> textures;  // one per vehicle, vehicle 1 first
  int index = 0;

  void SetTexture() {}
  void onStart() override;
  static void describe(pf::ClassBuilder<SetBikeTextures>& c);
};
