// The ghost of a level's best run: a see-through copy that follows the recorded poses by the
// level's clock and touches nothing.
#include <filesystem>

#include "../game/fixture.h"
#include "platform/physics/physics_components.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/GameManager.h"
#include "game/play/GhostRun.h"
#include "game/play/RunRecorder.h"
#include "game/vehicles/Autopilot.h"

namespace {

struct Ghost : GameFixture {
  GameManager* open(int level, int vehicle) {
    pf::Prefs::setInt("Level", level);
    pf::Prefs::setInt("Vehicle", vehicle);
    EXPECT_TRUE(engine.openScene("Game Play"));
    engine.setFixedStepPhase(0);  // each drive starts like the others
    return engine.findObjectOfType<GameManager>();
  }
  // Drives the level with its autopilot to the end; returns the run recorded.
  pf::RunRecording drive(int level, int vehicle) {
    GameManager* gm = open(level, vehicle);
    frames(2);
    closeHelp();
    gm->levelManager->get<Autopilot>()->Engage();
    for (int f = 0; f < 200 * 60 && !gm->pauseUpdate; ++f) engine.step(1.0 / 60);
    EXPECT_TRUE(gm->pauseUpdate);
    return gm->recorder.run();
  }
  GhostRun* ghost() {
    pf::SceneObject* o = engine.find("/Ghost");
    return o ? o->get<GhostRun>() : nullptr;
  }
};

}  // namespace

TEST_F(Ghost, FollowsTheBestRunByTheLevelClockAndTouchesNothing) {
  ASSERT_EQ(drive(2, 2).outcome, pf::RunOutcome::Complete);
  ASSERT_TRUE(std::filesystem::exists(RunRecorder::bestFile(2)));

  // The same drive with and without the ghost beside it comes out the same to the bit: the ghost
  // pushes nothing and sets off nothing.
  pf::Prefs::setInt("Ghost", 0);
  pf::RunRecording alone = drive(2, 1);
  EXPECT_EQ(ghost(), nullptr);
  pf::Prefs::setInt("Ghost", 1);
  pf::RunRecording beside = drive(2, 1);
  ASSERT_NE(ghost(), nullptr);
  EXPECT_EQ(beside.poseHash, alone.poseHash);
  EXPECT_EQ(beside.timeLeft, alone.timeLeft);

  // A fresh level: the ghost looks like the best run's vehicle, see-through, with no body or
  // collider, and stands where the best run stood at the same time on the level clock.
  pf::DecodedRun best = pf::loadRun(RunRecorder::bestFile(2));
  ASSERT_TRUE(best.ok) << best.error;
  GameManager* gm = open(2, 1);
  GhostRun* g = ghost();
  ASSERT_NE(g, nullptr);
  auto* look = g->object().get<pf::VehicleModel>();
  ASSERT_NE(look, nullptr);
  EXPECT_LT(look->opacity, 1);
  EXPECT_EQ(look->kind, gm->Vehicles[best.run.vehicle - 1]->get<pf::VehicleModel>()->kind);
  EXPECT_EQ(g->object().get<pf::Collider>(), nullptr);
  EXPECT_EQ(g->object().get<pf::RigidBody>(), nullptr);
  EXPECT_TRUE(g->object().children().empty());

  frames(600);
  double elapsed = gm->levelManager->levelTotalTime - gm->time;
  double t = 0;
  size_t k = 0;
  for (; k < best.run.frameTimes.size(); ++k) {
    t += best.run.frameTimes[k];
    if (t >= elapsed - 1e-4) break;
  }
  ASSERT_LT(k, best.run.poses.size());
  ASSERT_GT(k, 0u);
  // Between the poses of the frame before that time and the frame that reaches it.
  pf::Vec3 at = g->transform().position();
  const pf::RunPose &a = best.run.poses[k - 1], &b = best.run.poses[k];
  EXPECT_GE(at.z, std::min(a.pz, b.pz) - 1e-3);
  EXPECT_LE(at.z, std::max(a.pz, b.pz) + 1e-3);
  EXPECT_NEAR(at.x, b.px, 0.02);
  EXPECT_GT(std::abs(at.z - best.run.poses[0].pz), 1) << "the ghost has not moved";
  // Paused, the level clock stops and so does the ghost.
  gm->Pause();
  frames(30);
  EXPECT_EQ(g->transform().position().z, at.z);
}

TEST_F(Ghost, OffInTheOptionsOrWithoutABestRun) {
  open(1, 1);
  EXPECT_EQ(ghost(), nullptr) << "no best run yet";
  drive(1, 1);
  pf::Prefs::setInt("Ghost", 0);
  open(1, 1);
  EXPECT_EQ(ghost(), nullptr);
  pf::Prefs::setInt("Ghost", 1);
  open(1, 1);
  EXPECT_NE(ghost(), nullptr);
  // A best run of another level is not this level's ghost; a torn one is left alone.
  open(2, 1);
  EXPECT_EQ(ghost(), nullptr);
  std::filesystem::resize_file(RunRecorder::bestFile(1), 40);
  pf::Log::clear();
  open(1, 1);
  EXPECT_EQ(ghost(), nullptr);
  bool said = false;
  for (auto& l : pf::Log::lines()) said |= l.text.rfind("No ghost:", 0) == 0;
  EXPECT_TRUE(said);
}

// Both start on the same spot: the ghost fades almost away while it overlaps the player's car and
// comes back once they part.
TEST_F(Ghost, FadesWhileItOverlapsThePlayersCar) {
  ASSERT_EQ(drive(2, 1).outcome, pf::RunOutcome::Complete);
  GameManager* gm = open(2, 1);
  GhostRun* g = ghost();
  ASSERT_NE(g, nullptr);
  auto* look = g->object().get<pf::VehicleModel>();
  frames(20);
  EXPECT_TRUE(g->overlapsPlayer());
  EXPECT_LE(look->opacity, g->overlapOpacity + 1e-3f) << "faded at the start";

  pf::VehicleController* car = gm->drivenVehicle();
  pf::Vec3 aside = g->transform().position() + g->transform().rotation().rotate({6, 0, 0});
  car->reset({aside + pf::Vec3{0, 0.5f, 0}, g->transform().rotation()});
  frames(20);
  EXPECT_FALSE(g->overlapsPlayer());
  EXPECT_NEAR(look->opacity, g->opacity, 1e-3f) << "back once they part";

  // Side by side but touching at a corner counts; clear of it does not.
  pf::Vec3 corner = g->transform().position() + g->transform().rotation().rotate({1.6f, 0, 3.5f});
  car->reset({corner + pf::Vec3{0, 0.5f, 0}, g->transform().rotation()});
  frames(3);
  EXPECT_TRUE(g->overlapsPlayer());
  EXPECT_LT(look->opacity, g->opacity);
}
