// Broken level files: every fault is reported with the level's file and JSON path, a broken level
// becomes an inactive placeholder, and the other levels of the scene still load.
#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "platform/engine/scene_loader.h"
#include "game/play/LevelManager.h"
#include "play_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

namespace {

// The valid level that the tables below damage one place at a time. The piece order matters:
// /pieces/0 is the tree, /pieces/1 the wall, and a piece appended through "/pieces/-" lands at
// /pieces/2, which is the index the expected errors name.
const char* const kGood = R"({"template": "Level", "levelNo": 1, "time": 60,
  "ground": {"size": [40, 40]}, "route": [[0, 0, 0], [0, 0, 10]],
  "pieces": [{"kind": "tree", "position": [0, 0, 30], "height": 4},
             {"kind": "wall", "from": [-5, 0, 20], "to": [5, 0, 20]}]})";

struct LevelFileFixture : ::testing::Test {
  // The process id and the test name keep runs in parallel from sharing a folder, since TearDown
  // deletes the whole of it.
  fs::path dir =
      fs::temp_directory_path() /
      ("pc-levels-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    pf::Log::setEcho(false);
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "levels" / "good.json") << json::parse(kGood).dump();
    // The bad level is included before the good one, so a loader that stopped at the first fault
    // would also lose the good level. SetUp leaves bad.json unwritten; each test must write it,
    // through load() or directly, before the scene is read.
    std::ofstream(dir / "t.json") << R"({"objects": [{"name": "Levels", "children": [
        {"include": "levels/bad.json"}, {"include": "levels/good.json"}]}]})";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Overwrites bad.json and returns the errors for the whole scene. The stream is a temporary, so
  // the file is flushed and closed before validation reads it.
  std::vector<std::string> load(const std::string& badText) {
    std::ofstream(dir / "levels" / "bad.json") << badText;
    return pf::validateSceneFile("T", "t.json", dir.string());
  }
  // The good level with one value replaced (a JSON pointer into it) or removed.
  static std::string with(const std::string& pointer, const char* value) {
    // The value is JSON text, not a plain string: R"("90")" puts the string "90" at the pointer,
    // while "90" would put the number there. A key that does not exist yet is created, which is
    // how the misspelt keys get in, and a pointer ending in "/-" appends to an array. A null value
    // erases the key from its parent, which has to be an object because the last pointer token is
    // passed on as a string.
    json j = json::parse(kGood);
    json::json_pointer p(pointer);
    if (value)
      j[p] = json::parse(value);
    else
      j[p.parent_pointer()].erase(p.back());
    return j.dump();
  }
};

