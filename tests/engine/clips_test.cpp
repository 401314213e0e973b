// Clip players: what a track poses at a given frame on scaled and real time, when the end event
// fires, and how playing, replaying and deactivation interact. Then the authored form and its
// errors.
#include <filesystem>
#include <fstream>

#include "platform/engine/clip_player.h"
#include "platform/engine/scene_loader.h"
#include "recorder.h"

using namespace test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
// Times are in seconds. Channels a property does not use stay zero, so a position key for these
// tests needs just its x.
pf::ClipKey key(float t, float a, float b = 0, float c = 0, float d = 0) {
  pf::ClipKey k;
  k.time = t;
  k.v[0] = a;
  k.v[1] = b;
  k.v[2] = c;
  k.v[3] = d;
  return k;
}

// Without a target, hasTarget stays false and the track poses the object that carries the player.
pf::ClipTrack track(pf::ClipProperty p, std::vector<pf::ClipKey> keys,
                    pf::SceneObject* target = nullptr, pf::ClipEase ease = pf::ClipEase::Linear) {
  pf::ClipTrack t;
  t.property = p;
  t.keys = std::move(keys);
  t.ease = ease;
  // The pointer and the flag are set together, since the flag is what marks the track as aimed at
  // another object.
  if (target) {
    t.target = target;
    t.hasTarget = true;
  }
  return t;
}
}  // namespace

struct ClipFixture : EngineFixture {
  pf::SceneObject* mover = nullptr;
  pf::ClipPlayer* player = nullptr;
  Recorder* recorder = nullptr;
  // Names of ended clips in order, filled by the listener. The recorder's journal is the second,
  // separate witness of an end.
  std::vector<std::string> ends;

  // "Move": x goes 0 -> 30 over 0.5 s; its end calls Recorder.Ping.
  void SetUp() override {
    // The base set-up has to come first, because the helpers below create objects in its engine.
    EngineFixture::SetUp();
    mover = obj("Mover");
    recorder = rec(obj("Listener"));
    player = mover->addBehaviour<pf::ClipPlayer>();
    pf::AnimationClip clip;
    clip.name = "Move";
    // No length is set, so the clip lasts until its last key at 0.5 s. That is 30 frames, and x
    // moves by one unit per frame, so expected positions can be read as frame counts.
    clip.tracks.push_back(track(pf::ClipProperty::Position, {key(0, 0), key(0.5f, 30)}));
    clip.onEnd.add({recorder->objectPtr(), "", "Ping", {}});
    player->addClip(std::move(clip));
    player->addEndListener([this](const std::string& c) { ends.push_back(c); });
    frames(1);
    // Throws away the creation, enable and start entries, so later journal checks see just what
    // the clips cause.
    take();
  }
  float x() const { return mover->transform().localPosition().x; }
};

