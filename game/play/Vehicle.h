// The player vehicle's own behaviour, on each vehicle's root object: a hurdle contact costs one
// health and starts the hurdle replay, then the vehicle ignores hurdles until it is re-armed 3 s
// later.
#pragma once

#include "platform/engine/engine.h"

class GameManager;

class Vehicle : public pf::Behaviour {
 public:
  enum class VehicleType { Car = 0, Bus = 1, Truck = 2, ForkLift = 3 };

  VehicleType vehicle = VehicleType::Car;
  pf::Ref<GameManager> gameManager;
  bool reciveHit = true;

  void HitOn() { reciveHit = true; }
  void SoundOff() {}
  void SoundOn() {}
  void AddFuel() {}
  void Repair() {}

  void onCollision(pf::SceneObject& other) override;
  static void describe(pf::ClassBuilder<Vehicle>& c);
};
