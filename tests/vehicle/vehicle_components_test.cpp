// The vehicle controller, input hub and vehicle camera on scene objects, through the frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"
#include "platform/physics/physics_components.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_install.h"

using namespace pf;

namespace {

class SensorLog : public Behaviour {
 public:
  std::vector<std::string> seen;
  void onTriggerEnter(Collider& c) override { seen.push_back("enter " + c.object().tag()); }
  void onTriggerExit(Collider& c) override { seen.push_back("exit " + c.object().tag()); }
  static void describe(ClassBuilder<SensorLog>&) {}
};

}  // namespace

PF_REGISTER(SensorLog)

namespace {

using Strings = std::vector<std::string>;

struct Driving : ::testing::Test {
  Engine engine{EngineOptions{"", "", true}};
  void SetUp() override {
    Log::setEcho(false);
    installVehicles(engine);
    engine.setFixedDeltaTime(1.0f / 60);
    MobileControls::setMode(MobileControlMode::TouchButtons);
    SceneObject* g = engine.createObject("Ground");
    g->setTag("Ground");
    g->transform().setPosition({0, -0.5f, 0});
    auto* c = g->addBehaviour<BoxCollider>();
    c->size = {400, 1, 400};
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
  void hold(Key k, int n) {
    engine.input().queueKey(k, true);
    frames(n);
    engine.input().queueKey(k, false);
    frames(1);
  }
  BoxCollider* trigger(SceneObject* o, Vec3 size) {
    auto* c = o->addBehaviour<BoxCollider>();
    c->size = size;
    c->isTrigger = true;
    return c;
  }
  // A vehicle as the scene data builds one: the controller on a root tagged "Car", marker children.
  VehicleController* vehicle(const std::string& name, Vec3 at, const char* kind = "sedan") {
    SceneObject* root = engine.createObject(name);
    root->setActive(false);
    root->setTag("Car");
    root->transform().setPosition(at);
    auto* vc = root->addBehaviour<VehicleController>();
    vc->kind = kind;
    vc->zeroTo50s = 5.2f;  // the even pull off the mark these scripted drives were measured with
    SceneObject* nose = root->createChild("Nose");
    nose->setTag("Car Front Collider");
    nose->transform().setLocalPosition({0, 0.6f, 2.1f});
    trigger(nose, {1.4f, 0.5f, 0.3f});
    SceneObject* tail = root->createChild("Tail");
    tail->setTag("Car Rear Collider");
    tail->transform().setLocalPosition({0, 0.6f, -2.1f});
    trigger(tail, {1.4f, 0.5f, 0.3f});
    for (const char* w : {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"})
      vc->wheels.push_back(root->createChild(w));
    root->setActive(true);
    return vc;
  }
  float yaw(const VehicleController* v) { return deltaAngle(0, v->transform().eulerAngles().y); }
};

}  // namespace

// The tutorial: the keyboard drives the vehicle; its object and its drawn wheels follow the body,
// and a sensor ahead hears the body, the nose marker and the tail marker, with their tags.
TEST_F(Driving, KeyboardDrivesAndMarkersReachSensors) {
  SceneObject* sensor = engine.createObject("Sensor");
  sensor->transform().setPosition({0, 0.5f, 12});
  trigger(sensor, {3, 1, 0.5f});
  auto* log = sensor->addBehaviour<SensorLog>();
  VehicleController* car = vehicle("Car", {0, 0, 0});
  frames(30);  // settle on the springs
  EXPECT_NEAR(car->transform().position().y, 0.0f, 0.02f);

  hold(Key::Up, 150);  // 2.5 s of throttle
  EXPECT_GT(car->transform().position().z, 8.0f);
  EXPECT_GT(car->speedKmh(), 20.0f);
  frames(120);
  // The chassis (on the root, tagged "Car") is longer than the markers sit apart.
  EXPECT_EQ(log->seen, (Strings{"enter Car", "enter Car Front Collider", "exit Car Front Collider",
                                "enter Car Rear Collider", "exit Car Rear Collider", "exit Car"}));
  Vec3 wheel = car->wheels[0]->transform().position();
  Vec3 local = car->transform().inverseTransformPoint(wheel);
  EXPECT_NEAR(wheel.y, car->tuning().wheelRadius, 0.05f);
  EXPECT_NEAR(local.x, -car->tuning().track / 2, 0.01f);
  EXPECT_NEAR(local.z, car->tuning().wheelbase / 2, 0.01f);
}

TEST_F(Driving, KeysSteerBrakeAndFlipTheGear) {
  VehicleController* car = vehicle("Car", {0, 0, 0});
  frames(10);
  engine.input().queueKey(Key::Right, true);
  hold(Key::W, 120);
  engine.input().queueKey(Key::Right, false);
  EXPECT_GT(yaw(car), 20.0f);  // turned right
  hold(Key::Space, 240);       // handbrake
  EXPECT_LT(car->speedKmh(), 1.0f);

  hold(Key::R, 1);
  EXPECT_EQ(car->gear(), Gear::Reverse);
  Vec3 before = car->transform().position();
  hold(Key::Down, 90);  // in reverse, Down drives the way the gear points
  Vec3 moved = car->transform().position() - before;
  EXPECT_LT(dot(moved, car->transform().forward()), -1.0f);  // backwards
  EXPECT_EQ(car->gear(), Gear::Reverse);
}

// Down brakes a moving car and, once it stands, puts it in reverse and backs up; Up does the
// same the other way. The gear is the one R flips.
TEST_F(Driving, DownBrakesThenReversesAndUpGoesBackToDrive) {
  VehicleController* car = vehicle("Car", {0, 0, 0});
  frames(10);
  hold(Key::Up, 120);
  ASSERT_GT(car->forwardSpeed(), 5.0f);
  engine.input().queueKey(Key::Down, true);
  frames(10);  // still rolling forwards: braking, the gear stays
  EXPECT_EQ(car->gear(), Gear::Forward);
  EXPECT_LT(car->forwardSpeed(), 12.0f);
  int f = 0;
  while (car->gear() == Gear::Forward && f++ < 600) frames(1);
  EXPECT_EQ(car->gear(), Gear::Reverse) << "never switched to reverse while Down was held";
  EXPECT_LT(std::abs(car->forwardSpeed()), kStandingSpeed + 0.2f);  // it stood when it switched
  frames(90);
  engine.input().queueKey(Key::Down, false);
  EXPECT_LT(car->forwardSpeed(), -1.0f);  // backing up

  engine.input().queueKey(Key::Up, true);
  frames(5);
  EXPECT_EQ(car->gear(), Gear::Reverse);  // still rolling backwards: Up brakes first
  f = 0;
  while (car->gear() == Gear::Reverse && f++ < 600) frames(1);
  EXPECT_EQ(car->gear(), Gear::Forward);
  frames(60);
  engine.input().queueKey(Key::Up, false);
  EXPECT_GT(car->forwardSpeed(), 1.0f);
}

TEST(DriveKeys, KeysToPedalsAndGear) {
  struct Row {
    bool up, down;
    float speed;
    Gear gear;
    float throttle, brake;
    Gear result;
  };
  const Gear F = Gear::Forward, R = Gear::Reverse;
  const Row rows[] = {
      {false, false, 3, F, 0, 0, F},     // no key: nothing changes
      {true, false, 3, F, 1, 0, F},      // Up in drive accelerates
      {false, true, 3, F, 0, 1, F},      // Down while rolling forwards brakes
      {false, true, 0.2f, F, 1, 0, R},   // Down at a stand: reverse, and drive backwards
      {false, true, -2, R, 1, 0, R},     // Down in reverse keeps backing up
      {true, false, -2, R, 0, 1, R},     // Up while rolling backwards brakes
      {true, false, -0.2f, R, 1, 0, F},  // Up at a stand: drive
      {true, true, 3, F, 0, 1, F},       // both keys brake
  };
  for (const Row& r : rows) {
    DriveInput in;
    in.forwardKey = r.up, in.backKey = r.down;
    Gear g = applyDriveKeys(in, r.speed, r.gear);
    EXPECT_EQ(in.throttle, r.throttle) << r.up << r.down << " at " << r.speed;
    EXPECT_EQ(in.brake, r.brake) << r.up << r.down << " at " << r.speed;
    EXPECT_EQ(g, r.result) << r.up << r.down << " at " << r.speed;
  }
}

// With its control-enabled flag off the vehicle ignores the player; only the flagged one drives.
TEST_F(Driving, OnlyTheControlledVehicleDrives) {
  VehicleController* car = vehicle("Car", {0, 0, 0});
  VehicleController* other = vehicle("Other", {6, 0, 0});
  other->setControlEnabled(false);
  frames(10);
  Vec3 a = car->transform().position(), b = other->transform().position();
  hold(Key::Up, 120);
  EXPECT_GT(distance(car->transform().position(), a), 5.0f);
  EXPECT_LT(distance(other->transform().position(), b), 0.05f);
  car->setControlEnabled(false);
  frames(600);  // brakes gently to a stop
  EXPECT_LT(car->speedKmh(), 0.5f);
}

// The on-screen hub: accelerator and steering by the chosen mobile mode.
TEST_F(Driving, OnScreenHubFollowsTheMobileMode) {
  struct Case {
    MobileControlMode mode;
    bool pressRight;
    float wheel;
    float tilt;
    bool turnsRight;
  };
  const Case cases[] = {
      {MobileControlMode::TouchButtons, true, 0, 0, true},
      {MobileControlMode::TouchButtons, false, 1, 1, false},  // wheel and tilt are not read
      {MobileControlMode::SteeringWheel, false, 1, 0, true},
      {MobileControlMode::Tilt, false, 0, 1, true},
  };
  SceneObject* ui = engine.createObject("Controls");
  auto* hub = ui->addBehaviour<VehicleInputHub>();
  auto button = [&](const char* name) {
    SceneObject* o = ui->createChild(name);
    o->addBehaviour<Button>();
    return o->addBehaviour<ControlButton>();
  };
  hub->accelerator = button("Race");
  hub->steerRight = button("Right");
  hub->steerLeft = button("Left");
  hub->steeringWheel = ui->createChild("Wheel")->addBehaviour<SteeringWheelWidget>();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    VehicleController* car = vehicle("Car" + std::to_string(n), {12.0f * n, 0, 0});
    ++n;
    frames(5);
    MobileControls::setMode(c.mode);
    hub->accelerator->get<Button>()->pressed = true;  // a finger on the accelerator
    if (c.pressRight) hub->steerRight->Press();
    hub->steeringWheel->SetValue(c.wheel);
    engine.input().setAxis(Axis::Tilt, c.tilt);
    frames(90);
    EXPECT_GT(car->speedKmh(), 10.0f);
    if (c.turnsRight)
      EXPECT_GT(yaw(car), 10.0f);
    else
      EXPECT_NEAR(yaw(car), 0.0f, 1.0f);
    hub->accelerator->get<Button>()->pressed = false;
    hub->steerRight->Release();
    hub->steeringWheel->SetValue(0);
    engine.input().setAxis(Axis::Tilt, 0);
    car->setControlEnabled(false);
  }
}

// Switching the controller itself off holds the vehicle on its transform: parented to a turning
// disc it turns with it; switched on again it drives away.
TEST_F(Driving, SwitchedOffVehicleRidesATurntable) {
  SceneObject* disc = engine.createObject("Disc");
  disc->transform().setPosition({0, -0.1f, 0});
  auto* deck = disc->addBehaviour<BoxCollider>();
  deck->size = {8, 0.2f, 8};
  VehicleController* car = vehicle("Car", {0, 0, 0});
  frames(30);
  car->setEnabled(false);
  car->object().setParent(disc, true);
  for (int i = 1; i <= 90; ++i) {
    disc->transform().setRotation(Quat::euler(0, i, 0));  // 90 degrees over 1.5 s, like a clip
    frames(1);
  }
  EXPECT_NEAR(yaw(car), 90.0f, 2.0f);
  car->setEnabled(true);
  Vec3 before = car->transform().position();
  hold(Key::Up, 90);
  Vec3 moved = car->transform().position() - before;
  EXPECT_GT(moved.x, 3.0f);  // now heading along +X
}

// Spawning copies a pose onto the vehicle root; the body goes there before the next step.
TEST_F(Driving, SpawnByTransformMovesTheBody) {
  VehicleController* car = vehicle("Car", {0, 0, 0});
  frames(5);
  car->transform().setPosition({20, 0, 30});
  car->transform().setRotation(Quat::euler(0, 180, 0));
  frames(30);
  EXPECT_NEAR(distance(car->transform().position(), {20, 0, 30}), 0.0f, 0.05f);
  EXPECT_NEAR(std::fabs(yaw(car)), 180.0f, 1.0f);
  car->reset({{-5, 0, 0}, {}});
  EXPECT_EQ(car->transform().position(), (Vec3{-5, 0, 0}));
  frames(10);
  EXPECT_LT(car->speedKmh(), 0.2f);
}

// The vehicle camera trails its target and glides to a new one.
TEST_F(Driving, CameraFollowsAndSwitchesTarget) {
  VehicleController* car = vehicle("Car", {0, 0, 0});
  VehicleController* other = vehicle("Other", {30, 0, 0});
  other->setControlEnabled(false);
  SceneObject* camObj = engine.createObject("Camera");
  auto* cam = camObj->addBehaviour<VehicleCamera>();
  cam->setTarget(car);
  frames(2);
  Vec3 behind = car->transform().position() - car->transform().forward() * cam->distance;
  EXPECT_NEAR(distance(camObj->transform().position(), behind + Vec3{0, cam->height, 0}), 0.0f,
              0.05f);
  EXPECT_GT(dot(camObj->transform().forward(), car->transform().forward()), 0.9f);

  hold(Key::Up, 120);
  float lagging = distance(camObj->transform().position(), car->transform().position());
  EXPECT_GT(lagging, cam->distance);  // lags behind while the car speeds away
  cam->setTarget(other);
  frames(1);
  float first = distance(camObj->transform().position(), other->transform().position());
  frames(120);
  float settled = distance(camObj->transform().position(), other->transform().position());
  EXPECT_GT(first, 10.0f);  // glides rather than jumps
  EXPECT_NEAR(settled, std::sqrt(cam->distance * cam->distance + cam->height * cam->height), 0.3f);
}

TEST_F(Driving, ControllerIsAuthoredByName) {
  const ClassInfo* info = Registry::find("VehicleController");
  ASSERT_NE(info, nullptr);
  for (const char* f : {"kind", "topSpeedKmh", "controlEnabled", "wheels"})
    EXPECT_NE(info->field(f), nullptr) << f;
  for (const char* op : {"SetControlEnabled", "ToggleGear", "SetGearValue"})
    EXPECT_NE(info->op(op), nullptr) << op;
  for (const char* cls :
       {"VehicleInputHub", "ControlButton", "SteeringWheelWidget", "VehicleCamera"})
    EXPECT_NE(Registry::find(cls), nullptr) << cls;
  Log::clear();
  VehicleController* odd = vehicle("Odd", {0, 0, 0}, "hovercraft");
  EXPECT_EQ(odd->tuning().name, "Sedan");
  EXPECT_EQ(Log::lines().size(), 1u);
}

// A forklift's lifter: a collider added at run time to a child joins the vehicle's body, and moving
// that child up (as the forklift's own behaviour does) lifts a crate resting on it.
TEST_F(Driving, RuntimeForksJoinTheBodyAndLiftALoad) {
  VehicleController* lift = vehicle("Forklift", {0, 0, 0}, "forklift");
  frames(10);
  SceneObject* forks = lift->object().createChild("Lifter");
  forks->transform().setLocalPosition({0, 0.1f, 2.0f});
  auto* plate = forks->addBehaviour<BoxCollider>();
  plate->size = {1.0f, 0.06f, 1.1f};
  plate->refresh();
  SceneObject* crate = engine.createObject("Crate");
  crate->transform().setPosition({0, 0.1f + 0.03f + 0.3f, 2.0f});
  auto* rb = crate->addBehaviour<RigidBody>();
  rb->mass = 40;
  auto* box = crate->addBehaviour<BoxCollider>();
  box->size = {0.6f, 0.6f, 0.6f};
  frames(30);
  float y0 = crate->transform().position().y;
  for (int i = 0; i < 150; ++i) {
    forks->transform().translate({0, 0.2f / 60, 0});  // 0.2 m/s for 2.5 s
    frames(1);
  }
  EXPECT_NEAR(crate->transform().position().y - y0, 0.5f, 0.06f);
  EXPECT_NEAR(crate->transform().position().z, 2.0f, 0.1f);
}
