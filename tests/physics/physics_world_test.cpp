#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace pf;

namespace {

constexpr float kDt = 1.0f / 60.0f;

BodyHandle addGround(PhysicsWorld& w, uint64_t id = 1) {
  BodyDef d;
  d.pose.position = {0, -0.5f, 0};
  d.colliders = {ColliderDef::box({100, 0.5f, 100})};
  d.userId = id;
  d.friction = 0.8f;
  return w.addBody(d);
}

BodyDef boxBody(BodyKind kind, Vec3 at, Vec3 half, uint64_t id, bool trigger = false) {
  BodyDef d;
  d.kind = kind;
  d.pose.position = at;
  d.colliders = {ColliderDef::box(half)};
  d.colliders[0].trigger = trigger;
  d.userId = id;
  d.friction = 0.8f;
  return d;
}

// Events of one step as "Enter 10>20" / "Exit 10>20" / "Contact 20>1" (self > other user id).
std::string describe(const std::vector<PhysicsEvent>& events) {
  std::string s;
  for (const auto& e : events) {
    const char* name = e.type == PhysicsEventType::TriggerEnter  ? "Enter"
                       : e.type == PhysicsEventType::TriggerExit ? "Exit"
                                                                 : "Contact";
    if (!s.empty()) s += ' ';
    s += name + (" " + std::to_string(e.self.userId) + ">" + std::to_string(e.other.userId));
  }
  return s;
}

// Steps for `frames` frames and returns every event, space-separated, in order.
std::string run(PhysicsWorld& w, int frames) {
  std::string all;
  for (int i = 0; i < frames; ++i) {
    w.step(kDt);
    std::string s = describe(w.events());
    if (!s.empty()) all += (all.empty() ? "" : " ") + s;
  }
  return all;
}

}  // namespace

