// The run recording file: what it keeps, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/engine/input.h"
#include "platform/vehicle/run_recording.h"

using namespace pf;

namespace {

RunRecording sample(size_t frames) {
  RunRecording r;
  r.level = 3;
  r.vehicle = 2;
  r.upgrades = 1;
  r.seed = 0x1234567890abcdefULL;
  r.stepPhase = 0.004;
  r.outcome = RunOutcome::Complete;
  r.timeLeft = 42.5f;
  r.poseHash = 77;
  for (size_t i = 0; i < frames; ++i) {
    RunInput in;
    in.throttle = i % 90 < 60 ? 1 : 0;
    in.steer = std::sin(float(i) / 50) * 0.8f;
    in.flags = i == 10 ? RunInput::ToggleGear : (i % 200 < 100 ? RunInput::ForwardKey : 0);
    r.inputs.push_back(in);
    r.frameTimes.push_back(i % 500 == 0 ? 0.02f : 1.0f / 60);
    float a = float(i) / 300;
    r.poses.push_back(
        {float(i) * 0.09f, 0.5f, -float(i) * 0.03f, 0, std::sin(a / 2), 0, std::cos(a / 2)});
  }
  if (frames < 100) return r;
  // One action of each kind; two share a name.
  RunAction key;
  key.frame = 5;
  key.key = uint8_t(Key::Escape);
  key.down = true;
  RunAction press;
  press.frame = 40;
  press.kind = RunAction::Kind::Control;
  press.event = RunAction::Event::Down;
  press.x = 1100.5f;
  press.y = 300;
  press.object = "/Levels/Level 15/Pieces/Lift/Lift Controls/Lift Down";
  RunAction click = press;
  click.event = RunAction::Event::Click;
  click.before = true;
  RunAction call;
  call.frame = 90;
  call.kind = RunAction::Kind::Call;
  call.object = "/Levels/Level 11/Pieces/Forklift/Vehicle";
  call.op = "lifterMoveUp";
  call.argKind = RunAction::ArgKind::Bool;
  call.argBool = true;
  RunAction text = call;
  text.argKind = RunAction::ArgKind::String;
  text.argBool = false;
  text.argString = "Up";
  r.actions = {key, press, click, call, text};
  return r;
}

std::string refusal(std::vector<uint8_t> bytes) {
  DecodedRun d = decodeRun(bytes);
  EXPECT_TRUE(d.run.inputs.empty() && d.run.poses.empty());
  return d.ok ? "" : d.error;
}

}  // namespace

TEST(RunRecordingFile, KeepsEverythingAndPosesToTheMillimetre) {
  RunRecording r = sample(1200);
  DecodedRun d = decodeRun(encodeRun(r));
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.run.level, 3);
  EXPECT_EQ(d.run.vehicle, 2);
  EXPECT_EQ(d.run.upgrades, 1);
  EXPECT_EQ(d.run.seed, r.seed);
  EXPECT_EQ(d.run.stepPhase, r.stepPhase);
  EXPECT_EQ(d.run.outcome, RunOutcome::Complete);
  EXPECT_EQ(d.run.timeLeft, 42.5f);
  EXPECT_EQ(d.run.poseHash, 77u);
  EXPECT_EQ(d.run.inputs, r.inputs);  // inputs exact, bit for bit: a replay feeds them back
  EXPECT_EQ(d.run.frameTimes, r.frameTimes);
  EXPECT_EQ(d.run.actions, r.actions);
  ASSERT_EQ(d.run.poses.size(), r.poses.size());
  for (size_t i = 0; i < r.poses.size(); ++i) {
    EXPECT_NEAR(d.run.poses[i].px, r.poses[i].px, 0.0006);
    EXPECT_NEAR(d.run.poses[i].pz, r.poses[i].pz, 0.0006);
    EXPECT_NEAR(d.run.poses[i].qy, r.poses[i].qy, 0.0001);
  }
}

