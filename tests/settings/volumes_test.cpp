// The music and effects volumes: two sliders on the options panel, each scaling its own bus in what
// the mixer writes, live; the sound switch still silences both; the choice is shown again in
// another scene.
#include <cmath>

#include "../game/fixture.h"
#include "game/settings/Options.h"
#include "game/settings/SoundManager.h"
#include "platform/audio/sound.h"
#include "platform/ui/controls.h"

using pf::Prefs;

namespace {

const std::string kVolumeCard = "/Canvas/Options/Card/";

struct Volumes : GameFixture {
  pf::Mixer* mixer = nullptr;
  void SetUp() override {
    GameFixture::SetUp();
    mixer = pf::currentMixer();
    ASSERT_TRUE(mixer);
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(2);
    ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Options"));
    frames(1);
    // Only two known sounds from here on: the scene's own are stopped and a held level on each
    // bus is played (the music bus at 0.5, the effects bus at 0.25).
    for (auto* s : engine.findObjectsOfType<pf::SoundSource>(true)) s->Stop();
    mix(48000);  // a click or two still sounding runs out
    auto level = std::make_shared<pf::Clip>();
    level->samples.assign(480, 1.0f);
    level->loopsCleanly = true;
    for (auto [bus, volume] : {std::pair{pf::Bus::Music, 0.5f}, std::pair{pf::Bus::Effects, 0.25f}}) {
      pf::Mixer::SourceId id = mixer->createSource();
      mixer->setClip(id, level);
      pf::SourceSettings s;
      s.volume = volume;
      s.loop = true;
      s.bus = bus;
      mixer->setSettings(id, s);
      mixer->play(id);
    }
  }
  // The left channel of the last of n mixed frames.
  float mix(int n = 256) {
    std::vector<float> out(size_t(n) * 2);
    mixer->mix(out.data(), n);
    return out[out.size() - 2];
  }
  // A press on a slider, `fraction` of the way across it, as the player's pointer.
  void slide(const std::string& row, float fraction) {
    pf::SceneObject* o = engine.find(kVolumeCard + row + "/Slider");
    ASSERT_TRUE(o);
    pf::ComputedRect r = o->get<pf::RectTransform>()->computeRect();
    pf::Vec2 local{r.min.x + (r.max.x - r.min.x) * fraction, (r.min.y + r.max.y) / 2};
    pf::Vec2 px = r.toScreen.apply(local);
    engine.input().queuePointer({pf::PointerKind::Down, 0, px});
    engine.input().queuePointer({pf::PointerKind::Up, 0, px});
    frames(1);
  }
  std::string text(const std::string& path) { return engine.find(kVolumeCard + path)->get<pf::Text>()->text; }
};

}  // namespace

TEST_F(Volumes, EachSliderScalesItsBusInTheMixedOutput) {
  // A fresh install: both at 80%.
  EXPECT_EQ(text("Music Volume/Value"), "80%");
  EXPECT_EQ(text("Effects Volume/Value"), "80%");
  EXPECT_NEAR(mix(), 0.5f * 0.8f + 0.25f * 0.8f, 1e-4);

  slide("Music Volume", 0.25f);
  EXPECT_EQ(Prefs::getInt("MusicVolume", -1), 25);
  EXPECT_EQ(text("Music Volume/Value"), "25%");
  EXPECT_NEAR(mix(), 0.5f * 0.25f + 0.25f * 0.8f, 1e-4) << "only the music bus moved";

  slide("Effects Volume", 1.0f);
  EXPECT_EQ(Prefs::getInt("EffectsVolume", -1), 100);
  EXPECT_NEAR(mix(), 0.5f * 0.25f + 0.25f * 1.0f, 1e-4);

  slide("Music Volume", 0.0f);
  EXPECT_NEAR(mix(), 0.25f, 1e-4) << "music at 0 is silent, the effects play on";

  // The sound switch silences everything; switched on again, the volumes are as they were.
  SoundManager::Instance()->SoundOff();
  frames(1);
  EXPECT_EQ(mix(), 0.0f);
  SoundManager::Instance()->SoundOn();
  frames(1);
  EXPECT_NEAR(mix(), 0.25f, 1e-4);

  // Another scene shows the stored volumes.
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  ASSERT_TRUE(engine.scriptClick("/Canvas/Main Menu/Options"));
  frames(1);
  EXPECT_EQ(text("Music Volume/Value"), "0%");
  EXPECT_EQ(text("Effects Volume/Value"), "100%");
  EXPECT_EQ(engine.find(kVolumeCard + "Music Volume/Slider")->get<pf::Slider>()->value, 0.0f);
}

TEST_F(Volumes, AStoredVolumeOutOfRangeIsClampedWithALine) {
  Prefs::setInt("MusicVolume", 250);
  Prefs::setInt("EffectsVolume", -3);
  SoundManager::applyVolumes();
  EXPECT_EQ(mixer->busVolume(pf::Bus::Music), 1.0f);
  EXPECT_EQ(mixer->busVolume(pf::Bus::Effects), 0.0f);
  EXPECT_TRUE(pf::Log::contains("MusicVolume 250 is outside 0 to 100; using 100"));
  EXPECT_TRUE(pf::Log::contains("EffectsVolume -3 is outside 0 to 100; using 0"));
}
