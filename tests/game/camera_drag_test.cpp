// Turning the game view: a drag on free screen area swings the vehicle camera around the car, and
// it eases back behind the car once released. Presses on the HUD's buttons don't turn it.
#include <cmath>

#include "fixture.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "game/play/CameraDragControl.h"
#include "game/play/CameraHandler.h"
#include "game/play/GameManager.h"

using pf::PointerKind;
using pf::Prefs;

namespace {
struct CameraDrag : GameFixture {
  pf::VehicleCamera* cam = nullptr;
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(openLevel(1, 1));
    frames(3);
    // The first level opens its help panel, which takes every press until it is closed.
    ASSERT_TRUE(engine.scriptClick("/Canvas/Help/Panel/Card/Got It"));
    frames(12);
    cam = engine.find("/Cameras/Vehicle Camera")->get<pf::VehicleCamera>();
    ASSERT_TRUE(cam);
  }
  void pointer(PointerKind k, float x, float y) {
    engine.input().queuePointer({k, 0, {x, y}});
    frames(1);
  }
  // Drags from (x, y) by dx pixels in steps, without letting go.
  void drag(float x, float y, float dx) {
    pointer(PointerKind::Down, x, y);
    for (int i = 1; i <= 10; ++i) pointer(PointerKind::Move, x + dx * i / 10, y);
  }
};
}  // namespace

TEST_F(CameraDrag, DragTurnsTheViewAndReleaseEasesItBack) {
  ASSERT_TRUE(active("/Canvas/HUD/Camera Drag"));
  EXPECT_EQ(cam->orbitYaw, 0.0f);
  drag(900, 300, 100);
  float turned = cam->orbitYaw;
  // Past the router's drag threshold every pixel turns the view.
  EXPECT_GT(turned, 20.0f);
  EXPECT_LT(turned, 31.0f);
  frames(30);  // held still: the view stays where it was turned
  EXPECT_EQ(cam->orbitYaw, turned);
  pointer(PointerKind::Up, 1000, 300);
  frames(30);
  EXPECT_LT(cam->orbitYaw, turned);
  EXPECT_GT(cam->orbitYaw, 0.0f);
  frames(180);
  EXPECT_EQ(cam->orbitYaw, 0.0f);  // behind the car again
  drag(900, 300, -100);
  EXPECT_LT(cam->orbitYaw, -20.0f);  // the other way
}

TEST_F(CameraDrag, AButtonPressDoesNotTurnTheView) {
  pf::SceneObject* pause = engine.find("/Canvas/Pause Button");
  ASSERT_TRUE(pause);
  // Press the pause button, drag off it: the drag belongs to the button.
  auto* rt = pause->get<pf::RectTransform>();
  ASSERT_TRUE(rt);
  pf::Vec2 c = rt->screenRect.center();
  drag(c.x, c.y, 120);
  pointer(PointerKind::Up, c.x + 120, c.y);
  EXPECT_EQ(cam->orbitYaw, 0.0f);
}

TEST_F(CameraDrag, OnlyTheGameViewHasTheControl) {
  auto* handler = engine.findObjectOfType<CameraHandler>();
  ASSERT_TRUE(handler);
  handler->ShowGameLevel();
  frames(1);
  EXPECT_FALSE(active("/Canvas/HUD/Camera Drag"));
  handler->ShowGame();
  frames(1);
  EXPECT_TRUE(active("/Canvas/HUD/Camera Drag"));
}
