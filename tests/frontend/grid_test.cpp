// The level grid: pages of buttons built from the play scene's level list, locks from
// "UnlockedLevels", the page of the selected level, the page arrows and starting a level.
#include <gmock/gmock.h>

#include "fixture.h"
#include "game/frontend/Level.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/LevelsPageController.h"
#include "game/frontend/PageScript.h"
#include "platform/ui/notices.h"
#include "platform/ui/ui_system.h"

#include <fstream>
#include <nlohmann/json.hpp>

using frontend_test::Front;
using pf::Prefs;

namespace {

struct Grid : Front {
  // A play scene of `levels` empty levels and a menu scene holding only the level grid.
  void build(int levels, int perPage = 10) {
    std::string kids;
    for (int i = 1; i <= levels; ++i)
      kids += std::string(i > 1 ? "," : "") + R"({"name": "L)" + std::to_string(i) + "\"}";
    write("scenes/gameplay.json",
          R"({"objects": [{"name": "Levels", "children": [)" + kids + "]}]}");
    write("scenes/selection.json", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Level Selection", "active": false, "components": [{"type": "RectTransform"},
          {"type": "LevelSelection", "selectionManager": "/Manager",
           "levelPageController": "./Pages"}],
         "children": [
          {"template": "LevelPages", "name": "Pages", "levelsOnEachPage": )" +
                                       std::to_string(perPage) + R"(,
           "levelSelection": "/Canvas/Level Selection",
           "nextPageButton": "../Next", "priviousPageButton": "../Previous"},
          {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Button"}]},
          {"name": "Previous", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]}]},
      {"name": "Manager", "components": [{"type": "SelectionManager",
        "levelSelection": "/Canvas/Level Selection"}]}]})");
  }
  void open(int levels, int perPage = 10) {
    build(levels, perPage);
    bootWritten();
    Prefs::setString("State", "LevelSelection");
  }
  void start() {
    ASSERT_TRUE(engine->openScene("Selection"));
    frames(2);
    ls = find("Canvas/Level Selection")->get<LevelSelection>();
    pc = find("Canvas/Level Selection/Pages")->get<LevelsPageController>();
    ASSERT_TRUE(ls && pc);
  }
  std::string button(int level) {
    return "Canvas/Level Selection/Pages/Page " + std::to_string((level - 1) / 10 + 1) + "/Level " +
           std::to_string(level);
  }
  // The page showing, 0-based (-1: none, or more than one).
  int pageShown() {
    int shown = -1, count = 0;
    for (size_t i = 0; i < pc->object().childCount(); ++i)
      if (pc->object().child(i)->activeSelf()) shown = int(i), ++count;
    return count == 1 ? shown : -1;
  }
  bool arrows(bool previous, bool next) {
    return active("Canvas/Level Selection/Previous") == previous &&
           active("Canvas/Level Selection/Next") == next;
  }
  LevelSelection* ls = nullptr;
  LevelsPageController* pc = nullptr;
};

