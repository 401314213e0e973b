// content/vehicles.json as a designer might break it: each fault is one error naming the file and
// the JSON path of the value, and a catalogue with any error gives no vehicles at all (the garage
// never runs on half a list).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/vehicles/VehicleCatalogue.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

namespace {

// Feeds a vehicles.json in a scratch directory to readVehicleCatalogue and checks the returned
// list together with the collected errors. The JSON starts from the shipped file, so the tests
// follow the real content. Fault cases change one value in a new copy, dump it through the
// fixture's read and expect an empty list and a message holding the path. Text that cannot be used
// and a file that is gone must also end in an empty list.
json shipped() {
  std::ifstream in(PC_SOURCE_DIR "/content/vehicles.json");
  return json::parse(in);
}

// The process id in the name gives concurrent runs of the binary their own directory. Tests inside
// one process share the path, so TearDown has to remove it before the next test starts.
struct CatalogueFile : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("pc-catalogue-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<CatalogueVehicle> read(const std::string& text, std::vector<std::string>& errors) {
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before the reader opens it. Opening truncates, so a second call replaces the earlier text.
    std::ofstream(dir / "vehicles.json") << text;
    return readVehicleCatalogue(dir.string(), errors);
  }
};

TEST_F(CatalogueFile, TheShippedCatalogueHasTheSixVehicles) {
  std::vector<std::string> errors;
  auto v = read(shipped().dump(), errors);
  // The streamed part is evaluated only on failure, so errors[0] is not touched while the list is
  // empty.
  EXPECT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].name, "City Hatch");
  EXPECT_EQ(v[0].price, 0);
}

TEST_F(CatalogueFile, EveryFaultNamesTheFileAndPath) {
  // A JSON pointer into the shipped file and the value put there (null removes the key).
  struct Case {
    const char* pointer;
    // Parsed as JSON in the loop, so a string value needs its own inner quotes.
    const char* value;
    // Matched as a substring: the row for body fixes the path and leaves the rest of the wording
    // free.
    const char* error;
  } cases[] = {
      {"/vehicles/1/price", nullptr, "/vehicles/1: missing required key \"price\""},
      {"/vehicles/0/name", nullptr, "/vehicles/0: missing required key \"name\""},
      {"/vehicles/2/stats/handling", nullptr,
       "/vehicles/2/stats: missing required key \"handling\""},
      {"/vehicles/3/stats", nullptr, "/vehicles/3: missing required key \"stats\""},
      {"/vehicles/1/price", "-1500", "/vehicles/1/price: -1500 is out of range"},
      {"/vehicles/1/upgradePrice", "-3", "/vehicles/1/upgradePrice: -3 is out of range"},
      {"/vehicles/0/stats/topSpeed", "101", "/vehicles/0/stats/topSpeed: 101 is out of range"},
      {"/vehicles/0/stats/braking", "-0.5", "/vehicles/0/stats/braking: -0.5 is out of range"},
      {"/vehicles/4/price", "\"1500\"", "/vehicles/4/price: expected a whole number, got string"},
      {"/vehicles/4/price", "12.5", "/vehicles/4/price: expected a whole number"},
      {"/vehicles/0/stats", "\"fast\"", "/vehicles/0/stats: expected an object, got string"},
      {"/vehicles/0/size", "[1.7, 1.45]", "/vehicles/0/size: expected an array of 3 numbers"},
      {"/vehicles/0/size", "[1.7, 0, 3.8]", "/vehicles/0/size: [1]: 0 is out of range"},
      {"/vehicles/0/size", "[1e38, 1.4, 3.8]", "/vehicles/0/size: [0]: "},
      {"/vehicles/0/size", "[1.7, 1.4, 2001]", "/vehicles/0/size: [2]: 2001 is out of range"},
      {"/vehicles/0/body", "\"tank\"", "/vehicles/0/body: "},
      {"/vehicles/0/color", "\"red\"", "/vehicles/0/color: 'red' is not a colour"},
      {"/vehicles/0/name", "\"\"", "/vehicles/0/name: must not be empty"},
      {"/vehicles/5/pirce", "10", "/vehicles/5/pirce: unknown key 'pirce'"},
      {"/vehicles/0", "7", "/vehicles/0: expected an object"},
      {"/vehicles", "[]", "/vehicles: needs at least 1 item(s), got 0"},
      {"/vehicles", "{}", "/vehicles: expected an array"},
  };
  for (const Case& c : cases) {
    json j = shipped();
    json::json_pointer p(c.pointer);
    // Assigning through a pointer creates a missing last key, which is how "/vehicles/5/pirce"
    // adds an unknown one. Removal splits the pointer: "/vehicles/1/price" erases "price" from the
    // object at "/vehicles/1".
    if (c.value)
      j[p] = json::parse(c.value);
    else
      j[p.parent_pointer()].erase(p.back());
    std::vector<std::string> errors;
    auto v = read(j.dump(), errors);
    EXPECT_TRUE(v.empty()) << c.pointer;
    ASSERT_EQ(errors.size(), 1u) << c.pointer << (errors.empty() ? "" : ": " + errors[0]);
    EXPECT_THAT(errors[0], HasSubstr("vehicles.json: "));
    EXPECT_THAT(errors[0], HasSubstr(c.error));
  }
}

TEST_F(CatalogueFile, AFileThatIsNotJsonOrMissingIsOneError) {
  // In order: no text, a cut-off document, valid JSON whose root is an array, and NaN, which JSON
  // does not have.
  for (const char* text :
       {"", "{\"vehicles\": [", "[1, 2]", "{\"vehicles\": [{\"price\": NaN}]}"}) {
    std::vector<std::string> errors;
    EXPECT_TRUE(read(text, errors).empty()) << text;
    ASSERT_FALSE(errors.empty()) << text;
    EXPECT_THAT(errors[0], HasSubstr("vehicles.json")) << text;
  }
  // The loop's last read left a file behind; removing it keeps the directory, so just the file is
  // missing.
  fs::remove(dir / "vehicles.json");
  std::vector<std::string> errors;
  EXPECT_TRUE(readVehicleCatalogue(dir.string(), errors).empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("vehicles.json"));
}

}  // namespace
