// The garage catalogue over a real engine: first run, purchases and upgrades reaching the file, a
// restart reading them back, and files that do not fit the garage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "game/economy/SaveLoadVehiclesData.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehicleSaveFile.h"
#include "platform/engine/registry.h"
#include "platform/misc/log.h"
#include "platform/store/prefs.h"
#include "save_test_util.h"

namespace fs = std::filesystem;
using pf::Log;
using savetest::sameRecord;
using savetest::V;

// Stands in for the body renderer: takes the colour that recolouring sets.
class PaintProbe : public pf::Behaviour {
 public:
  pf::Color color{0, 0, 0, 0};
  int calls = 0;
  void SetColor(pf::Color c) {
    color = c;
    ++calls;
  }
  static void describe(pf::ClassBuilder<PaintProbe>& c) { c.op("SetColor", &PaintProbe::SetColor); }
};
PF_REGISTER(PaintProbe)

namespace {

class Garage : public testing::Test {
 protected:
  fs::path dataDir =
      fs::temp_directory_path() / ("pc-garage-" + std::to_string(::getpid()) + "-" +
                                   testing::UnitTest::GetInstance()->current_test_info()->name());
  std::optional<pf::Engine> engine;
  pf::SceneObject* parent = nullptr;
  SaveLoadVehiclesData* catalogue = nullptr;

