// The fail card says why the level failed: the clock ran out, the car went into the water, a hurdle
// was hit, or the health ran out.
#include "fixture.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"
#include "game/play/Hurdle.h"
#include "game/play/LevelManager.h"

namespace {

struct FailReason : GameFixture {};

TEST_F(FailReason, TheCardSaysWhy) {
  struct Case {
    const char* cause;
    int level;
    const char* shown;
  };
  const Case cases[] = {{"clock", 1, "Time is up"},
                        {"water", 26, "You drove into the water"},
                        {"hurdle", 4, "You hit a hurdle"},
                        {"health", 1, "Out of health"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    ASSERT_TRUE(openLevel(c.level, 1));
    frames(3);
    closeHelp();
    auto* gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->levelManager && gm->playerCarController);
    std::string what = c.cause;
    if (what == "clock") {
      gm->time = 0.05f;
    } else if (what == "water") {
      // Out over the west harbour, just above its surface.
      gm->playerCarController->reset({{-30, 0.6f, 0}, {}});
    } else if (what == "hurdle") {
      pf::SceneObject* cone = nullptr;
      for (Hurdle* h : engine.findObjectsOfType<Hurdle>())
        if (h->object().activeInHierarchy()) cone = &h->object();
      ASSERT_TRUE(cone);
      gm->hitDamage(1, cone);  // the replay of the hit, then the level ends
    } else {
      gm->hitDamage(gm->levelManager->playerTotalHealth);
    }
    for (int i = 0; i < 60 * 9 && !gm->pauseUpdate; ++i) frames(1);
    ASSERT_TRUE(gm->pauseUpdate) << "the level did not end";
    frames(30);
    pf::SceneObject* reason = engine.find("/Canvas/Results/Card/Fail Banner/Reason");
    ASSERT_TRUE(reason && reason->activeInHierarchy());
    EXPECT_EQ(reason->get<pf::Text>()->text, c.shown);
  }
}

}  // namespace
