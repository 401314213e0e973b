// The sound switch through the mixer, and the three settings panels where the game places them.
#include <cmath>

#include "platform/audio/sound.h"
#include "platform/render/components.h"
#include "platform/render/render_system.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_input.h"
#include "game/play/GameManager.h"
#include "game/settings/SettingDialogue.h"
#include "game/settings/SoundManager.h"
#include "tests/game/fixture.h"
#include "game/ui/iButton.h"

using pf::Prefs;

namespace {

// Judges sound by the samples the mixer hands out, so a mute is proved at the output and not only
// by flags. The tests open a scene, act through scripted clicks or direct calls on the game's
// components, run some frames and then read level() and the stored preferences.
struct Sounds : GameFixture {
  // Peak level of the next 10 ms of output, mixed by hand as the output device would.
  float level() {
    auto* audio = engine.system<pf::AudioSystem>();
    // 480 stereo frames make 960 interleaved floats, and 480 frames in 10 ms means 48 kHz. The
    // buffer starts at zero.
    std::vector<float> out(2 * 480);
    audio->mixer().mix(out.data(), 480);
    float peak = 0;
    // The absolute value makes negative swings count. The result is exactly 0 only when no sample
    // is louder than that, which is why the silence checks compare with 0.0f while the audible
    // ones allow a small threshold.
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
  }
  // The path must name an existing object, because the result of find is used at once.
  pf::Toggle* toggle(const std::string& path) { return engine.find(path)->get<pf::Toggle>(); }
  // The ASSERT returns from this helper only, so a test goes on after a failed click with the
  // failure recorded. No frame is run here; a caller that waits for an effect of the next frame
  // runs it itself.
  void click(const std::string& path) { ASSERT_TRUE(engine.scriptClick(path)) << path; }
  void key(pf::Key k) {
    engine.input().queueKey(k, true);
    engine.input().queueKey(k, false);
    frames(1);
  }
  // When the level can't be opened, the frames are skipped and the failure is recorded, but the
  // calling test still continues.
  void openPlay(int level = 2) {
    ASSERT_TRUE(openLevel(level, 1));
    frames(2);
  }
};

// These strings are built from one another at start-up, in the order they are written, so kMenu
// has to stay above kPlain and kPause above kPauseSettings.
const std::string kMenu = "/Canvas/Main Menu";
const std::string kPlain = kMenu + "/Setting Dialogue";
const std::string kPause = "/Canvas/Pause Dialogue";
const std::string kPauseSettings = kPause + "/Pause Settings";
const std::string kGaragePanel = "/Canvas/Vehicle Selection/Settings Panel";

}  // namespace

TEST_F(Sounds, SwitchSilencesEveryClipAndBringsItBack) {
  for (const char* clip : {"music", "engine", "click", "coin", "crash", "success"}) {
    SCOPED_TRACE(clip);
    // The builder captures clip by value, so it holds its own pointer to the literal and doesn't
    // depend on the loop variable.
    engine.registerScene("Box", {"", [clip](pf::Scene& s) {
                                   auto* cam = s.createRoot("Camera");
                                   auto* listener = cam->addBehaviour<pf::SoundListener>();
                                   // This object carries no sound source; only its active flag is
                                   // checked. What is heard comes from Fx alone, so silence after
                                   // SoundOff can't be explained by the music object being
                                   // switched off.
                                   auto* music = s.createRoot("Music");
                                   auto* fx = s.createRoot("Fx")->addBehaviour<pf::SoundSource>();
                                   fx->clip = clip;
                                   // Looping keeps a short clip sounding through all the checks. A
                                   // clip that simply ran out would look like a successful mute.
                                   fx->loop = true;
                                   auto* sm = s.createRoot("Sound")->addBehaviour<SoundManager>();
                                   sm->audioListener = listener;
                                   sm->backgroundSounds = music;
                                 }});
    ASSERT_TRUE(engine.openScene("Box"));
    frames(1);
    auto* fx = engine.find("Fx")->get<pf::SoundSource>();
    fx->Play();
    frames(1);
    EXPECT_GT(level(), 0.001f) << "heard before the switch";

    SoundManager::Instance()->SoundOff();
    frames(1);
    EXPECT_EQ(level(), 0.0f) << "silent after SoundOff";
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Prefs::getInt("Sound", -1), 0);
    EXPECT_FALSE(engine.find("Music")->activeSelf());

    SoundManager::Instance()->SoundOn();
    frames(1);
    EXPECT_GT(level(), 0.001f) << "heard again after SoundOn";
    EXPECT_TRUE(engine.find("Music")->activeSelf());
  }
}

