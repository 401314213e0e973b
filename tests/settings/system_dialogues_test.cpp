// The quit prompts and the back key on each screen, the rate-us and help prompts, and the player's
// name, in the shipped scenes.
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "game/frontend/PlayerName.h"
#include "platform/ui/controls.h"
#include "game/settings/ExitDialogue.h"
#include "tests/game/fixture.h"

using pf::Prefs;

namespace {

// kName is built from kMainMenu at start-up, so it has to stay below it.
const std::string kMainMenu = "/Canvas/Main Menu";
const std::string kExit = "/Canvas/Exit Dialogue";
const std::string kRate = "/Canvas/Rate Us/Panel";
const std::string kName = kMainMenu + "/Name Entry";

// Starts each test as a returning player and drives the shipped scenes by clicks, by raw key
// events or by calling an operation by name. Tests that need a first-run state remove the stored
// value again before they open a scene, because the prompts are decided while the scene starts.
struct SystemDialogues : GameFixture {
  void SetUp() override {
    // The base goes first, so the values below are written after whatever it does to the store.
    GameFixture::SetUp();
    // A returning player: no first-run prompts in the way.
    Prefs::setString("Controls", "Steering");
    Prefs::setInt("ShowSettingDialogue", 1);
    Prefs::setString("PlayerName", "Ann");
  }
  // Calls an operation of the selection manager by its name, which reaches a screen without
  // clicking through the ones before it.
  void show(const char* op) {
    pf::BoundEvent::invoke({engine.find("/Selection Manager"), "", op, pf::Arg{}});
    frames(1);
  }
  // Sends one edge of the key and runs one frame, so the press and the release fall in different
  // frames and can be checked apart.
  void press(bool down) {
    engine.input().queueKey(pf::Key::Escape, down);
    frames(1);
  }
  void click(const std::string& path) { ASSERT_TRUE(engine.scriptClick(path)) << path; }
};

}  // namespace

TEST_F(SystemDialogues, BackKeyOnEachScreen) {
  struct Row {
    const char* screen;
    const char* show;  // SelectionManager operation, or "" for the main menu
    // The two edges are listed separately because the main menu opens its prompt on the release.
    // If another screen goes back on the press, the release of that same key lands on the main
    // menu, and it must not open the prompt there.
    bool downOpens, releaseOpens;
    const char* activeAfter;  // the screen shown after the release
  };
  const Row rows[] = {
      {"main menu: the prompt opens on release", "", false, true, "Main Menu"},
      {"garage: back to the main menu, no prompt", "ShowVehicleSelection", false, false,
       "Main Menu"},
      // Escape goes back from the grid as its BACK button does (a keyboard player could not
      // leave it), and it closes the modes panel over the menu instead of opening the prompt.
      {"level grid: back to the garage", "ShowLevelSelection", false, false, "Vehicle Selection"},
      {"modes: closes, no prompt", "ShowModeSelection", false, false, "Main Menu"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.screen);
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(2);
    if (*r.show) show(r.show);
    press(true);
    EXPECT_EQ(active(kExit), r.downOpens);
    press(false);
    EXPECT_EQ(active(kExit), r.releaseOpens);
    // Extra frames catch a prompt that would open late, after the release was already handled.
    frames(2);
    EXPECT_EQ(active(kExit), r.releaseOpens) << "and nothing more opens on the next frames";
    EXPECT_TRUE(active(std::string("/Canvas/") + r.activeAfter));
  }
}

TEST_F(SystemDialogues, EscapeThatClosesTheStoreOpensNoQuitPrompt) {
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  click(kMainMenu + "/Store");
  frames(12);
  ASSERT_TRUE(active("/Canvas/Store"));
  // The same hazard as on the other screens: the press closes the store, and its release must not
  // count as a fresh one for the menu beneath.
  press(true);
  press(false);
  frames(12);
  EXPECT_FALSE(active("/Canvas/Store"));
  EXPECT_FALSE(active(kExit));
  press(true);
  press(false);
  EXPECT_TRUE(active(kExit)) << "the next press is the main menu's again";
}

TEST_F(SystemDialogues, StayClosesTheQuitPromptAndQuitEndsTheRun) {
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  // The component sits on the main menu, while the panel it opens is a separate object under the
  // canvas.
  auto* ed = engine.find(kMainMenu)->get<ExitDialogue>();
  ed->ShowExitDialogue();
  ed->ShowExitDialogue();  // already open: no change
  EXPECT_TRUE(active(kExit));
  click(kExit + "/Card/No");
  EXPECT_FALSE(active(kExit));
  EXPECT_FALSE(engine.quitRequested());
  ed->ShowExitDialogue();
  click(kExit + "/Card/Yes");
  // Yes only raises a request that the run loop acts on, so the test can go on and read it.
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_TRUE(pf::Log::contains("Quit"));
}

