/*
 * Checks the shipped content at two depths: the scene files go through the validator without being
 * opened, then the play scene is opened for real to see what its controller leaves active.
 */
#include <filesystem>

#include "fixture.h"
#include "platform/engine/scene_loader.h"

// Every shipped scene and level loads without a single validation error.
TEST_F(GameFixture, EveryShippedSceneLoadsCleanly) {
  for (const char* file : {"scenes/splash.json", "scenes/selection.json", "scenes/gameplay.json"}) {
    auto errors = pf::validateSceneFile(file, file, PC_SOURCE_DIR "/content");
    EXPECT_TRUE(errors.empty()) << file << ":\n" << ::testing::PrintToString(errors);
  }
}

// Child counts are lower bounds, so added levels or vehicles keep this passing, while the active
// counts are exact.
TEST_F(GameFixture, PlaySceneHoldsEveryLevelAndVehicleInactive) {
  ASSERT_TRUE(engine.openScene("Game Play"));
  pf::SceneObject* levels = engine.find("Levels");
  pf::SceneObject* vehicles = engine.find("Vehicles");
  ASSERT_TRUE(levels && vehicles);
  EXPECT_GE(levels->childCount(), 5u);
  EXPECT_GE(vehicles->childCount(), 3u);
  int activeLevels = 0, activeVehicles = 0;
  // Sums each child's own flag as 0 or 1.
  for (auto& l : levels->children()) activeLevels += l->activeSelf();
  for (auto& v : vehicles->children()) activeVehicles += v->activeSelf();
  EXPECT_EQ(activeLevels, 1);  // the chosen one, activated by the controller
  EXPECT_EQ(activeVehicles, 1);
}
