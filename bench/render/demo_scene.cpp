/*
 * Builds a fixed car-park level through the renderer, submits it each frame, and supplies a camera
 * and a HUD that depend only on the time passed in. buildLevel asks the renderer for meshes and
 * textures, so the renderer must be initialised first, and the ids kept in the Level belong to
 * that renderer. Both callers then run submitLevel, chaseCamera and drawHud between beginFrame and
 * endFrame. Random sizes come from a generator with a constant seed, so every build gives the same
 * scene and runs can be compared.
 */
#include "demo_scene.h"

#include <cmath>
#include <cstdio>

using namespace pf;

namespace demo {

namespace {

Mat4 at(Vec3 p, float yaw = 0, Vec3 s = {1, 1, 1}) {
  return Mat4::trs(p, Quat::euler(0, yaw, 0), s);
}

// A linear congruential generator whose state wraps modulo 2^32. The order of the calls is part of
// the scene: one more draw in the middle changes every tree and building after it.
struct Rng {
  uint32_t s = 12345;
  float next() {
    s = s * 1664525u + 1013904223u;
    // Drops the low 8 bits and keeps 24, which a float holds exactly, so the result is at least 0
    // and stays below 1.
    return (s >> 8) / float(1 << 24);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
};

Material colour(Color c, float emission = 0) {
  Material m;
  m.color = c;
  m.emission = emission;
  return m;
}

Material textured(TextureId t, float metresPerTile, bool worldMapped = true) {
  Material m;
  m.texture = t;
  // Tiling is repeats per metre, the inverse of the argument: 4 metres per tile gives 0.25.
  m.tiling = {1 / metresPerTile, 1 / metresPerTile};
  m.worldMapped = worldMapped;
  return m;
}

}  // namespace

Level buildLevel(Renderer& r) {
  Level L;
  Rng rng;
  // Every static object goes through here, in drawing-list order. The flat ground pieces and
  // markings pass false for shadows, as they have no height to cast one.
  auto add = [&](MeshDesc d, Material m, Mat4 model, bool shadows = true) {
    DrawItem it;
    it.mesh = r.mesh(d);
    it.material = m;
    it.model = model;
    it.castShadows = shadows;
    L.items.push_back(it);
  };
  Material grass = textured(r.texture(TextureKind::Grass), 4);
  Material asphalt = textured(r.texture(TextureKind::Asphalt), 6.5f);
  asphalt.color = {0.55f, 0.56f, 0.58f};
  Material road = textured(r.texture(TextureKind::Road), 10, false);  // across the road: one tile
  road.color = {0.6f, 0.6f, 0.62f};
  road.offset = {0.5f, 0};
  Material concrete = textured(r.texture(TextureKind::Concrete), 4);
  Material brick = textured(r.texture(TextureKind::Brick), 5);
  Material paint = colour({0.95f, 0.95f, 0.92f});
  Material bayGreen = colour({0.2f, 0.95f, 0.3f}, 0.6f);

  // The flat layers are set apart in height so that they don't fight for the same depth: grass at
  // -0.02, asphalt at 0, roads at 0.005, and painted bays and arrows at 0.011.
  add({MeshKind::Plane, {500, 0, 500}}, grass, at({0, -0.02f, 0}), false);
  add({MeshKind::Plane, {90, 0, 70}}, asphalt, at({0, 0, 10}), false);
  add({MeshKind::Plane, {10, 0, 300}}, road, at({-50, 0.005f, 0}), false);
  add({MeshKind::Plane, {10, 0, 200}}, road, at({0, 0.005f, -30}, 90), false);

  // Two rows of bays with parked cars, cones and a glowing target bay.
  const MeshKind kinds[] = {MeshKind::Car,      MeshKind::Hatchback, MeshKind::SportsCar,
                            MeshKind::Pickup,   MeshKind::Van,       MeshKind::Car,
                            MeshKind::Hatchback};
  const Color paints[] = {{0.75f, 0.08f, 0.08f}, {0.1f, 0.25f, 0.6f}, {0.95f, 0.95f, 0.95f},
                          {0.1f, 0.1f, 0.1f},    {0.95f, 0.7f, 0.1f}, {0.3f, 0.55f, 0.3f},
                          {0.6f, 0.6f, 0.65f}};
  int bay = 0;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 16; ++i, ++bay) {
      float x = -36 + i * 3.0f, z = row == 0 ? 30.0f : -6.0f;
      // The target is bay 16 + 7 = 23, centred at x = -36 + 21 = -15, z = -6. The player's car and
      // the chase camera use the same x, so they must move with it.
      bool target = row == 1 && i == 7;
      add({MeshKind::Frame, {2.8f, 0.02f, 5.4f}}, target ? bayGreen : paint, at({x, 0.011f, z}),
          false);
      // Leaves every fifth bay empty, since bay * 7 divides by 5 only when bay does. Bay 23 would
      // get a car by this rule, hence the separate test for the target.
      if (!target && (bay * 7) % 5 != 0) {
        // Multiplying by 3 and by 5 modulo 7 walks through both seven-entry tables in a scattered
        // order. Bay 1 takes kind 3, a pickup, in paint 5; the pairing repeats after 7 bays, so
        // both tables must keep 7 entries or the modulus must change.
        int k = (bay * 3) % 7;
        Material m = colour(paints[(bay * 5) % 7]);
        // The last field asks for wheels baked into the body, so a parked car is a single item.
        // The row at z = 30 is turned by 180 degrees to face the other row.
        add({kinds[k], {}, 0, 0, true}, m, at({x, 0, z}, row == 0 ? 180.0f : 0.0f));
      }
    }
  // Painted arrows and a line of cones along the lane.
  for (int i = 0; i < 8; ++i)
    add({MeshKind::Arrow}, paint, at({-30 + i * 8.0f, 0.011f, 12}, 90), false);
  for (int i = 0; i < 30; ++i) add({MeshKind::Cone}, Material{}, at({-38 + i * 2.6f, 0.375f, 18}));
  // Pillars and walls around the car park.
  for (int i = 0; i < 20; ++i)
    add({MeshKind::Cylinder, {0.8f, 4, 0.8f}}, concrete, at({-40 + i * 4.2f, 2, -13}));
  // The walls follow the edges of the 90 by 70 asphalt centred on z = 10: long sides at z = 45 and
  // -25, ends at x = 45 and -45.
  for (int side : {-1, 1}) {
    for (int i = 0; i < 10; ++i) {
      add({MeshKind::Box, {9, 1.2f, 0.4f}}, concrete,
          at({-40 + i * 9.0f, 0.6f, 10 + side * 35.0f}));
      add({MeshKind::Box, {0.4f, 1.2f, 7}}, concrete, at({side * 45.0f, 0.6f, -20 + i * 7.0f}));
    }
  }
  // Lamp posts with glowing heads.
  Material pole = colour({0.3f, 0.32f, 0.35f});
  Material lamp = colour({1, 0.95f, 0.8f}, 1.5f);
  for (int i = 0; i < 12; ++i) {
    float x = -40 + i * 7.5f;
    add({MeshKind::Cylinder, {0.2f, 7, 0.2f}}, pole, at({x, 3.5f, 42}));
    // The night run of the frame-rate benchmark puts its 12 lights just under these heads with the
    // same x formula and z = 41.5, so a change here needs the same change there.
    add({MeshKind::Box, {0.5f, 0.15f, 1.2f}}, lamp, at({x, 7, 41.5f}));
  }
  // Trees beyond the walls.
  Material bark = colour({0.4f, 0.27f, 0.16f});
  Material leaves = colour({0.2f, 0.45f, 0.15f});
  for (int i = 0; i < 40; ++i) {
    // Spaces the trees evenly by angle, 9 degrees apart, around the centre of the car park. The
    // nearest distance, 60, exceeds the 57 metres from that centre to an asphalt corner, which
    // keeps the trunks outside the walls.
    float a = i / 40.0f * 2 * kPi, d = rng.range(60, 110);
    Vec3 p{std::cos(a) * d, 0, std::sin(a) * d + 10};
    float h = rng.range(3, 6);
    // The cylinder is centred on its origin, so half the height lifts its foot to the ground.
    add({MeshKind::Cylinder, {0.5f, h, 0.5f}}, bark, at(p + Vec3{0, h / 2, 0}));
    add({MeshKind::Sphere, {}, 10}, leaves,
        at(p + Vec3{0, h + 1.2f, 0}, 0, Vec3{1, 1, 1} * rng.range(3, 5)));
  }
  // Buildings and a bus, a truck and a forklift parked by the depot.
  for (int i = 0; i < 8; ++i)
    add({MeshKind::Box, {14, rng.range(8, 22), 12}}, brick, at({-70 + i * 20.0f, 0, -70}));
  for (DrawItem& it : L.items)
    if (it.material.texture == brick.texture)
      it.model.m[13] = it.model.m[5] * 0.5f;  // stand on the ground
  add({MeshKind::Bus, {}, 0, 0, true}, colour({0.95f, 0.75f, 0.1f}), at({30, 0, -20}, 90));
  add({MeshKind::Truck, {}, 0, 0, true}, colour({0.2f, 0.35f, 0.7f}), at({30, 0, -45}, 90));
  add({MeshKind::Forklift, {}, 0, 0, true}, colour({0.98f, 0.7f, 0.05f}), at({15, 0, -40}, 30));
  add({MeshKind::Ramp, {4, 1, 6}}, concrete, at({20, 0.5f, 10}, 90));
  add({MeshKind::Barrier}, Material{}, at({-44, 1.0f, -2}, 90));
  add({MeshKind::Cylinder, {0.3f, 1.0f, 0.3f}}, pole, at({-44, 0.5f, 0.2f}));

