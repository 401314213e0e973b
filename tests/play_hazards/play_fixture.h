// A small play scene built in code: a play controller with one level and one vehicle, the camera
// director with its two camera objects and skip panel, and a heads-up display with its labels.
// The level holds a checkpoint counter with `checkpoints` gates, of which the first `inactive`
// start switched off.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/ui/controls.h"
#include "game/play/CameraHandler.h"
#include "game/play/CheckPoint.h"
#include "game/play/CheckPointManager.h"
#include "game/play/GameManager.h"
#include "game/play/Hurdle.h"
#include "game/play/LevelManager.h"
#include "game/play/OrbitCamera.h"
#include "game/play/SkipDialogue.h"
#include "game/play/UiManager.h"
#include "game/play/Vehicle.h"

namespace play_test {

struct PlayFixture : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  GameManager* gm = nullptr;
  LevelManager* level = nullptr;
  CheckPointManager* counter = nullptr;
  std::vector<CheckPoint*> gates;
  pf::SceneObject* car = nullptr;           // the vehicle root (tag "Car" collects checkpoints)
  pf::SceneObject* playerMarker = nullptr;  // its "Player" child, for the finish line
  Vehicle* vehicle = nullptr;
  CameraHandler* cams = nullptr;
  OrbitCamera* orbit = nullptr;
  pf::SceneObject* vehicleCam = nullptr;
  pf::SceneObject* dragControl = nullptr;
  SkipDialogue* skip = nullptr;
  pf::Button* skipButton = nullptr;
  UiManager* hud = nullptr;
  pf::Text *timeText = nullptr, *healthText = nullptr, *checkText = nullptr;

  void SetUp() override {
    pf::Log::clear();
    pf::Log::setEcho(false);
  }

  pf::Text* label(pf::SceneObject* parent, const char* name, const char* text = "") {
    auto* t = parent->createChild(name)->addBehaviour<pf::Text>();
    t->text = text;
    return t;
  }

  // withCounter = false builds a level without a checkpoint counter.
  void build(int checkpoints = 3, int inactive = 0, bool withCounter = true, float levelTime = 90) {
    pf::SceneObject* hudObj = engine.createObject("HUD");
    hud = hudObj->addBehaviour<UiManager>();
    hud->timeText = timeText = label(hudObj, "Time");
    hud->healthText = healthText = label(hudObj, "Health");
    hud->checkPointText = checkText = label(hudObj, "CheckPoints", "authored");

    pf::SceneObject* levelObj = engine.createObject("Level 1");
    levelObj->setActive(false);
    level = levelObj->addBehaviour<LevelManager>();
    level->levelTotalTime = levelTime;
    level->playerTotalHealth = 3;
    level->levelCameraTarget = levelObj->createChild("Camera Target");
    level->spawnPoint = levelObj->createChild("Spawn");
    if (withCounter) {
      pf::SceneObject* cps = levelObj->createChild("CheckPoints");
      counter = cps->addBehaviour<CheckPointManager>();
      for (int i = 0; i < checkpoints; ++i) {
        pf::SceneObject* g = cps->createChild("CheckPoint " + std::to_string(i + 1));
        gates.push_back(g->addBehaviour<CheckPoint>());
        if (i < inactive) g->setActive(false);
      }
    }

    car = engine.createObject("Car");
    car->setActive(false);
    car->setTag("Car");
    vehicle = car->addBehaviour<Vehicle>();
    playerMarker = car->createChild("Player Marker");
    playerMarker->setTag("Player");

    pf::SceneObject* camsObj = engine.createObject("Camera Handler");
    cams = camsObj->addBehaviour<CameraHandler>();
    vehicleCam = engine.createObject("Vehicle Camera");
    pf::SceneObject* orbitObj = engine.createObject("Orbit Camera");
    orbit = orbitObj->addBehaviour<OrbitCamera>();
    dragControl = engine.createObject("Camera Drag");
    pf::SceneObject* skipObj = engine.createObject("Skip Dialogue");
    skip = skipObj->addBehaviour<SkipDialogue>();
    skip->dialogue = skipObj->createChild("Panel");
    pf::SceneObject* btn = skip->dialogue->createChild("Skip Button");
    skipButton = btn->addBehaviour<pf::Button>();
    skip->skipButton = btn;
    cams->vehicleCamera = vehicleCam;
    cams->orbitCam = orbit;
    cams->skipDialogue = skip;
    cams->cameraDragControl = dragControl;

    // The controller's creation hook runs when its object turns active, after its fields are set.
    pf::SceneObject* gmObj = engine.createObject("GameManager");
    gmObj->setActive(false);
    gm = gmObj->addBehaviour<GameManager>();
    gm->Vehicles = {car};
    gm->Levels = {levelObj};
    gm->cameraHandler = cams;
    cams->gameManager = gm;
    vehicle->gameManager = gm;
    gmObj->setActive(true);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
  void seconds(double s) { frames(int(s * 60 + 0.5)); }
  int endings() {
    int n = 0;
    for (auto& l : pf::Log::lines()) n += l.text.rfind("Level ended: ", 0) == 0;
    return n;
  }
  LevelManager::LevelStatus status() const { return level->levelStatus; }
};

}  // namespace play_test