// The tutorial: a crate dropped from 2 m lands on the ground and comes to rest on it.
TEST(PhysicsWorld, CrateFallsAndRestsOnGround) {
  PhysicsWorld w;  // gravity -9.81 on Y
  addGround(w);    // top face at y = 0
  BodyHandle crate = w.addBody(boxBody(BodyKind::Dynamic, {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 7));
  for (int i = 0; i < 180; ++i) w.step(kDt);  // three seconds at 1/60
  Vec3 p = w.pose(crate).position;
  EXPECT_NEAR(p.y, 0.5f, 0.03f);  // resting on its bottom face
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_LT(w.linearVelocity(crate).length(), 0.05f);
}

TEST(PhysicsWorld, HandlesGoStaleAndSlotsAreReused) {
  PhysicsWorld w;
  BodyHandle a = addGround(w, 1);
  EXPECT_TRUE(w.valid(a));
  w.removeBody(a);
  EXPECT_FALSE(w.valid(a));
  EXPECT_EQ(w.userId(a), 0u);
  BodyHandle b = addGround(w, 2);
  EXPECT_EQ(b.index, a.index);
  EXPECT_NE(b, a);
  EXPECT_FALSE(w.valid(a));
  EXPECT_EQ(w.userId(b), 2u);
  w.removeBody(a);  // stale: nothing happens
  EXPECT_TRUE(w.valid(b));
  EXPECT_EQ(w.bodyCount(), 1u);
}

// A body slides through a trigger gate: one enter, one exit, with the user ids of both sides.
TEST(PhysicsWorld, TriggerReportsEnterAndExitOnce) {
  PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
  w.addBody(boxBody(BodyKind::Static, {0, 0, 5}, {2, 2, 0.25f}, 10, true));
  BodyHandle mover = w.addBody(boxBody(BodyKind::Dynamic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 20));
  w.setLinearVelocity(mover, {0, 0, 5});
  EXPECT_EQ(run(w, 120), "Enter 10>20 Exit 10>20");
}

// Who gets events depends on what each side is.
TEST(PhysicsWorld, TriggerPairsByKind) {
  struct Case {
    const char* name;
    BodyKind moverKind;
    bool moverIsTrigger;
    const char* expected;
  };
  const Case cases[] = {
      {"dynamic solid", BodyKind::Dynamic, false, "Enter 10>20 Exit 10>20"},
      {"kinematic solid", BodyKind::Kinematic, false, "Enter 10>20 Exit 10>20"},
      // two triggers: each side hears about the other
      {"kinematic trigger", BodyKind::Kinematic, true,
       "Enter 10>20 Enter 20>10 Exit 10>20 Exit 20>10"},
      {"static solid", BodyKind::Static, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
    w.addBody(boxBody(BodyKind::Static, {0, 0, 5}, {2, 2, 0.25f}, 10, true));
    BodyHandle m =
        w.addBody(boxBody(c.moverKind, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 20, c.moverIsTrigger));
    std::string log;
    for (int i = 0; i < 120; ++i) {
      float z = 0.1f * (i + 1);
      if (c.moverKind == BodyKind::Kinematic)
        w.setKinematicTarget(m, {{0, 0, z}, {}});
      else
        w.teleport(m, {{0, 0, z}, {}});
      w.step(kDt);
      std::string s = describe(w.events());
      if (!s.empty()) log += (log.empty() ? "" : " ") + s;
    }
    EXPECT_EQ(log, c.expected);
  }
}

// A vehicle-like compound: a solid body and two trigger markers, each with its own id. Events name
// the child that touched, and the markers never trip over their own body.
TEST(PhysicsWorld, CompoundChildrenReportTheirOwnIds) {
  PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
  w.addBody(boxBody(BodyKind::Static, {0, 0, 10}, {2, 2, 0.25f}, 10, true));  // gate
  BodyDef car;
  car.kind = BodyKind::Dynamic;
  car.userId = 20;
  car.mass = 1000;
  car.colliders = {ColliderDef::box({0.8f, 0.5f, 2})};
  ColliderDef nose = ColliderDef::box({0.3f, 0.2f, 0.1f}, {{0, 0, 2.1f}, {}});
  nose.trigger = true;
  nose.userId = 21;
  ColliderDef tail = ColliderDef::box({0.3f, 0.2f, 0.1f}, {{0, 0, -2.1f}, {}});
  tail.trigger = true;
  tail.userId = 22;
  car.colliders.push_back(nose);
  car.colliders.push_back(tail);
  BodyHandle h = w.addBody(car);
  w.setLinearVelocity(h, {0, 0, 6});
  // Gate's view and each marker's view, in the order they happen.
  EXPECT_EQ(run(w, 180),
            "Enter 10>21 Enter 21>10 Enter 10>20 Exit 10>21 Exit 21>10 "
            "Enter 10>22 Enter 22>10 Exit 10>20 Exit 10>22 Exit 22>10");
}

// Removing or disabling what is inside a trigger ends the pair without an exit; enabling it again
// while inside is a new enter.
TEST(PhysicsWorld, RemovedOrDisabledBodiesLeaveNoStalePairs) {
  PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
  BodyHandle zone = w.addBody(boxBody(BodyKind::Static, {0, 0, 0}, {3, 3, 3}, 10, true));
  BodyHandle a = w.addBody(boxBody(BodyKind::Dynamic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 20));
  BodyHandle b = w.addBody(boxBody(BodyKind::Dynamic, {1.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, 30));
  EXPECT_EQ(run(w, 2), "Enter 10>20 Enter 10>30");

  w.removeBody(a);
  w.setEnabled(b, false);
  EXPECT_EQ(run(w, 5), "");
  w.setEnabled(b, true);
  EXPECT_EQ(run(w, 2), "Enter 10>30");

  w.setEnabled(zone, false);  // the trigger itself goes away: silence
  EXPECT_EQ(run(w, 2), "");
  w.setEnabled(zone, true);
  EXPECT_EQ(run(w, 2), "Enter 10>30");
}

// A body resting in a trigger falls asleep and stays inside; waking it does not re-enter.
TEST(PhysicsWorld, SleepingBodyStaysInsideTrigger) {
  PhysicsWorld w;
  addGround(w);
  w.addBody(boxBody(BodyKind::Static, {0, 1, 0}, {2, 1, 2}, 10, true));
  BodyHandle crate = w.addBody(boxBody(BodyKind::Dynamic, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 20));
  EXPECT_EQ(run(w, 300), "Enter 10>20 Contact 20>1");
  EXPECT_TRUE(w.sleeping(crate));
  w.setLinearVelocity(crate, {0, 0, 0.1f});
  EXPECT_EQ(run(w, 30), "");
}

// Solid contacts start once: landing on the ground, then hitting a wall, then a kinematic block.
TEST(PhysicsWorld, ContactBeginsOncePerTouch) {
  PhysicsWorld w;
  addGround(w);
  w.addBody(boxBody(BodyKind::Static, {0, 1, 6}, {2, 1, 0.1f}, 40));  // wall
  BodyHandle crate = w.addBody(boxBody(BodyKind::Dynamic, {0, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, 20));
  EXPECT_EQ(run(w, 60), "Contact 20>1");
  w.setLinearVelocity(crate, {0, 0, 9});
  EXPECT_EQ(run(w, 120), "Contact 20>40");  // still touching the ground: no repeat
  BodyHandle block = w.addBody(boxBody(BodyKind::Kinematic, {0, 0.5f, 2}, {0.5f, 0.5f, 0.5f}, 50));
  for (int i = 0; i < 60; ++i) {
    Pose p = w.pose(block);
    p.position.z += 0.05f;
    w.setKinematicTarget(block, p);
    w.step(kDt);
    if (!w.events().empty()) {
      EXPECT_EQ(describe(w.events()), "Contact 20>50");
      return;
    }
  }
  ADD_FAILURE() << "the kinematic block never touched the crate";
}

// Fast bodies are sub-stepped: neither a thin wall nor a shallow trigger is skipped.
TEST(PhysicsWorld, FastBodiesDoNotTunnel) {
  const float speeds[] = {30, 60, 80};  // m/s; 80 m/s moves 1.3 m per 1/60 frame
  for (float speed : speeds) {
    SCOPED_TRACE(speed);
    PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
    w.addBody(boxBody(BodyKind::Static, {0, 0, 10}, {2, 2, 0.25f}, 10, true));  // 0.5 m deep
    w.addBody(boxBody(BodyKind::Static, {0, 0, 30}, {2, 2, 0.1f}, 40));         // 0.2 m wall
    BodyHandle shot = w.addBody(boxBody(BodyKind::Dynamic, {0, 0, 0}, {0.1f, 0.1f, 0.1f}, 20));
    w.setLinearVelocity(shot, {0, 0, speed});
    std::string log = run(w, 90);
    EXPECT_EQ(log.substr(0, std::string("Enter 10>20 Exit 10>20 Contact 20>40").size()),
              "Enter 10>20 Exit 10>20 Contact 20>40");
    EXPECT_LT(w.pose(shot).position.z, 30.0f);
  }
}

TEST(PhysicsWorld, SameInputsGiveBitIdenticalResults) {
  auto simulate = [](std::vector<float>& out) {
    PhysicsWorld w;
    addGround(w);
    std::vector<BodyHandle> crates;
    for (int i = 0; i < 12; ++i) {
      BodyDef d = boxBody(BodyKind::Dynamic, {0.3f * (i % 3), 0.6f + 1.1f * i, 0.2f * (i % 2)},
                          {0.5f, 0.5f, 0.5f}, 100 + i);
      d.pose.rotation = Quat::euler(0, 17.0f * i, 0);
      crates.push_back(w.addBody(d));
    }
    for (int i = 0; i < 240; ++i) w.step(kDt);
    for (BodyHandle h : crates) {
      Pose p = w.pose(h);
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.w});
    }
  };
  std::vector<float> a, b;
  simulate(a);
  simulate(b);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// A crate resting on a kinematic platform rides along with it.
TEST(PhysicsWorld, KinematicPlatformsCarryRestingBodies) {
  struct Case {
    const char* name;
    Vec3 move;       // per second
    float yawSpeed;  // degrees per second
  };
  const Case cases[] = {{"lift", {0, 1, 0}, 0}, {"slide", {1, 0, 0}, 0}, {"turntable", {}, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    BodyHandle deck = w.addBody(boxBody(BodyKind::Kinematic, {0, -0.25f, 0}, {3, 0.25f, 3}, 60));
    BodyHandle crate =
        w.addBody(boxBody(BodyKind::Dynamic, {1.5f, 0.5f, 0}, {0.4f, 0.4f, 0.4f}, 20));
    for (int i = 0; i < 60; ++i) w.step(kDt);  // settle
    Pose deck0 = w.pose(deck), crate0 = w.pose(crate);
    const int frames = 120;
    for (int i = 1; i <= frames; ++i) {
      float t = i * kDt;
      w.setKinematicTarget(deck, {deck0.position + c.move * t, Quat::euler(0, c.yawSpeed * t, 0)});
      w.step(kDt);
    }
    // Where the crate would be if it were glued to the deck.
    Pose deckNow = w.pose(deck);
    Pose glued = deckNow * (deck0.inverse() * crate0);
    // The crate slips a little while it picks up the deck's speed.
    EXPECT_LT(distance(w.pose(crate).position, glued.position), 0.15f);
  }
}

TEST(PhysicsWorld, RaycastFindsNearestSolidAndItsChild) {
  PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
  w.addBody(boxBody(BodyKind::Static, {0, 0, 3}, {1, 1, 0.5f}, 10, true));  // trigger in front
  BodyDef d;
  d.pose.position = {0, 0, 8};
  d.userId = 30;
  d.colliders = {ColliderDef::sphere(0.5f, {{2, 0, 0}, {}}), ColliderDef::box({1, 1, 1})};
  d.colliders[1].userId = 31;
  BodyHandle target = w.addBody(d);

  auto hit = w.raycast({0, 0, 0}, {0, 0, 20});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.userId, 31u);
  EXPECT_EQ(hit->collider.collider, 1u);
  EXPECT_NEAR(hit->distance, 7.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

  auto throughTrigger = w.raycast({0, 0, 0}, {0, 0, 20}, {.hitTriggers = true, .ignore = {}});
  ASSERT_TRUE(throughTrigger);
  EXPECT_EQ(throughTrigger->collider.userId, 10u);

  EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 20}, {.ignore = target}));
  auto sphere = w.raycast({2, 0, 0}, {2, 0, 20});
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->collider.userId, 30u);  // the sphere has no id of its own

  w.teleport(target, {{0, 0, 15}, {}});  // a static body moved by hand is found where it went
  hit = w.raycast({0, 0, 0}, {0, 0, 20});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 14.0f, 1e-3f);
}

