// Timed self-actions (scheduled once at start, scaled time, deferred even at 0) and the tag-matched
// trigger actions.
#include "fixture.h"
#include "platform/engine/clip_player.h"
#include "platform/physics/physics_components.h"
#include "game/ui/AnimationDelay.h"
#include "game/ui/DestroyObject.h"
#include "game/ui/HideObject.h"
#include "game/ui/SelfDestroy.h"
#include "game/ui/SelfHide.h"

using kit_test::Kit;

namespace {
// Started after the self-action on the same object: sees whether the action ran inside its hook.
// Kept outside the probe: a destroyed object takes its probe with it.
struct StartProbe : pf::Behaviour {
  static inline bool activeAtStart = false;
  static inline bool existedAtStart = false;
  void onStart() override {
    activeAtStart = object().activeSelf();
    // Read through the object's own flag, since a destroy that ran inside the hook would show
    // there first.
    existedAtStart = !object().destroyed();
  }
  static void describe(pf::ClassBuilder<StartProbe>&) {}
};
}  // namespace
PF_REGISTER(StartProbe)

TEST_F(Kit, SelfHideAndSelfDestroyActOnceOnScaledTime) {
  struct Row {
    const char* name;
    bool destroy;
    float time;
    float timeScale;
    int frames;  // after the frame of the start hook
    bool acted;
  };
  // The delay counts from the start frame, so 0.5 s is due 30 frames later; 28 and 31 fall on
  // either side of it with room for rounding.
  const Row rows[] = {
      {"hide at 0: by the timed calls of its start frame", false, 0, 1, 0, true},
      {"destroy at 0: by the timed calls of its start frame", true, 0, 1, 0, true},
      {"hide after 0.5 s: not yet", false, 0.5f, 1, 28, false},
      {"hide after 0.5 s", false, 0.5f, 1, 31, true},
      {"destroy after 0.5 s", true, 0.5f, 1, 31, true},
      {"paused: never", false, 0.5f, 0, 120, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    engine.setTimeScale(r.timeScale);
    pf::SceneObject* o = obj("Popup");
    if (r.destroy)
      o->addBehaviour<SelfDestroy>()->time = r.time;
    else
      o->addBehaviour<SelfHide>()->time = r.time;
    o->addBehaviour<StartProbe>();
    // The flags are static and outlive each row, so they are cleared here; otherwise a probe that
    // never ran would pass on the last row's values.
    StartProbe::activeAtStart = StartProbe::existedAtStart = false;
    // The reference turns null once the object is gone, while the plain pointer would dangle; the
    // destroy rows and the cleanup below test the reference first.
    pf::Ref<pf::SceneObject> ref = o;
    frames(1);  // its start hook
    EXPECT_TRUE(StartProbe::activeAtStart && StartProbe::existedAtStart)
        << "never inside the start hook";
    frames(r.frames);
    if (r.destroy)
      EXPECT_EQ(!ref, r.acted);
    else
      EXPECT_EQ(!o->activeSelf(), r.acted);
    if (ref) engine.destroy(o);
    frames(1);
  }

  // The last row left time paused, and a 0.1 s delay would never run out.
  engine.setTimeScale(1);
  pf::SceneObject* splash = obj("Splash");
  splash->addBehaviour<SelfHide>()->time = 0.1f;
  frames(10);
  ASSERT_FALSE(splash->activeSelf());
  // The 60 frames that follow are ten times the delay, so an action scheduled again on showing
  // would have hidden it.
  splash->setActive(true);
  frames(60);
  EXPECT_TRUE(splash->activeSelf()) << "shown again: not hidden again";
}

TEST_F(Kit, AnimationDelayPlaysItsClipLaterOrNothingAtAll) {
  // Hidden while it is built, so the player has its clip and the delay its settings before the
  // hooks run.
  pf::SceneObject* o = obj("Prop", nullptr, false);
  auto* player = o->addBehaviour<pf::ClipPlayer>();
  pf::AnimationClip clip;
  clip.name = "Bounce";
  pf::ClipTrack t;
  t.property = pf::ClipProperty::Position;
  // The clip lasts a second, so it is still playing when checked on the frame after it starts.
  t.keys = {{0, {0, 1, 0, 0}}, {1, {0, 2, 0, 0}}};
  clip.tracks.push_back(t);
  player->addClip(clip);
  auto* d = o->addBehaviour<AnimationDelay>();
  d->animationClip = "Bounce";
  d->delay = 0.25f;
  o->setActive(true);
  // The first frame runs the start hook and the delay counts from there: after 15 frames only
  // 14/60 = 0.233 s have passed, and the 16th completes 0.25 s.
  frames(15);
  EXPECT_FALSE(player->isPlaying());
  frames(1);
  EXPECT_TRUE(player->isPlaying("Bounce"));

  pf::SceneObject* bare = obj("Bare", nullptr, false);
  bare->addBehaviour<pf::ClipPlayer>();
  bare->addBehaviour<AnimationDelay>();
  bare->setActive(true);
  // Cleared after activation, so the check below covers just what these three frames log.
  pf::Log::clear();
  frames(3);
  EXPECT_FALSE(bare->get<pf::ClipPlayer>()->isPlaying());
  EXPECT_TRUE(pf::Log::lines().empty()) << "no clip, nothing said";
}

TEST_F(Kit, TriggerActionsMatchTheTagExactly) {
  struct Row {
    const char* tagName;
    const char* entering;
    bool acts;
  };
  const Row rows[] = {
      {"Car", "Car", true},    {"Car", "car", false}, {"Car", "Car Front Collider", false},
      {"", "", false},  // unset matches nothing, not even an empty tag
      {"", "Untagged", false},
  };
  // Both actions go through the same rows, since they must agree on what counts as a match.
  for (const Row& r : rows)
    for (bool destroy : {false, true}) {
      SCOPED_TRACE(std::string(r.tagName) + " / " + r.entering + (destroy ? " destroy" : " hide"));
      pf::SceneObject* prop = obj("Prop");
      if (destroy)
        prop->addBehaviour<DestroyObject>()->tagName = r.tagName;
      else
        prop->addBehaviour<HideObject>()->tagName = r.tagName;
      pf::SceneObject* car = obj("Car");
      // The object is named "Car" in each row, so a match made by name instead of by tag would
      // fail the rows that expect nothing.
      car->setTag(r.entering);
      auto* collider = car->addBehaviour<pf::BoxCollider>();
      pf::Ref<pf::SceneObject> ref = prop;
      frames(1);
      // The hook is called directly, so the test needs no overlapping shapes or physics step.
      for (auto& b : prop->behaviours()) b->onTriggerEnter(*collider);
      // Accepts an object already gone or one only marked destroyed; the reference is tested first
      // so that a dead object is not read.
      if (destroy)
        EXPECT_EQ(!ref || prop->destroyed(), r.acts);
      else
        EXPECT_EQ(!prop->activeSelf(), r.acts);
      if (ref) engine.destroy(prop);
      engine.destroy(car);
      frames(1);
    }
}