// Two minutes of driving at 60 frames a second stay small: equal inputs and frame times are
// stored as runs, poses as small steps.
// Far poses (a vehicle fallen off the world) are kept at 8 km, so what reads back writes the same
// bytes again; a file with a pose beyond that is refused.
TEST(RunRecordingFile, FarPosesReadBackAsTheyWereWritten) {
  RunRecording r = sample(3);
  r.poses[1].px = 9.0e6f;  // 9,000 km
  r.poses[2].pz = -1.0e9f;
  std::vector<uint8_t> bytes = encodeRun(r);
  DecodedRun d = decodeRun(bytes);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_NEAR(d.run.poses[1].px, 8388.607, 0.001);
  EXPECT_NEAR(d.run.poses[2].pz, -8388.607, 0.001);
  EXPECT_EQ(encodeRun(d.run), bytes);
  // A file one step past it: the first pose's x delta at the limit (zigzag varint FE FF FF 07)
  // made one more (80 80 80 08).
  RunRecording atLimit = sample(3);
  atLimit.poses[0].px = 8388.607f;
  std::vector<uint8_t> far = encodeRun(atLimit);
  const uint8_t limitDelta[] = {0xfe, 0xff, 0xff, 0x07};
  auto it = std::search(far.begin(), far.end(), std::begin(limitDelta), std::end(limitDelta));
  ASSERT_NE(it, far.end());
  const uint8_t beyond[] = {0x80, 0x80, 0x80, 0x08};
  std::copy(std::begin(beyond), std::end(beyond), it);
  EXPECT_NE(refusal(far).find("beyond any level"), std::string::npos) << refusal(far);
}

TEST(RunRecordingFile, TwoMinutesFitIn64KiB) {
  RunRecording r = sample(2 * 60 * 60);
  for (auto& in : r.inputs) in.steer = std::round(in.steer);  // keyboard steering
  EXPECT_LT(encodeRun(r).size(), 64u * 1024);
}

TEST(RunRecordingFile, PoseHashTellsPosesApart) {
  float p[3] = {1, 2, 3}, q[4] = {0, 0, 0, 1};
  uint64_t h = poseHash(p, q);
  p[2] = std::nextafter(3.0f, 4.0f);
  EXPECT_NE(poseHash(p, q), h);
  p[2] = 3;
  float negZero[3] = {1, 2, 3};
  q[0] = -0.0f;
  EXPECT_EQ(poseHash(negZero, q), h);
}

TEST(RunRecordingFile, RefusesBadFilesWithOneLine) {
  const std::vector<uint8_t> good = encodeRun(sample(300));
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  auto withTail = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> b(good.begin(), good.begin() + 47);  // the header alone
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "not a run recording"},
      {"another file", {'{', '"', 'a', '"'}, "not a run recording"},
      {"the first version (no actions)", patched(4, {1, 0}), "version 1; this game reads only"},
      {"a later version", patched(4, {3, 0}), "version 3"},
      {"level 0", patched(6, {0, 0, 0, 0}), "out of range"},
      {"unknown outcome", patched(34, {9}), "unknown outcome"},
      {"NaN time left", patched(35, {0, 0, 0xc0, 0x7f}), "non-finite"},
      {"huge input run count", withTail({0xff, 0xff, 0xff, 0xff, 0x0f}), "than the bytes left"},
      {"huge run",
       withTail({1, 0xff, 0xff, 0xff, 0xff, 0x0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       "beyond the limit"},
      {"overlong number", withTail(std::vector<uint8_t>(12, 0x80)), "overlong"},
      // The last bytes are the string call's argument kind (4) and its name number.
      {"an action naming nothing", patched(good.size() - 1, {99}), "names nothing"},
      {"an unknown argument kind", patched(good.size() - 2, {9}), "unknown argument kind"},
      {"trailing bytes",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "after the end"},
  };
  for (auto& c : cases) {
    std::string e = refusal(c.bytes);
    EXPECT_NE(e.find(c.says), std::string::npos) << c.name << ": " << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << c.name;
  }
  RunRecording late = sample(300);
  late.actions[0].frame = 300;  // one past the last frame
  EXPECT_NE(refusal(encodeRun(late)).find("after the last frame"), std::string::npos);

  // Every cut short is refused as truncated (or, cut inside the mark, as not a recording).
  for (size_t n = 0; n < good.size(); n += 7) {
    std::string e = refusal({good.begin(), good.begin() + long(n)});
    EXPECT_TRUE(e.find("truncated") != std::string::npos ||
                e.find("not a run") != std::string::npos ||
                e.find("than the bytes left") != std::string::npos)
        << n << ": " << e;
  }
}

// Any single flipped bit either reads (as some other valid recording) or is refused; never more.
TEST(RunRecordingFile, SurvivesBitFlips) {
  const std::vector<uint8_t> good = encodeRun(sample(120));
  for (size_t i = 0; i < good.size(); ++i)
    for (int bit = 0; bit < 8; bit += 3) {
      std::vector<uint8_t> b = good;
      b[i] ^= uint8_t(1 << bit);
      DecodedRun d = decodeRun(b);
      if (d.ok)
        EXPECT_EQ(d.run.poses.size(), d.run.frameTimes.size());
      else
        EXPECT_FALSE(d.error.empty());
    }
}
