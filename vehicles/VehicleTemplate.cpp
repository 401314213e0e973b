// Vehicles in the scene data: "PlayVehicle" (a drivable vehicle of the play scene) and
// "GarageVehicle" (its show model in the front end's garage), both by vehicle number. The kinds and
// looks of the garage's vehicles are listed here once, in vehicle order.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/scene_loader.h"
#include "play/LevelTemplate.h"

using nlohmann::json;

namespace {

struct Model {
  const char* name;
  const char* kind;  // small car, sedan, sports car, pickup, van, bus
  const char* color;
  float length, width, height;
  // The garage record: stats in percent, Cash price, Gold price of one upgrade.
  float acceleration, topSpeed, braking, downforce, suspension, handling;
  int price, upgradePrice;
};

// Vehicle number n is element n - 1.
const Model kModels[] = {
    {"City Hatch", "smallCar", "#e74c3c", 3.8f, 1.7f, 1.45f, 55, 50, 60, 40, 55, 70, 0, 2},
    {"Family Sedan", "sedan", "#3498db", 4.6f, 1.8f, 1.45f, 60, 60, 60, 45, 60, 60, 1500, 3},
    {"Sport Coupe", "sportsCar", "#f1c40f", 4.4f, 1.9f, 1.2f, 85, 90, 75, 80, 50, 85, 6000, 5},
    {"Pickup", "pickup", "#2ecc71", 5.2f, 2.0f, 1.8f, 50, 55, 55, 35, 75, 45, 4000, 4},
    {"Delivery Van", "van", "#ecf0f1", 5.0f, 2.0f, 2.2f, 45, 50, 50, 30, 65, 40, 8000, 5},
    {"City Bus", "bus", "#e67e22", 10.5f, 2.5f, 3.0f, 35, 45, 45, 25, 70, 30, 15000, 8},
};

const Model* modelFor(const json& n, std::string& err) {
  int no = n.value("number", 0);
  if (no < 1 || no > int(std::size(kModels))) {
    err = "\"number\" must be 1.." + std::to_string(std::size(kModels));
    return nullptr;
  }
  return &kModels[no - 1];
}

bool has(const char* cls) { return pf::Registry::find(cls) != nullptr; }

json marker(const char* name, const char* tag, float z, const Model& m) {
  json node = {{"name", name},
               {"tag", tag},
               {"position", level::vec(0, 0.6f, z)},
               {"components", json::array()}};
  if (has("BoxCollider"))
    node["components"].push_back({{"type", "BoxCollider"},
                                  {"size", level::vec(m.width * 0.8f, 0.5f, 0.3f)},
                                  {"isTrigger", true}});
  return node;
}

json playVehicle(const json& n, const std::string&, std::string& err) {
  const Model* m = modelFor(n, err);
  if (!m) return json();
  json v = {{"name", n.value("name", m->name)},
            {"tag", "Car"},
            {"active", false},
            {"components", json::array({{{"type", "Vehicle"}, {"gameManager", "/GameManager"}}})},
            {"children", json::array()}};
  if (has("VehicleController"))
    v["components"].push_back({{"type", "VehicleController"}, {"kind", m->kind}});
  if (has("VehicleModel"))
    v["components"].push_back({{"type", "VehicleModel"}, {"kind", m->kind}, {"color", m->color}});
  auto& kids = v["children"];
  kids.push_back(marker("Nose", "Car Front Collider", m->length / 2 - 0.2f, *m));
  kids.push_back(marker("Tail", "Car Rear Collider", -m->length / 2 + 0.2f, *m));
  // The finish line hides the parent of the "Player" collider's object, so that collider sits one
  // level down, under a marker of its own: the finish hides the marker, never the car.
  json body = {{"name", "Body"},
               {"tag", "Player"},
               {"position", level::vec(0, m->height / 2, 0)},
               {"components", json::array()}};
  if (has("BoxCollider"))
    body["components"].push_back({{"type", "BoxCollider"},
                                  {"size", level::vec(m->width, m->height * 0.8f, m->length)},
                                  {"isTrigger", true}});
  kids.push_back({{"name", "Finish Marker"}, {"children", json::array({body})}});
  // What barriers look for: the vehicle's body.
  json bodyCollider = {{"name", "Body Collider"},
                       {"tag", "Body Collider"},
                       {"position", level::vec(0, m->height / 2, 0)},
                       {"components", json::array()}};
  if (has("BoxCollider"))
    bodyCollider["components"].push_back(
        {{"type", "BoxCollider"},
         {"size", level::vec(m->width, m->height * 0.8f, m->length)},
         {"isTrigger", true}});
  kids.push_back(bodyCollider);
  // Senses the "GameOver" zones (water, off the map).
  json sensor = {
      {"name", "Game Over Sensor"},
      {"position", level::vec(0, 0.4f, 0)},
      {"components", json::array({{{"type", "GameOverTriger"}, {"gameManager", "/GameManager"}}})}};
  if (has("BoxCollider"))
    sensor["components"].push_back({{"type", "BoxCollider"},
                                    {"size", level::vec(m->width * 0.6f, 0.4f, m->length * 0.6f)},
                                    {"isTrigger", true}});
  kids.push_back(sensor);
  kids.push_back(
      {{"name", "Engine Sound"},
       {"components", json::array({{{"type", "SoundSource"}, {"clip", "engine"}, {"loop", true}},
                                   {{"type", "EngineHum"}}})}});
  return v;
}

json garageVehicle(const json& n, const std::string&, std::string& err) {
  const Model* m = modelFor(n, err);
  if (!m) return json();
  int no = n.value("number", 1);
  json info = {{"VehicleName", m->name},         {"AccelerationValue", m->acceleration},
               {"TopSpeedValue", m->topSpeed},   {"BrakingValue", m->braking},
               {"DownforceValue", m->downforce}, {"SuspentionValue", m->suspension},
               {"HandlingValue", m->handling},   {"Price", m->price},
               {"VehicleLocked", no != 1},       {"UpgradeNo", 0},
               {"UpgradePrice", m->upgradePrice}};
  json v = {{"name", n.value("name", m->name)},
            {"components", json::array({{{"type", "VehicleData"}, {"info", info}}})}};
  if (has("VehicleModel"))
    v["components"].push_back({{"type", "VehicleModel"}, {"kind", m->kind}, {"color", m->color}});
  return v;
}

const bool registered = [] {
  pf::SceneTemplates::add("PlayVehicle", playVehicle);
  pf::SceneTemplates::add("GarageVehicle", garageVehicle);
  return true;
}();

}  // namespace