// A player's mute lasts: every scene applies the stored choice (none stored: on) and leaves it as it
// is, in the menus and in a level, before and after a pause.
TEST_F(Sounds, EveryLoadAppliesTheStoredChoiceAndKeepsIt) {
  struct Row {
    int stored;  // -1: none
    bool heard;
  };
  // The row with 2 shows that just the value 1 counts as on, while a missing key is on too.
  for (Row r : {Row{-1, true}, Row{0, false}, Row{1, true}, Row{2, false}}) {
    SCOPED_TRACE(r.stored);
    // A row of -1 erases the key instead of writing a number, so the value of an earlier row can't
    // leak into it.
    auto store = [&] {
      if (r.stored >= 0)
        Prefs::setInt("Sound", r.stored);
      else
        Prefs::deleteKey("Sound");
    };
    // The choice is stored before the scene opens, because the scene applies it while starting.
    store();
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(1);  // the start pass runs before this frame is drawn
    // For the row without a stored value this also proves that the key is still absent: had the
    // start written its default of 1, the read would give 1 and not -1.
    EXPECT_EQ(Prefs::getInt("Sound", -1), r.stored) << "nothing written";
    EXPECT_EQ(engine.find("/Showroom/Camera")->get<pf::SoundListener>()->enabled(), r.heard);
    auto* music = engine.find("/Sound Manager/Music")->get<pf::SoundSource>();
    EXPECT_EQ(music->isPlaying(), r.heard) << "the menu music";
    // Comparing two booleans checks both directions at once: the rows that are on must be audible,
    // the others must not be.
    EXPECT_EQ(level() > 0.001f, r.heard);

    openPlay();
    auto* gm = engine.findObjectOfType<GameManager>();
    frames(3);
    EXPECT_EQ(level() > 0.001f, r.heard) << "in the level";
    gm->Pause();
    frames(1);
    // Zero is expected for every row, including those with sound on, since the silence of a pause
    // doesn't depend on the stored choice.
    EXPECT_EQ(level(), 0.0f) << "a paused level is silent";
    EXPECT_EQ(Prefs::getInt("Sound", -1), r.stored) << "the pause writes nothing";
    gm->Resume();
    frames(1);
    EXPECT_EQ(level() > 0.001f, r.heard) << "resumed as stored";
    // The level is loaded again here, so gm, which was found in the scene before, is not used
    // after this call.
    gm->Restart();
    ASSERT_TRUE(waitForScene("Game Play"));
    frames(3);
    EXPECT_EQ(level() > 0.001f, r.heard) << "after a restart";
    EXPECT_EQ(Prefs::getInt("Sound", -1), r.stored);
  }
}

// The scene holds no manager, so the first Instance() call has to create one, under an object
// named soundManager. This also covers stored values other than 0 and 1.
TEST_F(Sounds, ManagerMadeOnDemandAndOtherStoredValues) {
  engine.registerScene("Bare", {"", [](pf::Scene& s) { s.createRoot("Nothing"); }});
  ASSERT_TRUE(engine.openScene("Bare"));
  frames(1);
  SoundManager::Instance()->SoundOff();
  EXPECT_NE(engine.find("soundManager"), nullptr);
  EXPECT_EQ(Prefs::getInt("Sound", -1), 0);
  // This frame gives the new manager's start hook its chance to run, after SoundOff has already
  // stored 0. A hook that wrote the default would turn the sound back on here.
  frames(1);
  EXPECT_EQ(Prefs::getInt("Sound", -1), 0) << "its start hook keeps the stored choice";

  Prefs::setInt("Sound", 2);
  SoundManager::Instance()->SetSounds();
  EXPECT_EQ(Prefs::getInt("Sound", -1), 2) << "anything but 1 is off, and left as stored";
  SoundManager::Instance()->SoundOn();
  // The second call shows that switching on twice leaves the same result as once.
  SoundManager::Instance()->SoundOn();
  EXPECT_EQ(Prefs::getInt("Sound", -1), 1);
}

