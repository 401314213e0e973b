// The mixer without a device: mix into a buffer and look at the samples.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/clips.h"
#include "platform/audio/mixer.h"

using namespace pf;

namespace {

// A constant-level clip makes every gain visible as a plain sample value.
ClipPtr constant(float level, int samples, int rate = 1000) {
  auto c = std::make_shared<Clip>();
  c->name = "const";
  c->sampleRate = rate;
  c->samples.assign(size_t(samples), level);
  return c;
}

// The output is interleaved stereo, so frame f has its left sample at index 2f and its right one
// at 2f + 1.
std::vector<float> mixFrames(Mixer& m, int frames) {
  std::vector<float> out(size_t(frames) * 2, 123.0f);  // mix() must overwrite, not add
  m.mix(out.data(), frames);
  return out;
}

// Frames mixed until the source stops (at most `limit`).
int framesUntilStopped(Mixer& m, Mixer::SourceId id, int limit) {
  // Mixing a single frame per pass makes the result exact: it is the number of the frame after
  // which the source no longer plays, or -1 if it outlasts `limit`.
  for (int f = 1; f <= limit; ++f) {
    mixFrames(m, 1);
    if (!m.isPlaying(id)) return f;
  }
  return -1;
}

// `m` must stay declared before `id`, because members initialize in declaration order and `id` is
// created from `m`. At 1000 frames a second one frame is 1 ms, so the default clip lasts 0.1 s.
struct Fixture {
  Mixer m{1000};
  Mixer::SourceId id = m.createSource();
  Fixture(float level = 0.5f, int samples = 100) { m.setClip(id, constant(level, samples)); }
};

}  // namespace

TEST(Mixer, GainsOfSourceAndListener) {
  struct Row {
    const char* what;
    float sourceVolume, listenerVolume;
    bool ignoreVolume, listenerOn;
    float expected;
  };
  // Expected values are the clip level 0.5 times the source volume, clamped to 0..1, times the
  // listener volume unless the source ignores it. In the "ignores" row that is 0.5 * 0.5 = 0.25,
  // with the 0.2 left out. A disabled listener gives zero even for a source that ignores the
  // volume.
  const Row rows[] = {
      {"full", 1, 1, false, true, 0.5f},
      {"source half", 0.5f, 1, false, true, 0.25f},
      {"listener half", 1, 0.5f, false, true, 0.25f},
      {"both half", 0.5f, 0.5f, false, true, 0.125f},
      {"ignores listener volume", 0.5f, 0.2f, true, true, 0.25f},
      {"listener disabled silences all", 1, 1, true, false, 0.0f},
      {"volume above 1 is clamped", 3, 1, false, true, 0.5f},
      {"negative volume is clamped", -1, 1, false, true, 0.0f},
  };
  for (const Row& r : rows) {
    Fixture fx;
    SourceSettings s;
    s.volume = r.sourceVolume;
    s.ignoreListenerVolume = r.ignoreVolume;
    fx.m.setSettings(fx.id, s);
    fx.m.setListenerVolume(r.listenerVolume);
    fx.m.setListenerEnabled(r.listenerOn);
    fx.m.play(fx.id);
    auto out = mixFrames(fx.m, 4);
    EXPECT_FLOAT_EQ(out[0], r.expected) << r.what;
    EXPECT_FLOAT_EQ(out[7], r.expected) << r.what << " (right channel, last frame)";
  }
}

TEST(Mixer, OneShotEndsAndLoopWraps) {
  Fixture once;  // 100 samples at the mixer's own rate: 100 frames
  once.m.play(once.id);
  EXPECT_EQ(framesUntilStopped(once.m, once.id, 1000), 100);
  auto after = mixFrames(once.m, 3);
  EXPECT_EQ(after[0], 0.0f) << "nothing after the end";

  Fixture looped;
  looped.m.setLoop(looped.id, true);
  looped.m.play(looped.id);
  // 250 frames are two full passes of 100 and 50 more, hence the position of 0.050 s.
  mixFrames(looped.m, 250);
  EXPECT_TRUE(looped.m.isPlaying(looped.id));
  EXPECT_NEAR(looped.m.position(looped.id), 0.050, 1e-9) << "250 frames into a 100-frame loop";
}