  void SetUp() override {
    fs::remove_all(dataDir);
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override {
    engine.reset();
    SaveLoadVehiclesData::vehiclesInfo.clear();
    fs::remove_all(dataDir);
  }
  std::string path() const { return (dataDir / "vehiclesInfo.dat").string(); }

  // The authored garage of a fresh run: three locked vehicles but the first.
  static VehicleInfoArray authored() {
    return {V("City Hatch", 55, 50, 60, 10, 20, 30, 0, false, 0, 2),
            V("Family Sedan", 60, 60, 60, 10, 20, 30, 1500, true, 0, 3),
            V("Sport Coupe", 85, 90, 75, 10, 20, 30, 6000, true, 0, 5)};
  }
  // A new run of the game over the same data folder, with the garage built from the authored
  // records, then one frame so the catalogue's start hook loads.
  void boot(const VehicleInfoArray& records = authored()) {
    engine.reset();
    engine.emplace(pf::EngineOptions{"", dataDir.string(), false});
    Log::clear();
    parent = engine->createObject("Vehicles");
    for (size_t i = 0; i < records.size(); ++i) {
      pf::SceneObject* car = parent->createChild("Vehicle " + std::to_string(i + 1));
      car->addBehaviour<VehicleData>()->info = records[i];
    }
    catalogue = parent->addBehaviour<SaveLoadVehiclesData>();
    catalogue->VehiclesParent = parent;
    engine->step(1.0 / 60);
  }
  VehicleData* vehicle(size_t i) const { return parent->child(i)->get<VehicleData>(); }
  VehicleInfoArray onDisk() const {
    VehicleSaveFile::LoadResult r = VehicleSaveFile::load(path());
    EXPECT_EQ(r.status, VehicleSaveFile::LoadStatus::Ok) << r.message;
    return r.vehicles;
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    for (auto& l : Log::lines()) out.push_back(l.text);
    return out;
  }
};

TEST_F(Garage, FirstRunWritesTheAuthoredRecords) {
  boot();
  EXPECT_EQ(logLines(), (std::vector<std::string>{"File Not Found", "Data Saved"}));
  VehicleInfoArray file = onDisk();
  VehicleInfoArray expected = authored();
  ASSERT_EQ(file.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameRecord(*file[i], *expected[i])) << i;
  // The catalogue holds the very records of the vehicles.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(SaveLoadVehiclesData::vehiclesInfo[i], vehicle(i)->info);
}

TEST_F(Garage, BoughtVehicleLoadsUnlockedAfterARestart) {
  boot();
  vehicle(2)->UnlockVehicle();
  EXPECT_EQ(Log::count("Data Saved"), 2);
  EXPECT_FALSE(SaveLoadVehiclesData::vehiclesInfo[2]->VehicleLocked);  // shared, not copied

  boot();  // the authored records say locked again; the file wins, whole records
  EXPECT_EQ(logLines(), std::vector<std::string>{"Data Load"});
  EXPECT_FALSE(vehicle(2)->info->VehicleLocked);
  EXPECT_TRUE(vehicle(1)->info->VehicleLocked);
  EXPECT_FALSE(vehicle(0)->info->VehicleLocked);
  EXPECT_EQ(vehicle(2)->info->Price, 6000);
  EXPECT_EQ(vehicle(2)->info, SaveLoadVehiclesData::vehiclesInfo[2]);
}

TEST_F(Garage, UpgradesRaiseOnlyTheCount) {
  boot();
  vehicle(1)->SetUpgradeValues();
  vehicle(1)->SetUpgradeValues();
  VehicleInfoArray file = onDisk();
  VehicleInfo expected = *authored()[1];
  expected.UpgradeNo = 2;
  EXPECT_TRUE(sameRecord(*file[1], expected));
  EXPECT_TRUE(sameRecord(*file[0], *authored()[0]));
  EXPECT_EQ(Log::count("Data Saved"), 3);

  vehicle(1)->info->UpgradeNo = INT32_MAX;  // as a tampered file may have it
  vehicle(1)->SetUpgradeValues();
  EXPECT_EQ(vehicle(1)->info->UpgradeNo, INT32_MAX);
}

TEST_F(Garage, RecolouringPaintsTheBodyAndWritesNothing) {
  boot();
  pf::SceneObject* body = parent->child(0)->createChild("Body");
  PaintProbe* paint = body->addBehaviour<PaintProbe>();
  vehicle(0)->bodyMaterial = body;
  const std::vector<uint8_t> before = savetest::readFile(path());
  const auto stamp = fs::last_write_time(path());
  vehicle(0)->ChangeColor({1, 0, 0, 1});
  vehicle(0)->ChangeColor({0, 0.5f, 1, 1});
  vehicle(1)->ChangeColor({0, 1, 0, 1});  // no body paint authored: nothing happens
  EXPECT_EQ(paint->calls, 2);
  EXPECT_EQ(paint->color.b, 1);
  EXPECT_EQ(savetest::readFile(path()), before);
  EXPECT_EQ(fs::last_write_time(path()), stamp);
  EXPECT_EQ(Log::count("Data Saved"), 1);
}

// Files that do not fit the garage; each row: what the file holds, then what the vehicles end up
// with.
TEST_F(Garage, FilesThatDoNotFitTheGarage) {
  struct Row {
    const char* what;
    VehicleInfoArray file;
    std::vector<int> priceAfter;  // per vehicle after loading
    bool warned;
  };
  auto rec = [](int price) { return V("Saved", 1, 1, 1, 1, 1, 1, price, false, 7, 1); };
  const std::vector<Row> rows = {
      {"as many records as vehicles", {rec(1), rec(2), rec(3)}, {1, 2, 3}, false},
      {"fewer records (vehicles added since)", {rec(1)}, {1, 1500, 6000}, true},
      {"more records", {rec(1), rec(2), rec(3), rec(4)}, {1, 2, 3}, true},
      {"an empty slot", {rec(1), nullptr, rec(3)}, {1, 1500, 3}, true},
      {"no records", {}, {0, 1500, 6000}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    ASSERT_TRUE(VehicleSaveFile::save(path(), row.file));
    boot();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(vehicle(i)->info->Price, row.priceAfter[i]) << i;
    EXPECT_EQ(Log::count("Data Load"), 1);
    EXPECT_EQ(Log::lines().size(), row.warned ? 2u : 1u);
    // The catalogue mirrors the garage again, so the next save writes every vehicle.
    ASSERT_EQ(SaveLoadVehiclesData::vehiclesInfo.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(SaveLoadVehiclesData::vehiclesInfo[i], vehicle(i)->info);
    vehicle(0)->SetUpgradeValues();
    EXPECT_EQ(onDisk().size(), 3u);
  }
}

TEST_F(Garage, UnreadableFileIsKeptAsideAndTheGarageGoesOn) {
  fs::create_directories(dataDir);
  for (const std::vector<uint8_t>& bad :
       {std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'},
        savetest::Msg().header().library().array(1, 0, 2, "Weapon").end().b}) {
    savetest::writeFile(path(), bad);
    boot();
    // One line naming the problem and the kept copy, then the first-run save of the authored
    // records.
    ASSERT_EQ(Log::lines().size(), 2u);
    EXPECT_EQ(Log::lines()[0].level, pf::LogLevel::Warning);
    EXPECT_NE(Log::lines()[0].text.find("unreadable"), std::string::npos) << Log::lines()[0].text;
    EXPECT_EQ(Log::lines()[1].text, "Data Saved");
    EXPECT_TRUE(vehicle(2)->info->VehicleLocked);
    EXPECT_EQ(onDisk().size(), 3u);
  }
  EXPECT_EQ(savetest::readFile(path() + ".bad-1"), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_TRUE(fs::exists(path() + ".bad-2"));
}

TEST_F(Garage, AuthoredFromSceneData) {
  fs::path content = dataDir / "content";
  fs::create_directories(content);
  std::ofstream(content / "garage.json") << R"({"objects": [
    {"name": "Vehicles", "components": [{"type": "SaveLoadVehiclesData", "VehiclesParent": "/Vehicles"}],
     "children": [
       {"name": "Hatch", "components": [{"type": "VehicleData", "VehicleDetailImage": "hatch",
         "info": {"VehicleName": "City Hatch", "AccelerationValue": 55, "TopSpeedValue": 50.5, "BrakingValue": 60,
                  "DownforceValue": 1, "SuspentionValue": 2, "HandlingValue": 3, "Price": 0,
                  "VehicleLocked": false, "UpgradeNo": 0, "UpgradePrice": 2}}]},
       {"name": "Bus", "components": [{"type": "VehicleData",
         "info": {"VehicleName": "City Bus", "Price": 15000, "VehicleLocked": true, "UpgradePrice": 8}}]}
     ]}]})";
  engine.emplace(pf::EngineOptions{content.string(), dataDir.string(), false});
  engine->registerScene("Garage", {"garage.json", {}});
  ASSERT_TRUE(engine->openScene("Garage"));
  engine->step(1.0 / 60);
  EXPECT_TRUE(Log::contains("Data Saved"));
  VehicleInfoArray file = onDisk();
  ASSERT_EQ(file.size(), 2u);
  EXPECT_EQ(file[0]->VehicleName, "City Hatch");
  EXPECT_EQ(file[0]->TopSpeedValue, 50.5f);
  EXPECT_EQ(file[1]->VehicleName, "City Bus");
  EXPECT_EQ(file[1]->Price, 15000);
  EXPECT_TRUE(file[1]->VehicleLocked);

  // Operations are reachable by name, as buttons in the scene data call them.
  pf::SceneObject* bus = engine->find("/Vehicles/Bus");
  ASSERT_NE(bus, nullptr);
  EXPECT_TRUE(bus->get<VehicleData>()->invoke("UnlockVehicle"));
  EXPECT_FALSE(onDisk()[1]->VehicleLocked);
}

}  // namespace
