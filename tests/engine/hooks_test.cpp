#include "recorder.h"

PF_REGISTER_NAMED(test::Recorder, "Recorder")

using namespace test;
using ::testing::ElementsAre;

// An object made active at run time: creation and enable inside the attach, start before the first
// frame hook of the next frame.
TEST_F(EngineFixture, AttachToActiveObjectRunsCreationAtOnceAndStartsNextFrame) {
  auto* a = obj("A");
  Recorder* r = rec(a);
  EXPECT_THAT(take(), ElementsAre("A:create", "A:enable"));
  EXPECT_EQ(r->frames, 0);
  frames(1);
  EXPECT_THAT(take(), ElementsAre("A:start"));
  EXPECT_EQ(r->frames, 1);
}

TEST_F(EngineFixture, ActivationScenarios) {
  struct Row {
    const char* name;
    std::function<void(EngineFixture&)> act;
    std::vector<std::string> expected;
  };
  std::vector<Row> rows = {
      {"child activated under an inactive parent stays dormant until the parent activates",
       [](EngineFixture& f) {
         auto* p = f.obj("P", nullptr, false);
         auto* c = f.obj("C", p, false);
         f.rec(c);
         c->setActive(true);
         journal().push_back("--");
         p->setActive(true);
       },
       {"--", "C:create", "C:enable"}},
      {"activation during another behaviour's creation hook runs nested",
       [](EngineFixture& f) {
         auto* lvl = f.obj("Level", nullptr, false);
         f.rec(lvl);
         auto* gm = f.obj("GM", nullptr, false);
         Recorder* g = f.rec(gm);
         g->whenCreated = [lvl](Recorder&) {
           lvl->setActive(true);
           journal().push_back("after");
         };
         gm->setActive(true);
       },
       {"GM:create", "Level:create", "Level:enable", "after", "GM:enable"}},
      {"deactivate then reactivate: disable and enable again, no second creation",
       [](EngineFixture& f) {
         auto* a = f.obj("A");
         f.rec(a);
         a->setActive(false);
         a->setActive(true);
       },
       {"A:create", "A:enable", "A:disable", "A:enable"}},
      {"destroy fires disable then destroy, once",
       [](EngineFixture& f) {
         auto* a = f.obj("A");
         f.rec(a);
         f.engine.destroy(a);
         f.engine.destroy(a);
       },
       {"A:create", "A:enable", "A:disable", "A:destroy"}},
      {"a disabled behaviour is created but not enabled",
       [](EngineFixture& f) {
         auto* a = f.obj("A", nullptr, false);
         Recorder* r = f.rec(a);
         r->setEnabled(false);
         a->setActive(true);
         journal().push_back("--");
         r->setEnabled(true);
       },
       {"A:create", "--", "A:enable"}},
  };
  for (auto& row : rows) {
    take();
    row.act(*this);
    EXPECT_EQ(take(), row.expected) << row.name;
  }
}

TEST_F(EngineFixture, DeactivationInsideFrameHookSkipsTheRestOfThatObject) {
  auto* a = obj("A");
  auto* b = obj("B");
  Recorder* ra = rec(a);
  Recorder* rb = rec(b);
  ra->whenFrame = [b](Recorder&) { b->setActive(false); };
  frames(1);
  take();
  EXPECT_EQ(ra->frames, 1);
  EXPECT_EQ(rb->frames, 0);
  frames(1);
  EXPECT_EQ(rb->frames, 0);
}

TEST_F(EngineFixture, DestroyedObjectIsMissingAtOnceAndRefsReadEmpty) {
  auto* a = obj("A");
  Recorder* r = rec(a);
  pf::Ref<Recorder> ref = r;
  pf::Ref<pf::SceneObject> oref = a;
  engine.destroy(a);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(oref);
  EXPECT_EQ(engine.find("A"), nullptr);
  EXPECT_EQ(engine.findObjectOfType<Recorder>(), nullptr);
  frames(1);
}

TEST_F(EngineFixture, StartPassRunsActivationsMadeInsideStartInTheSamePass) {
  auto* a = obj("A");
  auto* b = obj("B", nullptr, false);
  rec(b);
  Recorder* ra = rec(a);
  ra->whenStarted = [b](Recorder&) { b->setActive(true); };
  take();
  frames(1);
  EXPECT_THAT(take(), ElementsAre("A:start", "B:create", "B:enable", "B:start"));
}