TEST_F(LevelFileFixture, EveryFaultNamesTheLevelFileAndPath) {
  // Builds an array of 20001 ones, to go where three numbers are expected.
  std::string hugeSize = "[1";
  for (int i = 0; i < 20000; ++i) hugeSize += ",1";
  hugeSize += "]";
  // 200 nested arrays, well past the limit of 64 that the expected message states.
  std::string deep = std::string(200, '[') + std::string(200, ']');
  // The error is a fragment that must occur in the first message. The last two rows are written by
  // hand because with() can only produce valid JSON, and NaN or a cut-off array is not; they check
  // no more than the file name.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {with("/time", R"("90")"), "/time: expected a number, got string"},
      {with("/levelNo", R"("one")"), "/levelNo: expected a whole number, got string"},
      {with("/ground", R"("big")"), "/ground: expected an object, got string"},
      {with("/ground/size", "[5]"), "/ground/size: expected an array of 2 numbers"},
      {with("/pieces/0/height", R"("tall")"), "/pieces/0/height: expected a number, got string"},
      {with("/pieces/0/heigth", "3"), "/pieces/0/heigth: unknown key 'heigth'"},
      {with("/heigth", "3"), "/heigth: unknown key 'heigth'"},
      {with("/levelNo", nullptr), ": /: missing required key \"levelNo\""},
      {with("/pieces/1/from", nullptr), "/pieces/1: missing required key \"from\""},
      {with("/pieces/1/kind", R"("wal")"), "/pieces/1/kind: unknown piece kind 'wal'"},
      {with("/pieces/1", "[1]"), "/pieces/1: expected an object, got array"},
      {with("/levelNo", "0"), "/levelNo: 0 is out of range: must be 1..999"},
      {with("/levelNo", "1000"), "/levelNo: 1000 is out of range: must be 1..999"},
      {with("/time", "-1"), "/time: -1 is out of range: must be more than 0"},
      {with("/time", "0"), "/time: 0 is out of range: must be more than 0"},
      {with("/ground/size", "[0, 40]"), "/ground/size: [0]: 0 is out of range"},
      {with("/ground/size", "[40, -3]"), "/ground/size: [1]: -3 is out of range"},
      {with("/pieces", "[]"), "/pieces: needs at least 1 item(s), got 0"},
      {with("/route", "[]"), "/route: needs at least 1 item(s), got 0"},
      {with("/route/1", "[0, 0]"), "/route/1: expected an array of 3 numbers"},
      {with("/ground/texture", R"("marble")"), "/ground/texture: unknown texture 'marble'"},
      {with("/pieces/0/color", R"("#zzzzzz")"), "/pieces/0/color: '#zzzzzz' is not a colour"},
      {with("/pieces/1/from", hugeSize.c_str()), "/pieces/1/from: expected an array of 3 numbers"},
      {with("/pieces/1/to", deep.c_str()), "levels/bad.json: nested more than 64 levels deep"},
      {R"({"template": "Level", "levelNo": 1, "time": NaN})", "levels/bad.json"},
      {R"({"template": "Level", "levelNo": 1, "pieces": [)", "levels/bad.json"},
  };
  for (const Case& c : cases) {
    // Only the first error is compared, so a row should hold a single fault. The non-empty check
    // has to be an ASSERT, as errors[0] would otherwise read past the end, and the printed text is
    // cut to 200 characters because of the huge row.
    auto errors = load(c.text);
    ASSERT_FALSE(errors.empty()) << c.error;
    EXPECT_THAT(errors[0], HasSubstr(c.error)) << c.text.substr(0, 200);
    EXPECT_THAT(errors[0], HasSubstr("levels/bad.json")) << c.error;
  }
  // The unedited level in the same slot gives no errors, so the failures above come from the edits
  // and not from the scene around them.
  EXPECT_TRUE(load(kGood).empty());
}

TEST_F(LevelFileFixture, ABrokenLevelBecomesAPlaceholderAndTheOthersStillLoad) {
  // load() is called here just to write the file. The replace swaps the opening brace for a brace
  // plus an unknown key, giving {"heigth": 1, ...}, and number 3 keeps the level's object name
  // apart from the good "Level 1".
  load(with("/levelNo", "3").replace(0, 1, R"({"heigth": 1, )"));
  pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
  engine.registerScene("T", {"t.json", {}});
  ASSERT_TRUE(engine.openScene("T"));
  pf::SceneObject* bad = engine.scene().find("/Levels/Level 3");
  ASSERT_NE(bad, nullptr);
  // The placeholder keeps the name made from its number and its LevelManager, but is inactive and
  // has no children: none of the valid pieces in the broken file may be left half built.
  EXPECT_FALSE(bad->activeSelf());
  ASSERT_NE(bad->get<LevelManager>(), nullptr);
  EXPECT_TRUE(bad->get<LevelManager>()->loadFailed);
  EXPECT_TRUE(bad->children().empty());
  pf::SceneObject* good = engine.scene().find("/Levels/Level 1");
  ASSERT_NE(good, nullptr);
  EXPECT_FALSE(good->get<LevelManager>()->loadFailed);
  EXPECT_NE(engine.scene().find("/Levels/Level 1/Pieces/Wall"), nullptr);
}

// One table of single faults in one level file, each of a kind that once corrupted the heap in the
// physics world or refused the whole play scene: the level must become the placeholder, say which
// of its own JSON paths is wrong, and leave the other level playable.
TEST_F(LevelFileFixture, EachFaultOfALevelMakesOnlyThatLevelAPlaceholder) {
  // Numbers the damaged level 3 after the edit, so that it can be found as "/Levels/Level 3"
  // beside the good level 1. An edit of /levelNo would be overwritten here.
  auto level3 = [](const std::string& pointer, const char* value) {
    json j = json::parse(with(pointer, value));
    j["levelNo"] = 3;
    return j.dump();
  };
  // Too much for a frame: more pieces than a level holds, or few pieces making too many objects.
  auto crowd = [&](const char* piece, int n) {
    // Setting the time to the 60 it already has gives a plain level 3. The n copies are added
    // after its own two pieces, so 20000 lines make the 20002 that the first row expects.
    json j = json::parse(level3("/time", "60"));
    for (int i = 0; i < n; ++i) j["pieces"].push_back(json::parse(piece));
    return j.dump();
  };
  // The first row breaks the limit on pieces. The second has just 62 pieces, far below that limit,
  // so it can only fail on the number of objects they expand into. In the last two rows the first
  // path names nothing, while "/Levels" does exist but is given no GameManager component.
  struct Row {
    std::string text;
    const char* error;
  } rows[] = {
      {crowd(R"({"kind": "line", "from": [0, 0, 1], "to": [0, 0, 2]})", 20000),
       "/pieces: too many items: 20002 (at most 20000"},
      {crowd(R"({"kind": "coins", "points": [[0, 0, 0], [0, 0, 499]], "spacing": 1})", 60),
       "the pieces up to this one make more than 120000 objects"},
      {level3("/pieces/-", R"({"kind": "box", "position": [0, 0, 5], "size": [1e30, 1, 1]})"),
       "/pieces/2/size: [0]: "},
      {level3("/pieces/-", R"({"kind": "box", "position": [1e30, 0, 1e30], "size": [1, 1, 1]})"),
       "/pieces/2/position: [0]: "},
      {level3("/pieces/-", R"({"kind": "box", "position": [0, 0, 5], "size": [1, 0.0001, 1]})"),
       "/pieces/2/size: [1]: "},
      {level3("/ground/size", "[1e20, 40]"), "/ground/size: [0]: "},
      {level3("/pieces/1/from", "[-3e38, 0, 20]"), "/pieces/1/from: [0]: "},
      {level3("/pieces/1/from", "[-9000, 0, 20]"),
       "/pieces/1: \"from\" and \"to\" are more than 2000 m apart"},
      {level3("/pieces/0/height", "1e30"), "/pieces/0/height: "},
      {level3("/name", R"("Level 7")"), "/name: a level is named after its levelNo"},
      {level3("/pieces/0/name", R"("Tree/Left")"), "/pieces/0: object names cannot contain '/'"},
      {level3("/stops", R"([{"at": "one", "wait": 0.5}])"), "/stops/0/at: expected a whole number"},
      {level3("/stops", R"([{"at": 1, "watch": "./Nothing"}])"),
       "/stops/0/watch: dangling reference './Nothing'"},
      {level3("/stops", R"("soon")"), "/stops: "},
      {level3("/pieces/-", R"({"kind": "taskList", "tasks": ["../Nothing"]})"),
       "/pieces/2: dangling reference '../Nothing'"},
      {level3("/pieces/-", R"({"kind": "taskList", "tasks": [""]})"),
       "/pieces/2: dangling reference ''"},
      // Paths from the top of the scene: only the whole scene can tell these.
      {level3("/pieces/-", R"({"kind": "finishLine", "gameManager": "/GameManagr"})"),
       "/pieces/2: dangling reference '/GameManagr'"},
      {level3("/pieces/-", R"({"kind": "finishLine", "gameManager": "/Levels"})"),
       "/pieces/2: '/Levels': "},
  };
  // The good level reaches the play controller from the top of the scene, as shipped levels do.
  std::ofstream(dir / "levels" / "good.json")
      << with("/pieces/-", R"({"kind": "finishLine", "position": [0, 0, 12]})");
  // Replaces the scene from SetUp with one that has a GameManager at the top, which the finish
  // line of the good level needs.
  std::ofstream(dir / "t.json") << R"({"objects": [{"name": "GameManager",
      "components": [{"type": "GameManager"}]}, {"name": "Levels", "children": [
      {"include": "levels/bad.json"}, {"include": "levels/good.json"}]}]})";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    std::ofstream(dir / "levels" / "bad.json") << row.text;
    // A new engine for each row, so no object or load error from the row before can satisfy the
    // checks.
    pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
    engine.registerScene("T", {"t.json", {}});
    ASSERT_TRUE(engine.openScene("T"));
    pf::SceneObject* bad = engine.scene().find("/Levels/Level 3");
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(bad->get<LevelManager>(), nullptr);
    EXPECT_TRUE(bad->get<LevelManager>()->loadFailed);
    EXPECT_THAT(bad->get<LevelManager>()->loadError, HasSubstr("levels/bad.json: "));
    EXPECT_THAT(bad->get<LevelManager>()->loadError, HasSubstr(row.error));
    // The wall and the finish line show that the good level was built in full, including the piece
    // that refers to an object outside its own level.
    EXPECT_NE(engine.scene().find("/Levels/Level 1/Pieces/Wall"), nullptr);
    EXPECT_NE(engine.scene().find("/Levels/Level 1/Pieces/FinishLine"), nullptr);
  }
}

