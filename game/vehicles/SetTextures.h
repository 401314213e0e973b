// The road and the sky by the stored "Mode" ("Snow", "Night", "Nature"): once, at start, the road
// material takes textures[i] and the scene's sky skyBoxes[i]. No screen of the game writes "Mode",
// so on a normal store this changes nothing. Short lists set what they can: no road texture means
// nothing at all, no sky means the road alone.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/components.h"

class SetTextures : public pf::Behaviour {
 public:
  pf::Ref<pf::SharedMaterial> roadMaterial;
  std::vector<std::string> textures;  // by index: 0 snow, 1 night, 2 nature
  std::vector<pf::Ref<pf::SkyMaterial>> skyBoxes;

  void onStart() override;
  static void describe(pf::ClassBuilder<SetTextures>& c);
};