TEST(Mixer, PitchChangesPlaybackRateAndIsClamped) {
  struct Row {
    float pitch;
    int clipRate;  // a clip at another rate than the mixer is resampled too
    int expectedFrames;
  };
  // The expected length is 100 samples divided by the samples consumed per frame, which is clamped
  // pitch * clipRate / 1000. A 2000 Hz clip at pitch 1 uses 2 per frame and ends after 50; pitch 0
  // becomes 0.05 and takes 2000, well inside the 5000-frame limit below.
  const Row rows[] = {{1, 1000, 100},
                      {2, 1000, 50},
                      {0.5f, 1000, 200},
                      {1, 2000, 50},
                      {100, 1000, 25} /* clamped to 4 */,
                      {0, 1000, 2000} /* clamped to 0.05 */};
  for (const Row& r : rows) {
    Mixer m(1000);
    auto id = m.createSource();
    m.setClip(id, constant(0.5f, 100, r.clipRate));
    m.setPitch(id, r.pitch);
    m.play(id);
    EXPECT_EQ(framesUntilStopped(m, id, 5000), r.expectedFrames) << "pitch " << r.pitch;
  }
}

TEST(Mixer, PitchRaisesTheHeardFrequency) {
  // Count rising zero crossings of the engine hum at pitch 1 and 2: twice the pitch, twice the
  // rate.
  auto crossings = [](float pitch) {
    Mixer m(clips::kRate);
    auto id = m.createSource();
    m.setClip(id, clips::engineHum());
    m.setLoop(id, true);
    m.setPitch(id, pitch);
    m.play(id);
    // Half a second of sound, since the mixer runs at kRate.
    auto out = mixFrames(m, clips::kRate / 2);
    int n = 0;
    // Stepping by 2 compares left samples only; neighbouring entries belong to different channels.
    for (size_t i = 2; i < out.size(); i += 2) n += (out[i - 2] < 0 && out[i] >= 0);
    return n;
  };
  int base = crossings(1), doubled = crossings(2);
  // Enough crossings are needed before dividing by `base`: the window can cut a cycle at its ends,
  // and with few cycles that error would exceed the 0.1 tolerance.
  ASSERT_GT(base, 10);
  EXPECT_NEAR(double(doubled) / base, 2.0, 0.1);
}

TEST(Mixer, ListenerPauseHoldsAllButTheSourcesThatIgnoreIt) {
  Mixer m(1000);
  auto game = m.createSource(), menu = m.createSource();
  m.setClip(game, constant(0.25f, 100));
  m.setClip(menu, constant(0.5f, 100));
  SourceSettings ignores;
  ignores.ignoreListenerPause = true;
  m.setSettings(menu, ignores);
  m.play(game);
  m.play(menu);
  mixFrames(m, 10);
  m.setListenerPaused(true);
  // The menu source has now run 10 + 20 = 30 frames, while the game source stays at the 10 it had
  // before the pause.
  auto paused = mixFrames(m, 20);
  EXPECT_FLOAT_EQ(paused[0], 0.5f) << "only the menu source sounds";
  EXPECT_NEAR(m.position(game), 0.010, 1e-9) << "the game source is held";
  EXPECT_NEAR(m.position(menu), 0.030, 1e-9);
  m.setListenerPaused(false);
  auto resumed = mixFrames(m, 1);
  // Both sources are heard again: 0.25 + 0.5.
  EXPECT_FLOAT_EQ(resumed[0], 0.75f);
  EXPECT_TRUE(m.isPlaying(game));
}

TEST(Mixer, PlayRestartsStopRewindsAndPauseResumes) {
  Fixture fx;
  fx.m.play(fx.id);
  mixFrames(fx.m, 40);
  fx.m.play(fx.id);
  EXPECT_EQ(fx.m.position(fx.id), 0.0) << "play while playing restarts";
  mixFrames(fx.m, 30);
  fx.m.pause(fx.id);
  EXPECT_FALSE(fx.m.isPlaying(fx.id));
  mixFrames(fx.m, 30);
  fx.m.resume(fx.id);
  EXPECT_NEAR(fx.m.position(fx.id), 0.030, 1e-9);
  // 30 of the 100 frames were played before the pause and the 30 mixed during it did not count, so
  // 70 remain.
  EXPECT_EQ(framesUntilStopped(fx.m, fx.id, 1000), 70);
  fx.m.play(fx.id);
  fx.m.stop(fx.id);
  EXPECT_FALSE(fx.m.isPlaying(fx.id));
  EXPECT_EQ(mixFrames(fx.m, 1)[0], 0.0f);
}

