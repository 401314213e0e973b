// The input stack in the shipped game: whatever is open on top owns the keys, and nothing under it
// acts on them. One row per (top thing, key): what the key does there and what must not happen.
#include <algorithm>
#include <filesystem>
#include <functional>

#include <SDL.h>
#include "game/economy/SaveLoadVehiclesData.h"
#include "game/economy/VehicleData.h"
#include "game/frontend/VehicleSelection.h"
#include "game/play/GameManager.h"

#include "platform/ads/ads_system.h"
#include "platform/ui/ui_system.h"
#include "tests/game/fixture.h"

using pf::Key;
using pf::Prefs;

namespace {

struct InputStack : GameFixture {
  void SetUp() override {
    pf::ads::runAdSettings().viewer = "player";  // an ad stays until the player closes it
    // Every interstitial asked for shows: no frequency cap.
    pf::ads::runAdSettings().interstitialGrace = pf::ads::runAdSettings().interstitialGap = 0;
    GameFixture::SetUp();
  }
  void TearDown() override { pf::ads::runAdSettings() = {}; }
  void press(Key k) {
    engine.input().queueKey(k, true);
    frames(1);
    engine.input().queueKey(k, false);
    frames(20);  // and any closing animation
  }
  bool adUp() { return active("/Ad Screen"); }
  void closeAd() {
    if (!adUp()) return;
    frames(6 * 60);
    pf::ads::adsSystem()->screen().close();
    frames(2);
  }
  VehicleSelection* garage() {
    return engine.find("/Canvas/Vehicle Selection")->get<VehicleSelection>();
  }
  bool locked(int vehicle) {
    return garage()->Vehicles[size_t(vehicle)]->get<VehicleData>()->info->VehicleLocked;
  }

  // The top things.
  void adOverGarage() {
    answerFirstRun();
    ASSERT_TRUE(engine.openScene("Splash"));  // it starts the ad networks
    ASSERT_TRUE(waitForScene("Selection"));
    frames(120);         // the interstitial has loaded
    press(Key::Return);  // the garage, and its interstitial over it
    ASSERT_TRUE(active("/Canvas/Vehicle Selection"));
    ASSERT_TRUE(adUp());
  }
  void firstRunPrompts() {
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(20);
    ASSERT_TRUE(active("/Canvas/Main Menu/Name Entry"));
    ASSERT_TRUE(active("/Canvas/Main Menu/Setting Dialogue"));
  }
  void optionsOverPause() {
    Prefs::setInt("Level", 2);
    Prefs::setInt("Vehicle", 1);
    Prefs::setString("Controls", "Steering");
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(3);
    press(Key::Escape);
    closeAd();  // the pause's interstitial
    ASSERT_TRUE(engine.scriptClick("/Canvas/Pause Dialogue/Card/Options Button"));
    frames(20);
    ASSERT_TRUE(active("/Canvas/Options"));
  }
  void confirmationOverGarage() {
    answerFirstRun();
    Prefs::setInt("Cash", 2000);
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(2);
    press(Key::Return);
    closeAd();  // the garage's interstitial, when the networks have one ready
    press(Key::Right);
    ASSERT_EQ(garage()->selectedVehicle, 1);
    ASSERT_TRUE(locked(1));
    ASSERT_TRUE(engine.scriptClick("/Canvas/Vehicle Selection/Bottom Bar/Unlock"));
    frames(20);
    ASSERT_TRUE(active("/Canvas/Unlock Confirmation"));
  }
};

}  // namespace

