/*
 * Tests what the engine does as time passes: sequences, timed calls and fixed physics steps. Each
 * test schedules work on a Waiter or Recorder, steps a known number of frames, by default 1/60 s
 * long, and compares what was logged. Time moves only by the amounts given to step(), so the frame
 * counts can be worked out by hand. Pausing and slowing go through the time scale, which real
 * waits and frame hooks ignore.
 */
#include "recorder.h"

using namespace test;
using ::testing::ElementsAre;

namespace {
struct Waiter : pf::Behaviour {
  std::vector<std::string> log;
  pf::Sequence scaled(double s) {
    log.push_back("begin");
    co_await pf::seconds(s);
    log.push_back("scaled done");
  }
  pf::Sequence real(double s) {
    co_await pf::realSeconds(s);
    log.push_back("real done");
  }
  // Has no end of its own, so only the engine can stop it.
  pf::Sequence loop() {
    for (int i = 0;; ++i) {
      log.push_back("tick " + std::to_string(i));
      co_await pf::nextFrame();
    }
  }
  pf::Sequence selfStop() {
    log.push_back("a");
    co_await pf::nextFrame();
    // The coroutine is still running here, so it carries on to its next co_await and is not
    // resumed from there.
    stopSequences();
    log.push_back("b (still runs to the next wait)");
    co_await pf::nextFrame();
    log.push_back("never");
  }
  void Tick() { log.push_back("Tick@" + std::to_string(pf::Engine::current().frameCount())); }
  void Zero() {
    log.push_back("Zero");
    callLater("Tick", 0);
  }
  static void describe(pf::ClassBuilder<Waiter>& c) {
    c.op("Tick", &Waiter::Tick);
    c.op("Zero", &Waiter::Zero);
  }
};
}  // namespace
PF_REGISTER(Waiter)

TEST_F(EngineFixture, TimeScaleZeroStopsScaledWorkButNotFrameHooksOrRealWaits) {
  auto* a = obj("A");
  Recorder* r = rec(a);
  auto* w = a->addBehaviour<Waiter>();
  frames(1);
  w->startSequence(w->scaled(0.5));
  w->startSequence(w->real(0.5));
  w->callLater("Tick", 0.5);
  engine.setTimeScale(0);
  int before = r->frames;
  // One unscaled second passes, enough for the real wait of 0.5 s, while scaled time stays at the
  // single frame run before the pause.
  frames(60);
  EXPECT_EQ(r->frames, before + 60);
  EXPECT_THAT(w->log, ElementsAre("begin", "real done"));
  EXPECT_EQ(engine.time(), 1.0 / 60);
  engine.setTimeScale(1);
  // 31 frames make about 0.517 s, just past the 0.5 s due time; 30 would land right on it and hang
  // on rounding.
  frames(31);
  // Due together: the timed call runs before the sequence resumes, in the same frame.
  ASSERT_EQ(w->log.size(), 4u);
  EXPECT_EQ(w->log[2].substr(0, 5), "Tick@");
  EXPECT_EQ(w->log[3], "scaled done");
}

TEST_F(EngineFixture, SequenceStopsOnDeactivationAndDoesNotResume) {
  auto* a = obj("A");
  auto* w = a->addBehaviour<Waiter>();
  w->startSequence(w->loop());
  EXPECT_THAT(w->log, ElementsAre("tick 0"));  // first step inside the start call
  frames(2);
  // The loop logged "tick 0" in the start call and one tick in each of two frames. Reactivating
  // must add nothing, so the log ends at "tick 2".
  a->setActive(false);
  frames(2);
  a->setActive(true);
  frames(2);
  EXPECT_THAT(w->log, ElementsAre("tick 0", "tick 1", "tick 2"));
  EXPECT_EQ(w->runningSequences(), 0);
}

TEST_F(EngineFixture, SequenceStoppedFromInsideItself) {
  auto* w = obj("A")->addBehaviour<Waiter>();
  w->startSequence(w->selfStop());
  frames(3);
  EXPECT_THAT(w->log, ElementsAre("a", "b (still runs to the next wait)"));
}

