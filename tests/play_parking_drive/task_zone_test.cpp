// The task zone piece loads through the scene loader and, by default, reports its own task to the
// level's task list the first time the player's car enters it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/engine/scene_loader.h"
#include "platform/ui/controls.h"
#include "game/play/Task.h"
#include "game/play/TaskManager.h"
#include "game/play/TaskZone.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a throwaway content folder and a fresh engine over it. A test calls load() first,
// since tagged() and every lookup go through the engine that load() creates.
struct ZoneScene : ::testing::Test {
  // The process id keeps test processes running at the same time out of each other's folder. Tests
  // within one process share the path, so each must leave it removed.
  fs::path dir = fs::temp_directory_path() / ("pc_task_zone_" + std::to_string(::getpid()));
  std::unique_ptr<pf::Engine> engine;

  void SetUp() override {
    pf::Log::clear();
    pf::Log::setEcho(false);
    fs::create_directories(dir / "ui");
    // copy_file throws if the target already exists, so this relies on TearDown having emptied the
    // folder after the previous test.
    fs::copy_file(fs::path(PC_SOURCE_DIR) / "content/ui/task_dialogue.json",
                  dir / "ui/task_dialogue.json");
  }
  void TearDown() override {
    // The engine goes first, while the folder it was opened on still exists.
    engine.reset();
    fs::remove_all(dir);
  }
  // A canvas with the task pop-up and a level's pieces; true if the scene loaded.
  bool load(const std::string& pieces) {
    // The text is pasted between the brackets of a JSON array, so it must be comma-separated
    // objects with no trailing comma. The temporary stream closes at the end of the statement,
    // which puts the whole file on disk before the engine opens it.
    std::ofstream(dir / "scene.json")
        << R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
                            "children": [{"include": "ui/task_dialogue.json"}]},
                           {"name": "Pieces", "children": [)"
        << pieces << "]}]}";
    engine = std::make_unique<pf::Engine>(pf::EngineOptions{dir.string(), "", true});
    engine->registerScene("T", {"scene.json", {}});
    return engine->openScene("T");
  }
  pf::SceneObject* tagged(const char* tag) {
    pf::SceneObject* o = engine->createObject(std::string("Toucher ") + tag);
    o->setTag(tag);
    return o;
  }
};

TEST_F(ZoneScene, ReachingTheZoneHandsOverToTheNextTaskOnce) {
  ASSERT_TRUE(load(R"(
    {"template": "piece:taskZone", "name": "Zone A", "position": [0, 0, 10],
     "task": {"taskName": "Drive", "taskDescription": "Reach the square", "switchAbleTask": true,
              "nextTask": "../Zone B"}},
    {"template": "piece:taskZone", "name": "Zone B", "active": false, "task": {"taskName": "Then here"}},
    {"template": "piece:taskList", "tasks": ["../Zone A", "../Zone B"]})"));
  engine->step(1.0 / 60);
  pf::SceneObject* a = engine->find("/Pieces/Zone A");
  pf::SceneObject* b = engine->find("/Pieces/Zone B");
  auto* list = engine->findObjectOfType<TaskManager>();
  auto* title = engine->find("/Canvas/Task Dialogue/Panel/Title")->get<pf::Text>();
  ASSERT_TRUE(a && b && list && title);
  EXPECT_EQ(title->text, "Drive");
  auto* zone = a->get<TaskZone>();

  // Only the exact tag counts: the car's markers, its body and other spellings do not.
  for (const char* tag : {"car", "Car ", "Player", "Car Front Collider", ""}) {
    // The touch is delivered by a direct call, so no car has to be driven into the zone.
    zone->touchedBy(*tagged(tag));
    EXPECT_TRUE(a->activeSelf()) << '"' << tag << '"';
  }
  // Still two entries, so none of the refused touches completed a task.
  ASSERT_EQ(list->taskList.size(), 2u);

  zone->touchedBy(*tagged("Car"));
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_TRUE(a->get<Task>()->isComplete);
  ASSERT_EQ(list->taskList.size(), 1u);
  // The entry left is Zone B's, which shows that Zone A's task was the one taken off the list.
  EXPECT_EQ(list->taskList.front().get(), b->get<Task>());
  EXPECT_EQ(title->text, "Then here");

  // A second arrival (the zone shown again) fires nothing: the next task is not re-announced.
  title->text = "unchanged";
  // The first arrival switched the zone off, so it is switched on again by hand. A repeated
  // hand-over would overwrite the marker title and hide the zone once more.
  a->setActive(true);
  zone->touchedBy(*tagged("Car"));
  EXPECT_EQ(title->text, "unchanged");
  EXPECT_TRUE(a->activeSelf());
}

TEST_F(ZoneScene, AuthoredCallsReplaceTheTaskHandOver) {
  // With "onEnter" and no "task", the zone gets no Task component. The "tagName" replaces the
  // default tag, so a plain "Car" must leave the gate alone.
  ASSERT_TRUE(load(R"(
    {"name": "Gate", "components": []},
    {"template": "piece:taskZone", "name": "Zone", "tagName": "Moveable Car",
     "onEnter": [{"target": "../Gate", "op": "SetActive", "arg": false}]})"));
  pf::SceneObject* zone = engine->find("/Pieces/Zone");
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->get<Task>(), nullptr);
  zone->get<TaskZone>()->touchedBy(*tagged("Car"));
  EXPECT_TRUE(engine->find("/Pieces/Gate")->activeSelf());
  zone->get<TaskZone>()->touchedBy(*tagged("Moveable Car"));
  EXPECT_FALSE(engine->find("/Pieces/Gate")->activeSelf());
}

TEST(TaskZonePiece, BadNodesAreRefused) {
  struct Case {
    const char* node;
    const char* error;
  };
  // Each error is a fragment to be found in the message, not the full text. In the size [6, 0, 3],
  // for example, the zero at index 1 is what gets reported.
  const Case cases[] = {
      {R"({"task": {"taskName": "x"}, "radius": 3})", "unknown key 'radius'"},
      {R"({"task": {"taskTitle": "x"}})", "/task/taskTitle: unknown key 'taskTitle'"},
      {R"({"task": "x"})", "/task: expected an object"},
      {R"({"task": {}, "size": [6, 3]})", "/size: expected an array of 3 numbers"},
      {R"({"task": {}, "size": [6, 0, 3]})", "/size: [1]: 0 is out of range"},
      {R"({"name": "Empty"})", "needs a \"task\" or an \"onEnter\""},
  };
  ASSERT_NE(pf::SceneTemplates::find("piece:taskZone"), nullptr);
  for (const Case& c : cases) {
    std::vector<std::string> errs;
    nlohmann::json node = nlohmann::json::parse(c.node);
    pf::PieceReader r(node, "t.json", "", errs);
    pf::SceneTemplates::run("piece:taskZone", r, "");
    r.finish();
    // Only the first error is compared. A node accepted by mistake gives an empty string, which
    // contains none of the fragments, so the case fails instead of reading past an empty list.
    std::string error = errs.empty() ? "" : errs[0];
    EXPECT_NE(error.find(c.error), std::string::npos) << c.node << " -> " << error;
  }
}

}  // namespace
