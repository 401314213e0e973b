// The minimap's picture of a level, worked out from the level's own objects once it is active:
// its ground, walls, kerbs, buildings, parked traffic and water go into the still picture; its
// bays, task zones, checkpoints, finish line and other vehicles become markers that show while
// their objects are active (a collected checkpoint goes out, a bay waiting for its task appears).
#pragma once

namespace pf {
class MiniMap;
class SceneObject;
}  // namespace pf

namespace levelmap {

// playerVehicle (may be null) gets a marker too, for when the player drives another vehicle.
void draw(pf::MiniMap& map, pf::SceneObject& level, pf::SceneObject* playerVehicle);

}  // namespace levelmap
