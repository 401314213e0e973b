// The bay and task-list pieces load through the scene loader (every field and reference checked)
// and work as authored: the level announces the bay's task and parking in it ends the level.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "platform/ui/controls.h"
#include "game/play/GameManager.h"
#include "game/play/Parking.h"
#include "game/play/ParkingCollider.h"
#include "game/play/ParkingProgressBar.h"
#include "game/play/Task.h"
#include "game/play/TaskManager.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch content folder holding one scene file and a copy of the shipped task
// dialogue. The process id in the name keeps test processes running at the same time apart, but
// tests within one process reuse the same path. TearDown therefore has to delete it: copy_file
// without an overwrite option fails if the target already exists.
struct Pieces : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("pc_pieces_" + std::to_string(::getpid()));
  void SetUp() override {
    pf::Log::clear();
    pf::Log::setEcho(false);
    fs::create_directories(dir / "ui");
    fs::copy_file(fs::path(PC_SOURCE_DIR) / "content/ui/task_dialogue.json",
                  dir / "ui/task_dialogue.json");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Takes the inside of the objects array, so several objects are passed separated by commas. The
  // stream is a temporary, closed at the end of the statement, so the file is complete before a
  // scene is opened; a second call replaces the first scene.
  void write(const std::string& objects) {
    std::ofstream(dir / "scene.json") << R"({"objects": [)" << objects << "]}";
  }
};

TEST_F(Pieces, BayAndTaskListLoadAndPlay) {
  write(R"(
    {"name": "GameManager", "components": [{"type": "GameManager"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"include": "ui/task_dialogue.json"}]},
    {"name": "Pieces", "children": [
      {"template": "piece:parkingBay", "name": "Bay A", "position": [0, 0, 16], "size": [3.6, 6],
       "task": {"taskName": "Park", "taskDescription": "Park in the bay", "switchAbleTask": true, "nextTask": "../Bay B"}},
      {"template": "piece:parkingBay", "name": "Bay B", "active": false, "task": {"taskName": "Again"}},
      {"template": "piece:taskList", "tasks": ["../Bay A", "../Bay B"]}
    ]})");
  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  engine.registerScene("T", {"scene.json", {}});
  // The lambda that joins the log lines runs only when the assertion fails.
  ASSERT_TRUE(engine.openScene("T")) << [] {
    std::string s;
    for (auto& l : pf::Log::lines()) s += l.text + "\n";
    return s;
  }();
  auto* gm = engine.findObjectOfType<GameManager>();
  gm->time = 1000;
  auto* list = engine.findObjectOfType<TaskManager>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->taskList.size(), 2u);
  pf::SceneObject* bay = engine.find("/Pieces/Bay A");
  ASSERT_NE(bay, nullptr);
  EXPECT_EQ(bay->get<Task>()->nextTask.get(), engine.find("/Pieces/Bay B")->get<Task>());

  // One step is enough for the title, which is set as soon as the first task is announced; the
  // panel itself shows later.
  engine.step(1.0 / 60);
  auto* title = engine.find("/Canvas/Task Dialogue/Panel/Title")->get<pf::Text>();
  EXPECT_EQ(title->text, "Park");

  auto* parking = bay->get<Parking>();
  ASSERT_TRUE(parking->parkingProgressBar);
  EXPECT_EQ(parking->parkingProgressBar->gameManager.get(), gm);
  // Calling the sensors directly stands in for a car, so this test needs no physics step.
  bay->find("Front Sensor")->get<ParkingCollider>()->markerEntered(ParkingCollider::frontTag);
  bay->find("Rear Sensor")->get<ParkingCollider>()->markerEntered(ParkingCollider::rearTag);
  EXPECT_TRUE(bay->find("Progress Bar")->activeSelf());
  // The fill takes 101 waits of 0.03 s. Each is 1.8 frames at 60 Hz, so it ends on the second
  // frame: 202 frames, leaving 8 to spare.
  for (int i = 0; i < 210; ++i) engine.step(1.0 / 60);
  EXPECT_TRUE(gm->levelComplete);
  EXPECT_EQ(bay->find("Progress Bar/Frame/Label")->get<pf::Text>()->text,
            "0 %");  // reset when hidden
}

TEST_F(Pieces, BadBayDescriptionsAreRefused) {
  // In order: an unknown key, two sensors 1.5 deep in a bay only 2 long, an unknown key inside the
  // task, and a task list without its tasks.
  for (const char* bad : {R"({"template": "piece:parkingBay", "colour": "#fff"})",
                          R"({"template": "piece:parkingBay", "size": [3, 2], "sensorDepth": 1.5})",
                          R"({"template": "piece:parkingBay", "task": {"title": "x"}})",
                          R"({"template": "piece:taskList"})"}) {
    write(bad);
    pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
    engine.registerScene("T", {"scene.json", {}});
    EXPECT_FALSE(engine.openScene("T")) << bad;
  }
}

}  // namespace