TEST_F(EngineFixture, SequenceOnInactiveObjectIsRefused) {
  auto* w = obj("A", nullptr, false)->addBehaviour<Waiter>();
  w->startSequence(w->loop());
  EXPECT_TRUE(w->log.empty());
}

TEST_F(EngineFixture, TimedCallsOrderAndLife) {
  auto* a = obj("A");
  Recorder* r = rec(a);
  frames(1);
  take();
  r->callLater("Pong", 0.1f);
  r->callLater("Ping", 0.05f);
  r->callLater("Ping", 0.05f);  // the same name twice runs twice
  r->callLater("Nope", 0.01f);  // unknown: logged, nothing scheduled
  a->setActive(false);          // timed calls survive deactivation
  // Ten frames are about 0.167 s, past both delays. The pings come first because order follows the
  // due time, not the order of scheduling.
  frames(10);
  EXPECT_THAT(take(), ElementsAre("A:disable", "A:Ping", "A:Ping", "A:Pong"));
  EXPECT_EQ(engine.pendingCallCount(), 0u);
  bool logged = false;
  for (auto& l : pf::Log::lines()) logged |= l.text.find("Nope") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(EngineFixture, RepeatingCallKeepsRhythmAndCancelStopsIt) {
  auto* a = obj("A");
  Recorder* r = rec(a);
  // Drops the create and enable entries; the start hook has yet to run, so it is counted below.
  take();
  r->callRepeating("Ping", 0, 0.1f);
  frames(31);                    // ~0.517 s: fires at 0 (next pass), .1, .2, .3, .4, .5
  EXPECT_EQ(take().size(), 7u);  // start + 6 pings
  r->cancelCalls();
  frames(30);
  EXPECT_TRUE(take().empty());
}

TEST_F(EngineFixture, ZeroDelayCallScheduledByATimedCallWaitsForTheNextFrame) {
  auto* w = obj("A")->addBehaviour<Waiter>();
  frames(1);
  w->callLater("Zero", 0);
  // Zero runs in frame f + 1 and its own zero-delay Tick in f + 2. If it ran in the same pass, a
  // call that kept rescheduling itself could hold up the frame for good.
  uint64_t f = engine.frameCount();
  frames(1);
  ASSERT_EQ(w->log.size(), 1u);
  frames(1);
  ASSERT_EQ(w->log.size(), 2u);
  EXPECT_EQ(w->log[1], "Tick@" + std::to_string(f + 2));
}

TEST_F(EngineFixture, DestroyedTargetDropsItsCalls) {
  auto* a = obj("A");
  Recorder* r = rec(a);
  r->callLater("Ping", 0.05f);
  engine.destroy(a);
  take();
  frames(10);
  EXPECT_TRUE(take().empty());
}

TEST_F(EngineFixture, NegativeTimeScaleIsRejected) {
  engine.setTimeScale(-1);
  EXPECT_EQ(engine.timeScale(), 1);
}

namespace {
struct StepCounter : pf::EngineSystem {
  int steps = 0;
  void fixedStep(pf::Engine&, float) override { ++steps; }
};
}  // namespace

TEST_F(EngineFixture, PhysicsStepsFollowScaledTime) {
  // The engine takes ownership, so the returned pointer is good only while the engine lives.
  auto* counter = engine.addSystem(std::make_unique<StepCounter>());
  frames(60);  // 1 s at the default 0.02 s step
  EXPECT_NEAR(counter->steps, 50, 1);
  engine.setTimeScale(0);
  frames(60);
  EXPECT_NEAR(counter->steps, 50, 1);  // nothing accumulates while paused
  // At half speed 60 frames give 0.5 s of scaled time, or 25 more steps of 0.02 s: 50 + 25 = 75.
  engine.setTimeScale(0.5f);
  frames(60);
  EXPECT_NEAR(counter->steps, 75, 1);
}

// A plain TEST, because EngineFixture would keep an engine alive and current() would then succeed.
TEST(EngineDeathTest, CurrentWithoutAnEngineSaysWhatWasForgotten) {
  EXPECT_DEATH(pf::Engine::current(), "no engine alive");
}
