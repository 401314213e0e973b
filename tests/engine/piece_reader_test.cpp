/*
 * Feeds small JSON texts to a PieceReader and checks the values it returns and the messages it
 * collects. Readers append their faults to a vector the caller owns, so a bad value does not stop
 * the reading, and nested readers for objects and list items extend the path shown in each
 * message. Keys must be read before finish, which reports those nobody asked for. The remaining
 * tests cover the number format in range messages, moving a reader's errors to a second list, and
 * the depth limit of parseJson.
 */
#include "platform/engine/piece_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Reads a small wall-like piece the way a template does and returns the errors.
std::vector<std::string> readPiece(const std::string& text) {
  std::vector<std::string> errors;
  json node = json::parse(text);
  pf::PieceReader r(node, "levels/l.json", "/pieces/3", errors);
  // A missing "from" is reported here alone; the vec3 read below then falls back to its default
  // without a second error.
  r.require({"from"});
  r.vec3("from", {});
  r.number("height", 1.4f, pf::Range::above(0));
  r.integer("count", 1, pf::Range::between(1, 10));
  r.color("color", "#ffffff");
  r.oneOf("model", "car", {"car", "van"});
  r.flag("solid", true);
  // Still usable when "task" is absent or not an object: {"task": "x"} gives one error in all, so
  // the reads on it add none.
  pf::PieceReader task = r.object("task");
  task.string("taskName", "");
  // The nested reader needs its own finish, or an unknown key such as task/taskTitle would go
  // unreported.
  task.finish();
  // The last two arguments bound the item count: four gates give "too many items: 4" and no
  // further error.
  r.list(
      "gates", [](pf::PieceReader& g, size_t) { g.vec3("position", {}); }, 0, 3);
  // Must come after every read, since a key counts as known once it has been asked for.
  r.finish();
  return errors;
}

TEST(PieceReader, GoodPieceHasNoErrorsAndReadsValues) {
  EXPECT_THAT(readPiece(R"({"from": [0, 0, 1], "height": 2, "count": 10, "color": "#a0B1c2ff",
                           "model": "van", "task": {"taskName": "Park"},
                           "gates": [{"position": [1, 2, 3]}]})"),
              IsEmpty());
  std::vector<std::string> errors;
  json node = json::parse(R"({"height": 2.5, "to": [1, 2, 3]})");
  pf::PieceReader r(node, "f", "", errors);
  EXPECT_FLOAT_EQ(r.number("height", 1), 2.5f);
  EXPECT_FLOAT_EQ(r.number("width", 7), 7.0f);  // missing: the default
  EXPECT_FLOAT_EQ(r.vec3("to", {}).z, 3.0f);
  r.finish();
  EXPECT_THAT(errors, IsEmpty());
}

