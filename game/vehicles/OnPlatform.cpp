/*
 * Tests the four corners of a vehicle's footprint against a platform, and finds the vehicle a
 * collider belongs to. Speed is checked first, in either direction; the first corner outside then
 * ends the test.
 */
#include "game/vehicles/OnPlatform.h"

#include <cmath>

#include "platform/physics/physics_components.h"
#include "platform/vehicle/vehicle_controller.h"

bool standsOn(const pf::VehicleController& vehicle, const pf::Transform& area,
              const PlatformShape& shape, float maxSpeedMs) {
  if (std::fabs(vehicle.forwardSpeed()) > maxSpeedMs) return false;
  const pf::VehicleTuning& t = vehicle.tuning();
  const pf::Transform& v = vehicle.transform();
  // The conjugate of a unit rotation is its inverse. The area's scale is not undone, so shape
  // sizes are unscaled lengths.
  pf::Quat toArea = area.rotation().conjugate();
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      // A centre z of 0.1 with half extent 2 gives corners at z -1.9 and 2.1.
      pf::Vec3 corner = {t.bodyCenter.x + sx * t.bodyHalfExtents.x, 0,
                         t.bodyCenter.z + sz * t.bodyHalfExtents.z};
      pf::Vec3 world = v.position() + v.rotation().rotate(corner);
      pf::Vec3 local = toArea.rotate(world - area.position());
      if (shape.radius > 0) {
        if (std::hypot(local.x, local.z) > shape.radius) return false;
      } else if (std::fabs(local.x) > shape.width / 2 || std::fabs(local.z) > shape.length / 2) {
        return false;
      }
    }
  return true;
}

pf::VehicleController* vehicleOf(pf::Collider& other) {
  pf::SceneObject* o = other.objectPtr();
  return o ? o->getInParent<pf::VehicleController>() : nullptr;
}
