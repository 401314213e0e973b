// A turntable. Starting a turn switches the player's car's vehicle controller off as a whole
// (the car is then held on its transform), makes the car a child of the disc where it stands and
// plays the turn; the car turns with the disc. `Stop` gives the controller back. The car stays a
// child of the disc for good, so it follows any later turn too.
#pragma once

#include "platform/engine/object.h"

class GameManager;

class RotatingDisc : public pf::Behaviour {
 public:
  pf::Ref<GameManager> gameManager;
  pf::Ref<pf::SceneObject> animation;  // the object whose player holds "Disc Rotation"

  void Rotate();
  void Stop();
  static void describe(pf::ClassBuilder<RotatingDisc>& c);
};
