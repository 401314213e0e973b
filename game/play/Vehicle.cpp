#include "game/play/Vehicle.h"

#include "platform/engine/registry_fields.h"
#include "game/play/GameManager.h"

void Vehicle::onCollision(pf::SceneObject& other) {
  if (other.tag() != "Hurdle") return;
  if (reciveHit) {
    if (gameManager) gameManager->hitDamage(1, &other);
    reciveHit = false;
  }
  // Every contact schedules a re-arm; the first one due ends the immunity, later ones are no-ops.
  callLater("HitOn", 3);
}

void Vehicle::describe(pf::ClassBuilder<Vehicle>& c) {
  c.field("vehicle", &Vehicle::vehicle);
  c.field("gameManager", &Vehicle::gameManager);
  c.op("HitOn", &Vehicle::HitOn);
  c.op("SoundOff", &Vehicle::SoundOff);
  c.op("SoundOn", &Vehicle::SoundOn);
  c.op("AddFuel", &Vehicle::AddFuel);
  c.op("Repair", &Vehicle::Repair);
}
PF_REGISTER(Vehicle)