TEST_F(InputStack, TheTopThingOwnsEachKey) {
  using Step = std::function<void(InputStack&)>;
  struct Row {
    const char* what;
    void (InputStack::*open)();
    Step act;  // the key (or keys) pressed
    Step check;
  };
  auto key = [](Key k) { return [k](InputStack& t) { t.press(k); }; };
  const Row rows[] = {
      // An ad whose close button is not there yet: every key is swallowed.
      {"ad: Escape before it may close", &InputStack::adOverGarage, key(Key::Escape),
       [](InputStack& t) {
         EXPECT_TRUE(t.adUp());
         EXPECT_TRUE(t.active("/Canvas/Vehicle Selection")) << "the garage did not go back";
       }},
      {"ad: Return before it may close", &InputStack::adOverGarage, key(Key::Return),
       [](InputStack& t) {
         EXPECT_TRUE(t.adUp());
         EXPECT_FALSE(t.active("/Canvas/Level Selection")) << "the garage did not go on";
       }},
      {"ad: arrows", &InputStack::adOverGarage, key(Key::Right),
       [](InputStack& t) { EXPECT_EQ(t.garage()->selectedVehicle, 0); }},
      {"ad: Space", &InputStack::adOverGarage, key(Key::Space),
       [](InputStack& t) { EXPECT_TRUE(t.adUp()); }},
      {"ad: Return once it may close", &InputStack::adOverGarage,
       [](InputStack& t) {
         t.frames(6 * 60);
         t.press(Key::Return);
       },
       [](InputStack& t) {
         EXPECT_FALSE(t.adUp());
         EXPECT_TRUE(t.active("/Canvas/Vehicle Selection"));
         EXPECT_FALSE(t.active("/Canvas/Level Selection")) << "the press closed the ad only";
       }},
      {"ad: Escape once it may close", &InputStack::adOverGarage,
       [](InputStack& t) {
         t.frames(6 * 60);
         t.press(Key::Escape);
       },
       [](InputStack& t) {
         EXPECT_FALSE(t.adUp());
         EXPECT_FALSE(t.active("/Canvas/Main Menu")) << "the press closed the ad only";
       }},

      // The name entry over the control-scheme prompt over the menu.
      {"prompts: typing goes to the focused name field", &InputStack::firstRunPrompts,
       [](InputStack& t) {
         t.engine.input().queueText("Ann");
         t.press(Key::Space);
       },
       [](InputStack& t) {
         auto* f = t.engine.find("/Canvas/Main Menu/Name Entry/Card/Name Field");
         EXPECT_EQ(f->get<pf::InputField>()->text, "Ann");
         EXPECT_TRUE(t.active("/Canvas/Main Menu/Name Entry"));
       }},
      {"prompts: Return confirms the name, the prompt under it stays", &InputStack::firstRunPrompts,
       [](InputStack& t) {
         t.engine.input().queueText("Ann");
         t.press(Key::Return);
       },
       [](InputStack& t) {
         EXPECT_EQ(Prefs::getString("PlayerName", "-"), "Ann");
         EXPECT_FALSE(t.active("/Canvas/Main Menu/Name Entry"));
         EXPECT_TRUE(t.active("/Canvas/Main Menu/Setting Dialogue"));
         EXPECT_FALSE(t.active("/Canvas/Vehicle Selection")) << "the menu did not go on";
       }},
      {"prompts: a second Return answers the second prompt", &InputStack::firstRunPrompts,
       [](InputStack& t) {
         t.press(Key::Return);
         t.press(Key::Return);
       },
       [](InputStack& t) {
         EXPECT_FALSE(t.active("/Canvas/Main Menu/Setting Dialogue"));
         EXPECT_TRUE(t.active("/Canvas/Main Menu"));
         EXPECT_FALSE(t.active("/Canvas/Vehicle Selection"));
       }},
      {"prompts: Escape skips the name, the default stays", &InputStack::firstRunPrompts,
       key(Key::Escape),
       [](InputStack& t) {
         EXPECT_FALSE(t.active("/Canvas/Exit Dialogue"));
         EXPECT_FALSE(t.active("/Canvas/Main Menu/Name Entry"));
         EXPECT_TRUE(t.active("/Canvas/Main Menu/Setting Dialogue")) << "one press, one prompt";
         EXPECT_EQ(Prefs::getString("PlayerName", "-"), "") << "answered: not asked again";
         EXPECT_EQ(t.engine.find("/Canvas/Main Menu/Player Name/Name")->get<pf::Text>()->text,
                   "Rover");
       }},
      {"prompts: Down moves the focus to OK", &InputStack::firstRunPrompts, key(Key::Down),
       [](InputStack& t) {
         auto* ui = t.engine.system<pf::UiSystem>();
         EXPECT_EQ(ui->focus(), t.engine.find("/Canvas/Main Menu/Name Entry/Card/OK"));
       }},

      // The options over the pause panel over a level.
      {"options: Escape closes them, the level stays paused", &InputStack::optionsOverPause,
       key(Key::Escape),
       [](InputStack& t) {
         EXPECT_FALSE(t.active("/Canvas/Options"));
         EXPECT_TRUE(t.active("/Canvas/Pause Dialogue"));
         EXPECT_TRUE(GameManager::Instance()->gamePause);
       }},
      {"options: Return with nothing focused", &InputStack::optionsOverPause, key(Key::Return),
       [](InputStack& t) {
         EXPECT_TRUE(t.active("/Canvas/Options"));
         EXPECT_TRUE(GameManager::Instance()->gamePause);
       }},
      {"options: arrows focus its rows", &InputStack::optionsOverPause, key(Key::Down),
       [](InputStack& t) {
         pf::SceneObject* f = t.engine.system<pf::UiSystem>()->focus();
         ASSERT_TRUE(f);
         EXPECT_NE(f->path().find("/Canvas/Options/"), std::string::npos) << f->path();
       }},
      {"options: Space", &InputStack::optionsOverPause, key(Key::Space),
       [](InputStack& t) {
         EXPECT_TRUE(t.active("/Canvas/Options"));
         EXPECT_TRUE(GameManager::Instance()->gamePause);
       }},

      // The buy confirmation over the garage: YES is focused, Escape is NO.
      {"confirmation: Escape is NO", &InputStack::confirmationOverGarage, key(Key::Escape),
       [](InputStack& t) {
         EXPECT_FALSE(t.active("/Canvas/Unlock Confirmation"));
         EXPECT_TRUE(t.locked(1));
         EXPECT_TRUE(t.active("/Canvas/Vehicle Selection")) << "the garage did not go back";
       }},
      {"confirmation: Return is YES", &InputStack::confirmationOverGarage, key(Key::Return),
       [](InputStack& t) {
         EXPECT_FALSE(t.locked(1));
         EXPECT_FALSE(t.active("/Canvas/Level Selection")) << "the garage did not go on";
       }},
      {"confirmation: arrows move to NO, the vehicle stays", &InputStack::confirmationOverGarage,
       [](InputStack& t) {
         t.press(Key::Right);
         t.press(Key::Return);
       },
       [](InputStack& t) {
         EXPECT_EQ(t.garage()->selectedVehicle, 1);
         EXPECT_TRUE(t.locked(1));
         EXPECT_FALSE(t.active("/Canvas/Unlock Confirmation"));
       }},
      {"confirmation: Space", &InputStack::confirmationOverGarage, key(Key::Space),
       [](InputStack& t) {
         EXPECT_TRUE(t.active("/Canvas/Unlock Confirmation"));
         EXPECT_TRUE(t.locked(1));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    closeAd();  // the last row's ad outlives its scene
    Prefs::deleteAll();
    std::filesystem::remove(SaveLoadVehiclesData::filePath());  // every vehicle for sale again
    engine.setTimeScale(1);  // as a scene opens after the pause panel's HOME
    (this->*r.open)();
    if (HasFatalFailure()) return;
    r.act(*this);
    r.check(*this);
  }
}

// A pad alone, through SDL's virtual joystick: A confirms and B goes back in the menus (with the
// menus' own timing), Start pauses and resumes a level, the left stick moves the focus, and a pad
// pulled out lets go of what it held.
TEST_F(InputStack, APadWorksTheMenusAndPausesALevel) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_TRUE(stick);
  auto button = [&](SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
    SDL_JoystickUpdate();
    frames(1);
  };
  auto tap = [&](SDL_GameControllerButton b) {
    button(b, true);
    button(b, false);
    frames(20);
  };
  answerFirstRun();
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(70);  // the pad is looked for about once a second
  tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(active("/Canvas/Vehicle Selection")) << "A is Return: the menu goes on";
  closeAd();
  tap(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(active("/Canvas/Main Menu")) << "B is Escape: the garage goes back";

  Prefs::setInt("Level", 2);
  Prefs::setString("Controls", "Steering");
  ASSERT_TRUE(engine.openScene("Game Play"));
  frames(3);
  GameManager* gm = GameManager::Instance();
  tap(SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(gm->gamePause);
  closeAd();  // the pause's interstitial
  auto* ui = engine.system<pf::UiSystem>();
  pf::SceneObject* before = ui->focus();
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // pushed down
  SDL_JoystickUpdate();
  frames(2);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickUpdate();
  frames(2);
  EXPECT_NE(ui->focus(), before) << "the stick moved the focus on the pause panel";
  tap(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(gm->gamePause);

  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(engine.input().key(Key::PadA));
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  frames(2);
  EXPECT_FALSE(engine.input().key(Key::PadA)) << "pulled out: nothing stays held";
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The results card by keys: R restarts the level (its RESTART), Escape goes HOME.
TEST_F(InputStack, TheResultsByKeys) {
  for (Key k : {Key::R, Key::Escape}) {
    SCOPED_TRACE(pf::keyName(k));
    Prefs::setInt("Level", 2);
    Prefs::setString("Controls", "Steering");
    ASSERT_TRUE(engine.openScene("Game Play"));
    frames(3);
    engine.find("/Canvas/Results")->setActive(true);  // the card as a finished level shows it
    frames(2);
    press(k);
    for (int i = 0; i < 300 && engine.scene().name() == "Game Play" && active("/Canvas/Results");
         ++i)
      frames(1);
    if (k == Key::R)
      EXPECT_FALSE(active("/Canvas/Results")) << "a fresh start of the level";
    else
      EXPECT_TRUE(waitForScene("Selection"));
  }
}

// The garage by Tab alone: a locked vehicle's UNLOCK is drawn over its SELECT, and the keys reach
// only what the pointer would (the hidden SELECT takes no focus); Shift+Tab steps back even when
// the whole chord goes down and up within one frame, as a quick hand or a scripted one does. Once
// bought, the focus comes back from the confirmation to the control now in UNLOCK's place.
TEST_F(InputStack, TheGarageByTabReachesOnlyWhatIsOnTop) {
  answerFirstRun();
  Prefs::setInt("Cash", 2000);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  press(Key::Return);
  closeAd();
  press(Key::Right);
  ASSERT_TRUE(locked(1));
  auto* ui = engine.system<pf::UiSystem>();
  pf::SceneObject* unlock = engine.find("/Canvas/Vehicle Selection/Bottom Bar/Unlock");
  pf::SceneObject* select = engine.find("/Canvas/Vehicle Selection/Bottom Bar/Select");
  ASSERT_TRUE(unlock && select && select->activeInHierarchy());
  auto list = ui->focusables();
  EXPECT_EQ(std::count(list.begin(), list.end(), select), 0) << "SELECT lies under UNLOCK";
  ASSERT_EQ(std::count(list.begin(), list.end(), unlock), 1);

  for (size_t i = 0; i <= list.size() && ui->focus() != unlock; ++i) press(Key::Tab);
  ASSERT_EQ(ui->focus(), unlock);
  auto shiftTab = [&] {
    for (Key k : {Key::LeftShift, Key::Tab}) engine.input().queueKey(k, true);
    for (Key k : {Key::Tab, Key::LeftShift}) engine.input().queueKey(k, false);
    frames(2);
  };
  shiftTab();
  EXPECT_EQ(ui->focus(), list[size_t(std::find(list.begin(), list.end(), unlock) - list.begin()) - 1])
      << "Shift+Tab steps back one";
  press(Key::Tab);
  ASSERT_EQ(ui->focus(), unlock);

  press(Key::Return);
  ASSERT_TRUE(active("/Canvas/Unlock Confirmation"));
  press(Key::Return);  // YES
  EXPECT_FALSE(locked(1));
  EXPECT_FALSE(active("/Canvas/Unlock Confirmation"));
  list = ui->focusables();
  EXPECT_EQ(std::count(list.begin(), list.end(), select), 1) << "bought: SELECT is on top now";
  // The garage, uncovered, gives the focus back to where it was: UNLOCK's place, now SELECT's.
  ASSERT_EQ(ui->focus(), select);
  press(Key::Return);
  EXPECT_EQ(Prefs::getInt("Vehicle", 0), 2);
  EXPECT_TRUE(active("/Canvas/Level Selection"));
}

// The garage's control-scheme panel: Return as it opens keeps the scheme in use (steering when
// none is stored, the first time it opens by itself), so the first-run prompt never needs a move
// of the ring before a key does something.
TEST_F(InputStack, TheGarageSchemePanelDefaultsToTheSchemeInUse) {
  const std::string panel = "/Canvas/Vehicle Selection/Settings Panel";
  for (const char* stored : {"", "Tilt", "Arrow", "Buttons"}) {
    SCOPED_TRACE(stored);
    Prefs::deleteAll();
    answerFirstRun();
    if (*stored)
      Prefs::setString("Controls", stored);
    else
      Prefs::deleteKey("Controls");
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(2);
    press(Key::Return);
    closeAd();
    ASSERT_TRUE(active("/Canvas/Vehicle Selection"));
    if (*stored) {
      ASSERT_FALSE(active(panel)) << "a stored scheme asks nothing";
      ASSERT_TRUE(engine.scriptClick("/Canvas/Vehicle Selection/Settings Button"));
      frames(20);
    }
    ASSERT_TRUE(active(panel));
    press(Key::Return);
    EXPECT_FALSE(active(panel));
    std::string kept = *stored ? stored : "Steering";
    EXPECT_EQ(Prefs::getString("Controls", "-"), kept == "Buttons" ? "Arrow" : kept);
    EXPECT_FALSE(active("/Canvas/Level Selection")) << "the press answered the panel only";
  }
}
