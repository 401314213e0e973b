// Opens and closes a dialogue panel with a transition. The panel's own object carries this; opening
// activates it and its show transition, closing switches to the hide transition and deactivates
// the panel animationSpeed seconds (scaled time) later, which leaves the closing animation time to
// play.
//
// Until panels get authored clips, a set transition object stands for a small scale animation of
// the panel's RectTransform: it grows from closedScale to 1 when shown and shrinks back when
// hidden, over animationSpeed seconds of scaled time. A panel with no transitions is shown and
// hidden plainly.
#pragma once

#include "platform/engine/object.h"

class Dialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> HideTransition;
  pf::Ref<pf::SceneObject> ShowTransition;
  float animationSpeed = 0.1f;
  float closedScale = 0.85f;

  void ShowDialogue();
  void HideDialogue();
  void setDefault();

  void onFrame() override;
  static void describe(pf::ClassBuilder<Dialogue>& c);

 private:
  struct Tween {
    bool running = false;
    float from = 1, to = 1, elapsed = 0;
  } tween_;
  void startTween(float from, float to);
  void applyScale(float s);
  float currentScale() const;
};
