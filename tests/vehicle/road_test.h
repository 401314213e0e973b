// A road test on a flat 2 km track: what a tuning does, measured the way a magazine would, through
// the physics step at 60 steps a second.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/vehicle/vehicle_physics.h"

namespace roadtest {

using namespace pf;

constexpr float kDt = 1.0f / 60.0f;

struct Track {
  PhysicsWorld world;
  Track() {
    BodyDef g;
    g.pose.position = {0, -0.5f, 0};
    g.colliders = {ColliderDef::box({1000, 0.5f, 1000})};
    g.friction = 0.9f;
    world.addBody(g);
  }
  void run(float seconds) {
    for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) world.step(kDt);
  }
};

struct Measured {
  float zeroTo50s = -1;      // -1: never got there
  float topSpeedKmh = 0;
  float stopFrom50m = -1;
  float turningCircleM = 0;  // kerb to kerb: the outer steered wheel's outer edge
  float coastFrom13s = -1;   // off the pedal at 13 km/h, seconds to a standstill
};

// Full throttle from rest on a fresh track.
inline void accelerate(const VehicleTuning& t, Measured& m) {
  Track k;
  VehiclePhysics car(k.world, t, {{0, 0, -950}, {}});
  k.run(0.5f);
  car.setThrottle(1);
  float top = 0;
  for (int i = 0; i < 60 * 60 && car.pose().position.z < 900; ++i) {
    k.world.step(kDt);
    float v = car.forwardSpeed() * 3.6f;
    if (m.zeroTo50s < 0 && v >= 50) m.zeroTo50s = (i + 1) * kDt;
    top = std::max(top, v);
  }
  m.topSpeedKmh = top;
}

// Holds a speed with the throttle alone (the vehicle never brakes), for `seconds`.
inline void holdSpeed(Track& k, VehiclePhysics& car, float kmh, float seconds, float steer = 0) {
  car.setSteer(steer);
  for (int i = 0, n = int(seconds * 60); i < n; ++i) {
    float err = kmh - car.forwardSpeed() * 3.6f;
    car.setThrottle(std::clamp(0.3f + 0.2f * err, 0.0f, 1.0f));
    k.world.step(kDt);
  }
}

inline void stop(const VehicleTuning& t, Measured& m) {
  Track k;
  VehiclePhysics car(k.world, t, {});
  k.run(0.5f);
  k.world.setLinearVelocity(car.body(), {0, 0, 50 / 3.6f});
  float z0 = car.pose().position.z;
  car.setBrake(1);
  for (int i = 0; i < 60 * 10; ++i) {
    k.world.step(kDt);
    if (car.speedKmh() < 0.2f) {
      m.stopFrom50m = car.pose().position.z - z0;
      return;
    }
  }
}

inline void coast(const VehicleTuning& t, Measured& m) {
  Track k;
  VehiclePhysics car(k.world, t, {});
  k.run(0.5f);
  float kmh = std::min(13.0f, t.topSpeedKmh * 0.9f);
  holdSpeed(k, car, kmh, 6);
  car.setThrottle(0);
  for (int i = 0; i < 60 * 30; ++i) {
    k.world.step(kDt);
    if (car.speedKmh() < 0.2f) {
      m.coastFrom13s = (i + 1) * kDt;
      return;
    }
  }
}

// The circle through points on an arc, least squares (x^2 + z^2 + D x + E z + F = 0).
inline float circleRadius(const std::vector<Vec3>& pts) {
  double sxx = 0, sxz = 0, szz = 0, sx = 0, sz = 0, n = double(pts.size());
  double sxr = 0, szr = 0, sr = 0;
  for (Vec3 p : pts) {
    double x = p.x, z = p.z, r = x * x + z * z;
    sxx += x * x, sxz += x * z, szz += z * z, sx += x, sz += z;
    sxr += x * r, szr += z * r, sr += r;
  }
  // Normal equations for (D, E, F), solved by Cramer's rule.
  double a[3][3] = {{sxx, sxz, sx}, {sxz, szz, sz}, {sx, sz, n}};
  double b[3] = {-sxr, -szr, -sr};
  auto det = [](double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  double d = det(a), sol[3];
  for (int c = 0; c < 3; ++c) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = j == c ? b[i] : a[i][j];
    sol[c] = det(m) / d;
  }
  double cx = -sol[0] / 2, cz = -sol[1] / 2;
  return float(std::sqrt(std::max(0.0, cx * cx + cz * cz - sol[2])));
}

// Full lock at walking pace: once the circle has settled, the circle the outer steered wheel's
// centre runs on, plus half a tyre: the turning circle kerb to kerb.
inline void turn(const VehicleTuning& t, Measured& m) {
  Track k;
  VehiclePhysics car(k.world, t, {});
  k.run(0.5f);
  holdSpeed(k, car, 6, 5, 1);             // the lock comes on and the circle settles
  const int outer = t.rearSteer ? 2 : 0;  // turning right, the left wheels run outside
  std::vector<Vec3> wheel;
  for (int i = 0; i < 60 * 8; ++i) {
    holdSpeed(k, car, 6, kDt, 1);
    wheel.push_back(car.wheelPose(outer).position);
  }
  m.turningCircleM = 2 * (circleRadius(wheel) + t.wheelWidth / 2);
}

inline Measured measure(const VehicleTuning& t) {
  Measured m;
  accelerate(t, m);
  stop(t, m);
  coast(t, m);
  turn(t, m);
  return m;
}

}  // namespace roadtest