// Each row holds exactly one fault, so a second message caused by the first also fails the test. A
// slash inside a key is escaped as in JSON Pointer, so "a/b" shows as a~1b. The final check counts
// four: "from" missing, height -1, count 0 and the unknown x.
TEST(PieceReader, EveryFaultIsReportedWithFileAndPath) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({})", "levels/l.json: /pieces/3: missing required key \"from\""},
      {R"({"from": [0, 0, 0], "heigth": 3})", "/pieces/3/heigth: unknown key 'heigth'"},
      {R"({"from": [0, 0, 0], "height": "tall"})",
       "/pieces/3/height: expected a number, got string"},
      {R"({"from": [0, 0, 0], "height": 0})",
       "/pieces/3/height: 0 is out of range: must be more than 0"},
      {R"({"from": [0, 0, 0], "count": 2.5})", "/pieces/3/count: expected a whole number"},
      {R"({"from": [0, 0, 0], "count": 11})", "/pieces/3/count: 11 is out of range: must be 1..10"},
      {R"({"from": [0, 0, 0], "count": 99999999999})",
       "/pieces/3/count: 99999999999 is out of range"},
      {R"({"from": [5]})", "/pieces/3/from: expected an array of 3 numbers, got an array of 1"},
      {R"({"from": [0, "y", 0]})", "/pieces/3/from: [1]: expected a number"},
      {R"({"from": "big"})", "/pieces/3/from: expected an array of 3 numbers, got string"},
      {R"({"from": [0, 0, 0], "color": "#zzzzzz"})", "/pieces/3/color: '#zzzzzz' is not a colour"},
      {R"({"from": [0, 0, 0], "color": 5})", "/pieces/3/color: expected a colour"},
      {R"({"from": [0, 0, 0], "model": "tank"})", "/pieces/3/model: unknown value 'tank'"},
      {R"({"from": [0, 0, 0], "solid": 1})", "/pieces/3/solid: expected true/false, got number"},
      {R"({"from": [0, 0, 0], "task": "x"})", "/pieces/3/task: expected an object, got string"},
      {R"({"from": [0, 0, 0], "task": {"taskTitle": 1}})", "/pieces/3/task/taskTitle: unknown key"},
      {R"({"from": [0, 0, 0], "gates": [1]})", "/pieces/3/gates/0: expected an object, got number"},
      {R"({"from": [0, 0, 0], "gates": [{}, {}, {}, {}]})", "/pieces/3/gates: too many items: 4"},
      {R"({"from": [0, 0, 0], "gates": [{"position": [0, 0, []]}]})",
       "/pieces/3/gates/0/position: [2]"},
      {R"({"from": [0, 0, 0], "a/b": 1})", "/pieces/3/a~1b: unknown key"},
  };
  for (const Case& c : cases) {
    auto errors = readPiece(c.text);
    // Asserted rather than expected, because errors[0] below would be out of bounds on an empty
    // vector.
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_THAT(errors[0], HasSubstr(c.error)) << c.text;
  }
  // Several faults in one piece are all reported.
  EXPECT_EQ(readPiece(R"({"height": -1, "count": 0, "x": 1})").size(), 4u);
}

// Numbers in the messages read as a float holds them, never as a long run of digits or a bare dot.
TEST(PieceReader, RangeMessagesShowNumbersPlainly) {
  EXPECT_EQ(pf::Range::between(0, 50).check(1e20), "1e+20 is out of range: must be 0..50");
  // 0.1f is really about 0.10000000149, yet the message must show 0.1.
  EXPECT_EQ(pf::Range::atMost(0).check(0.1f), "0.1 is out of range: must be at most 0");
  EXPECT_EQ(pf::Range::atLeast(0).check(-2.5e-7), "-2.5e-07 is out of range: must be at least 0");
  EXPECT_EQ(pf::Range::between(0.001, 2000).describe(), "0.001..2000");
}

TEST(PieceReader, SetAsideMovesOnlyItsOwnErrors) {
  // "earlier" stands for a fault recorded before this reader existed; setAside must leave it in
  // place.
  std::vector<std::string> errors{"earlier"}, aside;
  json node = json::parse(R"({"time": -1})");
  pf::PieceReader r(node, "f", "", errors);
  r.attachSetAside(&aside);
  r.number("time", 1, pf::Range::above(0));
  EXPECT_FALSE(r.ok());
  r.setAside();
  EXPECT_THAT(errors, ElementsAre("earlier"));
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_THAT(aside[0], HasSubstr("f: /time: -1 is out of range"));
}

TEST(PieceReader, ParseRefusesDeepNestingAndBadText) {
  json out;
  std::string err;
  EXPECT_TRUE(pf::parseJson(R"({"a": [[1]]})", "ok.json", out, err));
  // The brackets balance, so depth is the only thing wrong with this text.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(pf::parseJson(deep, "deep.json", out, err));
  EXPECT_THAT(err, HasSubstr("deep.json: nested more than 64 levels deep"));
  EXPECT_FALSE(pf::parseJson(R"({"a": NaN})", "nan.json", out, err));
  EXPECT_THAT(err, HasSubstr("nan.json"));
}

}  // namespace
