/*
 * Builds a fixed set of thin boxes once and, each late frame in which the lines are wanted, lays
 * them along the path computed from the present steering angle. path does the geometry as a pure
 * function; onLateFrame turns its points into box positions, turns and colours. The two share the
 * order of pieces_, so creation and placing must be changed together.
 */
#include "game/play/ReverseGuideLines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/registry_fields.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_controller.h"
#include "game/play/ParkingAssist.h"
#include "game/ui/CuePalette.h"

pf::Vec2 ReverseGuideLines::path(float wheelbase, float steerDeg, float across, float back,
                                 bool rearSteer) {
  // The axle that does not steer moves along a circle of curvature k = tan(steer) / wheelbase;
  // every other point of the vehicle turns with it about the same centre.
  float wb = std::max(wheelbase, 0.1f);
  // The clamp stays clear of 90 degrees, where the tangent has no finite value, and the least
  // wheelbase above keeps the division finite.
  float k = std::tan(std::clamp(steerDeg, -80.0f, 80.0f) * pf::kDeg2Rad) / wb;
  float pivotZ = rearSteer ? wb / 2 : -wb / 2;  // the fixed axle
  float offZ = rearSteer ? -wb : 0;             // the rear axle, seen from it
  float a = back * k;
  float c = std::cos(a), s = std::sin(a);
  bool straight = std::fabs(k) < 1e-6f;
  // A nearly straight path would divide by almost zero, so the small-angle form is used there. For
  // wheelbase 2.5, 45 degrees and 2.5 m back, k is 0.4 and a is 1 radian: the middle of the rear
  // axle ends about 1.15 m to the right, at z about -3.35.
  float refX = straight ? back * back * k / 2 : (1 - c) / k;
  float refZ = pivotZ - (straight ? back : s / k);
  return {refX + across * c - offZ * s, refZ + across * s + offZ * c};
}

void ReverseGuideLines::onCreate() {
  pf::SceneObject* root = object().createChild("Guide Lines");
  root_ = root;
  int n = std::max(segments, 1);
  auto piece = [&](const std::string& name) {
    pf::SceneObject* o = root->createChild(name);
    auto* r = o->addBehaviour<pf::MeshRenderer>();
    r->mesh = "Box";
    r->unlit = true;
    r->castShadows = false;
    pieces_.push_back(o);
    return r;
  };
  // The order is all left segments, all right segments, then the bars. Each segment is 5% longer
  // than its share (0.2625 m for 3 m in 12 parts), so neighbours overlap.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < n; ++i)
      piece((side ? "Right " : "Left ") + std::to_string(i + 1))->size = {lineWidth, 0.02f,
                                                                          length / n * 1.05f};
  // One bar for each whole metre: a length of 2.5 gives two. Their size is set when they are
  // placed, since it depends on the vehicle's track.
  for (int m = 1; m <= int(length); ++m) piece("Bar " + std::to_string(m));
  show(false);
}

void ReverseGuideLines::show(bool on) {
  shown_ = on;
  if (root_ && root_->activeSelf() != on) root_->setActive(on);
}

void ReverseGuideLines::onDisable() { show(false); }

void ReverseGuideLines::onLateFrame() {
  auto* v = get<pf::VehicleController>();
  // The physics test also guards the steerAngle call below.
  bool on = v && v->controlEnabled && v->gear() == pf::Gear::Reverse &&
            ParkingAssist::enabledByOptions() && v->physics();
  show(on);
  if (!on) return;
  const pf::VehicleTuning& tu = v->tuning();
  float steer = v->physics()->steerAngle();
  // segments must still have its onCreate value, because idx walks pieces_ by this count.
  int n = std::max(segments, 1);
  float half = tu.track / 2, y = 0.03f;
  bool safe = CuePalette::colourBlindSafe();
  auto band = [&](float back) {
    using Cue = CuePalette::Cue;
    return CuePalette::of(back < 1 ? Cue::Stop : back < 2 ? Cue::Caution : Cue::Good, safe);
  };
  auto place = [&](pf::SceneObject* o, pf::Vec2 a, pf::Vec2 b, float back) {
    pf::Vec2 mid = (a + b) * 0.5f;
    o->transform().setLocalPosition({mid.x, y, mid.y});
    // Vec2's y holds the vehicle's z here, so this yaw points the box's long z side from a to b.
    o->transform().setLocalRotation(
        pf::Quat::axisAngle({0, 1, 0}, std::atan2(b.x - a.x, b.y - a.y) * pf::kRad2Deg));
    if (auto* r = o->get<pf::MeshRenderer>(); r && !(r->color == band(back)))
      r->SetColor(band(back));
  };
  size_t idx = 0;
  for (int side = 0; side < 2; ++side) {
    float across = side ? half : -half;
    for (int i = 0; i < n; ++i) {
      // A segment is coloured by its near end: with the defaults, segment 3 starts at 0.75 m and
      // is red, segment 4 at 1 m and is yellow.
      float s0 = length * i / n, s1 = length * (i + 1) / n;
      place(pieces_[idx++], path(tu.wheelbase, steer, across, s0, tu.rearSteer),
            path(tu.wheelbase, steer, across, s1, tu.rearSteer), s0);
    }
  }
  for (int m = 1; idx < pieces_.size(); ++m, ++idx) {
    pf::Vec2 l = path(tu.wheelbase, steer, -half, float(m), tu.rearSteer);
    pf::Vec2 r = path(tu.wheelbase, steer, half, float(m), tu.rearSteer);
    if (auto* mr = pieces_[idx]->get<pf::MeshRenderer>())
      mr->size = {lineWidth, 0.02f, std::sqrt((r - l).x * (r - l).x + (r - l).y * (r - l).y)};
    // Half a metre is taken off so that a bar has the colour of the metre it closes: the bar at 1
    // m counts as 0.5 and is red.
    place(pieces_[idx], l, r, float(m) - 0.5f);
  }
}

void ReverseGuideLines::describe(pf::ClassBuilder<ReverseGuideLines>& c) {
  c.field("length", &ReverseGuideLines::length);
  c.field("segments", &ReverseGuideLines::segments);
  c.field("lineWidth", &ReverseGuideLines::lineWidth);
}
PF_REGISTER(ReverseGuideLines)