TEST(Mixer, SourcesWithoutClipAndUnknownIdsAreHarmless) {
  Mixer m(1000);
  auto id = m.createSource();
  m.play(id);
  EXPECT_FALSE(m.isPlaying(id)) << "no clip, nothing to play";
  m.setClip(id, constant(0.5f, 0));
  m.play(id);
  EXPECT_FALSE(m.isPlaying(id)) << "an empty clip neither";
  m.play(999);
  m.setVolume(999, 1);
  EXPECT_FALSE(m.isPlaying(999));
  m.destroySource(id);
  EXPECT_FALSE(m.hasSource(id));
  EXPECT_EQ(mixFrames(m, 2)[0], 0.0f);
}

TEST(Mixer, SumsClampInSixteenBitOutput) {
  Mixer m(1000);
  // Three sources at 0.6 add up to 1.8, beyond full scale, so the output must stick at the largest
  // 16-bit value instead of wrapping to a negative one.
  for (int i = 0; i < 3; ++i) {
    auto id = m.createSource();
    m.setClip(id, constant(0.6f, 10));
    m.play(id);
  }
  std::vector<int16_t> out(4);
  m.mixS16(out.data(), 2);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[3], 32767);
}

TEST(Mixer, DetachedVoiceFreesItselfAtItsEnd) {
  Mixer m(1000);
  SourceSettings s;
  s.volume = 0.5f;
  m.playDetached(constant(0.8f, 30), s);
  EXPECT_EQ(m.voiceCount(), 1u);
  EXPECT_FLOAT_EQ(mixFrames(m, 10)[0], 0.4f);
  // 10 + 25 frames pass the clip's 30, and the voice must be gone without any destroySource()
  // call.
  mixFrames(m, 25);
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(Clips, EveryGeneratedClipIsAudibleAndInRange) {
  for (std::string_view name : clips::names()) {
    ClipPtr c = clips::byName(name);
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->name, name);
    EXPECT_GT(c->duration(), 0.02) << name;
    EXPECT_LT(c->duration(), 20.0) << name;
    float peak = 0;
    for (float v : c->samples) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f) << name;
    EXPECT_GT(peak, 0.1f) << name << " is too quiet to hear";
    // A looping clip is heard going from its last sample straight to its first, so that step is
    // measured against the clip's own largest one. Any other clip drops to silence at its end, so
    // its last sample must already be close to zero.
    if (c->loopsCleanly) {
      // The jump from the last sample to the first is no bigger than an ordinary step.
      float maxStep = 0;
      for (size_t i = 1; i < c->samples.size(); ++i)
        maxStep = std::max(maxStep, std::fabs(c->samples[i] - c->samples[i - 1]));
      EXPECT_LE(std::fabs(c->samples.front() - c->samples.back()), maxStep * 1.5f)
          << name << " clicks at the seam";
    } else {
      EXPECT_LT(std::fabs(c->samples.back()), 0.02f) << name << " ends with a click";
    }
  }
  EXPECT_EQ(clips::byName("nope"), nullptr);
  // This compares pointers, so an equal copy of the clip would fail.
  EXPECT_EQ(clips::byName("coin"), clips::coin()) << "clips are made once and shared";
  EXPECT_TRUE(clips::engineHum()->loopsCleanly);
  EXPECT_TRUE(clips::music()->loopsCleanly);
}

TEST(Clips, EngineHumPitchFollowsSpeed) {
  EXPECT_FLOAT_EQ(engineHumPitch(0, 50), 1.0f);
  EXPECT_FLOAT_EQ(engineHumPitch(20, 0), 1.0f) << "no top speed: idle pitch";
  float prev = 1.0f;
  // The loop goes past the top speed of 50 because the pitch still rises there. It has to end near
  // the cap checked below, 62.5 or 1.25 times top speed: beyond it successive pitches are equal
  // and the strict comparison fails.
  for (float v = 5; v <= 60; v += 5) {
    float p = engineHumPitch(v, 50);
    EXPECT_GT(p, prev) << "rises with speed at " << v;
    prev = p;
  }
  EXPECT_FLOAT_EQ(engineHumPitch(-30, 50), engineHumPitch(30, 50)) << "reverse revs the same";
  EXPECT_FLOAT_EQ(engineHumPitch(500, 50), engineHumPitch(62.5f, 50)) << "capped";
  // Above kMaxPitch the mixer would clamp the hum, and its pitch would stop following the speed.
  EXPECT_LE(engineHumPitch(500, 50), Mixer::kMaxPitch);
}