TEST_F(EngineFixture, LookupsRespectActiveStateAndHierarchy) {
  auto* root = obj("Root");
  auto* on = obj("On", root);
  auto* off = obj("Off", root, false);
  rec(off);
  Recorder* r = rec(on);
  EXPECT_EQ(root->getInChildren<Recorder>(), r);
  EXPECT_EQ(root->getAllInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root->getAllInChildren<Recorder>(true).size(), 2u);
  EXPECT_EQ(on->getInParent<Recorder>(), r);
  EXPECT_EQ(engine.find("Root/Off"), off);
  EXPECT_EQ(on->find("../Off"), off);
  EXPECT_EQ(off->get<Recorder>()->name(), "Off");  // works on an inactive object too
}

TEST_F(EngineFixture, RemoveBehaviourInsideItsOwnFrameHook) {
  auto* a = obj("A");
  Recorder* r = rec(a);
  r->whenFrame = [](Recorder& self) { self.object().removeBehaviour(&self); };
  frames(1);
  EXPECT_EQ(a->get<Recorder>(), nullptr);
  frames(2);
  EXPECT_TRUE(a->behaviours().empty());
}

TEST_F(EngineFixture, ReparentKeepsWorldPose) {
  auto* disc = obj("Disc");
  disc->transform().setPosition({10, 0, 0});
  disc->transform().setEulerAngles({0, 90, 0});
  auto* car = obj("Car");
  car->transform().setPosition({12, 1, 3});
  car->setParent(disc, true);
  EXPECT_NEAR(pf::distance(car->transform().position(), {12, 1, 3}), 0, 1e-4);
  disc->transform().setEulerAngles({0, 180, 0});
  // Turning the disc carries the car around its centre.
  EXPECT_NEAR(pf::distance(car->transform().position(), {13, 1, -2}), 0, 1e-3);
}

// At scene start every object is active before the first creation hook runs: a creation hook
// finds objects that come later in the scene, and activating one of their inactive children works.
TEST_F(EngineFixture, SceneStartCreationHookSeesTheWholeActiveScene) {
  engine.registerScene("S", {"", [](pf::Scene& s) {
                               auto* first = s.createRoot("First")->addBehaviour<Recorder>();
                               auto* later = s.createRoot("Later");
                               auto* kid = later->createChild("Kid");
                               kid->setActive(false);
                               kid->addBehaviour<Recorder>();
                               first->whenCreated = [](Recorder&) {
                                 auto* l = pf::Engine::current().find("Later");
                                 journal().push_back(l && l->activeInHierarchy()
                                                         ? "later is active"
                                                         : "later inactive");
                                 pf::Engine::current().find("Later/Kid")->setActive(true);
                               };
                             }});
  take();
  ASSERT_TRUE(engine.openScene("S"));
  EXPECT_THAT(take(), ElementsAre("First:create", "later is active", "Kid:create", "Kid:enable",
                                  "First:enable"));
}

namespace {
// Only a late frame hook; the frame pass leaves it out, the late pass must not.
struct LateOnly : pf::Behaviour {
  int lates = 0;
  void onLateFrame() override { ++lates; }
  static void describe(pf::ClassBuilder<LateOnly>&) {}
};
// No frame hooks at all, like most engine parts.
struct Hookless : pf::Behaviour {
  static void describe(pf::ClassBuilder<Hookless>&) {}
};
}  // namespace
PF_REGISTER(LateOnly)
PF_REGISTER(Hookless)

// The passes walk only behaviours with the hook in question; leaving the others out changes no
// count or order, through deactivation, reactivation and behaviours added later.
TEST_F(EngineFixture, EachPassReachesEveryBehaviourWithItsHook) {
  pf::SceneObject* o = engine.createObject("O");
  o->addBehaviour<Hookless>();
  auto* late = o->addBehaviour<LateOnly>();
  auto* rec = o->addBehaviour<Recorder>();
  std::vector<std::string> order;
  rec->whenFrame = [&](Recorder&) { order.push_back("frame " + std::to_string(late->lates)); };
  for (int i = 0; i < 3; ++i) engine.step(1 / 60.0);
  EXPECT_EQ(rec->frames, 3);
  EXPECT_EQ(late->lates, 3);
  EXPECT_THAT(order, ElementsAre("frame 0", "frame 1", "frame 2"));  // frame before late
  o->setActive(false);
  engine.step(1 / 60.0);
  o->setActive(true);
  for (int i = 0; i < 2; ++i) engine.step(1 / 60.0);
  EXPECT_EQ(rec->frames, 5);
  EXPECT_EQ(late->lates, 5);
  // A second object with the same classes, added after the first were left out of a pass.
  pf::SceneObject* p = engine.createObject("P");
  p->addBehaviour<Hookless>();
  auto* late2 = p->addBehaviour<LateOnly>();
  engine.step(1 / 60.0);  // its start runs at this frame's start pass, then its hooks
  engine.step(1 / 60.0);
  EXPECT_EQ(late2->lates, 2);
  EXPECT_EQ(late->lates, 7);
}
