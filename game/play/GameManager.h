// The play scene's controller: activates the chosen level and vehicle, counts the level time down,
// ends the level once, and carries the pause, resume, restart, home and next buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/LevelManager.h"
#include "game/play/RunRecorder.h"

class LevelCompleteDialogue;
class CameraHandler;
class UiManager;
class CheckPointManager;
namespace pf {
class MiniMap;
}

class GameManager : public pf::Behaviour {
 public:
  bool testMode = false;
  pf::Ref<pf::SceneObject> PauseDialogue;
  pf::Ref<LevelCompleteDialogue> levelCompleteDialogue;
  pf::Ref<CameraHandler> cameraHandler;
  pf::Ref<pf::VehicleController>
      playerCarController;           // the vehicle controller of the active vehicle
  pf::Ref<pf::SceneObject> miniMap;  // object carrying the minimap
  pf::Ref<pf::SceneObject> Loading;
  std::vector<pf::Ref<pf::SceneObject>> Vehicles;
  std::vector<pf::Ref<pf::SceneObject>> Levels;
  pf::Ref<pf::SceneObject> vehicle;
  pf::Ref<LevelManager> levelManager;
  pf::Ref<UiManager> uiManager;
  pf::Ref<CheckPointManager> checkPointManager;
  float time = 0;
  int totalPoints = 0;
  int totalEarning = 0;
  int levelNo = 0;
  int vehicleNo = 0;
  bool levelComplete = false;
  bool gameOver = false;
  // Why the level failed, for the results card ("Time is up" is the clock's own); the first
  // reason given stands.
  std::string failReason;
  void failWith(const std::string& reason) {
    if (failReason.empty()) failReason = reason;
    gameOver = true;
  }
  bool gamePause = false;  // something holds the level paused (see holdPause)
  bool pauseUpdate = false;
  bool pauseTime = false;
  RunRecorder recorder;  // this run, written out when the level ends

  static GameManager* Instance();
  // The vehicle the player drives now: the one the vehicle camera follows while its controls are
  // on (a forklift switched into), otherwise the player's car.
  pf::VehicleController* drivenVehicle() const;

  // The pause panel: its button and Escape pause with an interstitial offered, a lost window
  // focus pauses the same way without one. Resume closes the panel.
  void Pause();
  void PauseWithoutAd();
  void Resume();
  bool pausedByPanel() const { return pauseHolds_ & HoldPanel; }

  // The level stays paused (time scale 0, the game silent) while anything holds it: the pause
  // panel, the help panel. It runs again, with the stored sound, once the last hold is let go.
  enum PauseHold : unsigned { HoldPanel = 1, HoldHelp = 2 };
  void holdPause(PauseHold why);
  void releasePause(PauseHold why);
  void HoldForHelp() { holdPause(HoldHelp); }
  void ReleaseForHelp() { releasePause(HoldHelp); }
  void Restart();
  void Home();
  void Next();
  void hitDamage(int value);
  void hitDamage(int value, pf::SceneObject* hurdle);
  void AddCash(int mCash);
  void AddCoin(int mCoin);

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(pf::ClassBuilder<GameManager>& c);

 private:
  static pf::Ref<GameManager> instance;
  void setUpLevel();
  void refuseLevel(int number, const std::string& firstError);
  bool levelRefused_ = false;
  unsigned pauseHolds_ = 0;
};
