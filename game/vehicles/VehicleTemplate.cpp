// Vehicles in the scene data: "PlayVehicle" (a drivable vehicle of the play scene) and
// "GarageVehicle" (its show model in the front end's garage), both by vehicle number. What the
// vehicles are (name, body, colour, size, price, upgrade price, garage stats) is the catalogue
// content/vehicles.json, one entry per vehicle in vehicle order.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/piece_reader.h"
#include "platform/engine/scene_loader.h"
#include "game/economy/VehicleRatings.h"
#include "game/vehicles/VehicleCatalogue.h"

using nlohmann::json;

namespace {

json vec(float x, float y, float z) { return json::array({x, y, z}); }

// The catalogue entry for the node's "number"; errors (the catalogue's own too) go to the reader.
const CatalogueVehicle* modelFor(pf::PieceReader& r, const std::string& contentDir,
                                 std::vector<CatalogueVehicle>& models) {
  r.allow({"name", "number"});
  std::vector<std::string> errors;
  models = readVehicleCatalogue(contentDir, errors);
  for (auto& e : errors) r.errors().push_back(e);
  if (!errors.empty() || models.empty()) return nullptr;
  int no = r.integer("number", 0, pf::Range::between(1, double(models.size())));
  if (!r.has("number")) r.error("missing required key \"number\"");
  if (!r.ok()) return nullptr;
  return &models[size_t(no - 1)];
}

json marker(const char* name, const char* tag, float z, const CatalogueVehicle& m) {
  return {{"name", name},
          {"tag", tag},
          {"position", vec(0, 0.6f, z)},
          {"components", json::array({{{"type", "BoxCollider"},
                                       {"size", vec(m.width * 0.8f, 0.5f, 0.3f)},
                                       {"isTrigger", true}}})}};
}

json playVehicle(pf::PieceReader& r, const std::string& contentDir) {
  std::vector<CatalogueVehicle> models;
  const CatalogueVehicle* m = modelFor(r, contentDir, models);
  if (!m) return json();
  json v = {{"name", r.string("name", m->name)},
            {"tag", "Car"},
            {"active", false},
            {"components", json::array({{{"type", "Vehicle"}, {"gameManager", "/GameManager"}}})},
            {"children", json::array()}};
  // Driven as the garage rates it (a record with upgrades is applied when the level starts).
  pf::DriveFigures road = ratings::figures(m->acceleration, m->topSpeed, m->braking);
  v["components"].push_back({{"type", "VehicleController"},
                             {"kind", m->body},
                             {"zeroTo50s", road.zeroTo50s},
                             {"topSpeedKmh", road.topSpeedKmh},
                             {"stopFrom50m", road.stopFrom50m}});
  v["components"].push_back({{"type", "VehicleModel"},
                             {"kind", m->body},
                             {"color", m->color},
                             {"livery", "/Environment/Body Livery"}});
  auto& kids = v["children"];
  // Headlights: two spots ahead of the nose, tipped a little towards the road.
  for (float side : {-1.0f, 1.0f})
    kids.push_back({{"name", side < 0 ? "Headlight L" : "Headlight R"},
                    {"position", vec(side * m->width * 0.32f, m->height * 0.42f, m->length / 2)},
                    {"rotation", vec(7, 0, 0)},
                    {"components", json::array({{{"type", "Light"},
                                                 {"color", "#fff3d6"},
                                                 {"intensity", 3.0f},
                                                 {"range", 28.0f},
                                                 {"spotAngle", 55.0f}}})}});
  kids.push_back(marker("Nose", "Car Front Collider", m->length / 2 - 0.2f, *m));
  kids.push_back(marker("Tail", "Car Rear Collider", -m->length / 2 + 0.2f, *m));
  // The finish line hides the parent of the "Player" collider's object, so that collider sits one
  // level down, under a marker of its own: the finish hides the marker, never the car.
  json body = {{"name", "Body"},
               {"tag", "Player"},
               {"position", vec(0, m->height / 2, 0)},
               {"components", json::array({{{"type", "BoxCollider"},
                                            {"size", vec(m->width, m->height * 0.8f, m->length)},
                                            {"isTrigger", true}}})}};
  kids.push_back({{"name", "Finish Marker"}, {"children", json::array({body})}});
  // What barriers look for: the vehicle's body.
  kids.push_back({{"name", "Body Collider"},
                  {"tag", "Body Collider"},
                  {"position", vec(0, m->height / 2, 0)},
                  {"components", json::array({{{"type", "BoxCollider"},
                                               {"size", vec(m->width, m->height * 0.8f, m->length)},
                                               {"isTrigger", true}}})}});
  // Senses the "GameOver" zones (water, off the map).
  kids.push_back(
      {{"name", "Game Over Sensor"},
       {"position", vec(0, 0.4f, 0)},
       {"components", json::array({{{"type", "GameOverTriger"}, {"gameManager", "/GameManager"}},
                                   {{"type", "BoxCollider"},
                                    {"size", vec(m->width * 0.6f, 0.4f, m->length * 0.6f)},
                                    {"isTrigger", true}}})}});
  kids.push_back(
      {{"name", "Engine Sound"},
       {"components", json::array({{{"type", "SoundSource"}, {"clip", "engine"}, {"loop", true}},
                                   {{"type", "EngineHum"}}})}});
  return v;
}

json garageVehicle(pf::PieceReader& r, const std::string& contentDir) {
  std::vector<CatalogueVehicle> models;
  const CatalogueVehicle* m = modelFor(r, contentDir, models);
  if (!m) return json();
  int no = int(m - models.data()) + 1;
  json info = {{"VehicleName", m->name},         {"AccelerationValue", m->acceleration},
               {"TopSpeedValue", m->topSpeed},   {"BrakingValue", m->braking},
               {"DownforceValue", m->downforce}, {"SuspentionValue", m->suspension},
               {"HandlingValue", m->handling},   {"Price", m->price},
               {"VehicleLocked", no != 1},       {"UpgradeNo", 0},
               {"UpgradePrice", m->upgradePrice}};
  // The show models share one spot: only the one on show is active (the garage opens on the
  // first and shows one at a time), so the menu behind draws one vehicle, not all of them.
  return {{"name", r.string("name", m->name)},
          {"active", no == 1},
          {"components",
           json::array({{{"type", "VehicleData"}, {"info", info}},
                        {{"type", "VehicleModel"}, {"kind", m->body}, {"color", m->color}}})}};
}

const bool vehicleTemplateRegistered = [] {
  pf::SceneTemplates::define("PlayVehicle", playVehicle);
  pf::SceneTemplates::define("GarageVehicle", garageVehicle);
  return true;
}();

}  // namespace
