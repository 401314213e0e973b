// `save dump` and `save write`: the JSON view of a save file and its way back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "game/economy/SaveCli.h"
#include "game/economy/VehicleSaveFile.h"
#include "save_test_util.h"

using namespace savetest;
namespace fs = std::filesystem;

namespace {

// Runs the save command in process with an argument list and string streams in place of stdin,
// stdout and stderr, then checks the exit code, the text and the bytes on disk. The fixture gives
// a test its own temporary directory, and path names a file there that does not exist until the
// test creates it. Stored fixture files serve as known input, so a dump can be compared exactly or
// fed back through write. The float test skips the command and calls the two JSON converters
// directly. Exit code 0 means success, 1 a bad file or bad input, and 2 wrong arguments.
class SaveCliTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/save-cli-test-XXXXXX";
    // A fatal failure here makes gtest skip the test body, so no test goes on with an empty dir.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = dir + "/vehiclesInfo.dat";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Both output streams are emptied before the call, so out and err describe the latest run only.
  // A test that needs earlier output has to copy it first.
  int run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    out.str("");
    err.str("");
    return runSaveCli(args, in, out, err);
  }
  std::string dir, path;
  std::ostringstream out, err;
};

TEST_F(SaveCliTest, DumpPrintsOneObjectPerRecord) {
  // Slots 0 and 2 of this fixture are one shared record. JSON has no way to say so, and the record
  // is printed in full twice.
  ASSERT_EQ(run({"save", "dump", fixturePath("shared")}), 0) << err.str();
  // Floats keep a decimal point even when whole (7 is a Price, 1.0 an acceleration). An empty slot
  // is a bare null, while a record without a name is still an object whose VehicleName is null.
  EXPECT_EQ(
      out.str(),
      "[\n"
      "  {\"VehicleName\": \"Taxi\", \"AccelerationValue\": 1.0, \"TopSpeedValue\": 2.0, "
      "\"BrakingValue\": 3.0, "
      "\"DownforceValue\": 4.0, \"SuspentionValue\": 5.0, \"HandlingValue\": 6.0, \"Price\": 7, "
      "\"VehicleLocked\": true, \"UpgradeNo\": 8, \"UpgradePrice\": 9},\n"
      "  {\"VehicleName\": \"Taxi\", \"AccelerationValue\": 0.5, \"TopSpeedValue\": 0.0, "
      "\"BrakingValue\": 0.0, "
      "\"DownforceValue\": 0.0, \"SuspentionValue\": 0.0, \"HandlingValue\": 0.0, \"Price\": 1, "
      "\"VehicleLocked\": false, \"UpgradeNo\": 0, \"UpgradePrice\": 2},\n"
      "  {\"VehicleName\": \"Taxi\", \"AccelerationValue\": 1.0, \"TopSpeedValue\": 2.0, "
      "\"BrakingValue\": 3.0, "
      "\"DownforceValue\": 4.0, \"SuspentionValue\": 5.0, \"HandlingValue\": 6.0, \"Price\": 7, "
      "\"VehicleLocked\": true, \"UpgradeNo\": 8, \"UpgradePrice\": 9},\n"
      "  null,\n"
      "  {\"VehicleName\": null, \"AccelerationValue\": 0.0, \"TopSpeedValue\": 0.0, "
      "\"BrakingValue\": 0.0, "
      "\"DownforceValue\": 0.0, \"SuspentionValue\": 0.0, \"HandlingValue\": 0.0, \"Price\": 0, "
      "\"VehicleLocked\": true, \"UpgradeNo\": 0, \"UpgradePrice\": 0},\n"
      "  {\"VehicleName\": \"Taxi\", \"AccelerationValue\": 9.0, \"TopSpeedValue\": 0.0, "
      "\"BrakingValue\": 0.0, "
      "\"DownforceValue\": 0.0, \"SuspentionValue\": 0.0, \"HandlingValue\": 0.0, \"Price\": 3, "
      "\"VehicleLocked\": true, \"UpgradeNo\": 1, \"UpgradePrice\": 1},\n"
      "  {\"VehicleName\": \"Bus\", \"AccelerationValue\": 0.0, \"TopSpeedValue\": 0.0, "
      "\"BrakingValue\": 0.0, "
      "\"DownforceValue\": 0.0, \"SuspentionValue\": 0.0, \"HandlingValue\": 0.0, \"Price\": 0, "
      "\"VehicleLocked\": false, \"UpgradeNo\": 0, \"UpgradePrice\": 0},\n"
      "  null\n"
      "]\n");
  ASSERT_EQ(run({"dump", fixturePath("empty")}), 0) << err.str();  // "save" may be left out
  EXPECT_EQ(out.str(), "[]\n");
}