  // The player's car, in the lane before the target bay, with four separate wheels.
  L.car.mesh = r.mesh({MeshKind::Car});
  L.car.material = colour({0.85f, 0.1f, 0.08f});
  L.car.model = at({-15, 0, 6}, 10);
  VehicleLayout vl = vehicleLayout(MeshKind::Car);
  // The wheel's size is width, then diameter twice. One mesh id serves all four wheels.
  MeshId wheel = r.mesh({MeshKind::Wheel, {vl.wheelWidth, vl.wheelRadius * 2, vl.wheelRadius * 2}});
  for (float z : {vl.frontAxleZ, vl.rearAxleZ})
    for (float s : {-1.0f, 1.0f}) {
      DrawItem w;
      w.mesh = wheel;
      w.material = colour({0.8f, 0.8f, 0.82f});
      // The wheel's place is given in the car's own space and multiplied by the car's matrix once,
      // here; moving level.car later doesn't move the wheels. Wheels with a positive z are the
      // front ones and are steered by 12 degrees.
      w.model = L.car.model * at({s * vl.track / 2, vl.wheelRadius, z}, z > 0 ? 12.0f : 0.0f);
      L.wheels.push_back(w);
    }
  return L;
}

void submitLevel(Renderer& r, const Level& level) {
  for (const DrawItem& it : level.items) r.submit(it);
  r.submit(level.car);
  for (const DrawItem& w : level.wheels) r.submit(w);
}

CameraView chaseCamera(float t) {
  CameraView c;
  // The car's position from buildLevel, raised by a metre. It is a copy, so it has to be changed
  // together with the car.
  Vec3 target{-15, 1.0f, 6};
  // Starts at 200 degrees and turns 6 degrees a second, one full circle in 60 seconds, at a
  // constant 9 metres from the target horizontally and 3.6 above it.
  float a = (200 + t * 6) * kDeg2Rad;
  c.position = target + Vec3{std::sin(a) * 9, 3.6f, std::cos(a) * 9};
  c.rotation = Quat::lookRotation(target - c.position);
  c.fov = 60;
  return c;
}

void drawHud(Canvas2D& c, float t) {
  // Rectangles are x, y, width, height with y growing upwards: H minus something is near the top
  // edge, a small y near the bottom. Backgrounds are drawn before what lies on them.
  Vec2 size = c.canvasSize();
  float W = size.x, H = size.y;
  TextStyle label;
  label.size = 28;
  label.bold = true;
  label.shadow = true;
  label.align = HAlign::Center;
  label.valign = VAlign::Middle;

  // Top bar: pause, timer, health, cash.
  Quad2D panel;
  panel.sprite = spriteId(Sprite::Panel);
  panel.sliced = true;
  panel.color = {0.1f, 0.12f, 0.18f, 0.75f};
  panel.rect = {W / 2 - 150, H - 78, 300, 64};
  c.drawQuad(panel);
  // Counts down from 85 in whole seconds: t = 3 leaves 82, shown as 1:22.
  int secs = 85 - static_cast<int>(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", secs / 60, secs % 60);
  c.drawText(buf, {W / 2 - 60, H - 78, 170, 64}, label);
  Quad2D clock;
  clock.sprite = spriteId(Sprite::Clock);
  clock.rect = {W / 2 - 130, H - 68, 44, 44};
  clock.color = {1, 0.9f, 0.4f, 1};
  c.drawQuad(clock);

  Quad2D pause;
  pause.sprite = spriteId(Sprite::Button);
  pause.sliced = true;
  pause.color = {0.95f, 0.55f, 0.1f, 1};
  pause.rect = {20, H - 86, 72, 72};
  c.drawQuad(pause);
  pause.sprite = spriteId(Sprite::Pause);
  // The same quad is reused for the icon, so slicing has to be switched off again. The 40-unit
  // icon sits 16 units inside each edge of the 72-unit button.
  pause.sliced = false;
  pause.color = Color::white();
  pause.rect = {36, H - 70, 40, 40};
  c.drawQuad(pause);

  for (int i = 0; i < 3; ++i) {
    Quad2D heart;
    heart.sprite = spriteId(Sprite::Heart);
    heart.rect = {110.0f + i * 44, H - 66, 36, 36};
    heart.color = i < 2 ? Color{0.95f, 0.2f, 0.25f, 1} : Color{0.3f, 0.3f, 0.35f, 0.8f};
    c.drawQuad(heart);
  }
  Quad2D cash;
  cash.sprite = spriteId(Sprite::Coin);
  cash.rect = {W - 230, H - 70, 44, 44};
  c.drawQuad(cash);
  TextStyle money = label;
  money.align = HAlign::Left;
  c.drawText("12,450", {W - 180, H - 78, 170, 60}, money);

  // Parking progress: a radial fill around the target icon.
  Quad2D ring;
  ring.sprite = spriteId(Sprite::Ring);
  ring.rect = {W / 2 - 40, H - 190, 80, 80};
  ring.color = {0.2f, 0.2f, 0.2f, 0.5f};
  c.drawQuad(ring);
  // The second pass covers the faint full ring with a coloured part of it, using the same
  // rectangle.
  ring.color = {0.25f, 0.95f, 0.35f, 1};
  ring.fill = FillMethod::Radial360;
  ring.fillOrigin = 2;
  // Runs from 0.3 up to just under 1 and starts over every 3.3 seconds, so the fill is never
  // empty. At t = 3 it is 0.9 * 0.7 + 0.3 = 0.93.
  ring.fillAmount = std::fmod(t * 0.3f, 1.0f) * 0.7f + 0.3f;
  c.drawQuad(ring);
  TextStyle small = label;
  small.size = 18;
  c.drawText("PARK HERE", {W / 2 - 100, H - 230, 200, 30}, small);

  // Driving controls: steering wheel, pedals, gear.
  Quad2D wheel;
  wheel.sprite = spriteId(Sprite::SteeringWheel);
  wheel.rect = {40, 30, 220, 220};
  wheel.rotation = std::sin(t) * 60;
  wheel.color = {1, 1, 1, 0.9f};
  c.drawQuad(wheel);
  Quad2D pedal;
  pedal.sprite = spriteId(Sprite::Pedal);
  pedal.rect = {W - 130, 30, 90, 170};
  pedal.color = {0.3f, 0.9f, 0.4f, 0.9f};
  c.drawQuad(pedal);
  pedal.sprite = spriteId(Sprite::Brake);
  pedal.rect = {W - 290, 30, 140, 110};
  pedal.color = {0.95f, 0.3f, 0.25f, 0.9f};
  c.drawQuad(pedal);
  Quad2D gear;
  gear.rect = {W - 380, 40, 70, 70};
  // Half the side length, which turns the square into a disc.
  gear.cornerRadius = 35;
  gear.color = {0.1f, 0.12f, 0.18f, 0.8f};
  c.drawQuad(gear);
  c.drawText("D", gear.rect, label);

  // Health bar with horizontal fill.
  Quad2D bar;
  bar.rect = {110, H - 110, 180, 16};
  bar.cornerRadius = 8;
  bar.color = {0, 0, 0, 0.5f};
  c.drawQuad(bar);
  bar.color = {0.3f, 0.9f, 0.35f, 1};
  bar.fill = FillMethod::Horizontal;
  // Fills about 119 of the bar's 180 units over the dark background drawn just before.
  bar.fillAmount = 0.66f;
  c.drawQuad(bar);
}

}  // namespace demo
