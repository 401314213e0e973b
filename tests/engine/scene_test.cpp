/*
 * Tests the way from scene JSON to live objects, and the switch from one scene to another.
 * SceneFixture writes small files to a temporary folder, then either validates them for their
 * error texts or opens them in a second engine whose content folder is that one. FlowFixture
 * builds its scenes in code instead and steps the engine to see when a requested load takes effect
 * and in what order the hooks run, as told by the Recorder journal.
 */
#include <filesystem>
#include <fstream>

#include "platform/engine/scene_loader.h"
#include "recorder.h"

using namespace test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
// Offers scene files one field of each kind the tests need: references to an object and to a
// behaviour, a list, numbers, text and a bound event.
struct Linker : pf::Behaviour {
  pf::Ref<pf::SceneObject> target;
  pf::Ref<Recorder> recorder;
  std::vector<pf::Ref<pf::SceneObject>> many;
  int count = 0;
  float speed = 0;
  int laps = 1;
  std::string label = "x";
  pf::BoundEvent onDone;
  static void describe(pf::ClassBuilder<Linker>& c) {
    c.field("target", &Linker::target);
    c.field("recorder", &Linker::recorder);
    c.field("many", &Linker::many);
    c.field("count", &Linker::count);
    c.field("speed", &Linker::speed);
    c.field("onDone", &Linker::onDone);
    c.field("laps", &Linker::laps, pf::Range::atLeast(0));
    // The check returns the error text, and an empty string means the value is accepted.
    c.field("label", &Linker::label,
            [](const std::string& s) { return s.empty() ? std::string("must not be empty") : ""; });
  }
};
}  // namespace
PF_REGISTER(Linker)

struct SceneFixture : EngineFixture {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("pc-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Overriding SetUp hides the base version, so it has to be called by hand or the journal and log
  // would carry over from the test before.
  void SetUp() override {
    EngineFixture::SetUp();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void write(const std::string& file, const std::string& text) {
    std::ofstream(dir / file) << text;
  }
  std::vector<std::string> validate(const std::string& file) {
    return pf::validateSceneFile("T", file, dir.string());
  }
};

TEST_F(SceneFixture, LoadsObjectsFieldsReferencesAndBoundEvents) {
  // "./Kid" is looked up from the object that holds the field, "/Other" from the top of the scene.
  // Other comes after Root in the file, so references can only be settled once the objects exist.
  write("a.json", R"({"objects": [
    {"name": "Root", "components": [{"type": "Linker", "target": "./Kid", "recorder": "/Other",
      "many": ["/Other", "/Root/Kid"], "count": 3, "speed": 2.5,
      "onDone": [{"target": "/Other", "op": "Ping"}, {"target": "/Other", "op": "SetLabel", "arg": "renamed"},
                 {"target": "/Root/Kid", "op": "SetActive", "arg": false}]}],
     "children": [{"name": "Kid", "position": [1, 2, 3]}]},
    {"name": "Other", "tag": "Car", "components": [{"type": "Recorder"}]}
  ]})");
  engine.registerScene("A", {"a.json", {}});
  engine.setTimeScale(1);
  pf::SceneBuilder b("A", {"a.json", {}}, dir.string());
  ASSERT_TRUE(engine.openScene("A") == false);  // content dir of the engine is elsewhere
  // Only this engine has the test folder as its content folder, so all lookups from here on go
  // through e2.
  pf::Engine e2(pf::EngineOptions{dir.string(), "", true});
  e2.registerScene("A", {"a.json", {}});
  ASSERT_TRUE(e2.openScene("A"));
  auto* l = e2.find("Root")->get<Linker>();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->target.get(), e2.find("Root/Kid"));
  // The file names only the object; the field's type picks the Recorder on it.
  EXPECT_EQ(l->recorder.get(), e2.find("Other")->get<Recorder>());
  EXPECT_EQ(l->many.size(), 2u);
  EXPECT_EQ(l->count, 3);
  EXPECT_FLOAT_EQ(l->speed, 2.5f);
  EXPECT_EQ(e2.find("Other")->tag(), "Car");
  EXPECT_FLOAT_EQ(e2.find("Root/Kid")->transform().position().y, 2);
  // Opening the scene has already journalled hooks, which would spoil the comparison below.
  journal().clear();
  // The calls run in file order. Ping is noted as "Other:Ping" because the label is still empty
  // then; with SetLabel first it would read "renamed:Ping".
  l->onDone.fire();
  EXPECT_THAT(journal(), ElementsAre("Other:Ping"));
  EXPECT_EQ(e2.find("Other")->get<Recorder>()->label, "renamed");
  EXPECT_FALSE(e2.find("Root/Kid")->activeSelf());
}