TEST_F(Grid, ButtonsFollowTheLevelsOfPlayAndUnlockUpToTheStoredCount) {
  struct Row {
    const char* name;
    int levels;
    int stored;  // 0: nothing stored (fresh install)
    int unlocked, page;
  };
  const Row rows[] = {
      {"fresh install", 40, 0, 1, 0},
      {"five of forty", 40, 5, 5, 0},
      {"the first of page two", 40, 11, 11, 1},
      {"all forty", 40, 40, 40, 3},
      {"stored zero is read as one", 40, -100, 1, 0},
      {"stored past the grid is read as its size", 40, 99, 40, 3},
      {"a grid of the play scene's twelve", 12, 7, 7, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    open(r.levels);
    if (r.stored) Prefs::setInt("UnlockedLevels", r.stored == -100 ? 0 : r.stored);
    start();
    ASSERT_EQ(int(ls->Levels.size()), r.levels);
    EXPECT_EQ(pc->numberOfPages, (r.levels + 9) / 10);
    for (int i = 0; i < r.levels; ++i) {
      pf::SceneObject* b = ls->Levels[size_t(i)].get();
      ASSERT_TRUE(b);
      EXPECT_EQ(b->name(), "Level " + std::to_string(i + 1));
      EXPECT_EQ(b->get<Level>()->levelNo, i + 1);
      EXPECT_EQ(b->get<Level>()->Locked, i >= r.unlocked) << i;
    }
    EXPECT_EQ(ls->UnlockedLevels, r.unlocked);
    EXPECT_EQ(ls->SelectedLevel, r.unlocked);  // the highest unlocked level starts selected
    EXPECT_EQ(pageShown(), r.page);
    // Badges on the page showing: numbered, and on exactly the locked buttons.
    for (int no = r.page * 10 + 1; no <= std::min(r.levels, r.page * 10 + 10); ++no) {
      EXPECT_EQ(active(button(no) + "/Lock"), no > r.unlocked) << no;
      EXPECT_EQ(find(button(no) + "/Number")->get<pf::Text>()->text, std::to_string(no));
    }
    // The store keeps what it held; only the value used is clamped.
    if (r.stored) EXPECT_EQ(Prefs::getInt("UnlockedLevels", 0), r.stored == -100 ? 0 : r.stored);
  }
}

TEST_F(Grid, ReturnOnPressStartsTheSelectedLevelALockedTouchOnlySelects) {
  open(40);
  Prefs::setInt("UnlockedLevels", 5);
  Prefs::setInt("Level", 2);
  start();
  // A locked touch selects (and would change the page) but starts nothing; Return then does
  // nothing.
  click(button(7));
  EXPECT_EQ(ls->SelectedLevel, 7);
  key(pf::Key::Return, true);
  key(pf::Key::Return, false);
  frames(1);
  EXPECT_EQ(engine->scene().name(), "Selection");
  EXPECT_EQ(Prefs::getInt("Level", 0), 2);
  // Touching locked 23 (on page three, shown by the arrows) selects it and keeps its page.
  pc->NextPage();
  pc->NextPage();
  click(button(23));
  EXPECT_EQ(pageShown(), 2);
  // An unlocked touch starts at once.
  pc->PreviousPage();
  pc->PreviousPage();
  click(button(3));
  frames(1);
  EXPECT_EQ(Prefs::getInt("Level", 0), 3);
  EXPECT_EQ(engine->scene().name(), "Game Play");
}

TEST_F(Grid, ReturnActsOnTheKeyPress) {
  open(40);
  Prefs::setInt("UnlockedLevels", 5);
  start();
  engine->input().queueKey(pf::Key::Return, true);
  frames(2);
  EXPECT_EQ(Prefs::getInt("Level", 0), 5);
  EXPECT_EQ(engine->scene().name(), "Game Play");
}

TEST_F(Grid, PageArrowsAtTheEndsAndInBetween) {
  open(40);
  start();
  EXPECT_TRUE(arrows(false, true));
  click("Canvas/Level Selection/Next");
  EXPECT_EQ(pageShown(), 1);
  EXPECT_TRUE(arrows(true, true));
  click("Canvas/Level Selection/Next");
  click("Canvas/Level Selection/Next");
  EXPECT_EQ(pageShown(), 3);
  EXPECT_TRUE(arrows(true, false));
  pc->NextPage();  // on the last page: nothing
  EXPECT_EQ(pc->selectedPageIndex, 3);
  for (int i = 0; i < 3; ++i) click("Canvas/Level Selection/Previous");
  EXPECT_EQ(pageShown(), 0);
  EXPECT_TRUE(arrows(false, true));
  pc->PreviousPage();  // on the first page: nothing
  EXPECT_EQ(pc->selectedPageIndex, 0);
  // A level that ends a page belongs to that page.
  pf::Log::clear();
  ls->Select(ls->Levels[9]->get<Level>());
  EXPECT_THAT(pf::Log::lines().size(), 2u);
  EXPECT_TRUE(pf::Log::contains("Page Selection Index = 1"));
  EXPECT_TRUE(pf::Log::contains(" Remainder Index = 0"));
  EXPECT_EQ(pageShown(), 0);
  ls->Select(ls->Levels[39]->get<Level>());
  EXPECT_EQ(pageShown(), 3);
  ls->Select(ls->Levels[10]->get<Level>());
  EXPECT_EQ(pageShown(), 1);
}

TEST_F(Grid, ASinglePageKeepsThePreviousArrowAndHidesTheNext) {
  open(5);
  start();
  EXPECT_EQ(pc->numberOfPages, 1);
  EXPECT_TRUE(arrows(true, false));
  click("Canvas/Level Selection/Previous");
  EXPECT_EQ(pageShown(), 0);
  EXPECT_TRUE(arrows(true, false));
}

TEST_F(Grid, PageIndexesOutsideThePagesAreClampedAndNoPagesIsNothing) {
  open(40);
  start();
  pc->SelectLevel(0);  // q 0, r 0 would be page -1
  EXPECT_EQ(pageShown(), 0);
  pc->SelectLevel(95);  // beyond the last page
  EXPECT_EQ(pageShown(), 3);
  EXPECT_EQ(pc->selectedPageIndex, 3);
  pc->levelsOnEachPage = 0;  // would divide by zero: no change, no log
  pf::Log::clear();
  pc->SelectLevel(5);
  EXPECT_EQ(pageShown(), 3);
  EXPECT_TRUE(pf::Log::lines().empty());

  // A controller with no pages and a panel with no buttons: every operation is harmless.
  pf::SceneObject* empty = engine->createObject("Empty Pages");
  auto* bare = empty->addBehaviour<LevelsPageController>();
  auto* panel = engine->createObject("Empty Panel")->addBehaviour<LevelSelection>();
  bare->levelSelection = panel;
  panel->levelPageController = bare;
  bare->PopulatePages();
  bare->PopulateLevels();
  bare->SelectLevel(3);
  bare->SelectPage(0);
  bare->NextPage();
  bare->PreviousPage();
  bare->UpdateUI();
  frames(2);  // the panel's start hook with an empty level list
  EXPECT_TRUE(panel->Levels.empty());
  EXPECT_EQ(bare->numberOfPages, 0);
  panel->Next();
  EXPECT_EQ(engine->scene().name(), "Selection");

  // The plain page flipper, with no pages and with three.
  auto* flip = engine->createObject("Flip")->addBehaviour<PageScript>();
  pf::SceneObject* parent = engine->createObject("Flip Pages");
  flip->PageParent = parent;
  flip->leftButton = engine->createObject("Left");
  flip->rightButton = engine->createObject("Right");
  frames(1);
  EXPECT_FALSE(flip->leftButton->activeSelf());
  EXPECT_FALSE(flip->rightButton->activeSelf());
  flip->RightArrowButton();
  flip->LeftArrowButton();
  EXPECT_EQ(flip->selectedPage, 0);
  for (int i = 0; i < 3; ++i) parent->createChild("Page");
  flip->onStart();
  flip->RightArrowButton();
  EXPECT_TRUE(flip->leftButton->activeSelf() && flip->rightButton->activeSelf());
  flip->RightArrowButton();
  flip->RightArrowButton();
  EXPECT_EQ(flip->selectedPage, 2);
  EXPECT_TRUE(parent->child(2)->activeSelf() && !parent->child(1)->activeSelf());
  EXPECT_FALSE(flip->rightButton->activeSelf());
}

}  // namespace

