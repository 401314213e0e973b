// The toggles and cyclers: presses to what is shown, as tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "game/ui/ChangeImageOnClick.h"
#include "game/ui/ChangeObjects.h"
#include "game/ui/ToggleButton.h"
#include "game/ui/ToggleButtons.h"
#include "game/ui/ToggleObjects.h"
#include "game/ui/iButton.h"

namespace {

// Presses picture cyclers, object cyclers, set togglers and a two-state button by calling their
// methods directly, then reads back the sprite name or the active flags. The fixture gives each of
// its tests a new engine, which creates the objects and behaviours used; the helpers hand out
// pointers to them. Most cases sit in row tables, with the row's name traced so that a failure
// tells which one broke. The last test does without the fixture: it writes small scene files to a
// temporary folder and checks what the loader says about bad start indexes.
struct Toggles : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  void SetUp() override { pf::Log::setEcho(false); }
  // No row lists a picture called Start, so a sprite that still reads Start proves nothing was
  // assigned.
  pf::SceneObject* imageObject(const char* sprite = "Start") {
    auto* o = engine.createObject("Image");
    o->addBehaviour<pf::Image>()->sprite = sprite;
    return o;
  }
  std::string sprite(pf::SceneObject* o) { return o->get<pf::Image>()->sprite; }
  // Repeated calls in one test use the names O0, O1 and so on again, so reach these objects
  // through the returned list and not by name.
  ObjectList objects(int n, bool active = true) {
    ObjectList l;
    for (int i = 0; i < n; ++i) {
      auto* o = engine.createObject("O" + std::to_string(i));
      o->setActive(active);
      l.push_back(o);
    }
    return l;
  }
  static std::string shown(const ObjectList& l) {
    std::string s;
    for (auto& o : l) s += o->activeSelf() ? '1' : '0';
    return s;
  }
};

}  // namespace