// Uses its own engine over a real directory instead of the fixture, because it has to show that
// the preferences reach the disk.
TEST(SystemDialoguesRun, QuittingEndsAScriptedRunWithTheDataOnDisk) {
  pf::Log::setEcho(false);
  // The process id keeps test runs at the same time out of each other's directory. The removal
  // that follows clears what an earlier run with the same id may have left.
  auto dir = std::filesystem::temp_directory_path() / ("pc-quit-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    // The engine lives in this inner block only, so it is gone before the store is opened again
    // below and the values read there come from the files.
    pf::Engine engine{pf::EngineOptions{PC_SOURCE_DIR "/content", dir.string(), false}};
    pc::setupGame(engine);
    nlohmann::json script;
    // parseScript returns its error as text, so an empty string means the script was accepted.
    ASSERT_EQ(pc::parseScript(R"({"scene": "Selection", "frames": 600, "events": [
        {"at": 0, "prefs": {"Controls": "Tilt", "ShowSettingDialogue": 1, "PlayerName": "Zoë"}},
        {"at": 0.2, "key": "Escape", "down": true},
        {"at": 0.25, "key": "Escape", "down": false},
        {"at": 0.5, "click": "/Canvas/Exit Dialogue/Card/Yes"}]})",
                              script),
              "");
    ASSERT_TRUE(engine.openScene("Selection"));
    pc::RunResult r = pc::runScript(engine, script);
    EXPECT_TRUE(r.ok) << r.error;
    // The script asks for 600 frames but clicks Yes at 0.5, so a run that ignored the quit would
    // go far past this bound.
    EXPECT_LT(r.frames, 60u) << "the run ended at the quit, not at its last frame";
  }
  pf::Prefs::open(dir.string());
  EXPECT_EQ(pf::Prefs::getString("PlayerName"), "Zoë");
  EXPECT_EQ(pf::Prefs::getString("Controls"), "Tilt");
  // Moves the store off the directory before that is deleted, so later tests in this process don't
  // keep using it.
  pf::Prefs::openInMemory();
  std::filesystem::remove_all(dir);
}

TEST_F(SystemDialogues, RateAndHelpPromptsFollowTheStoredLevel) {
  struct Row {
    int level;  // -1: absent
    int rateUs;
    bool rate, help;
  };
  // Help belongs to level 1 alone. The rating prompt starts at level 4: 3 stays quiet, 4 and 9
  // ask, and 4 with RateUs at 1 is quiet again because the player has already rated.
  const Row rows[] = {{-1, 0, false, false}, {1, 0, false, true}, {3, 0, false, false},
                      {4, 0, true, false},   {9, 0, true, false}, {4, 1, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE("Level " + std::to_string(r.level) + ", RateUs " + std::to_string(r.rateUs));
    if (r.level < 0)
      Prefs::deleteKey("Level");
    else
      Prefs::setInt("Level", r.level);
    Prefs::setInt("RateUs", r.rateUs);
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(1);
    EXPECT_EQ(active(kRate), r.rate);
    // The same stored values serve both scenes: the rating prompt belongs to the selection scene
    // and the help to the level.
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(1);
    EXPECT_EQ(active("/Canvas/Help/Panel"), r.help);
  }
}

TEST_F(SystemDialogues, RateUsButtonsAndLinks) {
  std::vector<std::string> opened;
  // Collects the addresses in a list, so the test can see which ones get this far without a
  // browser opening.
  engine.linkOpener = [&](const std::string& url) { opened.push_back(url); };
  // Level 5 is past the point where the rating prompt begins, and no RateUs value is stored yet.
  Prefs::setInt("Level", 5);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(1);
  ASSERT_TRUE(active(kRate));
  click(kRate + "/Card/Not Now");
  EXPECT_FALSE(active(kRate));
  EXPECT_FALSE(Prefs::hasKey("RateUs")) << "not now writes nothing";

  ASSERT_TRUE(engine.openScene("Selection"));
  frames(1);
  ASSERT_TRUE(active(kRate)) << "asked again at the next start";
  // The order of these three clicks fixes the positions checked below: privacy is link 0, more
  // games link 1 and rate link 2.
  click(kRate + "/Card/Privacy");
  click(kRate + "/Card/More Games");
  click(kRate + "/Card/Rate");
  EXPECT_TRUE(active(kRate)) << "rating leaves the panel open";
  // This stored 1 is what keeps the prompt away at the next start; Not Now leaves the key absent,
  // so the question returns.
  EXPECT_EQ(Prefs::getInt("RateUs", 0), 1);
  const auto& links = engine.openedLinks();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[2], "market://details?id=com.parkingchallenge.game");
  EXPECT_TRUE(pf::Log::contains("Open link: market://details?id=com.parkingchallenge.game"));
  // Only the web link reaches the desktop's opener; the store links are logged.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], links[0]);
  EXPECT_TRUE(links[0].starts_with("https://"));

  ASSERT_TRUE(engine.openScene("Selection"));
  frames(1);
  EXPECT_FALSE(active(kRate)) << "never again by itself";
}