namespace {

// The shipped menu: one button per level of the shipped play scene, whatever their number.
TEST_F(Front, TheShippedGridHasAButtonForEveryLevelOfPlay) {
  bootShipped();
  Prefs::setString("State", "LevelSelection");
  ASSERT_TRUE(engine->openScene("Selection"));
  frames(2);
  auto* ls = find("Canvas/Level Selection")->get<LevelSelection>();
  ASSERT_TRUE(ls && ls->started());
  size_t buttons = ls->Levels.size();
  ASSERT_TRUE(engine->openScene("Game Play"));
  pf::SceneObject* levels = find("Levels");
  ASSERT_TRUE(levels);
  EXPECT_EQ(buttons, levels->childCount());
  EXPECT_GE(buttons, 5u);
}

// A level file that does not load (here one that is not JSON, one with a value of the wrong type)
// stays a button of the grid; choosing it says so and comes back to the grid, and the other
// levels still play.
TEST_F(Front, ABrokenLevelSaysSoAndGoesBackToTheGrid) {
  namespace fs = std::filesystem;
  fs::path content = root / "shipped";
  fs::copy(PC_SOURCE_DIR "/content", content, fs::copy_options::recursive);
  std::ofstream(content / "levels" / "level02.json") << R"({"template": "Level", "levelNo": 2,)";
  {
    std::ifstream in(content / "levels" / "level03.json");
    nlohmann::json j = nlohmann::json::parse(in);
    j["time"] = "90";
    std::ofstream(content / "levels" / "level03.json") << j.dump();
  }
  boot(content.string());
  Prefs::setString("State", "LevelSelection");
  Prefs::setInt("UnlockedLevels", 4);
  for (int level : {2, 3}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(engine->openScene("Selection"));
    frames(2);
    click("Canvas/Level Selection/Pages/Page 1/Level " + std::to_string(level));
    for (int i = 0; i < 600 && engine->scene().name() != "Game Play"; ++i) frames(1);
    ASSERT_EQ(engine->scene().name(), "Game Play");
    for (int i = 0; i < 600 && engine->scene().name() != "Selection"; ++i) frames(1);
    ASSERT_EQ(engine->scene().name(), "Selection");
    frames(2);
    EXPECT_TRUE(active("Canvas/Level Selection"));
    pf::Notices* notices = engine->system<pf::Notices>();
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->toastText(), "Level " + std::to_string(level) + " could not be loaded");
    EXPECT_TRUE(active("/Notices/Toast"));
    frames(4 * 60);  // the notice goes after a few seconds
    EXPECT_FALSE(active("/Notices/Toast"));
  }
  // The run remembers the first level it could not use, with its file and path.
  EXPECT_THAT(engine->refusedContent(), ::testing::HasSubstr("levels/level02.json"));
  // Level 1 still plays.
  ASSERT_TRUE(engine->openScene("Selection"));
  frames(2);
  click("Canvas/Level Selection/Pages/Page 1/Level 1");
  for (int i = 0; i < 600 && engine->scene().name() != "Game Play"; ++i) frames(1);
  frames(30);
  EXPECT_EQ(engine->scene().name(), "Game Play");
  EXPECT_TRUE(active("/Levels/Level 1"));
}

}  // namespace

