// Sound sources and the listener on scene objects, through the engine's frame loop. No device is
// opened: each test mixes a little by hand and looks at the level.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/sound.h"
#include "platform/misc/log.h"

using namespace pf;

namespace {

// Runs an engine without an audio device and checks sound by mixing samples directly. A test
// builds scene objects with sources or listeners, steps engine frames to run their hooks, then
// reads the mixer's peak level or voice count. Mixing and stepping are separate: level() moves the
// voices on without a frame, and frame() runs the engine without mixing. The engine is declared
// before the audio system because installing audio needs it.
struct Sound : ::testing::Test {
  Engine engine{EngineOptions{"", "", true}};
  AudioSystem* audio = installAudio(engine, false);

  void SetUp() override {
    Log::setEcho(false);
    // These two are static, so they outlive a test's engine. One test ends with paused still true,
    // which would carry over into the next without this reset.
    SoundListener::volume = 1;
    SoundListener::paused = false;
  }
  void frame() { engine.step(1.0 / 60); }
  // Peak level of the next few milliseconds of output.
  float level() {
    // Two floats per frame for 480 frames. The peak uses absolute values, so a wave that is all
    // negative still counts as sound.
    std::vector<float> out(2 * 480);
    audio->mixer().mix(out.data(), 480);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
  }
  SoundSource* source(SceneObject* o, const char* clip, bool loop = true) {
    auto* s = o->addBehaviour<SoundSource>();
    s->clip = clip;
    s->loop = loop;
    return s;
  }
};

}  // namespace

TEST_F(Sound, DeactivatingStopsAndPlayOnEnableComesBack) {
  SceneObject* music = engine.createObject("backgroundSounds");
  SoundSource* s = source(music, "music");
  s->playOnEnable = true;
  // The source was added to an active object before playOnEnable was set, so the object goes off
  // and on to run the enable hook with the flag in place.
  music->setActive(false);
  music->setActive(true);  // enable hook: plays
  frame();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(level(), 0.01f);

  music->setActive(false);
  EXPECT_FALSE(s->isPlaying());
  // No frame runs between the deactivation and this mix, so the stop has to reach the mixer
  // directly. The exact zero leaves no room for a fading tail.
  EXPECT_EQ(level(), 0.0f);
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "a source on an inactive object stays quiet";

  music->setActive(true);
  EXPECT_TRUE(s->isPlaying()) << "reactivation replays it";
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sound, ListenerDisabledSilencesEverySource) {
  SceneObject* cam = engine.createObject("Main Camera");
  auto* listener = cam->addBehaviour<SoundListener>();
  SoundSource* hum = source(engine.createObject("Engine"), "engine");
  SoundSource* menu = source(engine.createObject("Menu"), "music");
  menu->ignoreListenerVolume = true;
  menu->ignoreListenerPause = true;
  hum->Play();
  menu->Play();
  frame();
  EXPECT_GT(level(), 0.01f);

  listener->setEnabled(false);
  frame();
  EXPECT_EQ(level(), 0.0f)
      << "nothing is heard, not even the sources that ignore the listener's volume";
  EXPECT_TRUE(hum->isPlaying()) << "sources go on playing, unheard";

  listener->setEnabled(true);
  // Only menu ignores the pause, so the level measured below has to come from it.
  SoundListener::paused = true;
  frame();
  EXPECT_TRUE(menu->isPlaying());
  float pausedLevel = level();
  EXPECT_GT(pausedLevel, 0.0f) << "a source that ignores the pause goes on";
  hum->Stop();
  menu->Stop();
  EXPECT_EQ(level(), 0.0f);
}

TEST_F(Sound, PitchAndVolumeReachTheMixerAndDetachedCopiesOutliveTheObject) {
  SceneObject* car = engine.createObject("Car");
  SoundSource* hum = source(car, "engine");
  hum->Play();
  hum->setPitch(engineHumPitch(25, 50));
  hum->setVolume(0.5f);
  frame();
  EXPECT_GT(level(), 0.01f);

  SceneObject* pickup = engine.createObject("Coin");
  SoundSource* coin = source(pickup, "coin", false);
  // With the hum silent, the level measured after the pickup is destroyed can only be the coin's.
  hum->Stop();
  coin->PlayDetached();
  engine.destroy(pickup);  // picked up and gone in the same hook
  frame();
  EXPECT_GT(level(), 0.01f) << "the coin still sounds";
  size_t before = audio->mixer().voiceCount();
  // Forty calls mix 40 * 480 = 19200 frames with no engine frame between them, so mixing alone
  // must free the finished voice. The coin does not loop, or it would never end.
  for (int i = 0; i < 40; ++i) level();  // past the clip's end
  EXPECT_LT(audio->mixer().voiceCount(), before) << "the detached voice freed itself";
}

TEST_F(Sound, UnknownClipIsOneLogLineNotACrash) {
  Log::clear();
  SoundSource* s = source(engine.createObject("Horn"), "trumpet");
  s->Play();
  // The second Play fails the same way but must not log again, hence the count of 1 below.
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Log::contains("Sound: no clip named 'trumpet' (/Horn)"));
  EXPECT_EQ(Log::count("Sound: no clip named 'trumpet' (/Horn)"), 1);
}

// With no listener at all the mixer hears; once there is one, at least one must be active and
// enabled. The steps go through none, parked only, parked plus main, parked only, and none again.
TEST_F(Sound, HearingFollowsTheListenersOfTheScenesInPlay) {
  auto hears = [&] {
    frame();
    return audio->mixer().listenerEnabled();
  };
  EXPECT_TRUE(hears()) << "a scene without a listener still hears";

  SceneObject* parked = engine.createObject("Parked Camera");
  parked->addBehaviour<SoundListener>();
  parked->setActive(false);
  EXPECT_FALSE(hears()) << "a listener on an inactive object is there, and hears nothing";

  SceneObject* cam = engine.createObject("Main Camera");
  auto* main = cam->addBehaviour<SoundListener>();
  EXPECT_TRUE(hears());
  cam->removeBehaviour(main);
  EXPECT_FALSE(hears()) << "a removed listener leaves at once";
  engine.destroy(parked);
  EXPECT_TRUE(hears()) << "none left";

  // The next scene's disabled listener counts from the swap on, not while it is being built.
  engine.registerScene("Next",
                       {"", [](Scene& s) {
                          s.createRoot("Camera")->addBehaviour<SoundListener>()->setEnabled(false);
                        }});
  auto load = engine.loadSceneAsync("Next");
  int framesBuilding = 0;
  // hears() steps the frames that advance the load, and the cap of 20 turns a stuck load into a
  // failure instead of a hang. Even the frame that completes the load must still hear; the call
  // after the loop is the first to count the new listener.
  for (; framesBuilding < 20 && !load->isDone(); ++framesBuilding)
    EXPECT_TRUE(hears()) << "frame " << framesBuilding << " of the load";
  ASSERT_TRUE(load->isDone());
  EXPECT_GE(framesBuilding, 2);
  EXPECT_FALSE(hears());
}
