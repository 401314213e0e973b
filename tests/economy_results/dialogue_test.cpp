// Opening and closing panels: which objects are active when and the delayed hide in scaled time.
// The transitions' own animations are played by the shipped panels (panels_test.cpp).
#include "game/ui/Dialogue.h"
#include "fixture.h"
#include "platform/ui/controls.h"

using results_test::Game;

namespace {
struct Panel {
  pf::SceneObject* root;
  pf::SceneObject* show;
  pf::SceneObject* hide;
  Dialogue* dialogue;
  pf::RectTransform* rect;
};
}  // namespace

struct DialogueTest : Game {
  // A closed panel; its transitions are children that start inactive.
  Panel panel(bool withShow, bool withHide, float speed = 0.1f) {
    pf::SceneObject* root = obj("Panel");
    auto* rect = root->addBehaviour<pf::RectTransform>();
    auto* d = root->addBehaviour<Dialogue>();
    d->animationSpeed = speed;
    pf::SceneObject* show = obj("Show", root, false);
    pf::SceneObject* hide = obj("Hide", root, false);
    if (withShow) d->ShowTransition = show;
    if (withHide) d->HideTransition = hide;
    root->setActive(false);
    return {root, show, hide, d, rect};
  }
};

TEST_F(DialogueTest, ShowAndHideSwitchPanelAndTransitionsThenCloseAfterTheDelay) {
  Panel p = panel(true, true);
  p.hide->setActive(true);  // left over from an earlier close
  p.dialogue->ShowDialogue();
  EXPECT_TRUE(p.root->activeSelf());
  EXPECT_TRUE(p.show->activeSelf());
  EXPECT_FALSE(p.hide->activeSelf());
  frames(10);

  p.dialogue->HideDialogue();
  EXPECT_TRUE(p.root->activeSelf()) << "the panel stays up while the closing animation plays";
  EXPECT_TRUE(p.hide->activeSelf());
  EXPECT_FALSE(p.show->activeSelf());
  frames(5);  // 0.083 s
  EXPECT_TRUE(p.root->activeSelf());
  frames(2);  // past 0.1 s
  EXPECT_FALSE(p.root->activeSelf());
}

TEST_F(DialogueTest, WithoutTransitionsItIsAPlainShowAndADelayedHide) {
  Panel p = panel(false, false);
  p.rect->scale = {1, 1};
  p.dialogue->ShowDialogue();
  EXPECT_TRUE(p.root->activeSelf());
  EXPECT_FALSE(p.show->activeSelf());
  frames(3);
  EXPECT_FLOAT_EQ(p.rect->scale.x, 1.0f) << "no transition, no animation";
  p.dialogue->HideDialogue();
  EXPECT_FALSE(p.hide->activeSelf());
  frames(7);
  EXPECT_FALSE(p.root->activeSelf());
}

TEST_F(DialogueTest, HideWithNoDelayStillClosesAfterTheCallReturns) {
  Panel p = panel(true, true, 0);
  p.dialogue->ShowDialogue();
  frames(1);
  p.dialogue->HideDialogue();
  EXPECT_TRUE(p.root->activeSelf());
  frames(1);
  EXPECT_FALSE(p.root->activeSelf());
}

// Reopening within the delay does not cancel the pending close: the panel shuts anyway.
TEST_F(DialogueTest, ReopeningWhileClosingIsStillClosedByThePendingHide) {
  Panel p = panel(true, true);
  p.dialogue->ShowDialogue();
  frames(2);
  p.dialogue->HideDialogue();
  frames(2);
  p.dialogue->ShowDialogue();
  EXPECT_TRUE(p.root->activeSelf());
  frames(6);
  EXPECT_FALSE(p.root->activeSelf());
}

TEST_F(DialogueTest, AClosingPanelStaysOnScreenWhilePaused) {
  Panel p = panel(false, true);
  p.dialogue->ShowDialogue();
  frames(1);
  engine->setTimeScale(0);
  p.dialogue->HideDialogue();
  frames(120);
  EXPECT_TRUE(p.root->activeSelf());
  engine->setTimeScale(1);
  frames(7);
  EXPECT_FALSE(p.root->activeSelf());
}
