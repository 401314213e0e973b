// Tasks: the announcement pop-up's timing and the hand-over along a chain of switchable tasks.
#include "fixture.h"
#include "platform/ui/controls.h"
#include "play/Task.h"
#include "play/TaskDialogue.h"
#include "play/TaskManager.h"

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
  // Samples the panel once per frame for `seconds`; returns the visible time in frames.
  int visibleFrames(double seconds) {
    int n = 0;
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
      engine.step(kDt);
      n += panel->activeSelf();
    }
    return n;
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
  EXPECT_NEAR(visibleFrames(6) / 60.0, 4.0, 2.0 / 60);  // shown from 1 s to 5 s

  mgr->CompleteTask(a);
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_TRUE(b->object().activeSelf());
  EXPECT_TRUE(a->isComplete);
  EXPECT_EQ(title->text, "B");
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
  int visible = visibleFrames(6);
  EXPECT_NEAR(visible / 60.0, 2.0, 2.0 / 60);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Tasks, EmptyTextsStillShowThePanelAndEmptyListAnnouncesNothing) {
  auto* mgr = obj("Tasks")->addBehaviour<TaskManager>();
  mgr->taskDialogue = dialogue;
  EXPECT_EQ(visibleFrames(6), 0);

  Task* blank = task("");
  blank->taskDescription = "";
  title->text = "old";
  mgr->ShowTask(blank);
  EXPECT_EQ(title->text, "");
  EXPECT_NEAR(visibleFrames(6) / 60.0, 4.0, 2.0 / 60);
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