// The shipped grid shows what the player has achieved: stars earned (outlines for the rest), the
// best time, a shade and lock on locked levels, the sky a level keeps, and the page number.
TEST_F(Front, ShippedGridShowsStarsBestTimesLocksSkiesAndThePage) {
  bootShipped();
  Prefs::setString("State", "LevelSelection");
  Prefs::setInt("UnlockedLevels", 12);
  Prefs::setInt("Stars1", 2);
  Prefs::setInt("BestTime1", 13459);
  Prefs::setInt("Stars11", 3);
  Prefs::setInt("BestTime11", 61000);
  Prefs::setInt("Stars13", 9);  // a hand-edited store: a button shows at most three
  ASSERT_TRUE(engine->openScene("Selection"));
  frames(3);
  const std::string pages = "Canvas/Level Selection/Pages/";
  auto tile = [&](int no) {
    return pages + "Page " + std::to_string((no - 1) / 10 + 1) + "/Level " + std::to_string(no);
  };
  auto stars = [&](int no) {
    std::string lit;
    for (int i = 1; i <= 3; ++i) {
      auto* img = find(tile(no) + "/Stars/Star " + std::to_string(i))->get<pf::Image>();
      lit += img->sprite == "Star" ? '*' : img->sprite == "StarOutline" ? '.' : '?';
    }
    return lit;
  };
  auto text = [&](const std::string& path) { return find(path)->get<pf::Text>()->text; };
  // Page 2 holds the level selected at start (12), so it shows first.
  EXPECT_EQ(text("Canvas/Level Selection/Page Number"), "Page 2 / 4");
  click("Canvas/Level Selection/Previous Page");
  EXPECT_EQ(text("Canvas/Level Selection/Page Number"), "Page 1 / 4");

  struct Row {
    int no;
    const char* stars;
    const char* time;
    bool shaded;
    bool sky;
  };
  const Row rows[] = {
      {1, "**.", "0:13.4", false, false},  {2, "...", "", false, false},
      {11, "***", "1:01.0", false, false}, {13, "***", "", true, false},
      {21, "...", "", true, true},         {22, "...", "", true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.no);
    EXPECT_EQ(stars(r.no), r.stars);
    EXPECT_EQ(text(tile(r.no) + "/Best Time"), r.time);
    EXPECT_EQ(find(tile(r.no) + "/Shade")->activeSelf(), r.shaded);
    EXPECT_EQ(find(tile(r.no) + "/Lock")->activeSelf(), r.shaded);
    EXPECT_EQ(find(tile(r.no) + "/Sky") != nullptr, r.sky);
  }
  // Level 21 keeps its night whatever the weather: the word and the moon. Level 13's night and
  // level 22's rain give way to the player's weather, so their buttons say nothing.
  EXPECT_EQ(text(tile(21) + "/Sky"), "NIGHT");
  EXPECT_EQ(text(tile(21) + "/Sky Sign"), "\u263E");
}

