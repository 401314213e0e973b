// The front end's panel switcher: exactly one of the four panels is active after any switch.
#pragma once

#include "platform/engine/engine.h"

class MainMenu;
class VehicleSelection;
class LevelSelection;
class ModeSelection;

class SelectionManager : public pf::Behaviour {
 public:
  pf::Ref<MainMenu> mainMenu;
  pf::Ref<VehicleSelection> vehicleSelection;
  pf::Ref<LevelSelection> levelSelection;
  pf::Ref<ModeSelection> modeSelection;
  pf::Ref<pf::SceneObject> loading;

  void onStart() override;
  void HideAll();
  void ShowMainMenu();
  void ShowVehicleSelection();
  void ShowLevelSelection();
  void ShowModeSelection();
  void ShowGamePlay();
  static void describe(pf::ClassBuilder<SelectionManager>& c);
};