// dump then write gives the formatter's bytes back wherever JSON can carry the value (NaN payloads
// cannot: every NaN comes back as the one quiet NaN).
TEST_F(SaveCliTest, DumpThenWriteRoundTrips) {
  // Two peer cases are absent: "extremes" holds NaN payloads that JSON would flatten, and "reuse"
  // repeats records, so its rewritten bytes would differ from the fixture.
  for (const char* name : {"garage", "shared", "unicode", "long", "nulls", "empty"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run({"save", "dump", fixturePath(name)}), 0) << err.str();
    // Copied because the next run clears out before the command reads its input.
    std::string json = out.str();
    ASSERT_EQ(run({"save", "write", path}, json), 0) << err.str();
    if (std::string(name) == "shared") {
      // The shared record comes back as two equal records: same values, one more record on disk.
      VehicleSaveFile::LoadResult r = VehicleSaveFile::load(path);
      ASSERT_EQ(r.status, VehicleSaveFile::LoadStatus::Ok);
      // Comparing JSON hides the lost sharing but still catches a changed value, a changed order
      // or a dropped null slot.
      EXPECT_EQ(vehiclesToJson(r.vehicles), json);
    } else {
      EXPECT_EQ(readFile(path), readFile(fixturePath(name)));
    }
  }
}

TEST_F(SaveCliTest, FloatsReadBackBitForBit) {
  // The unlabelled patterns sit at edges too: 0x007fffff is the largest subnormal, 0x00800000 the
  // smallest normal, 0xff7fffff the lowest finite value and 0x3f800001 the first float above 1.
  const uint32_t patterns[] = {0x3dcccccd /*0.1*/, 0x00000001 /*smallest subnormal*/,
                               0x007fffff,         0x00800000,
                               0x7f7fffff /*max*/, 0xff7fffff,
                               0x80000000 /*-0*/,  0x4b800001 /*16777218*/,
                               0x3f800001,         0x7f800000 /*inf*/,
                               0xff800000};
  VehicleInfoArray a;
  for (uint32_t p : patterns)
    a.push_back(V("f", bits(p), bits(p), bits(p), bits(p), bits(p), bits(p), 0, false, 0, 0));
  std::string json = vehiclesToJson(a);
  // The sign of zero must survive as text, since sameCatalogue compares bits and would tell -0
  // from 0.
  EXPECT_NE(json.find("\"AccelerationValue\": -0.0"), std::string::npos);
  // JSON numbers cannot express infinity, so it travels as a quoted string.
  EXPECT_NE(json.find("\"Infinity\""), std::string::npos);
  EXPECT_NE(json.find("\"-Infinity\""), std::string::npos);
  VehicleInfoArray back;
  std::string error;
  ASSERT_TRUE(vehiclesFromJson(json, back, error)) << error;
  EXPECT_TRUE(sameCatalogue(a, back));

  // NaN is tested apart from the patterns above because only its being NaN is promised, not its
  // bits. EXPECT_EQ would not do either, as NaN never equals itself.
  a[0]->AccelerationValue = bits(0x7fc00000);
  json = vehiclesToJson(a);
  EXPECT_NE(json.find("\"AccelerationValue\": \"NaN\""), std::string::npos);
  // back still holds the earlier result, whose slot 0 is 0.1, so the next check also shows that
  // parsing replaces the old contents.
  ASSERT_TRUE(vehiclesFromJson(json, back, error)) << error;
  EXPECT_TRUE(std::isnan(back[0]->AccelerationValue));

  // Hand-written numbers: integers for floats, exponents, the decimal nearest to a float.
  ASSERT_TRUE(vehiclesFromJson(
      R"([{"VehicleName": "h", "AccelerationValue": 100, "TopSpeedValue": 2.5e1, "BrakingValue": 0.30000001192092896,
          "DownforceValue": -7, "SuspentionValue": 1E-3, "HandlingValue": 16777217, "Price": -2147483648,
          "VehicleLocked": false, "UpgradeNo": 2147483647, "UpgradePrice": 0}])",
      back, error))
      << error;
  EXPECT_EQ(back[0]->AccelerationValue, 100.0f);
  EXPECT_EQ(back[0]->TopSpeedValue, 25.0f);
  // The long decimal in the input is 0.3f written out as a double, so narrowing it must land on
  // the same float.
  EXPECT_EQ(back[0]->BrakingValue, 0.3f);
  EXPECT_EQ(back[0]->DownforceValue, -7.0f);
  EXPECT_EQ(back[0]->SuspentionValue, 1e-3f);
  // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218. The tie goes to the
  // even significand, which is 16777216.
  EXPECT_EQ(back[0]->HandlingValue, 16777216.0f);
  // Both ends of the int32 range are accepted here; the next test goes one step past each and
  // expects a refusal.
  EXPECT_EQ(back[0]->Price, INT32_MIN);
  EXPECT_EQ(back[0]->UpgradeNo, INT32_MAX);
}

