// Values in the player's data folder that make no sense where the game uses them (a hand edit, a
// store of another version): the game uses the nearest sensible value, says so in one line, and
// keeps the file as it was beside it, so nothing the player had is lost.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "game/economy/EconomyManager.h"
#include "game/economy/SaveLoadVehiclesData.h"
#include "game/economy/VehicleData.h"
#include "game/economy/VehicleSaveFile.h"
#include "fixture.h"
#include "game/frontend/LevelSelection.h"
#include "game/play/GameManager.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

size_t linesWith(const std::string& text) {
  size_t n = 0;
  for (auto& l : pf::Log::lines()) n += l.text.find(text) != std::string::npos;
  return n;
}

TEST_F(GameFixture, StoredValuesOutOfRangeAreClampedWithOneLineAndKeptAside) {
  struct Row {
    const char* prefs;  // the stored file
    const char* scene;
    const char* says;
    std::function<int()> used;
    int want;
    bool keptAside;  // a copy of the file sits beside it
  };
  auto wallet = [] { return EconomyManager::Instance(); };
  auto grid = [this] {
    auto* ls = engine.find("/Canvas/Level Selection")->get<LevelSelection>();
    return ls ? ls->UnlockedLevels : -1;
  };
  auto gm = [] { return GameManager::Instance(); };
  const Row rows[] = {
      {R"({"Cash": {"int": -5}})", "Selection", "Cash -5 is out of range; using 0",
       [&] { return wallet()->Earning; }, 0, true},
      {R"({"Gold": {"int": -2147483648}})", "Selection", "Gold -2147483648 is out of range",
       [&] { return wallet()->Gold; }, 0, true},
      {R"({"Star": {"int": -1}, "Points": {"int": 70}})", "Selection", "Star -1 is out of range",
       [&] { return wallet()->Star + wallet()->Points; }, 70, true},
      {R"({"UnlockedLevels": {"int": 0}, "State": {"string": "LevelSelection"}})", "Selection",
       "UnlockedLevels 0 is out of range; using 1", grid, 1, true},
      {R"({"UnlockedLevels": {"int": 99}, "State": {"string": "LevelSelection"}})", "Selection",
       "UnlockedLevels 99 is out of range; using 40", grid, 40, true},
      {R"({"Vehicle": {"int": 99}})", "Game Play", "Stored Vehicle 99 is out of range",
       [&] { return gm()->vehicle.get() == gm()->Vehicles[0].get() ? 1 : 0; }, 1, false},
      {R"({"Level": {"int": -3}})", "Game Play", "Stored Level -3 is out of range",
       [&] { return gm()->levelManager ? gm()->levelManager->levelNo : -1; }, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.prefs);
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    std::ofstream(fs::path(dataDir) / "prefs.json") << r.prefs;
    pf::Prefs::open(dataDir);
    pf::Log::clear();
    ASSERT_TRUE(engine.openScene(r.scene));
    frames(3);
    EXPECT_EQ(r.used(), r.want);
    EXPECT_EQ(linesWith(r.says), 1u);
    fs::path aside = fs::path(dataDir) / "prefs.json.corrupt";
    EXPECT_EQ(fs::exists(aside), r.keptAside);
    if (r.keptAside) {
      std::ifstream in(aside);
      std::string kept((std::istreambuf_iterator<char>(in)), {});
      EXPECT_THAT(kept, HasSubstr(std::string(r.prefs).substr(2, 8)));
    }
  }
}

TEST_F(GameFixture, SaveFileStatsAndPricesOutOfRangeAreMendedAndTheFileKept) {
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);  // a first run writes the garage's own records
  std::string path = SaveLoadVehiclesData::filePath();
  auto file = VehicleSaveFile::load(path);
  ASSERT_EQ(file.status, VehicleSaveFile::LoadStatus::Ok);
  ASSERT_GE(file.vehicles.size(), 3u);
  VehicleInfo own0 = *file.vehicles[0];
  file.vehicles[0]->TopSpeedValue = std::nanf("");
  file.vehicles[1]->BrakingValue = 150;
  file.vehicles[1]->HandlingValue = -3;
  file.vehicles[2]->Price = -100;
  file.vehicles[2]->UpgradeNo = -1;
  ASSERT_TRUE(VehicleSaveFile::save(path, file.vehicles));

  pf::Log::clear();
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  EXPECT_EQ(linesWith("holds values out of range (vehicle 1 TopSpeedValue NaN, vehicle 2 "
                      "BrakingValue 150"),
            1u);
  auto info = [&](size_t i) { return engine.find("/Garage")->child(i)->get<VehicleData>()->info; };
  EXPECT_EQ(info(0)->TopSpeedValue, own0.TopSpeedValue);  // not a number: the garage's own
  EXPECT_EQ(info(1)->BrakingValue, 100);
  EXPECT_EQ(info(1)->HandlingValue, 0);
  EXPECT_GT(info(2)->Price, 0);
  EXPECT_EQ(info(2)->UpgradeNo, 0);
  // The file as it was is kept; the one in place holds what the game uses.
  EXPECT_EQ(VehicleSaveFile::load(path + ".bad-1").vehicles.at(2)->Price, -100);
  auto now = VehicleSaveFile::load(path);
  ASSERT_EQ(now.status, VehicleSaveFile::LoadStatus::Ok);
  EXPECT_EQ(now.vehicles[1]->BrakingValue, 100);
  // A second start finds nothing to mend.
  pf::Log::clear();
  ASSERT_TRUE(engine.openScene("Selection"));
  frames(2);
  EXPECT_EQ(linesWith("out of range"), 0u);
}

// The data folder removed while playing: the save file's write makes it again and takes its lock
// afresh, or, when another game has made it and holds it meanwhile, writes nothing and stops saving.
TEST_F(GameFixture, TheSaveFileIsWrittenOnlyIntoADataFolderThisGameHolds) {
  for (bool takenMeanwhile : {false, true}) {
    SCOPED_TRACE(takenMeanwhile ? "made again and locked by another game" : "removed");
    fs::remove_all(dataDir);
    pf::Prefs::open(dataDir);
    ASSERT_TRUE(engine.openScene("Selection"));
    frames(2);
    const std::string path = SaveLoadVehiclesData::filePath();
    ASSERT_TRUE(fs::exists(path));
    fs::remove_all(dataDir);
    int other = -1;
    if (takenMeanwhile) {
      fs::create_directories(dataDir);
      other = ::open((fs::path(dataDir) / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    }
    pf::Log::clear();
    engine.find("/Garage")->get<SaveLoadVehiclesData>()->Save();
    EXPECT_EQ(linesWith(takenMeanwhile ? "lost this game's lock while playing"
                                       : "was removed while playing"),
              1u);
    EXPECT_EQ(fs::exists(path), !takenMeanwhile);
    EXPECT_EQ(pf::Prefs::savingAllowed(), !takenMeanwhile);
    if (takenMeanwhile) {
      EXPECT_THAT(pf::Prefs::notSavingReason(), HasSubstr("in use by another running game"));
      ::close(other);
    } else {  // this game holds the new folder's lock
      int probe = ::open((fs::path(dataDir) / ".lock").c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(probe, 0);
      EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
      ::close(probe);
    }
  }
}

}  // namespace