TEST_F(ClipFixture, FramesOnScaledAndRealTimeGiveTrackValuesAndOneEndEvent) {
  struct Row {
    const char* name;
    bool unscaled;
    float timeScale;
    int frames;
    float x;
    bool ended;
  };
  // A row's x is 60 times the clip time: 15 frames at full speed are 0.25 s and give 15, and 30
  // frames at half speed give the same. The first paused row follows one that left x at 30, so its
  // 0 also proves that Play poses the first key itself, without any time passing.
  const Row rows[] = {
      {"played: posed at the first key at once", false, 1, 0, 0, false},
      {"halfway", false, 1, 15, 15, false},
      {"one frame short of the end", false, 1, 29, 29, false},
      {"the end: last key, end event", false, 1, 30, 30, true},
      {"long after the end: stays, one end event", false, 1, 90, 30, true},
      {"paused: scaled clip holds", false, 0, 60, 0, false},
      {"paused: real-time clip runs", true, 0, 30, 30, true},
      {"half speed: scaled clip at half", false, 0.5f, 30, 15, false},
      {"half speed: real-time clip at full", true, 0.5f, 30, 30, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ends.clear();
    take();
    engine.setTimeScale(r.timeScale);
    player->unscaledTime = r.unscaled;
    player->Play("Move");  // between frames: the next frame's clip phase advances it
    frames(r.frames);
    EXPECT_NEAR(x(), r.x, 1e-3);
    EXPECT_EQ(player->isPlaying("Move"), !r.ended);
    if (r.ended) {
      // The exact match also catches repeats: after 90 frames, 60 of them past the end, there is
      // still one entry.
      EXPECT_THAT(ends, ElementsAre("Move"));
      EXPECT_THAT(take(), ElementsAre("Listener:Ping"));
    } else {
      EXPECT_TRUE(ends.empty());
      EXPECT_TRUE(take().empty());
    }
    // Rows such as "halfway" leave the clip running, so it is stopped before the next row changes
    // the time settings.
    player->Stop();
  }
}

TEST_F(ClipFixture, ReplayRestartsDeactivationStopsAndNeitherFiresTheEnd) {
  // The two runs add up to 40 frames, more than the 30 the clip lasts. Had the second Play not
  // restarted it, x would be 30 and an end would be recorded.
  player->Play("Move");
  frames(20);
  player->Play("Move");  // again while playing: from the start, no end for the first run
  EXPECT_FLOAT_EQ(x(), 0);
  frames(20);
  EXPECT_NEAR(x(), 20, 1e-3);
  EXPECT_TRUE(ends.empty());

  // Played from a frame hook: that frame's clip phase leaves it at its start.
  recorder->whenFrame = [&](Recorder&) { player->Play("Move"); };
  // Frame hooks run before the clip phase. If that phase advanced a clip started in the same
  // frame, x would already be 1 here.
  frames(1);
  // The hook has to go, or it would restart the clip in each of the following frames.
  recorder->whenFrame = nullptr;
  EXPECT_FLOAT_EQ(x(), 0);
  frames(20);
  EXPECT_NEAR(x(), 20, 1e-3);

  // The clip has 10 frames left at this point. Had it run on while inactive, or resumed on
  // activation, x would reach 30 within the 60 frames that follow.
  mover->setActive(false);
  frames(30);
  mover->setActive(true);
  frames(30);
  EXPECT_NEAR(x(), 20, 1e-3) << "a deactivated player stops where it was";
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(ends.empty());

  // Emptied first, so the last log line must come from the Play call below. An unknown name is
  // reported in the log with the object's path.
  pf::Log::clear();
  player->Play("Nope");
  EXPECT_THAT(pf::Log::lines().back().text, HasSubstr("Clip 'Nope' not found on /Mover"));
}

TEST_F(ClipFixture, PlaysOnEveryActivationAndAnEndMayChainTheNextClip) {
  pf::AnimationClip back;
  back.name = "Back";
  // Starts where "Move" stops, so the change of clip causes no jump, and takes 15 frames to return
  // to 0.
  back.tracks.push_back(track(pf::ClipProperty::Position, {key(0, 30), key(0.25f, 0)}));
  player->addClip(std::move(back));
  // The object is already active, so setting this starts nothing yet. It takes effect at the next
  // activation.
  player->playOnActivate = "Move";
  ends.clear();
  // Added after the fixture's listener, so the name is recorded as well as acted on. The test on
  // the name matters: without it the end of "Back" would start "Back" again and the chain would
  // not stop.
  player->addEndListener([this](const std::string& c) {
    if (c == "Move") player->Play("Back");
  });
  // The second round shows that activation plays the clip again, not just the first time.
  for (int round = 0; round < 2; ++round) {
    mover->setActive(false);
    mover->setActive(true);
    // No frame has passed, so playback begins inside setActive itself.
    EXPECT_TRUE(player->isPlaying("Move"));
    frames(30);
    EXPECT_TRUE(player->isPlaying("Back")) << "chained from Move's end";
    EXPECT_NEAR(x(), 30, 1e-3) << "the chained clip starts in the next frame";
    frames(15);
    EXPECT_NEAR(x(), 0, 1e-3);
  }
  EXPECT_THAT(ends, ElementsAre("Move", "Back", "Move", "Back"));
}

TEST_F(ClipFixture, TracksOfEveryKindWithEasesStepsAndLoops) {
  // The Active track below is aimed at this child and not at the mover, because switching off the
  // player's own object would stop the clip.
  pf::SceneObject* lamp = obj("Lamp", mover);
  pf::AnimationClip c;
  c.name = "All";
  c.length = 1;
  // The angles themselves are interpolated. 0 and 360 degrees are the same orientation, so
  // blending orientations would show no turn, while a quarter of the way through this gives 90.
  c.tracks.push_back(track(pf::ClipProperty::Rotation, {key(0, 0, 0, 0), key(1, 0, 360, 0)}));
  c.tracks.push_back(track(pf::ClipProperty::Scale, {key(0, 1, 1, 1), key(1, 3, 3, 3)}, nullptr,
                           pf::ClipEase::Step));
  c.tracks.push_back(
      track(pf::ClipProperty::Active, {key(0, 1), key(0.5f, 0), key(0.75f, 1)}, lamp));
  // Held before its first key, eased in between.
  c.tracks.push_back(track(pf::ClipProperty::Position, {key(0.5f, 0, 0, 0), key(1, 0, 10, 0)},
                           nullptr, pf::ClipEase::Out));
  player->addClip(std::move(c));
  player->Play("All");
  frames(15);  // 0.25 s
  EXPECT_NEAR(mover->transform().localRotation().toEuler().y, 90, 0.05);
  EXPECT_FLOAT_EQ(mover->transform().localScale().x, 1) << "a step holds until the next key";
  EXPECT_TRUE(lamp->activeSelf());
  EXPECT_FLOAT_EQ(mover->transform().localPosition().y, 0) << "held before its first key";
  // 36 frames in total. The lamp is between its keys at 0.5 and 0.75, and the position track is
  // 0.1 s into its 0.5 s span, a fraction of 0.2, so y is 10 * (1 - 0.64) = 3.6.
  frames(21);  // 0.6 s
  EXPECT_FALSE(lamp->activeSelf());
  EXPECT_NEAR(mover->transform().localPosition().y, 3.6f, 1e-3) << "ease out: 1-(1-0.2)^2";
  frames(12);  // 0.8 s
  EXPECT_TRUE(lamp->activeSelf()) << "switched off at 0.5 and on again at 0.75";
  // Even at 0.8 s the step track shows its first key. It changes to 3 when the second key is
  // reached at 1 s.
  EXPECT_FLOAT_EQ(mover->transform().localScale().x, 1);
  frames(12);  // 1 s: the end
  EXPECT_FLOAT_EQ(mover->transform().localScale().x, 3);
  EXPECT_NEAR(mover->transform().localPosition().y, 10, 1e-4);
  EXPECT_FALSE(player->isPlaying());

  pf::AnimationClip spin;
  spin.name = "Spin";
  spin.loop = true;
  spin.tracks.push_back(track(pf::ClipProperty::Position, {key(0, 0), key(0.5f, 30)}));
  player->addClip(std::move(spin));
  ends.clear();
  player->Play("Spin");
  // 0.75 s less one full round of 0.5 s leaves 0.25 s, which is x = 15. A clip that did not loop
  // would rest at 30.
  frames(45);  // 0.75 s: once round and halfway again
  EXPECT_NEAR(x(), 15, 1e-3);
  EXPECT_TRUE(player->isPlaying("Spin"));
  EXPECT_TRUE(ends.empty()) << "a loop never ends";
}

TEST_F(ClipFixture, AClipThatSwitchesItsOwnObjectOffStopsWithoutAnEnd) {
  pf::AnimationClip off;
  off.name = "Off";
  // The track has no target, so it acts on the mover itself. Its last key at 0.1 s is also the end
  // of the clip, reached at the sixth frame, yet the stop caused by the deactivation wins and no
  // end is reported.
  off.tracks.push_back(track(pf::ClipProperty::Active, {key(0, 1), key(0.1f, 0)}));
  player->addClip(std::move(off));
  player->Play("Off");
  frames(10);
  EXPECT_FALSE(mover->activeSelf());
  EXPECT_TRUE(ends.empty());
  pf::Log::clear();
  // Play poses the first key at once, so an accepted call would move x to 0. Starting from 7 makes
  // a refusal visible.
  mover->transform().setLocalPosition({7, 0, 0});
  player->Play("Move");  // on an inactive object: refused
  frames(5);
  EXPECT_FLOAT_EQ(x(), 7);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_THAT(pf::Log::lines().back().text,
              HasSubstr("Clip 'Move' not played: /Mover is inactive"));
}

// ---------------------------------------------------------------------------- authored form
struct ClipSceneFixture : EngineFixture {
  // The process id and the test's name keep tests that run at the same time out of each other's
  // files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("pc-clips-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    EngineFixture::SetUp();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Puts the given text unchanged into a full scene, so faulty clips reach the loader as written.
  // The player is the first component of the first object, which fixes the start of the expected
  // error paths. Its onClipEnd event calls Ping on the bell, separately from any onEnd a clip
  // brings.
  std::string scene(const std::string& clipsJson) {
    return R"({"objects": [{"name": "Lift", "children": [{"name": "Deck"}],
      "components": [{"type": "ClipPlayer", "clips": )" +
           clipsJson + R"(, "onClipEnd": [{"target": "/Bell", "op": "Ping"}]}]},
      {"name": "Bell", "components": [{"type": "Recorder"}]}]})";
  }
  void write(const std::string& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // loader opens the file.
    std::ofstream(dir / file) << text;
  }
};

