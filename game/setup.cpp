#include "game/setup.h"

#include "platform/ads/ads_system.h"
#include "platform/audio/sound.h"
#include "platform/store/prefs.h"
#include "platform/ui/notices.h"
#include "platform/ui/ui_system.h"

#include "platform/render/game_render.h"
#include "platform/ui/ui_draw.h"
#include "platform/vehicle/vehicle_install.h"
#include "game/settings/Options.h"
#include "game/settings/SoundManager.h"

namespace pc {

void setupGame(pf::Engine& engine, const SetupOptions& opts) {
  engine.registerScene("Splash", {"scenes/splash.json", {}});
  engine.registerScene("Selection", {"scenes/selection.json", {}});
  engine.registerScene("Game Play", {"scenes/gameplay.json", {}});
  // Physics, the vehicle controllers and the game-controller reader.
  pf::installVehicles(engine);
  pf::installUi(engine);
  // A data folder that cannot take our writes (another game holds it, read-only, full) is told
  // to the player once, and a small tag stays while the game plays on without saving.
  pf::installNotices(engine)->watch([]() -> pf::Notices::Watched {
    if (!pf::Prefs::saveFailureNoticed()) return {};
    return {"Progress cannot be saved: " + pf::Prefs::notSavingReason(), "Progress is not saved"};
  });
  // The player's UI scale, before the first layout.
  Options::applyStoredUiScale();
  // The player's quality and scene resolution, before the first frame.
  Options::applyStoredQuality();
  // Tests and headless runs mix without an output device; a played game opens one.
  pf::installAudio(engine, opts.window);
  // The player's music and effects volumes, before the first sound.
  SoundManager::applyVolumes();
  // The simulated ad networks, with this run's ad settings (command line or settings file).
  pf::ads::installAds(engine, pf::ads::runAdSettings());
  if (opts.window)
    if (pf::RenderSystem* rs = pf::installRenderer(engine)) pf::drawUiWithRenderer(engine, *rs);
}

}  // namespace pc
