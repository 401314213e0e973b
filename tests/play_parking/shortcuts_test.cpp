// Every shipped level makes the player do its tasks in order: the goal that ends the level (a bay,
// a finish line) cannot be reached before the tasks and checkpoints that come first, because it
// is not switched on until they are done.
#include <filesystem>

#include "game/play/CheckPointManager.h"
#include "game/play/FinishLine.h"
#include "game/play/GameManager.h"
#include "game/play/Parking.h"
#include "game/play/Task.h"
#include "game/play/TaskManager.h"
#include "tests/game/fixture.h"

namespace {
bool within(pf::SceneObject* o, pf::SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
}  // namespace

TEST_F(GameFixture, NoShippedLevelCanBeEndedBeforeItsFirstTask) {
  int levels = 0;
  for (int no = 1; std::filesystem::exists(PC_SOURCE_DIR "/content/levels/level" +
                                           std::string(no < 10 ? "0" : "") + std::to_string(no) +
                                           ".json");
       ++no) {
    SCOPED_TRACE("level " + std::to_string(no));
    ++levels;
    pf::Prefs::setInt("Level", no);
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(2);
    auto* gm = engine.findObjectOfType<GameManager>();
    ASSERT_TRUE(gm && gm->levelManager);
    pf::SceneObject* level = &gm->levelManager->object();
    auto* tasks = level->getInChildren<TaskManager>(true);
    pf::SceneObject* first = nullptr;
    if (tasks && !tasks->taskList.empty() && tasks->taskList[0])
      first = &tasks->taskList[0]->object();
    // Later tasks wait for the ones before them.
    if (tasks)
      for (size_t i = 1; i < tasks->taskList.size(); ++i)
        if (Task* t = tasks->taskList[i].get())
          EXPECT_FALSE(t->object().activeInHierarchy()) << t->object().path() << " is open at the start";
    // A goal open at the start is the first task itself, or a level's only goal.
    std::vector<pf::SceneObject*> goals;
    for (Parking* p : engine.findObjectsOfType<Parking>())
      if (within(&p->object(), level) && p->object().activeInHierarchy()) goals.push_back(&p->object());
    for (FinishLine* f : engine.findObjectsOfType<FinishLine>())
      if (within(&f->object(), level) && f->object().activeInHierarchy()) goals.push_back(&f->object());
    bool gates = gm->checkPointManager && gm->checkPointManager->totalCheckPoints > 0 &&
                 within(&gm->checkPointManager->object(), level);
    for (pf::SceneObject* g : goals) {
      if (first) {
        EXPECT_TRUE(within(g, first) || within(first, g))
            << g->path() << " can be reached before " << first->path();
      }
      EXPECT_FALSE(gates && g->get<FinishLine>()) << g->path() << " ends the level past the gates";
    }
  }
  EXPECT_GE(levels, 40);
}
