// Opens and closes a dialogue panel with a transition. The panel's own object carries this; opening
// activates it and its show transition, closing switches to the hide transition and deactivates
// the panel animationSpeed seconds (scaled time) later, which leaves the closing animation time to
// play.
//
// A transition is an object whose activation plays its animation: a ClipPlayer on it with
// "playOnActivate" naming its clip, whose tracks pose the panel's parts. The panels of this game
// use
//
//   {"name": "Show Transition", "active": false, "components": [{"type": "ClipPlayer",
//     "unscaledTime": true, "playOnActivate": "Dialogue Open", "clips": [{"name": "Dialogue Open",
//     "tracks": [{"target": "../Card", "property": "scale", "ease": "out",
//                 "keys": [[0, 0.85, 0.85, 1], [0.15, 1, 1, 1]]}, ...]}]}]}
//
// with the opening on real time (a panel opened while the game is paused opens) and the closing
// on scaled time, in step with the scaled delay of the hide. Either transition may be left unset.
#pragma once

#include "platform/engine/events.h"
#include "platform/engine/object.h"

class Dialogue : public pf::Behaviour {
 public:
  pf::Ref<pf::SceneObject> HideTransition;
  pf::Ref<pf::SceneObject> ShowTransition;
  float animationSpeed = 0.1f;
  pf::BoundEvent onHide;  // fired as the panel starts to close

  // Opens the dialogue on o, or simply shows o when it carries none; nothing for an empty ref.
  static void showOn(const pf::Ref<pf::SceneObject>& o);
  void ShowDialogue();
  void HideDialogue();
  void setDefault();

  static void describe(pf::ClassBuilder<Dialogue>& c);
};