TEST_F(ClipSceneFixture, AuthoredClipsLoadResolveTheirTargetsAndPlay) {
  // "./Deck" is looked up from the player's object. The length of 0.5 s is twice the time of the
  // last key, so the clip holds its final pose for 15 frames before it ends.
  write("lift.json", scene(R"([{"name": "Elivator Up", "length": 0.5, "tracks": [
      {"target": "./Deck", "property": "position", "keys": [[0, 0, 0, 0], [0.25, 0, 4, 0]]}],
      "onEnd": [{"target": "/Bell", "op": "Pong"}]}])"));
  // A second engine, given the temporary directory, so that the scene can be named by its bare
  // file name.
  pf::Engine e2(pf::EngineOptions{dir.string(), "", true});
  e2.registerScene("L", {"lift.json", {}});
  ASSERT_TRUE(e2.openScene("L"));
  auto* p = e2.find("Lift")->get<pf::ClipPlayer>();
  ASSERT_TRUE(p);
  p->Play("Elivator Up");
  for (int i = 0; i < 15; ++i) e2.step(1.0 / 60);
  EXPECT_NEAR(e2.find("Lift/Deck")->transform().localPosition().y, 4, 1e-4);
  EXPECT_TRUE(p->isPlaying()) << "the authored length outlasts the keys";
  // Drops what the bell's recorder logged while the scene started, leaving just the end events to
  // compare.
  take();
  for (int i = 0; i < 15; ++i) e2.step(1.0 / 60);
  // The order is part of the check: the clip's own onEnd (Pong) fires before the player's
  // onClipEnd (Ping).
  EXPECT_THAT(take(), ElementsAre("Bell:Pong", "Bell:Ping"));
}

