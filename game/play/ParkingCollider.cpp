/*
 * Turns trigger events into the bay's shared state on Parking. Whatever enters or leaves changes
 * the contact count and the outline, but just the marker matching this sensor's type touches its
 * flag. Whichever sensor gets its marker second starts the bar.
 */
#include "game/play/ParkingCollider.h"

#include "platform/engine/registry_fields.h"
#include "platform/physics/physics_components.h"
#include "game/play/Parking.h"

void ParkingCollider::markerEntered(std::string_view otherTag) {
  Parking* p = parking.get();
  if (!p) return;
  ++p->sensorContacts;
  if (mine(otherTag)) {
    if (colliderType == ColliderType::front)
      p->frontTriger = true;
    else
      p->rearTriger = true;
    // Tested inside the marker branch, so another collider entering during a fill does not start a
    // second one.
    if (p->frontTriger && p->rearTriger) p->VehicleIsParked();
  }
  p->changeImgeColor(Parking::green);
}

void ParkingCollider::markerLeft(std::string_view otherTag) {
  Parking* p = parking.get();
  if (!p) return;
  // Parking zeroes the count when disabled, so an exit can arrive for a collider no longer
  // counted; the count must not go negative.
  if (p->sensorContacts > 0) --p->sensorContacts;
  if (mine(otherTag)) {
    if (colliderType == ColliderType::front)
      p->frontTriger = false;
    else
      p->rearTriger = false;
    p->VehicleLeft();
  }
  p->changeImgeColor(Parking::yellow);
}

// The tag is the one of the collider's own object: the vehicle's markers are child objects of the
// vehicle, each carrying its collider and its marker tag.
void ParkingCollider::onTriggerEnter(pf::Collider& other) {
  if (pf::SceneObject* o = other.objectPtr()) markerEntered(o->tag());
}
void ParkingCollider::onTriggerExit(pf::Collider& other) {
  if (pf::SceneObject* o = other.objectPtr()) markerLeft(o->tag());
}

void ParkingCollider::describe(pf::ClassBuilder<ParkingCollider>& c) {
  c.field("colliderType", &ParkingCollider::colliderType);
  c.field("parking", &ParkingCollider::parking);
}
PF_REGISTER(ParkingCollider)