// A level file that cannot be used at all (not JSON, no object, unreadable, no level template)
// becomes the same placeholder, numbered from its file name; the scene still loads and says why in
// the log.
TEST_F(LevelFileFixture, ALevelFileThatIsNotJsonBecomesAPlaceholderToo) {
  // Some of these texts hold no usable number, for example "[1, 2]", yet the placeholder is always
  // looked up as "Level 3": the 3 has to come from the file name level03.json.
  const char* broken[] = {R"({"template": "Level", "levelNo": 3, "pieces": [)", "[1, 2]", "",
                          R"({"levelNo": 3, "pieces": [{"kind": "tree", "position": [0, 0, 3]}]})",
                          R"({"template": "Level", "levelNo": "three", "pieces": []})",
                          R"({"template": "Levle", "levelNo": 3, "pieces": []})",
                          R"({"template": true, "levelNo": 3, "pieces": []})"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    // Cleared for each row, or the message logged for an earlier text would satisfy the search
    // below.
    pf::Log::clear();
    // The previous row may have left either a file or a folder under this name, and neither can be
    // replaced by the other while it is there.
    fs::remove_all(dir / "levels" / "level03.json");
    if (*text == '\0')
      fs::create_directories(dir / "levels" / "level03.json");  // a folder in its place
    else
      std::ofstream(dir / "levels" / "level03.json") << text;
    // "Pick" refers to "/Levels/Level 3", so the scene can only open if the placeholder exists
    // under that name by the time references are resolved.
    std::ofstream(dir / "t.json") << R"({"objects": [{"name": "Levels", "children": [
        {"include": "levels/good.json"}, {"include": "levels/level03.json"}]},
        {"name": "Pick", "components": [{"type": "GameManager", "Levels": ["/Levels/Level 3"]}]}]})";
    pf::Engine engine{pf::EngineOptions{dir.string(), "", true}};
    engine.registerScene("T", {"t.json", {}});
    ASSERT_TRUE(engine.openScene("T"));
    pf::SceneObject* bad = engine.scene().find("/Levels/Level 3");
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(bad->get<LevelManager>(), nullptr);
    EXPECT_TRUE(bad->get<LevelManager>()->loadFailed);
    EXPECT_THAT(bad->get<LevelManager>()->loadError, HasSubstr("levels/level03.json"));
    bool said = false;
    for (auto& l : pf::Log::lines())
      said |= l.text.find("Level 3 (levels/level03.json) could not be loaded") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_NE(engine.scene().find("/Levels/Level 1/Pieces/Wall"), nullptr);
  }
  // Other included files still refuse their scene, and an include never leaves the content folder.
  std::ofstream(dir / "t.json") << R"({"objects": [{"include": "levels/nothing.json"}]})";
  EXPECT_FALSE(pf::validateSceneFile("T", "t.json", dir.string()).empty());
  // The third path starts inside the content folder but leaves it: "levels/.." is back at the
  // folder itself, and the next ".." goes above it. Checking only how a path begins would let it
  // through.
  for (const char* outside : {"../../etc/passwd", "/etc/passwd", "levels/../../t.json"}) {
    std::ofstream(dir / "t.json") << R"({"objects": [{"include": ")" << outside << R"("}]})";
    auto errors = pf::validateSceneFile("T", "t.json", dir.string());
    ASSERT_FALSE(errors.empty()) << outside;
    EXPECT_THAT(errors[0], HasSubstr("must name a file inside the content folder")) << outside;
  }
}

}  // namespace
