// The SDL output: with the dummy driver the audio thread pulls from the mixer in real time; with a
// driver that cannot open, the game runs silent and says so once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/clips.h"
#include "platform/audio/sound.h"
#include "platform/misc/log.h"

using namespace pf;

namespace {
int audioLogLines() {
  int n = 0;
  for (auto& l : Log::lines()) n += l.text.rfind("Audio:", 0) == 0;
  return n;
}
}  // namespace

TEST(AudioDevice, DummyDriverPullsTheMixerUntilAClipEnds) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log::clear();
  Mixer mixer;
  AudioDevice dev(mixer);
  ASSERT_TRUE(dev.open());
  EXPECT_EQ(dev.driver(), "dummy");
  EXPECT_EQ(audioLogLines(), 0);

  auto id = mixer.createSource();
  mixer.setClip(id, clips::tick());  // 60 ms
  mixer.play(id);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (mixer.isPlaying(id) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(mixer.isPlaying(id)) << "the callback never ran the clip to its end";
  EXPECT_GT(dev.framesPulled(), uint64_t(clips::tick()->samples.size()) / 2);
  dev.close();
  EXPECT_FALSE(dev.isOpen());
}

TEST(AudioDevice, NoOutputRunsSilentWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Log::setEcho(false);
  Log::clear();
  Mixer mixer;
  AudioDevice dev(mixer);
  EXPECT_FALSE(dev.open());
  EXPECT_TRUE(dev.silent());
  EXPECT_EQ(audioLogLines(), 1);

  // Silent, the mixer still works for the game: sources play and can be mixed by hand.
  auto id = mixer.createSource();
  mixer.setClip(id, clips::click());
  mixer.play(id);
  EXPECT_TRUE(mixer.isPlaying(id));
  dev.close();
  EXPECT_EQ(audioLogLines(), 1) << "closing a silent device says nothing more";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(AudioDevice, AGameWithOutputMakesItsClipsInTheBackgroundAndEachOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Engine engine{EngineOptions{"", "", true}};
  installAudio(engine, true);
  engine.step(1.0 / 60);  // the background work starts once the first frame is drawn
  // Asked from several threads while the background may be making it: one clip for all.
  std::vector<ClipPtr> got(4);
  std::vector<std::thread> askers;
  for (auto& g : got) askers.emplace_back([&g] { g = clips::byName("success"); });
  for (auto& t : askers) t.join();
  for (auto& g : got) EXPECT_EQ(g, clips::success());

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // All but the music, which its scene asks for as it loads.
  auto allReady = [] {
    for (std::string_view n : clips::names())
      if (n != "music" && !clips::isReady(n)) return false;
    return true;
  };
  while (!allReady() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (std::string_view n : clips::names())
    if (n != "music") EXPECT_TRUE(clips::isReady(n)) << n;
  EXPECT_FALSE(clips::isReady("nope"));
}
