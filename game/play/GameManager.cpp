#include "game/play/GameManager.h"

#include "platform/vehicle/key_bindings.h"

#include <algorithm>
#include <cstdint>

#include "game/ads/Admob.h"
#include "game/economy/EconomyManager.h"
#include "game/economy/SaveLoadVehiclesData.h"
#include "game/economy/VehiclePaint.h"
#include "game/economy/VehicleRatings.h"
#include "game/economy/VehicleUpgrade.h"
#include "game/play/CameraHandler.h"
#include "game/play/CheckPointManager.h"
#include "game/play/GhostRun.h"
#include "game/play/InstantReplay.h"
#include "game/play/LevelCompleteDialogue.h"
#include "game/play/LevelMap.h"
#include "game/play/ParkingAssist.h"
#include "game/play/ReverseGuideLines.h"
#include "game/play/UiManager.h"
#include "game/play/Vehicle.h"
#include "game/settings/Options.h"
#include "game/settings/SoundManager.h"
#include "platform/engine/events.h"
#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/misc/math.h"
#include "platform/render/components.h"
#include "platform/store/prefs.h"
#include "platform/ui/minimap.h"
#include "platform/ui/notices.h"

using pf::Engine;
using pf::Prefs;

pf::Ref<GameManager> GameManager::instance;

GameManager* GameManager::Instance() { return pf::sceneInstance(instance, "gameManager"); }

void GameManager::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void GameManager::onCreate() { setUpLevel(); }

void GameManager::setUpLevel() {
  if (testMode) {
    Prefs::setInt("Level", 1);
    Prefs::setInt("Vehicle", 1);
  }
  pf::loadKeyBindings();  // the options may have changed them since the last level
  levelNo = Prefs::getInt("Level", 1);
  vehicleNo = Prefs::getInt("Vehicle", 1);
  // A replay being watched plays its own run's level and vehicle.
  const pf::RunRecording* replay = InstantReplay::watching() ? InstantReplay::run() : nullptr;
  if (replay) {
    levelNo = replay->level;
    vehicleNo = replay->vehicle;
  }
  // A bare controller made on demand has nothing to set up.
  if (Vehicles.empty() || Levels.empty()) return;
  // A stored number outside the scene's range is treated like an absent key (element 0); the
  // store itself is left alone. Saturating: a hand-edited store may hold the lowest int.
  int vIndex = pf::saturatingSub(vehicleNo, 1), lIndex = pf::saturatingSub(levelNo, 1);
  if (vIndex < 0 || vIndex >= int(Vehicles.size())) {
    pf::Log::warning("Stored Vehicle " + std::to_string(vehicleNo) + " is out of range 1.." +
                     std::to_string(Vehicles.size()) + "; using vehicle 1");
    vIndex = 0;
  }
  if (lIndex < 0 || lIndex >= int(Levels.size())) {
    pf::Log::warning("Stored Level " + std::to_string(levelNo) + " is out of range 1.." +
                     std::to_string(Levels.size()) + "; using level 1");
    lIndex = 0;
  }

  // A level whose file could not be loaded is an empty stand-in: the player is told and taken
  // back to the level grid instead of driving an empty lot.
  if (pf::SceneObject* level = Levels[lIndex].get())
    if (auto* lm = level->get<LevelManager>(); lm && lm->loadFailed) {
      refuseLevel(lIndex + 1, lm->loadError);
      return;
    }

  vehicle = Vehicles[vIndex].get();
  if (vehicle) vehicle->setActive(true);
  // In the paint the garage gave it.
  if (pf::Color paint; vehicle && VehiclePaint::stored(vIndex + 1, paint))
    for (pf::VehicleModel* m : vehicle->getAllInChildren<pf::VehicleModel>()) m->SetColor(paint);
  if (miniMap)
    if (auto* m = miniMap->get<pf::MiniMap>()) m->setTarget(vehicle.get());

  if (pf::SceneObject* level = Levels[lIndex].get()) {
    level->setActive(true);
    levelManager = level->get<LevelManager>();
    // The map of the level is drawn once, now that its pieces are active where they start.
    if (miniMap)
      if (auto* m = miniMap->get<pf::MiniMap>()) levelmap::draw(*m, *level, vehicle.get());
  }
  Options::applyMiniMap(miniMap.get());

  Engine& e = Engine::current();
  uiManager = e.findObjectOfType<UiManager>();
  checkPointManager = e.findObjectOfType<CheckPointManager>();

  if (vehicle) {
    playerCarController = vehicle->get<pf::VehicleController>();
    if (playerCarController) playerCarController->setControlEnabled(true);
  }
  if (levelManager) {
    time = levelManager->levelTotalTime;
    if (levelManager->spawnPoint && vehicle) {
      vehicle->transform().setPosition(levelManager->spawnPoint->transform().position());
      vehicle->transform().setRotation(levelManager->spawnPoint->transform().rotation());
    }
  }
  // The parking aids stay on the vehicle; each one follows the "ParkingAssist" option as it is now.
  if (vehicle && !vehicle->get<ParkingAssist>()) vehicle->addBehaviour<ParkingAssist>();
  if (vehicle && !vehicle->get<ReverseGuideLines>()) vehicle->addBehaviour<ReverseGuideLines>();
  // Upgrades as the garage last knew them (a level opened straight from a test has none): the
  // vehicle drives with its record's ratings, upgrades included, and the run records the count.
  // A replay drives with the upgrades its run had, which the garage may have added to since.
  const auto& infos = SaveLoadVehiclesData::vehiclesInfo;
  const VehicleInfo* info = vIndex < int(infos.size()) ? infos[vIndex].get() : nullptr;
  int upgrades = info ? std::clamp(info->UpgradeNo, 0, VehicleUpgrade::kUpgradeLimit) : 0;
  if (info && vehicle && levelManager && playerCarController) {
    VehicleInfo driven = *info;
    if (replay) driven.UpgradeNo = replay->upgrades;
    playerCarController->setFigures(ratings::figuresOf(driven));
  }
  if (replay) {
    if (vehicle && levelManager) InstantReplay::begin(Engine::current(), *this);
    return;
  }
  if (vehicle && levelManager && RunRecorder::enabled()) GhostRun::spawn(*this, levelNo);
  if (vehicle && levelManager) recorder.start(levelNo, vehicleNo, upgrades);
}

