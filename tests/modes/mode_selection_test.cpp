// The mode panel of the menu scene: the toggles show the stored choice, clicks choose one per
// group, and only closing the dialogue through OK stores it.
#include <string>

#include "game/frontend/ModeSelection.h"
#include "platform/ui/controls.h"
#include "tests/game/fixture.h"

using pf::Prefs;

namespace {

const std::string kCard = "/Canvas/Mode Selection/Dialogue/Card/";

struct ModePanel : GameFixture {
  ModeSelection* open() {
    EXPECT_TRUE(engine.openScene("Selection"));
    frames(2);
    EXPECT_TRUE(engine.scriptClick("/Canvas/Main Menu/Modes"));
    frames(2);
    pf::SceneObject* panel = engine.find("/Canvas/Mode Selection");
    return panel ? panel->get<ModeSelection>() : nullptr;
  }
  void click(const std::string& path) {
    ASSERT_TRUE(engine.scriptClick(kCard + path)) << path;
    frames(1);
  }
  bool on(const std::string& t) { return engine.find(kCard + t)->get<pf::Toggle>()->isOn; }
  std::string lit(const std::string& group, std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names)
      if (on(group + "/" + n)) s += (s.empty() ? "" : "+") + std::string(n);
    return s;
  }
  std::string weather() { return lit("Weather", {"Sunny", "Night", "Raining", "Snow"}); }
  std::string difficulty() { return lit("Difficulty", {"Easy", "Medium", "Hard"}); }
  std::string preview() {
    std::string s;
    for (const char* n : {"Sunny", "Night", "Raining", "Snow"})
      if (engine.find(kCard + "Preview/" + n)->activeSelf())
        s += (s.empty() ? "" : "+") + std::string(n);
    return s;
  }
};

TEST_F(ModePanel, FreshStoreLightsEasyAndSunnyAndOkStoresThem) {
  ASSERT_TRUE(open());
  EXPECT_EQ(difficulty(), "Easy");
  EXPECT_EQ(weather(), "Sunny");
  EXPECT_EQ(preview(), "Sunny");
  EXPECT_FALSE(Prefs::hasKey("Weather"));  // nothing is stored until the dialogue closes
  EXPECT_FALSE(Prefs::hasKey("Difficulty"));
  click("OK");
  EXPECT_EQ(Prefs::getString("Difficulty"), "Easy");
  EXPECT_EQ(Prefs::getString("Weather"), "Sunny");
  EXPECT_TRUE(active("/Canvas/Main Menu"));
}

TEST_F(ModePanel, ClicksChooseOnePerGroupAndReopeningShowsTheStoredChoice) {
  ASSERT_TRUE(open());
  click("Difficulty/Hard");
  click("Weather/Snow");
  EXPECT_EQ(difficulty(), "Hard");
  EXPECT_EQ(weather(), "Snow");
  EXPECT_EQ(preview(), "Snow");
  // Back leaves without storing, and the toggles go back to what is stored (here nothing: the
  // first choices), so reopening never shows a choice that is not the player's.
  click("Back");
  EXPECT_FALSE(Prefs::hasKey("Weather"));
  ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Modes"));
  frames(2);
  EXPECT_EQ(weather(), "Sunny");
  EXPECT_EQ(difficulty(), "Easy");
  EXPECT_EQ(preview(), "Sunny");
  Prefs::setString("Weather", "Raining");
  click("Weather/Snow");
  click("Back");
  ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Modes"));
  frames(2);
  EXPECT_EQ(weather(), "Raining");
  click("Difficulty/Hard");
  click("Weather/Snow");
  click("OK");
  EXPECT_EQ(Prefs::getString("Difficulty"), "Hard");
  EXPECT_EQ(Prefs::getString("Weather"), "Snow");
  // A new load of the menus reads the store again.
  ASSERT_TRUE(open());
  EXPECT_EQ(difficulty(), "Hard");
  EXPECT_EQ(weather(), "Snow");
  EXPECT_EQ(preview(), "Snow");
  click("Weather/Night");
  EXPECT_EQ(weather(), "Night");
  EXPECT_EQ(preview(), "Night");
}

TEST_F(ModePanel, StoredValuesMatchExactlyAndTheFirstLitToggleWins) {
  Prefs::setString("Weather", "snow");  // another letter case
  Prefs::setString("Difficulty", "Medium");
  ModeSelection* m = open();
  ASSERT_TRUE(m);
  EXPECT_EQ(weather(), "");
  EXPECT_EQ(difficulty(), "Medium");
  m->HideModeSelectionDialogue();
  EXPECT_EQ(Prefs::getString("Weather"), "snow");  // none lit: nothing stored
  EXPECT_EQ(Prefs::getString("Difficulty"), "Medium");
  EXPECT_FALSE(active("/Canvas/Mode Selection/Dialogue"));
  // Two lit at once (set behind the toggle groups' back): the earlier one in panel order wins.
  m->nightModeToggle->isOn = true;
  m->snowModeToggle->isOn = true;
  m->mediumToggle->isOn = true;
  m->easyToggle->isOn = false;
  m->hardToggle->isOn = true;
  m->HideModeSelectionDialogue();
  EXPECT_EQ(Prefs::getString("Weather"), "Night");
  EXPECT_EQ(Prefs::getString("Difficulty"), "Medium");
}

}  // namespace