TEST_F(ClipSceneFixture, BadClipsAreRefusedWithTheirJsonPath) {
  struct Row {
    const char* clips;
    const char* error;
  };
  // Paths count from zero and point at the offending element. With keys at times 1 and 0.5 the
  // error names keys/1, the key that breaks the rising order, and with two clips named A it names
  // the second.
  const Row rows[] = {
      {R"([{"tracks": []}])", "/clips/0: a clip needs a \"name\""},
      {R"([{"name": "A"}, {"name": "A"}])", "/clips/1: a second clip named 'A'"},
      {R"([{"name": "A", "length": -1}])", "/clips/0/length: \"length\" is a number"},
      {R"([{"name": "A", "speed": 2}])", "/clips/0/speed: unknown key 'speed'"},
      {R"([{"name": "A", "tracks": [{"property": "size", "keys": [[0, 1]]}]}])",
       "/clips/0/tracks/0/property: unknown property 'size'"},
      {R"([{"name": "A", "tracks": [{"property": "scale"}]}])",
       "/clips/0/tracks/0/keys: a track needs \"keys\""},
      {R"([{"name": "A", "tracks": [{"property": "scale", "keys": [[0, 1, 1]]}]}])",
       "/clips/0/tracks/0/keys/0: a key is [time, 3 numbers]"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "keys": [[0, "1"]]}]}])",
       "/clips/0/tracks/0/keys/0: a key holds finite numbers only"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "keys": [[-1, 1]]}]}])",
       "/clips/0/tracks/0/keys/0: a key's time must not be negative"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "keys": [[1, 1], [0.5, 0]]}]}])",
       "/clips/0/tracks/0/keys/1: keys go by rising time"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "ease": "bouncy", "keys": [[0, 1]]}]}])",
       "/clips/0/tracks/0/ease: \"ease\" is one of"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "target": "./Nobody", "keys": [[0, 1]]}]}])",
       "/clips/0/tracks/0/target: dangling reference './Nobody'"},
      {R"([{"name": "A", "tracks": [{"property": "alpha", "keys": [[0, 1]], "curve": 1}]}])",
       "/clips/0/tracks/0/curve: unknown key 'curve'"},
      {R"({"name": "A"})", "/clips: expected an array of clips"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.clips);
    write("bad.json", scene(r.clips));
    auto errs = pf::validateSceneFile("T", "bad.json", dir.string());
    // One mistake must give exactly one error, without follow-up messages. The assert also guards
    // the errs[0] access below.
    ASSERT_EQ(errs.size(), 1u) << ::testing::PrintToString(errs);
    EXPECT_THAT(errs[0], HasSubstr("bad.json: /objects/0/components/0" + std::string(r.error)));
  }
}
