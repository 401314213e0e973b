// A car-park level of about 300 objects and a driving HUD, drawn straight through the renderer.
// The frame-rate benchmark and the screenshot tool share it.
#pragma once

#include <vector>

#include "platform/render/renderer.h"

namespace demo {

struct Level {
  std::vector<pf::DrawItem> items;  // static level geometry and parked traffic
  pf::DrawItem car;                 // the player's car body
  std::vector<pf::DrawItem> wheels;
  int objectCount() const { return static_cast<int>(items.size() + 1 + wheels.size()); }
};

Level buildLevel(pf::Renderer& r);
void submitLevel(pf::Renderer& r, const Level& level);
// A chase camera behind the car, slowly orbiting with t (seconds).
pf::CameraView chaseCamera(float t);
void drawHud(pf::Canvas2D& c, float t);

}  // namespace demo