TEST_F(SceneFixture, ValidationNamesFileAndPathForEveryError) {
  write("bad.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Nope"}, {"type": "Linker", "count": "three", "bogus": 1,
      "target": "/Missing", "onDone": [{"target": "/A", "op": "NoSuchOp"}]}]},
    {"name": "B", "colour": 1}
  ]})");
  auto errs = validate("bad.json");
  // The order is part of the test. Faults in the objects' own data come first, with keys sorted,
  // so "bogus" precedes "count". Reference faults come last, after both objects have been read,
  // which is why /objects/1 stands before the onDone and target errors of /objects/0.
  ASSERT_EQ(errs.size(), 6u) << ::testing::PrintToString(errs);
  EXPECT_THAT(errs[0], HasSubstr("bad.json: /objects/0/components/0: unknown class 'Nope'"));
  EXPECT_THAT(errs[1], HasSubstr("/objects/0/components/1/bogus: unknown field 'bogus'"));
  EXPECT_THAT(errs[2], HasSubstr("/objects/0/components/1/count: expected a whole number"));
  EXPECT_THAT(errs[3], HasSubstr("/objects/1: unknown key 'colour'"));
  EXPECT_THAT(errs[4], HasSubstr("/objects/0/components/1/onDone/0: '/A': no behaviour"));
  EXPECT_THAT(errs[5], HasSubstr("/objects/0/components/1/target: dangling reference '/Missing'"));
}

TEST_F(SceneFixture, FieldRangesAndChecksAreLoadErrors) {
  write("r.json", R"({"objects": [{"name": "A", "components": [
      {"type": "Linker", "laps": -1, "label": ""}]}]})");
  auto errs = validate("r.json");
  ASSERT_EQ(errs.size(), 2u);
  EXPECT_THAT(errs[1],
              HasSubstr("r.json: /objects/0/components/0/laps: -1 is out of range: must be "
                        "at least 0"));
  EXPECT_THAT(errs[0], HasSubstr("/components/0/label: must not be empty"));  // keys in order
  // Zero is the lowest value atLeast(0) lets through, so this pins the limit as inclusive.
  write("ok.json",
        R"({"objects": [{"name": "A", "components": [{"type": "Linker", "laps": 0}]}]})");
  EXPECT_THAT(validate("ok.json"), ::testing::IsEmpty());
}

TEST_F(SceneFixture, BrokenJsonIsRefusedWithoutCrashing) {
  write("broken.json", R"({"objects": [ {"name": "A" )");
  auto errs = validate("broken.json");
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_THAT(errs[0], HasSubstr("broken.json"));
  EXPECT_FALSE(validate("missing.json").empty());
}

TEST_F(SceneFixture, TemplatesAndIncludesExpandToObjects) {
  // Registration is static and takes no engine, so validate() and the engine made later in this
  // test both know "Row".
  pf::SceneTemplates::add(
      "Row", [](const nlohmann::json& node, const std::string&, std::string& err) {
        nlohmann::json out = {{"name", node.value("name", "Row")},
                              {"children", nlohmann::json::array()}};
        int n = node.value("count", 0);
        // A negative count reports through err and then falls through: the loop runs zero times
        // and a well-formed node is still returned.
        if (n < 0) err = "count must not be negative";
        for (int i = 0; i < n; ++i)
          out["children"].push_back({{"name", "Cell " + std::to_string(i + 1)}});
        return out;
      });
  // An included file holds a single object, not an "objects" list, and may itself use a template.
  // A count of 3 gives Cell 1 to Cell 3.
  write("part.json",
        R"({"name": "Included", "children": [{"template": "Row", "name": "R", "count": 3}]})");
  write("t.json", R"({"objects": [{"include": "part.json"}, {"template": "Row", "count": -1}]})");
  auto errs = validate("t.json");
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_THAT(errs[0], HasSubstr("t.json: /objects/1: count must not be negative"));
  write("t2.json", R"({"objects": [{"include": "part.json"}]})");
  pf::Engine e2(pf::EngineOptions{dir.string(), "", true});
  e2.registerScene("T", {"t2.json", {}});
  ASSERT_TRUE(e2.openScene("T"));
  EXPECT_NE(e2.find("Included/R/Cell 3"), nullptr);
}

