// A parking bay: two sensors (front and rear) report the vehicle's nose and tail markers; when both
// are in, the bay's progress bar starts filling, and a full bar completes the level. Either marker
// leaving its sensor stops the fill and empties the bar: only a vehicle that stays parked for the
// whole fill completes the bay, never one driving through it.
// The painted outline turns green whenever anything enters a sensor and yellow whenever anything
// leaves one. Until scene objects have a renderer component, the outline's colour is kept here in
// parkingImageColor for the renderer to read when it draws parkingImage. parkingImageColor is
// always the exact green or yellow; the outline is painted in the colour-blind-safe palette's
// version of it while that palette is on.
#pragma once

#include "platform/engine/object.h"
#include "platform/misc/math.h"

class ParkingProgressBar;

class Parking : public pf::Behaviour {
 public:
  static constexpr pf::Color green{0, 1, 0, 1};
  static constexpr pf::Color yellow{1, 235.0f / 255, 4.0f / 255, 1};

  pf::Ref<ParkingProgressBar> parkingProgressBar;
  pf::Ref<pf::SceneObject> parkingImage;  // the painted outline; may be empty
  pf::Color parkingImageColor = pf::Color::white();
  bool frontTriger = false;
  bool rearTriger = false;
  // Colliders inside either sensor now (anything, not only the markers): the overlay's stripes.
  int sensorContacts = 0;

  void VehicleIsParked();
  void CheckParking();
  // A marker left its sensor: a fill under way stops and the bar empties and hides.
  void VehicleLeft();
  void changeImgeColor(pf::Color c);
  // Paints the outline again in the palette in use (after the colour-blind option changed).
  void repaintOutline();
  bool outlineRecoloured() const { return recoloured_; }

  void onDisable() override { sensorContacts = 0; }
  static void describe(pf::ClassBuilder<Parking>& c);

 private:
  bool recoloured_ = false;
};
