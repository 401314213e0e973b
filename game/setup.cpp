#include "game/setup.h"

namespace pc {

void setupGame(pf::Engine& engine, const SetupOptions& opts) {
  (void)opts;
  engine.registerScene("Splash", {"scenes/splash.json", {}});
  engine.registerScene("Selection", {"scenes/selection.json", {}});
  engine.registerScene("Game Play", {"scenes/gameplay.json", {}});
}

}  // namespace pc
