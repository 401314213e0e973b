// A small play scene built in code, through real physics: a ground, the play controller with the
// player's car, the camera director with its vehicle camera, and a stand-in clip player that
// moves its object the way an authored clip would (a straight move and a turn over a time, then
// an end call) and logs every clip it was asked to play.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/misc/log.h"
#include "platform/physics/physics_components.h"
#include "platform/ui/controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_install.h"
#include "game/play/CameraHandler.h"
#include "game/play/GameManager.h"

namespace mech_test {

class FakeClips : public pf::Behaviour {
 public:
  struct Clip {
    pf::Vec3 move;   // local position change
    float turn = 0;  // degrees about the local up axis
    float seconds = 1;
    std::function<void()> atEnd;
  };
  std::map<std::string, Clip> clips;
  std::vector<std::string> played;

  void Play(const std::string& name) {
    played.push_back(name);
    auto it = clips.find(name);
    if (it == clips.end()) return;
    running_ = &it->second;
    t_ = 0;
    fromPos_ = transform().localPosition();
    fromRot_ = transform().localRotation();
  }
  void onFrame() override {
    if (!running_) return;
    float dt = pf::Engine::current().frameTime();
    float before = t_;
    t_ = std::min(running_->seconds, t_ + dt);
    float a = t_ / running_->seconds;
    transform().setLocalPosition(fromPos_ + running_->move * a);
    transform().setLocalRotation(pf::Quat::euler(0, running_->turn * a, 0) * fromRot_);
    if (t_ >= running_->seconds && before < running_->seconds) {
      Clip* c = running_;
      running_ = nullptr;
      if (c->atEnd) c->atEnd();
    }
  }
  static void describe(pf::ClassBuilder<FakeClips>& c) { c.op("Play", &FakeClips::Play); }

 private:
  Clip* running_ = nullptr;
  float t_ = 0;
  pf::Vec3 fromPos_;
  pf::Quat fromRot_;
};

struct Scene : ::testing::Test {
  pf::Engine engine{pf::EngineOptions{"", "", true}};
  GameManager* gm = nullptr;
  CameraHandler* cams = nullptr;
  pf::VehicleCamera* cam = nullptr;
  pf::VehicleController* car = nullptr;

  void SetUp() override {
    pf::Log::clear();
    pf::Log::setEcho(false);
    pf::installVehicles(engine);
    engine.setFixedDeltaTime(1.0f / 60);
    pf::MobileControls::setMode(pf::MobileControlMode::TouchButtons);
    pf::SceneObject* g = engine.createObject("Ground");
    g->transform().setPosition({0, -0.5f, 0});
    g->addBehaviour<pf::BoxCollider>()->size = {200, 1, 200};

    pf::SceneObject* camObj = engine.createObject("Vehicle Camera");
    cam = camObj->addBehaviour<pf::VehicleCamera>();
    cams = engine.createObject("Camera Handler")->addBehaviour<CameraHandler>();
    cams->vehicleCamera = camObj;
    gm = engine.createObject("GameManager")->addBehaviour<GameManager>();
    cams->gameManager = gm;
    gm->cameraHandler = cams;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(1.0 / 60);
  }
  // Holds a key for n frames, then both pedal keys (which brake) for `settle` frames.
  void drive(pf::Key k, int n, int settle = 60) {
    engine.input().queueKey(k, true);
    frames(n);
    engine.input().queueKey(k, false);
    if (settle == 0) return;
    engine.input().queueKey(pf::Key::Up, true);
    engine.input().queueKey(pf::Key::Down, true);
    frames(settle);
    engine.input().queueKey(pf::Key::Up, false);
    engine.input().queueKey(pf::Key::Down, false);
    frames(1);
  }

  pf::BoxCollider* box(pf::SceneObject* o, pf::Vec3 size, bool trigger = false) {
    auto* c = o->addBehaviour<pf::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }

  // A vehicle as the scene data builds one: controller on the tagged root, a body child tagged
  // "Body Collider".
  pf::VehicleController* vehicle(const std::string& name, const char* tag, pf::Vec3 at,
                                 const char* kind = "sedan", float yaw = 0) {
    pf::SceneObject* root = engine.createObject(name);
    root->setActive(false);
    root->setTag(tag);
    root->transform().setPosition(at);
    root->transform().setRotation(pf::Quat::euler(0, yaw, 0));
    auto* vc = root->addBehaviour<pf::VehicleController>();
    vc->kind = kind;
    vc->zeroTo50s = 5.2f;  // the even pull off the mark these scripted drives were measured with
    pf::SceneObject* body = root->createChild("Body");
    body->setTag("Body Collider");
    body->transform().setLocalPosition({0, 0.8f, 0});
    box(body, {1.6f, 1.0f, 4.0f}, true);
    root->setActive(true);
    return vc;
  }

  // The player's car, as the play controller sets it up.
  void playerCar(pf::Vec3 at, float yaw = 0) {
    car = vehicle("Player Car", "Car", at, "sedan", yaw);
    gm->vehicle = &car->object();
    gm->playerCarController = car;
    cams->ShowGame();
  }

  pf::Button* button(const std::string& name) {
    pf::SceneObject* o = engine.createObject(name);
    auto* b = o->addBehaviour<pf::Button>();
    o->setActive(false);
    return b;
  }

  float yaw(const pf::SceneObject& o) { return pf::deltaAngle(0, o.transform().eulerAngles().y); }
};

}  // namespace mech_test
