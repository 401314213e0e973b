// One sensor of a parking bay. The front sensor looks for the vehicle's nose marker, the rear one
// for its tail marker; the parked test is made only when a marker enters, so the second marker to
// arrive starts the bar. Whatever enters or leaves recolours the bay's outline.
#pragma once

#include <string_view>

#include "platform/engine/object.h"

class Parking;

class ParkingCollider : public pf::Behaviour {
 public:
  enum class ColliderType { front = 0, rear = 1 };
  static constexpr std::string_view frontTag = "Car Front Collider";
  static constexpr std::string_view rearTag = "Car Rear Collider";

  ColliderType colliderType = ColliderType::front;
  pf::Ref<Parking> parking;

  // What the trigger hooks do, given the tag of the other collider's object.
  void markerEntered(std::string_view otherTag);
  void markerLeft(std::string_view otherTag);

  void onTriggerEnter(pf::Collider& other) override;
  void onTriggerExit(pf::Collider& other) override;
  static void describe(pf::ClassBuilder<ParkingCollider>& c);

 private:
  bool mine(std::string_view otherTag) const {
    return otherTag == (colliderType == ColliderType::front ? frontTag : rearTag);
  }
};