TEST_F(SystemDialogues, HelpPanelClosesWithItsButton) {
  Prefs::setInt("Level", 1);
  ASSERT_TRUE(engine.openScene("Game Play"));
  frames(1);
  ASSERT_TRUE(active("/Canvas/Help/Panel"));
  // A long wait, to show that no timer closes the panel.
  frames(120);
  EXPECT_TRUE(active("/Canvas/Help/Panel")) << "it never closes by itself";
  click("/Canvas/Help/Panel/Card/Got It");
  frames(12);
  EXPECT_FALSE(active("/Canvas/Help/Panel"));
}

// --- the player's name

TEST_F(SystemDialogues, NameEntryStoresWhatWasTypedAndTheNextStartShowsIt) {
  const std::string longName(300, 'x');
  // The limit counts characters, not bytes: the non-ASCII name has 15 characters in 24 bytes and
  // must survive whole. Stored and shown can differ: 300 letters are stored as 20, and the header
  // shows 18 of them and an ellipsis; three blanks are stored as typed but shown as Rover.
  struct Row {
    const char* name;
    std::string typed, stored, shown;
  };
  // At most 20 characters; an empty or blank name shows the default, and the entry asks once.
  const Row rows[] = {{"non-ASCII", "Zoë Łukasz 中文 😀", "Zoë Łukasz 中文 😀", "Zoë Łukasz 中文 😀"},
                      {"long", longName, std::string(20, 'x'), std::string(18, 'x') + "\u2026"},
                      {"spaces kept", "  Al  ", "  Al  ", "  Al  "},
                      {"blank", "   ", "   ", "Rover"},
                      {"empty", "", "", "Rover"}};
  // Looks the label up on every call, because each row opens the scene twice and a pointer kept
  // from before would belong to the old scene.
  auto label = [&] { return engine.find(kMainMenu + "/Player Name/Name")->get<pf::Text>(); };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Removes the name set by the fixture or by the row before, since an existing key, even an
    // empty one, keeps the entry closed.
    Prefs::deleteKey("PlayerName");
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(1);
    ASSERT_TRUE(active(kName)) << "no name yet: the entry opens";
    EXPECT_EQ(label()->text, "Rover") << "the default is shown";
    EXPECT_FALSE(Prefs::hasKey("PlayerName")) << "and not stored";

    // The field is clicked first so that the typed text goes to it, and the frame after queueText
    // delivers the text before OK reads it.
    click(kName + "/Card/Name Field");
    engine.input().queueText(r.typed);
    frames(1);
    click(kName + "/Card/OK");
    // The default "?" tells a stored empty name from a missing key, which matters for the row that
    // types nothing.
    EXPECT_EQ(Prefs::getString("PlayerName", "?"), r.stored);
    EXPECT_EQ(label()->text, r.shown);
    frames(12);
    EXPECT_FALSE(active(kName));

    ASSERT_TRUE(engine.openScene("Selection"));
    frames(12);
    EXPECT_FALSE(active(kName)) << "answered once: not asked again";
    EXPECT_EQ(label()->text, r.shown);
    EXPECT_EQ(Prefs::getString("PlayerName", "?"), r.stored) << "a start never overwrites it";
  }
}

TEST_F(SystemDialogues, NameButtonReopensTheEntryWithTheName) {
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(12);
  EXPECT_FALSE(active(kName));
  EXPECT_EQ(engine.find(kMainMenu + "/Player Name/Name")->get<pf::Text>()->text, "Ann");
  click(kMainMenu + "/Player Name");
  frames(1);
  ASSERT_TRUE(active(kName));
  // The field is filled with the stored name, so confirming without typing doesn't start from a
  // blank.
  EXPECT_EQ(engine.find(kName + "/Card/Name Field")->get<pf::InputField>()->text, "Ann");
}

// A name too wide for the header is cut short with an ellipsis on one line.
TEST_F(SystemDialogues, AWideNameIsEllipsizedInTheHeader) {
  // Twenty letters are within the length limit, but W is wide, so the header has to cut by
  // measured width and not by count.
  Prefs::setString("PlayerName", std::string(20, 'W'));
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  auto* label = engine.find(kMainMenu + "/Player Name/Name")->get<pf::Text>();
  // The ellipsis takes 3 bytes in UTF-8. Twenty letters plus the ellipsis would be 23 bytes, so
  // anything shorter means that at least one letter was dropped.
  EXPECT_LT(label->text.size(), 20u + 3);
  EXPECT_EQ(label->text.substr(label->text.size() - 3), "\u2026");
  EXPECT_LE(label->preferredSize().x, 330);
  EXPECT_EQ(Prefs::getString("PlayerName"), std::string(20, 'W')) << "the name itself is kept";
}