TEST_F(Sounds, PauseSilencesTheLevelAndResumeBringsItBack) {
  // With a scheme stored, the pause doesn't bring up its settings prompt, so the test sees the
  // pause alone.
  Prefs::setString("Controls", "Steering");
  openPlay();
  auto* gm = engine.findObjectOfType<GameManager>();
  ASSERT_TRUE(gm && gm->vehicle);
  frames(5);
  EXPECT_GT(level(), 0.001f) << "the engine hums";
  gm->Pause();
  frames(1);
  EXPECT_EQ(level(), 0.0f);
  // Reading back the default shows that the key was never written: the pause mutes the level
  // without touching the player's choice.
  EXPECT_EQ(Prefs::getInt("Sound", -1), -1);
  gm->Resume();
  frames(1);
  EXPECT_GT(level(), 0.001f);
  EXPECT_EQ(Prefs::getInt("Sound", -1), -1);
}

// --- the main menu's panel

TEST_F(Sounds, MainMenuPromptsOnlyOnAFreshInstall) {
  struct Row {
    const char* controls;
    int shown;
    bool prompts;
  };
  // The prompt needs both conditions: no scheme stored and the shown flag at 0. The second row
  // breaks the one, the third row the other, and either is enough to keep the panel closed.
  for (Row r : {Row{"", 0, true}, Row{"", 1, false}, Row{"Tilt", 0, false}}) {
    SCOPED_TRACE(std::string(r.controls) + " / " + std::to_string(r.shown));
    Prefs::deleteAll();
    // An empty entry writes no key at all, which is the state of a fresh install, rather than
    // storing an empty string.
    if (*r.controls) Prefs::setString("Controls", r.controls);
    Prefs::setInt("ShowSettingDialogue", r.shown);
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(1);
    EXPECT_EQ(active(kPlain), r.prompts);
    // Without a stored scheme the panel lights Steering, so the first two rows expect Steering and
    // the third expects Tilt. The toggles must be right even in the rows where the panel stays
    // hidden.
    std::string lit = std::string(*r.controls ? r.controls : "Steering");
    EXPECT_TRUE(toggle(kPlain + "/Card/Controls/" + lit)->isOn) << "the stored scheme is shown";
    auto* sound = engine.find(kPlain + "/Card/Sound Button");
    // deleteAll removed the sound choice as well, so the button must show the default, which is
    // on.
    EXPECT_EQ(sound->get<iButton>()->state, "On");
    EXPECT_EQ(sound->get<pf::Image>()->sprite, "SoundOn");
  }
}

TEST_F(Sounds, MainMenuChoicesAreStoredAndApplied) {
  struct Row {
    const char* toggle;
    const char* stored;
    pf::MobileControlMode mode;
  };
  // Each row picks a scheme other than the one before it, so a click that changed nothing would
  // leave the old value and fail the row.
  const Row rows[] = {{"Tilt", "Tilt", pf::MobileControlMode::Tilt},
                      {"Buttons", "Buttons", pf::MobileControlMode::TouchButtons},
                      {"Steering", "Steering", pf::MobileControlMode::SteeringWheel}};
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.toggle);
    click(kMenu + "/Settings");
    frames(1);
    ASSERT_TRUE(active(kPlain));
    click(kPlain + "/Card/Controls/" + r.toggle);
    click(kPlain + "/Card/OK");
    frames(1);
    EXPECT_FALSE(active(kPlain));
    EXPECT_EQ(Prefs::getString("Controls"), r.stored);
    EXPECT_EQ(pf::MobileControls::mode(), r.mode);
    EXPECT_EQ(Prefs::getInt("ShowSettingDialogue", 0), 1);
  }
  // Two toggles on at once (a group is only authored): the first in Tilt, Buttons, Steering wins.
  toggle(kPlain + "/Card/Controls/Steering")->isOn = true;
  toggle(kPlain + "/Card/Controls/Buttons")->isOn = true;
  // With Tilt off and the other two on, Buttons is the first match, although Steering was switched
  // on earlier.
  engine.find(kMenu)->get<SettingDialogue>()->SetControls();
  EXPECT_EQ(Prefs::getString("Controls"), "Buttons");
  // The other panels' "Arrow" is the same scheme.
  toggle(kPlain + "/Card/Controls/Buttons")->isOn = false;
  // The toggles are first set to the wrong state, with Buttons off and Steering on, so that the
  // check passes only if UpdateUI really turns Buttons on.
  toggle(kPlain + "/Card/Controls/Steering")->isOn = true;
  Prefs::setString("Controls", "Arrow");
  engine.find(kMenu)->get<SettingDialogue>()->UpdateUI();
  EXPECT_TRUE(toggle(kPlain + "/Card/Controls/Buttons")->isOn);
}