TEST_F(Toggles, ImageCyclersStepAndWrap) {
  struct Row {
    const char* name;
    std::vector<std::string> images;
    int start;
    // Must not exceed the length of expected, which the loop indexes without a check.
    int presses;
    std::vector<std::string> expected;  // sprite after each press
  };
  // The index steps before the picture is shown: from 0 the first press gives b, not a. A step
  // past the end goes back to 0, so a start of 2 or of 7 shows a on the first press.
  const std::vector<Row> rows = {
      {"three pictures from 0", {"a", "b", "c"}, 0, 4, {"b", "c", "a", "b"}},
      {"one picture stays", {"a"}, 0, 2, {"a", "a"}},
      {"start at the last index wraps at once", {"a", "b", "c"}, 2, 2, {"a", "b"}},
      {"start beyond the end wraps instead of reading past it", {"a", "b", "c"}, 7, 2, {"a", "b"}},
      {"empty list changes nothing", {}, 0, 2, {"Start", "Start"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* o1 = imageObject();
    auto* tb = o1->addBehaviour<ToggleButton>();
    tb->toggleImages = r.images;
    tb->ToggleCount = r.start;
    auto* o2 = imageObject();
    auto* ci = o2->addBehaviour<ChangeImageOnClick>();
    ci->Images = r.images;
    ci->selectedImage = r.start;
    for (int i = 0; i < r.presses; ++i) {
      tb->ToggleImage();
      ci->ChangeImage();
      EXPECT_EQ(sprite(o1), r.expected[i]) << "ToggleButton press " << i + 1;
      EXPECT_EQ(sprite(o2), r.expected[i]) << "ChangeImageOnClick press " << i + 1;
    }
  }
}

TEST_F(Toggles, ChangeImageOnClickBackToTheFirst) {
  auto* o = imageObject();
  auto* ci = o->addBehaviour<ChangeImageOnClick>();
  ci->Images = {"a", "b", "c"};
  ci->ChangeImage();
  ci->ChangeImage();
  // Two presses have moved the index to 2 and the picture to c, so this has to change both. The
  // press after it tells the index was reset too: left at 2 it would wrap to a instead of showing
  // b.
  ci->setDefaultImage();
  EXPECT_EQ(ci->selectedImage, 0);
  EXPECT_EQ(sprite(o), "a");
  ci->ChangeImage();
  EXPECT_EQ(sprite(o), "b");
  auto* empty = imageObject()->addBehaviour<ChangeImageOnClick>();
  empty->setDefaultImage();  // nothing to show, no crash
  EXPECT_EQ(sprite(&empty->object()), "Start");
}

TEST_F(Toggles, ChangeObjectsShowsOneAtATime) {
  struct Row {
    const char* name;
    int count;
    int start;
    std::vector<std::string> expected;  // which objects are active after each press
  };
  // The objects start active, so the first press must hide the others as well as show its own: 111
  // becomes 010. The length of expected sets the number of presses.
  const std::vector<Row> rows = {
      {"three from 0", 3, 0, {"010", "001", "100", "010"}},
      {"one object stays shown", 1, 0, {"1", "1"}},
      {"start beyond the end lands on the first", 3, 9, {"100", "010"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* co = engine.createObject("Cycler")->addBehaviour<ChangeObjects>();
    co->Objects = objects(r.count);
    co->selectedObject = r.start;
    for (size_t i = 0; i < r.expected.size(); ++i) {
      co->ChangeObject();
      EXPECT_EQ(shown(co->Objects), r.expected[i]) << "press " << i + 1;
    }
  }
  auto* none = engine.createObject("Empty")->addBehaviour<ChangeObjects>();
  none->ChangeObject();
  EXPECT_EQ(none->selectedObject, 0);
}

TEST_F(Toggles, SetsShowAllButOneOrOnlyOne) {
  ObjectList set = objects(3);
  pf::SceneObject* outsider = engine.createObject("Outsider");
  outsider->setActive(false);
  auto* to = engine.createObject("TO")->addBehaviour<ToggleObjects>();
  to->Objects = set;
  auto* tbs = engine.createObject("TB")->addBehaviour<ToggleButtons>();
  tbs->Buttons = set;

  struct Row {
    const char* name;
    std::function<void()> act;
    // Digits as shown() writes them; inside the lambdas below, set means the list of objects
    // instead.
    std::string set;
    bool outsiderShown;
  };
  // Both behaviours hold the same three objects, so the rows are one sequence and their order
  // matters. The outsider starts hidden, is shown by the third row and is in neither list, so it
  // must stay shown through the rows after that, setArrayFalse included.
  const std::vector<Row> rows = {
      {"ToggleOn one of the set", [&] { to->ToggleOn(set[1].get()); }, "010", false},
      {"ToggleOff one of the set", [&] { to->ToggleOff(set[2].get()); }, "110", false},
      {"ToggleOn an outsider hides the whole set", [&] { to->ToggleOn(outsider); }, "000", true},
      {"Toggle the pressed button: the others show", [&] { tbs->Toggle(set[0].get()); }, "011",
       true},
      {"Toggle with no button shows all", [&] { tbs->Toggle(nullptr); }, "111", true},
      {"setArrayFalse", [&] { to->setArrayFalse(set); }, "000", true},
      {"setArrayTrue", [&] { tbs->setArrayTrue(set); }, "111", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.act();
    EXPECT_EQ(shown(set), r.set);
    EXPECT_EQ(outsider->activeSelf(), r.outsiderShown);
  }
}

TEST_F(Toggles, IButtonShowsItsStateAndNothingBeforeTheFirstCall) {
  auto* o = imageObject("Authored");
  auto* b = o->addBehaviour<iButton>();
  b->OnImage = "SoundOn";
  b->OffImage = "SoundOff";
  engine.step(1.0 / 60);
  EXPECT_EQ(sprite(o), "Authored");
  EXPECT_EQ(b->state, "");
  b->SetOffState();
  EXPECT_EQ(sprite(o), "SoundOff");
  EXPECT_EQ(b->state, "Off");
  b->SetOnState();
  // The second call must leave the state at On, which shows that the method sets a state and does
  // not flip it.
  b->SetOnState();
  EXPECT_EQ(sprite(o), "SoundOn");
  EXPECT_EQ(b->state, "On");
}

TEST(TogglesLoad, NegativeStartIndexesAreLoadErrors) {
  namespace fs = std::filesystem;
  pf::Log::setEcho(false);
  fs::path dir = fs::temp_directory_path() / ("pc-toggles-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Row {
    std::string component;
    const char* error;  // "" = loads
  };
  // Only a start below 0 or of the wrong type is refused. An index of 5 with two images loads,
  // since the cyclers wrap a start beyond the end.
  const std::vector<Row> rows = {
      {R"({"type": "ToggleButton", "toggleImages": ["a"], "ToggleCount": -1})",
       "/objects/0/components/0/ToggleCount: must be at least 0, got -1"},
      {R"({"type": "ChangeImageOnClick", "Images": ["a"], "selectedImage": -3})",
       "/objects/0/components/0/selectedImage: must be at least 0, got -3"},
      {R"({"type": "ChangeObjects", "selectedObject": -1})",
       "/objects/0/components/0/selectedObject: must be at least 0, got -1"},
      {R"({"type": "ToggleButton", "ToggleCount": "1"})", "expected a whole number"},
      {R"({"type": "ToggleButton", "toggleImages": ["a", "b"], "ToggleCount": 5})", ""},
      {R"({"type": "ChangeObjects", "selectedObject": 0})", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.component);
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the validator opens it. Each row overwrites the last one's file.
    std::ofstream(dir / "t.json") << R"({"objects": [{"name": "A", "components": [)" << r.component
                                  << "]}]}";
    auto errors = pf::validateSceneFile("T", "t.json", dir.string());
    if (!*r.error) {
      // The message after << is evaluated only on failure, when there is a first error to print.
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("t.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(r.error), std::string::npos) << errors[0];
  }
  fs::remove_all(dir);
}