TEST(PhysicsWorld, TeleportKeepsDynamicVelocity) {
  PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
  BodyHandle b = w.addBody(boxBody(BodyKind::Dynamic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 20));
  w.setLinearVelocity(b, {0, 0, 3});
  w.teleport(b, {{10, 0, 0}, Quat::euler(0, 90, 0)});
  w.step(kDt);
  EXPECT_NEAR(w.pose(b).position.x, 10.0f, 1e-4f);
  EXPECT_NEAR(w.pose(b).position.z, 3 * kDt, 1e-4f);
  EXPECT_NEAR(w.linearVelocity(b).z, 3.0f, 1e-4f);
}

TEST(PhysicsWorld, ShapesRestAtTheirSize) {
  struct Case {
    const char* name;
    ColliderDef collider;
    float restY;  // of the body's origin on a ground at y = 0
  };
  ColliderDef capsule;
  capsule.shape = ShapeKind::Capsule;
  capsule.radius = 0.3f;
  capsule.height = 2.0f;
  ColliderDef cylinder;
  cylinder.shape = ShapeKind::Cylinder;
  cylinder.radius = 0.5f;
  cylinder.height = 1.2f;
  const Case cases[] = {{"box", ColliderDef::box({0.5f, 0.25f, 0.5f}), 0.25f},
                        {"sphere", ColliderDef::sphere(0.4f), 0.4f},
                        {"capsule", capsule, 1.0f},
                        {"cylinder", cylinder, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    addGround(w);
    BodyDef d;
    d.kind = BodyKind::Dynamic;
    d.pose.position = {0, c.restY + 0.3f, 0};
    d.colliders = {c.collider};
    d.angularDamping = 0.5f;
    BodyHandle h = w.addBody(d);
    for (int i = 0; i < 120; ++i) w.step(kDt);
    EXPECT_NEAR(w.pose(h).position.y, c.restY, 0.03f);
  }
}

TEST(PhysicsWorld, StaticTriangleMeshIsSolid) {
  PhysicsWorld w;
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  mesh->indices = {0, 2, 1, 0, 3, 2};
  BodyDef floor;
  floor.userId = 5;
  ColliderDef c;
  c.shape = ShapeKind::Mesh;
  c.mesh = mesh;
  floor.colliders = {c};
  w.addBody(floor);
  BodyHandle ball = w.addBody([] {
    BodyDef d;
    d.kind = BodyKind::Dynamic;
    d.pose.position = {1, 1, 1};
    d.colliders = {ColliderDef::sphere(0.25f)};
    d.userId = 20;
    return d;
  }());
  EXPECT_EQ(run(w, 120), "Contact 20>5");
  EXPECT_NEAR(w.pose(ball).position.y, 0.25f, 0.03f);
  auto hit = w.raycast({3, 5, 3}, {3, -5, 3});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.userId, 5u);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
}