pf::VehicleController* GameManager::drivenVehicle() const {
  if (CameraHandler* ch = cameraHandler.get())
    if (pf::VehicleController* v = ch->vehicleCameraTarget(); v && v->controlEnabled) return v;
  if (pf::VehicleController* v = playerCarController.get()) return v;
  return vehicle ? vehicle->get<pf::VehicleController>() : nullptr;
}

void GameManager::refuseLevel(int number, const std::string& firstError) {
  std::string said = "Level " + std::to_string(number) + " could not be loaded";
  pf::Log::warning(said);
  if (pf::Notices* n = pf::notices()) n->show(said, 4);
  Engine& e = Engine::current();
  e.reportRefused(firstError.empty() ? said : firstError);
  levelRefused_ = true;
  pauseUpdate = true;
  if (Loading) Loading->setActive(true);
  Prefs::setString("State", "LevelSelection");
  e.loadScene("Selection");
}

void GameManager::onStart() {
  if (cameraHandler && !levelRefused_) {
    cameraHandler->ShowGame();
    cameraHandler->frameStart();
  }
}

void GameManager::onFrame() {
  if (pauseUpdate) return;
  // A player who turns to another window finds the level paused, as the pause button leaves it.
  // Made as a call for the player, so the run's recording keeps it and a replay pauses there too.
  if (Engine::current().input().focusLost() && !pausedByPanel() && !InstantReplay::watching()) {
    pf::BoundEvent pause;
    pause.add({pf::Ref<pf::SceneObject>(&object()), "GameManager", "PauseWithoutAd", {}});
    pause.fireForPlayer();
  }
  if (!pauseTime && !gamePause) time -= Engine::current().frameTime();
  if (vehicle) recorder.frame(Engine::current().realFrameTime(), vehicle->transform());

  auto outcome = LevelManager::LevelStatus::Playing;
  if (levelComplete)
    outcome = LevelManager::LevelStatus::Complete;
  else if (time <= 0)
    outcome = LevelManager::LevelStatus::TimeUp;
  else if (gameOver)
    outcome = LevelManager::LevelStatus::Fail;
  if (outcome == LevelManager::LevelStatus::Playing) return;

  if (vehicle)
    if (auto* v = vehicle->get<Vehicle>()) v->SoundOff();
  if (levelManager) levelManager->levelStatus = outcome;
  if (levelCompleteDialogue) levelCompleteDialogue->ShowDialogue(levelManager.get());
  pauseUpdate = true;
  if (vehicle) recorder.finish(runOutcomeOf(int(outcome)), time, vehicle->transform());
  // The run is kept now (a viewing's results looked for the best run as they showed).
  if (levelCompleteDialogue && !InstantReplay::watching()) levelCompleteDialogue->refreshBestRun();
  const char* names[] = {"Playing", "Complete", "Fail", "TimeUp", "Locked"};
  pf::Log::info(std::string("Level ended: ") + names[int(outcome)]);
}

