// The mechanisms' on-screen buttons (switch, forks, lift) lie clear of the driving controls in
// every control scheme, answer a tap, and step aside while the pause panel is open.
#include "fixture.h"
#include "platform/ui/controls.h"
#include "game/play/GameManager.h"

namespace {

using Rect = pf::RectTransform::Rect;

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every control a finger can press under `root` (buttons, sliders, levers, hold pads).
std::vector<pf::SceneObject*> pressables(pf::SceneObject* root) {
  std::vector<pf::SceneObject*> out;
  if (!root) return out;
  std::vector<pf::SceneObject*> todo{root};
  while (!todo.empty()) {
    pf::SceneObject* o = todo.back();
    todo.pop_back();
    if (!o->activeInHierarchy()) continue;
    if (o->get<pf::Button>() || o->get<pf::Slider>() || o->get<pf::Scrollbar>() ||
        o->get<pf::PointerEvents>())
      out.push_back(o);
    for (auto& c : o->children()) todo.push_back(c.get());
  }
  return out;
}

struct MechanismButtons : GameFixture {};

TEST_F(MechanismButtons, ClearOfTheDrivingControlsAndAsideUnderPanels) {
  engine.input().setWindowSize(1280, 720);
  for (const char* scheme : {"Arrow", "Steering", "Tilt"}) {
    SCOPED_TRACE(scheme);
    pf::Prefs::setString("Controls", scheme);
    pf::Prefs::setInt("Level", 11);  // a forklift to switch into
    pf::Prefs::setInt("Vehicle", 1);
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(2);
    pf::SceneObject* switchCanvas = nullptr;
    for (pf::Canvas* c : engine.findObjectsOfType<pf::Canvas>())
      if (c->object().name() == "Switch Controls" && c->object().activeInHierarchy())
        switchCanvas = &c->object();
    ASSERT_TRUE(switchCanvas);
    pf::SceneObject* main = engine.find("/Canvas");
    ASSERT_TRUE(main);
    // Everything the forklift offers, shown at once.
    for (const char* name : {"Switch Button", "Forklift Controls"})
      if (pf::SceneObject* o = switchCanvas->find(name)) o->setActive(true);
    frames(1);
    auto mine = pressables(switchCanvas);
    auto hud = pressables(engine.find("/Canvas/HUD"));
    ASSERT_GE(mine.size(), 4u);
    ASSERT_GE(hud.size(), 4u);
    // A tap reaches the switch button through the HUD's camera drag above it.
    pf::SceneObject* sw = switchCanvas->find("Switch Button");
    int clicks = 0;
    sw->get<pf::Button>()->onClick.addListener([&] { ++clicks; }, nullptr, "test");
    pf::Vec2 at = sw->get<pf::RectTransform>()->screenRect.center();
    engine.input().queuePointer({pf::PointerKind::Down, 0, at});
    frames(1);
    engine.input().queuePointer({pf::PointerKind::Up, 0, at});
    frames(1);
    EXPECT_EQ(clicks, 1);
    // The pause panel over the level: the buttons step aside (neither drawn nor pressed).
    auto* gm = engine.findObjectOfType<GameManager>();
    gm->PauseWithoutAd();
    frames(2);
    EXPECT_FALSE(switchCanvas->get<pf::Canvas>()->isActiveAndEnabled());
    engine.input().queuePointer({pf::PointerKind::Down, 0, at});
    frames(1);
    engine.input().queuePointer({pf::PointerKind::Up, 0, at});
    frames(1);
    EXPECT_EQ(clicks, 1);
    gm->Resume();
    frames(2);
    EXPECT_TRUE(switchCanvas->get<pf::Canvas>()->isActiveAndEnabled());
    for (pf::SceneObject* a : mine)
      for (pf::SceneObject* b : hud) {
        if (b->name() == "Camera Drag") continue;  // the whole screen, for drags only
        EXPECT_FALSE(overlap(a->get<pf::RectTransform>()->screenRect,
                             b->get<pf::RectTransform>()->screenRect))
            << a->path() << " covers " << b->path();
      }
  }
}

}  // namespace