TEST_F(Sounds, MainMenuSoundButtonAndQuality) {
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  click(kMenu + "/Settings");
  auto* sound = engine.find(kPlain + "/Card/Sound Button");
  click(kPlain + "/Card/Sound Button");
  frames(1);
  EXPECT_EQ(Prefs::getInt("Sound", -1), 0);
  EXPECT_EQ(sound->get<pf::Image>()->sprite, "SoundOff");
  EXPECT_EQ(level(), 0.0f) << "the music is off and the listener deaf";
  click(kPlain + "/Card/Sound Button");
  frames(1);
  EXPECT_EQ(Prefs::getInt("Sound", -1), 1);
  EXPECT_EQ(sound->get<iButton>()->state, "On");
  EXPECT_GT(level(), 0.001f);

  auto* clickSound = engine.find("/Canvas")->get<pf::SoundSource>();
  // The earlier clicks may have left this source playing. Stopping it makes the later isPlaying
  // check prove that the quality button itself started the sound.
  clickSound->Stop();
  // Each quality button says what it selects, and the one playing now is lit.
  auto label = [&](const char* b) {
    return engine.find(kPlain + "/Card/" + b + "/Label")->get<pf::Text>()->text;
  };
  // The object names don't match the captions: Quality Medium reads HIGH and Quality High reads
  // ULTRA. Look buttons up by object name, not by what the player reads.
  EXPECT_EQ(label("Quality Medium"), "HIGH");
  EXPECT_EQ(label("Quality High"), "ULTRA");
  auto lit = [&](const char* b) {
    return engine.find(kPlain + "/Card/" + b)->get<pf::Image>()->color ==
           pf::Color::rgb255(0xf2, 0xa6, 0x1f);
  };
  click(kPlain + "/Card/Quality Medium");
  EXPECT_TRUE(lit("Quality Medium"));
  EXPECT_FALSE(lit("Quality High"));
  EXPECT_TRUE(clickSound->isPlaying()) << "buttons click";
  EXPECT_EQ(pf::QualitySettings::level(), 2);
  // The stored number runs against the engine's level: level 2 is stored as 1 and level 3 as 0.
  // Changing one side alone would restore the wrong quality.
  EXPECT_EQ(Prefs::getInt("Quality", -1), 1);
  click(kPlain + "/Card/Quality High");
  EXPECT_TRUE(lit("Quality High"));
  EXPECT_FALSE(lit("Quality Medium"));
  EXPECT_EQ(pf::QualitySettings::level(), 3);
  EXPECT_EQ(Prefs::getInt("Quality", -1), 0);
}

// --- the garage's panel (buttons)