void GameManager::holdPause(PauseHold why) {
  if (pauseHolds_ == 0) {
    if (SoundManager* s = SoundManager::Instance()) s->Silence();
    Engine::current().setTimeScale(0);
  }
  pauseHolds_ |= why;
  gamePause = true;
}

void GameManager::releasePause(PauseHold why) {
  if (!(pauseHolds_ & why)) return;
  pauseHolds_ &= ~unsigned(why);
  if (pauseHolds_ != 0) return;
  gamePause = false;
  Engine::current().setTimeScale(1);
  if (SoundManager* s = SoundManager::Instance()) s->SetSounds();
}

void GameManager::Pause() {
  bool wasOpen = pausedByPanel();
  PauseWithoutAd();
  if (!wasOpen) Admob::Instance()->ShowInterstitial();
}

void GameManager::PauseWithoutAd() {
  holdPause(HoldPanel);
  if (PauseDialogue) PauseDialogue->setActive(true);
}

void GameManager::Resume() {
  if (PauseDialogue) PauseDialogue->setActive(false);
  releasePause(HoldPanel);
}

void GameManager::Restart() {
  Engine::current().setTimeScale(1);
  if (Loading) Loading->setActive(true);
  Engine::current().loadScene("Game Play");
}

void GameManager::Home() {
  Engine::current().setTimeScale(1);
  if (Loading) Loading->setActive(true);
  Prefs::setString("State", "MainMenu");
  Engine::current().loadScene("Selection");
}

void GameManager::Next() {
  Engine::current().setTimeScale(1);
  if (Loading) Loading->setActive(true);
  Admob::Instance()->ShowInterstitial();
  Prefs::setString("State", "LevelSelection");
  Engine::current().loadScene("Selection");
}

// The level's running totals and health saturate (pf::saturatingAdd/Sub): a hurdle authored with a
// huge damage ends the level, it does not wrap round to full health.
void GameManager::hitDamage(int value) {
  if (!levelManager) return;
  levelManager->playerCurrentHealth = pf::saturatingSub(levelManager->playerCurrentHealth, value);
  if (levelManager->playerCurrentHealth <= 0) failWith("Out of health");
}

void GameManager::hitDamage(int value, pf::SceneObject* hurdle) {
  if (levelManager)
    levelManager->playerCurrentHealth = pf::saturatingSub(levelManager->playerCurrentHealth, value);
  if (cameraHandler) cameraHandler->ShowHurdle(hurdle);
  pauseTime = true;
}

void GameManager::AddCash(int mCash) { totalEarning = pf::saturatingAdd(totalEarning, mCash); }

// Through the wallet's own add, which caps the sum.
void GameManager::AddCoin(int mCoin) {
  totalPoints = pf::saturatingAdd(totalPoints, mCoin);
  EconomyManager::Instance()->AddTempPoints(mCoin);
}

void GameManager::describe(pf::ClassBuilder<GameManager>& c) {
  c.field("testMode", &GameManager::testMode);
  c.field("PauseDialogue", &GameManager::PauseDialogue);
  c.field("levelCompleteDialogue", &GameManager::levelCompleteDialogue);
  c.field("cameraHandler", &GameManager::cameraHandler);
  c.field("miniMap", &GameManager::miniMap);
  c.field("Loading", &GameManager::Loading);
  c.field("Vehicles", &GameManager::Vehicles);
  c.field("Levels", &GameManager::Levels);
  c.op("Pause", &GameManager::Pause);
  c.op("PauseWithoutAd", &GameManager::PauseWithoutAd);
  c.op("Resume", &GameManager::Resume);
  c.op("HoldForHelp", &GameManager::HoldForHelp);
  c.op("ReleaseForHelp", &GameManager::ReleaseForHelp);
  c.op("Restart", &GameManager::Restart);
  c.op("Home", &GameManager::Home);
  c.op("Next", &GameManager::Next);
  c.op("hitDamage", static_cast<void (GameManager::*)(int)>(&GameManager::hitDamage));
  c.op("AddCash", &GameManager::AddCash);
  c.op("AddCoin", &GameManager::AddCoin);
}
PF_REGISTER(GameManager)