TEST_F(SaveCliTest, BadInputLeavesTheTargetUntouched) {
  // The closing brace is left off on purpose, so a row can either close the object or add another
  // key first.
  const std::string good =
      R"({"VehicleName": "a", "AccelerationValue": 1.0, "TopSpeedValue": 1.0, "BrakingValue": 1.0, "DownforceValue": 1.0, "SuspentionValue": 1.0, "HandlingValue": 1.0, "Price": 1, "VehicleLocked": true, "UpgradeNo": 0, "UpgradePrice": 0)";
  // Swaps the value of one key and closes the object and array. The 4 skips two quotes, a colon
  // and a space: for Price the value starts 5 + 4 = 9 characters after the opening quote. The key
  // must occur in good.
  auto with = [&](const std::string& key, const std::string& value) {
    std::string s = good;
    size_t at = s.find("\"" + key + "\": ") + key.size() + 4;
    size_t endAt = s.find_first_of(",", at);
    // UpgradePrice is the last key and has no comma after it, so its value runs to the end of the
    // string.
    if (endAt == std::string::npos) endAt = s.size();
    return "[" + s.replace(at, endAt - at, value) + "}]";
  };
  ASSERT_EQ(run({"save", "write", path}, "[" + good + "}]"), 0)
      << err.str();  // the rows below spoil this one
  struct Row {
    // error is a fragment looked for anywhere in the message, not the whole text.
    std::string input, error;
  };
  // The numeric rows sit just outside what is allowed: 2147483648 is INT32_MAX + 1 and -2147483649
  // is INT32_MIN - 1, while 1e50 exceeds the float maximum of about 3.4e38. The spelling of
  // special values is case-sensitive, so "nan" is refused although "NaN" is accepted.
  const Row rows[] = {
      {"", "parse error"},
      {"[null, ", "parse error"},
      {"{}", "an object is not a value for the top level"},
      {"[[]]", "an array is not a value for element 0"},
      {"[5]", "a number is not a value for element 0"},
      {"[" + good + "}] trailing", "parse error"},
      {"[" + good + ", \"Colour\": 1}]", "unknown key \"Colour\" in element 0"},
      {"[" + good + ", \"Price\": 2}]", "key Price twice in element 0"},
      {"[{\"VehicleName\": \"a\"}]", "element 0 has no AccelerationValue"},
      {with("Price", "\"7\""), "a string is not a value for Price in element 0"},
      {with("Price", "2147483648"), "integer out of range for Price"},
      {with("Price", "-2147483649"), "integer out of range for Price"},
      {with("UpgradeNo", "1.5"),
       "1.5 is not a value for UpgradeNo in element 0 (needs an integer)"},
      {with("VehicleLocked", "1"), "a number is not a value for VehicleLocked"},
      {with("AccelerationValue", "\"nan\""), "\"nan\" is not a number"},
      {with("AccelerationValue", "1e50"), "1e50 is out of range for a 32-bit float"},
      {with("AccelerationValue", "null"), "null is not a value for AccelerationValue"},
      {with("VehicleName", "7"), "a number is not a value for VehicleName"},
      {with("HandlingValue", "[1]"), "an array is not a value for HandlingValue"},
  };
  const std::vector<uint8_t> before = readFile(path);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(run({"save", "write", path}, row.input), 1);
    EXPECT_NE(err.str().find(row.error), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("not written"), std::string::npos) << err.str();
    // Compared after each row, so the trace names the input that damaged the file.
    EXPECT_EQ(readFile(path), before);
  }
  // No file appears where none was.
  EXPECT_EQ(run({"save", "write", dir + "/new.dat"}, "[1]"), 1);
  EXPECT_FALSE(fs::exists(dir + "/new.dat"));
}

TEST_F(SaveCliTest, DumpAndUsageErrors) {
  EXPECT_EQ(run({"save", "dump", dir + "/missing.dat"}), 1);
  EXPECT_NE(err.str().find("missing.dat: no such file"), std::string::npos) << err.str();

  // A zero byte and one little-endian integer, 1, are the start of a header. The next field would
  // begin at offset 5, where the data ends.
  writeFile(path, {0, 1, 0, 0, 0});
  EXPECT_EQ(run({"save", "dump", path}), 1);
  EXPECT_NE(err.str().find(path + ": offset 5: file ends inside the header"), std::string::npos)
      << err.str();
  // A failed load must not leave half a JSON document on the output.
  EXPECT_EQ(out.str(), "");

  // Covers too few arguments, an unknown verb with the right argument count, and one argument too
  // many.
  for (auto args : std::vector<std::vector<std::string>>{{},
                                                         {"save"},
                                                         {"save", "dump"},
                                                         {"save", "load", path},
                                                         {"save", "dump", path, "extra"}}) {
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err.str().find("usage"), std::string::npos);
  }
}

}  // namespace
