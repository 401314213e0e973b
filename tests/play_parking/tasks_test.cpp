// Tasks: the announcement pop-up's timing and the hand-over along a chain of switchable tasks.
#include "fixture.h"
#include "platform/ui/controls.h"
#include "game/play/Task.h"
#include "game/play/TaskDialogue.h"
#include "game/play/TaskManager.h"

namespace {

struct Tasks : playtest::World {
  TaskDialogue* dialogue = nullptr;
  pf::SceneObject* panel = nullptr;
  pf::Text* title = nullptr;
  pf::Text* content = nullptr;

  void SetUp() override {
    World::SetUp();
    pf::SceneObject* ui = obj("Task Dialogue");
    panel = obj("Panel", ui, false);
    title = obj("Title", panel)->addBehaviour<pf::Text>();
    content = obj("Content", panel)->addBehaviour<pf::Text>();
    dialogue = ui->addBehaviour<TaskDialogue>();
    dialogue->taskDialogue = panel;
    dialogue->title = title;
    dialogue->content = content;
  }
  Task* task(const std::string& name, bool active = true, bool switchable = true) {
    auto* t = obj(name, nullptr, active)->addBehaviour<Task>();
    t->taskName = name;
    t->taskDescription = "Do " + name;
    t->switchAbleTask = switchable;
    return t;
  }
  // Samples the panel once per frame for `seconds`: the seconds (from now) at which it was first
  // and last seen up, and the frames it was up; {-1, -1, 0} when never.
  struct Window {
    double from = -1, to = -1;
    int frames = 0;
  };
  Window visibleWindow(double seconds) {
    Window w;
    for (int i = 1; i <= int(seconds * 60 + 0.5); ++i) {
      engine.step(kDt);
      if (!panel->activeSelf()) continue;
      if (w.from < 0) w.from = i / 60.0;
      w.to = i / 60.0;
      ++w.frames;
    }
    return w;
  }
};

TEST_F(Tasks, ChainHandsOverAndAnnouncesEachNextTask) {
  Task* a = task("A");
  Task* b = task("B", false);
  Task* c = task("C", false);
  a->nextTask = b;
  b->nextTask = c;
  auto* mgr = obj("Tasks")->addBehaviour<TaskManager>();
  mgr->taskDialogue = dialogue;
  mgr->taskList = {a, b, c};

  frames(1);  // start hook announces A
  EXPECT_EQ(title->text, "A");
  EXPECT_EQ(content->text, "Do A");
  EXPECT_FALSE(panel->activeSelf());
  // Up from 1 s to 5 s after the announcement, and only then.
  Window w = visibleWindow(6);
  EXPECT_NEAR(w.from, 1.0, 1.5 / 60);
  EXPECT_NEAR(w.to, 5.0, 1.5 / 60);
  EXPECT_NEAR(w.frames / 60.0, 4.0, 2.0 / 60);

  mgr->CompleteTask(a);
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_TRUE(b->object().activeSelf());
  EXPECT_TRUE(a->isComplete);
  EXPECT_EQ(title->text, "B");
  // The next task is announced on the same timing, counted from the hand-over.
  w = visibleWindow(6);
  EXPECT_NEAR(w.from, 1.0, 1.5 / 60);
  EXPECT_NEAR(w.to, 5.0, 1.5 / 60);
  mgr->CompleteTask(b);
  mgr->CompleteTask(c);
  EXPECT_FALSE(c->object().activeSelf());
  EXPECT_EQ(title->text, "C");  // C has no next task: nothing more announced
  EXPECT_TRUE(mgr->taskList.empty());
  EXPECT_TRUE(b->isComplete && c->isComplete);
}

TEST_F(Tasks, OverlappingAnnouncementsCancelNothing) {
  Task* first = task("First");
  Task* second = task("Second");
  dialogue->ShowTaskDialogue(first);
  frames(180);  // 3 s
  dialogue->ShowTaskDialogue(second);
  EXPECT_EQ(title->text, "Second");  // at once, while the panel is up
  EXPECT_TRUE(panel->activeSelf());
  // The first hide (5 s) wins over the second show (4 s): "Second" is seen from 3 s to 5 s only.
  Window w = visibleWindow(6);
  EXPECT_NEAR(w.frames / 60.0, 2.0, 2.0 / 60);
  EXPECT_NEAR(w.to, 2.0, 1.5 / 60);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Tasks, EmptyTextsStillShowThePanelAndEmptyListAnnouncesNothing) {
  auto* mgr = obj("Tasks")->addBehaviour<TaskManager>();
  mgr->taskDialogue = dialogue;
  EXPECT_EQ(visibleWindow(6).frames, 0);

  Task* blank = task("");
  blank->taskDescription = "";
  title->text = "old";
  mgr->ShowTask(blank);
  EXPECT_EQ(title->text, "");
  EXPECT_NEAR(visibleWindow(6).frames / 60.0, 4.0, 2.0 / 60);
}

TEST_F(Tasks, CompletionCornerCases) {
  auto* mgr = obj("Tasks")->addBehaviour<TaskManager>();
  mgr->taskDialogue = dialogue;
  Task* stray = task("Stray", true, false);
  Task* listed = task("Listed", true, false);
  Task* next = task("Next", false);
  Task* sw = task("Switch");
  sw->nextTask = next;
  mgr->taskList = {listed, sw};
  frames(1);

  mgr->CompleteTask(stray);  // never listed: still marked
  EXPECT_TRUE(stray->isComplete);
  EXPECT_EQ(mgr->taskList.size(), 2u);

  mgr->CompleteTask(listed);  // not switchable: object left alone, nothing announced
  EXPECT_TRUE(listed->object().activeSelf());
  EXPECT_EQ(title->text, "Listed");
  ASSERT_EQ(mgr->taskList.size(), 1u);

  mgr->CompleteTask(sw);
  next->object().setActive(false);
  title->text = "";
  mgr->CompleteTask(sw);  // twice: next task is woken and announced again
  EXPECT_TRUE(next->object().activeSelf());
  EXPECT_EQ(title->text, "Next");
  EXPECT_TRUE(mgr->taskList.empty());
}

}  // namespace