// The shipped grid by keys alone: the arrows walk the levels and turn the page at its ends, the
// page keys turn whole pages, Return plays the focused level (a locked one says so and starts
// nothing), and Escape goes back to the garage as the grid's BACK button does.
TEST_F(Front, TheShippedGridByKeys) {
  bootShipped();
  Prefs::setString("State", "LevelSelection");
  Prefs::setInt("UnlockedLevels", 31);
  Prefs::setString("PlayerName", "Ann");
  auto press = [&](pf::Key k) {
    key(k, true);
    key(k, false);
  };
  auto focused = [&]() -> std::string {
    pf::SceneObject* f = engine->system<pf::UiSystem>()->focus();
    return f ? f->path() : "";
  };
  ASSERT_TRUE(engine->openScene("Selection"));
  frames(2);
  auto* ls = find("Canvas/Level Selection")->get<LevelSelection>();
  ASSERT_EQ(ls->SelectedLevel, 31);
  press(pf::Key::PageUp);  // a page back, same place on it
  EXPECT_EQ(focused(), "/Canvas/Level Selection/Pages/Page 3/Level 21");
  press(pf::Key::Left);  // across the page's start: the page turns
  EXPECT_EQ(focused(), "/Canvas/Level Selection/Pages/Page 2/Level 20");
  EXPECT_TRUE(active("Canvas/Level Selection/Pages/Page 2"));
  EXPECT_FALSE(active("Canvas/Level Selection/Pages/Page 3"));
  press(pf::Key::Right);
  press(pf::Key::PageDown);
  EXPECT_EQ(focused(), "/Canvas/Level Selection/Pages/Page 4/Level 31");
  press(pf::Key::Right);  // level 32 is locked: Return says so and stays
  press(pf::Key::Return);
  EXPECT_EQ(engine->scene().name(), "Selection");
  EXPECT_NE(engine->system<pf::Notices>()->toastText().find("locked"), std::string::npos);
  press(pf::Key::Left);
  press(pf::Key::Return);  // level 31
  EXPECT_EQ(Prefs::getInt("Level", 0), 31);

  // Return with no move plays the selected level, as before; Escape is the BACK button.
  Prefs::setInt("Level", 0);
  ASSERT_TRUE(engine->openScene("Selection"));
  frames(2);
  press(pf::Key::Escape);
  frames(30);
  EXPECT_TRUE(active("Canvas/Vehicle Selection"));
  EXPECT_FALSE(active("Canvas/Exit Dialogue"));
  EXPECT_EQ(Prefs::getInt("Level", 0), 0);
}