// Changing a body's colliders in place: pairs of colliders that stay keep going without a new
// enter; removed ones end silently; a moved compound child leaves the trigger normally.
TEST(PhysicsWorld, CollidersChangeInPlaceAndKeepTheirPairs) {
  PhysicsWorld w(PhysicsSettings{.gravity = {0, 0, 0}});
  w.addBody(boxBody(BodyKind::Static, {0, 0, 0}, {2, 2, 2}, 10, true));
  ColliderDef a = ColliderDef::box({0.3f, 0.3f, 0.3f});
  a.userId = 21;
  ColliderDef b = ColliderDef::box({0.3f, 0.3f, 0.3f}, {{1, 0, 0}, {}});
  b.userId = 22;
  BodyDef d;
  d.kind = BodyKind::Dynamic;
  d.colliders = {a};
  BodyHandle h = w.addBody(d);
  w.setLinearVelocity(h, {0, 0.5f, 0});
  EXPECT_EQ(run(w, 1), "Enter 10>21");

  w.setColliders(h, {b, a});  // a second collider joins; the first keeps its pair
  EXPECT_EQ(run(w, 1), "Enter 10>22");
  EXPECT_NEAR(w.linearVelocity(h).y, 0.5f, 1e-4f);  // still moving
  w.setColliderPose(h, 0, {{5, 0, 0}, {}});
  EXPECT_EQ(run(w, 1), "Exit 10>22");
  b.local.position = {5, 0, 0};
  w.setColliders(h, {b});  // the first goes: no exit
  EXPECT_EQ(run(w, 3), "");

  // A static box that starts to move becomes kinematic and pushes a crate.
  BodyHandle wall = w.addBody(boxBody(BodyKind::Static, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, 40));
  BodyHandle crate = w.addBody(boxBody(BodyKind::Dynamic, {11.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, 30));
  w.setKind(wall, BodyKind::Kinematic);
  for (int i = 1; i <= 60; ++i) {
    w.setKinematicTarget(wall, {{10 + 0.02f * i, 0, 0}, {}});
    w.step(kDt);
  }
  EXPECT_NEAR(w.pose(wall).position.x, 11.2f, 1e-4f);
  EXPECT_GT(w.pose(crate).position.x, 12.1f);
}

// A level-sized world: once the broadphase has taken in hundreds of bodies at once (and again after
// a second batch arrives), rays still find every box, and triggers and contacts still report.
TEST(PhysicsWorld, LevelSizedBatchesStayFindable) {
  PhysicsWorld w;
  addGround(w);
  auto boxAt = [](int i, int j) { return Vec3{(i - 10) * 4.0f, 0.5f, (j - 7) * 4.0f}; };
  std::vector<BodyHandle> boxes;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 15; ++j)
      if (i != 10 || j != 7)  // the middle stays open for a trigger
        boxes.push_back(w.addBody(
            boxBody(BodyKind::Static, boxAt(i, j), {0.5f, 0.5f, 0.5f}, 1000 + i * 15 + j)));
  w.addBody(boxBody(BodyKind::Static, {0, 1, 0}, {1, 1, 1}, 10, true));
  EXPECT_EQ(run(w, 5), "");

  auto downAt = [&](Vec3 at) { return w.raycast({at.x, 5, at.z}, {at.x, -1, at.z}); };
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 15; ++j) {
      if (i == 10 && j == 7) continue;
      auto hit = downAt(boxAt(i, j));
      ASSERT_TRUE(hit) << i << "," << j;
      EXPECT_EQ(hit->collider.userId, uint64_t(1000 + i * 15 + j));
      EXPECT_NEAR(hit->distance, 4.0f, 1e-4f);
    }

  // A second batch: a crate over the trigger and one beside every box of the first column.
  w.addBody(boxBody(BodyKind::Dynamic, {0, 0.6f, 0}, {0.3f, 0.3f, 0.3f}, 20));
  std::vector<BodyHandle> crates;
  for (int j = 0; j < 15; ++j)
    crates.push_back(w.addBody(
        boxBody(BodyKind::Dynamic, boxAt(0, j) + Vec3{2, 0.2f, 0}, {0.3f, 0.3f, 0.3f}, 30 + j)));
  std::string log = run(w, 60);
  EXPECT_NE(log.find("Enter 10>20"), std::string::npos) << log;
  EXPECT_NE(log.find("Contact 20>1"), std::string::npos) << log;
  for (int j = 0; j < 15; ++j) {
    EXPECT_NE(log.find("Contact " + std::to_string(30 + j) + ">1"), std::string::npos) << j;
    auto hit = downAt(boxAt(0, j) + Vec3{2, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.userId, uint64_t(30 + j));
  }

  // Half the boxes go: rays pass where they stood and still find the rest.
  for (size_t k = 0; k < boxes.size(); k += 2) w.removeBody(boxes[k]);
  run(w, 5);
  int found = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 15; ++j)
      if (i != 10 || j != 7) {
        auto hit = downAt(boxAt(i, j));
        found += hit && hit->collider.userId != 1;
      }
  EXPECT_EQ(found, int(boxes.size() / 2));
}

