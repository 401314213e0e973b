// The replay's controls: a bar over the replayed level with pause, slower and faster (0.25x to
// 4x), the chase or orbit camera, and the way back to the results. Shown only while a replay
// plays. Keys: Space pauses, Left and Right change the speed, C or O switches the camera, Escape
// goes back to the results; a drag on the level turns the orbit camera.
#pragma once

#include <vector>

#include "platform/engine/object.h"

namespace pf {
class Text;
}

class ReplayViewer : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> bar;
  pf::Ref<pf::Text> titleLabel;  // REPLAY, or BEST RUN for the level's kept best run
  pf::Ref<pf::Text> pauseLabel;
  pf::Ref<pf::Text> speedLabel;
  pf::Ref<pf::Text> cameraLabel;
  // Hidden while a replay plays (the pause button, the driving controls' drag area...).
  std::vector<pf::Ref<pf::SceneObject>> hideWhilePlaying;
  // Hidden on the results shown again after a replay (the reward video: that run was paid).
  std::vector<pf::Ref<pf::SceneObject>> hideOnResults;

  void TogglePause();
  void Slower();
  void Faster();
  void ToggleCamera();
  void BackToResults();

  void show(bool playing);
  void refresh();

  static void describe(pf::ClassBuilder<ReplayViewer>& c);
};