TEST_F(Sounds, GaragePanelPromptsWhileNoSchemeIsStored) {
  // After the main menu's first-run prompt was answered there is a scheme: no second prompt.
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(1);
  ASSERT_TRUE(active(kPlain));
  // Confirming without picking anything still stores the scheme that was lit, and that is what
  // keeps the garage from asking again.
  click(kPlain + "/Card/OK");
  click(kMenu + "/Play");
  frames(2);
  ASSERT_TRUE(active("/Canvas/Vehicle Selection"));
  EXPECT_FALSE(active(kGaragePanel));

  // Confirmed there without a scheme: the garage asks when it first opens.
  Prefs::deleteAll();
  // The flag keeps the main menu quiet while no scheme exists. The garage goes by the missing
  // scheme, so it still asks.
  Prefs::setInt("ShowSettingDialogue", 1);
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(1);
  EXPECT_FALSE(active(kPlain));
  click(kMenu + "/Play");
  frames(2);
  ASSERT_TRUE(active(kGaragePanel));
  click(kGaragePanel + "/Card/Arrow");
  // The panel gets a dozen frames to finish closing before it is checked.
  frames(12);
  EXPECT_EQ(Prefs::getString("Controls"), "Arrow");
  EXPECT_TRUE(pf::Log::contains("Arrow Selected"));
  EXPECT_FALSE(active(kGaragePanel));
  // Its settings button opens it again.
  click("/Canvas/Vehicle Selection/Settings Button");
  frames(1);
  EXPECT_TRUE(active(kGaragePanel));
  click(kGaragePanel + "/Card/Tilt");
  EXPECT_EQ(Prefs::getString("Controls"), "Tilt");
}

// --- the pause panel's settings (toggles)

TEST_F(Sounds, PauseSettingsPromptAtTheFirstPauseWhileNoSchemeIsStored) {
  for (const char* stored : {"", "Steering"}) {
    SCOPED_TRACE(stored);
    Prefs::deleteAll();
    if (*stored) Prefs::setString("Controls", stored);
    openPlay();
    EXPECT_FALSE(active(kPauseSettings));
    engine.findObjectOfType<GameManager>()->Pause();
    frames(1);
    // An empty string begins with the terminating zero, so !*stored is true and the prompt is
    // expected; for Steering it is false.
    EXPECT_EQ(active(kPauseSettings), !*stored);
  }
}

TEST_F(Sounds, PauseSettingsShowAndStoreTheChoiceHeardOnceTheLevelResumes) {
  Prefs::setString("Controls", "Buttons");  // the main menu's word for the arrows
  openPlay();
  auto* gm = engine.findObjectOfType<GameManager>();
  gm->Pause();
  frames(1);
  // A scheme is stored, so the panel doesn't open by itself at the pause and has to be opened with
  // its button.
  click(kPause + "/Card/Settings Button");
  frames(1);
  ASSERT_TRUE(active(kPauseSettings));
  EXPECT_TRUE(toggle(kPauseSettings + "/Card/Controls/Arrow")->isOn) << "the buttons are the arrows";
  for (const char* t : {"Steering", "Tilt"})
    EXPECT_FALSE(toggle(kPauseSettings + "/Card/Controls/" + t)->isOn) << t;
  EXPECT_TRUE(toggle(kPauseSettings + "/Card/Sound/Sound On")->isOn)
      << "no choice stored yet: sound is on, the pause stored nothing";

  click(kPauseSettings + "/Card/Sound/Sound Off");
  click(kPauseSettings + "/Card/OK");
  frames(1);
  EXPECT_EQ(Prefs::getInt("Sound", -1), 0);
  EXPECT_EQ(Prefs::getInt("ShowSettingDialogue", 0), 1);
  EXPECT_FALSE(active(kPauseSettings)) << "closed although time stands still";
  gm->Resume();
  frames(1);
  // The level runs again here, and its engine would be heard without the mute, so zero now comes
  // from the stored choice and no longer from the pause.
  EXPECT_EQ(level(), 0.0f) << "muted";
  EXPECT_FALSE(engine.find("/Cameras")->get<pf::SoundListener>()->enabled());

  gm->Pause();
  frames(1);
  click(kPause + "/Card/Settings Button");
  frames(1);
  EXPECT_TRUE(toggle(kPauseSettings + "/Card/Sound/Sound Off")->isOn);
  click(kPauseSettings + "/Card/Sound/Sound On");
  click(kPauseSettings + "/Card/OK");
  frames(1);
  EXPECT_EQ(Prefs::getInt("Sound", -1), 1);
  // Storing "on" during a pause must not lift the pause's own silence. The choice is heard only
  // after Resume.
  EXPECT_EQ(level(), 0.0f) << "still paused: still silent";
  gm->Resume();
  frames(1);
  EXPECT_TRUE(engine.find("/Cameras")->get<pf::SoundListener>()->enabled());
  EXPECT_GT(level(), 0.001f) << "heard once resumed";
}