// Values Bullet cannot hold (its broadphase tree corrupts the heap on a box of 1e30 or a body at
// 1e30) are brought inside the world's bounds at the door, whichever call brings them. Each row
// adds a crate and a wall beside a ground, steps and moves the crate, and must end with every pose
// finite and near the bounds.
TEST(PhysicsWorld, OutOfBoundsValuesAreClampedAtTheDoor) {
  const float big = 1e30f, nan = std::nanf("");
  struct Row {
    const char* name;
    void (*spoil)(BodyDef& crate, BodyDef& wall);
    Pose teleportTo;
  } rows[] = {
      {"huge box", [](BodyDef&, BodyDef& w) { w.colliders[0].halfExtents = {1e30f, 1, 1}; }, {}},
      {"box far away", [](BodyDef&, BodyDef& w) { w.pose.position = {1e30f, 0, 1e30f}; }, {}},
      {"huge ground", [](BodyDef&, BodyDef& w) { w.colliders[0].halfExtents = {1e20f, 1, 1e20f}; },
       {}},
      {"huge vehicle", [](BodyDef& c, BodyDef&) { c.colliders[0].halfExtents = {1e38f, 1e38f, 1}; },
       {}},
      {"NaN size", [](BodyDef& c, BodyDef&) { c.colliders[0].radius = std::nanf(""); }, {}},
      {"infinite mass", [](BodyDef& c, BodyDef&) { c.mass = INFINITY; }, {}},
      {"NaN rotation", [](BodyDef& c, BodyDef&) { c.pose.rotation = {NAN, 0, 0, 1}; }, {}},
      {"zero rotation", [](BodyDef& c, BodyDef&) { c.pose.rotation = {0, 0, 0, 0}; }, {}},
      {"local pose far away",
       [](BodyDef& c, BodyDef&) { c.colliders[0].local.position = {0, -1e30f, 0}; }, {}},
      {"teleported far away", [](BodyDef&, BodyDef&) {}, {{big, big, -big}, {}}},
      {"teleported to NaN", [](BodyDef&, BodyDef&) {}, {{nan, 0, 0}, {}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PhysicsWorld w;
    addGround(w);
    BodyDef crate = boxBody(BodyKind::Dynamic, {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 10);
    BodyDef wall = boxBody(BodyKind::Static, {3, 1, 0}, {0.2f, 1, 2}, 11);
    row.spoil(crate, wall);
    EXPECT_FALSE(PhysicsWorld::withinBounds(crate) && PhysicsWorld::withinBounds(wall) &&
                 row.teleportTo.position == Vec3{});
    BodyHandle c = w.addBody(crate), s = w.addBody(wall);
    for (int i = 0; i < 30; ++i) w.step(kDt);
    if (row.teleportTo.position != Vec3{}) w.teleport(c, row.teleportTo);
    w.setLinearVelocity(c, {big, nan, 0});
    for (int i = 0; i < 30; ++i) w.step(kDt);
    w.removeBody(s);
    w.step(kDt);
    for (BodyHandle h : {c}) {
      Vec3 p = w.pose(h).position;
      for (float f : {p.x, p.y, p.z}) {
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_LE(std::fabs(f), 2 * kWorldExtent);  // the bound, plus a second of flight
      }
    }
  }
  // A body inside the bounds is taken as it is.
  EXPECT_TRUE(PhysicsWorld::withinBounds(boxBody(BodyKind::Dynamic, {0, 2, 0}, {1, 1, 1}, 1)));
}
