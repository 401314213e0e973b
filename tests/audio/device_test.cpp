// The SDL output: with the dummy driver the audio thread pulls from the mixer in real time; with a
// driver that cannot open, the game runs silent and says so once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio_device.h"
#include "platform/audio/clips.h"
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