struct FlowFixture : EngineFixture {
  void SetUp() override {
    EngineFixture::SetUp();
    engine.registerScene("One", {"", [](pf::Scene& s) {
                                   auto* o = s.createRoot("One");
                                   o->addBehaviour<Recorder>();
                                 }});
    engine.registerScene("Two", {"", [](pf::Scene& s) {
                                   for (int i = 0; i < 100; ++i)
                                     s.createRoot("Two " + std::to_string(i));
                                   s.createRoot("Two")->addBehaviour<Recorder>();
                                 }});
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on "One"
    // being open.
    ASSERT_TRUE(engine.openScene("One"));
  }
};

TEST_F(FlowFixture, LoadRequestedMidFrameHappensAfterTheFrameAndKeepsPersistentObjects) {
  auto* keep = engine.createObject("Keep");
  rec(keep);
  engine.markPersistent(keep);
  Recorder* one = engine.find("One")->get<Recorder>();
  // Lets the start hooks run, so that take() can drop them along with the create and enable
  // entries.
  frames(1);
  take();
  // "requested" must be the first entry, which shows that loadScene() returns before the old scene
  // is torn down. The Recorder dies with its scene in this same frame, so `one` must not be used
  // after it.
  one->whenFrame = [&](Recorder&) {
    engine.loadScene("Two");
    journal().push_back("requested");
  };
  frames(1);
  EXPECT_THAT(take(),
              ElementsAre("requested", "One:disable", "One:destroy", "Two:create", "Two:enable"));
  EXPECT_EQ(engine.scene().name(), "Two");
  EXPECT_NE(engine.find("Keep"), nullptr);
  EXPECT_EQ(engine.find("One"), nullptr);
  // New behaviours are created and enabled at the swap but started only in the next frame.
  frames(1);
  EXPECT_THAT(take(), ElementsAre("Two:start"));
}

TEST_F(FlowFixture, BackgroundLoadReportsProgressUpTo09BeforeTheSwap) {
  auto op = engine.loadSceneAsync("Two");
  std::vector<float> seen;
  bool sawNinetyBeforeDone = false;
  // The cap of 100 frames turns a load that never finishes into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 100 && !op->isDone(); ++i) {
    frames(1);
    seen.push_back(op->progress());
    if (!op->isDone() && op->progress() == 0.9f) sawNinetyBeforeDone = true;
    if (!op->isDone()) {
      // The old scene has to stay in place for as long as the load is not done.
      EXPECT_EQ(engine.scene().name(), "One");
    }
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_TRUE(sawNinetyBeforeDone);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(seen.size(), 2u);
  EXPECT_EQ(engine.scene().name(), "Two");
}

TEST_F(SceneFixture, BackgroundLoadOfSceneDataIsSpreadOverFrames) {
  nlohmann::json doc = {{"objects", nlohmann::json::array()}};
  for (int i = 0; i < 200; ++i) doc["objects"].push_back({{"name", "O" + std::to_string(i)}});
  write("big.json", doc.dump());
  pf::Engine e2(pf::EngineOptions{dir.string(), "", true});
  e2.registerScene("Big", {"big.json", {}});
  auto op = e2.loadSceneAsync("Big");
  std::vector<float> seen;
  for (int i = 0; i < 100 && !op->isDone(); ++i) {
    e2.step(1.0 / 60);
    // Values are kept only while the load is unfinished, so the last one must be the 0.9 it holds
    // before the swap.
    if (!op->isDone()) seen.push_back(op->progress());
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_GT(seen.size(), 4u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Had the 200 objects been loaded in one go, the first reading would not be below half.
  EXPECT_LT(seen.front(), 0.5f);
  EXPECT_EQ(seen.back(), 0.9f);
  EXPECT_NE(e2.find("O199"), nullptr);
}

// The name "made" is given only to an object the accessor has to create, so the names tell a found
// instance from a new one.
TEST_F(FlowFixture, SingletonAccessorFindsCachesAndRecreatesAfterALoad) {
  pf::Ref<Recorder> cache;
  Recorder* a = pf::sceneInstance(cache, "made");
  EXPECT_EQ(a->name(), "One");  // found in the scene
  engine.loadScene("Two");
  frames(1);
  EXPECT_FALSE(cache);  // the cached one went with its scene
  Recorder* b = pf::sceneInstance(cache, "made");
  EXPECT_EQ(b->name(), "Two");
  // No frame is stepped before the next lookup, so a destroyed behaviour must stop being found at
  // once.
  engine.destroy(b->objectPtr());
  Recorder* c = pf::sceneInstance(cache, "made");
  EXPECT_EQ(c->name(), "made");
}
