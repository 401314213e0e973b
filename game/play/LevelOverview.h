// The HUD's look-over-the-level control: its button (and the V key) starts the camera director's
// overview; pressed again while the overview shows, it skips back to the game view as SKIP does.
// It does nothing while the level is paused, ended or showing a hurdle that was hit, and the key
// gives way when the player has bound V to a driving action. The camera director is the level
// play controller's.
#pragma once

#include "platform/engine/engine.h"

class CameraHandler;

class LevelOverview : public pf::Behaviour {
 public:
  // Shown under the player's vehicle while the overview lasts, so the car is easy to find.
  pf::Ref<pf::SceneObject> playerMarker;

  void onFrame() override;
  // The button's click: the overview, or back to the game view while it shows.
  void ToggleOverview();
  bool overviewShown() const;
  static void describe(pf::ClassBuilder<LevelOverview>& c);

 private:
  CameraHandler* cameraHandler() const;
};
