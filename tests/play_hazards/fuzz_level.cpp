// libFuzzer entry for level files (built and run by tools/fuzz-level.sh): the text is parsed as a
// level file would be and expanded by the level template and every piece template through the
// piece reader, and what that makes is built into objects as the scene would build it (the level
// template does so itself, to keep its faults to itself). Besides "no crash, no undefined
// behaviour, no throw", it checks what the loader relies on: a text that does not parse says why; a level either expands with no errors into an
// inactive level object, or its errors (each naming the file) are set aside and it becomes the
// inactive placeholder. The same program writes a few seed levels
// into a folder first (FUZZ_SEEDS_TO; the shipped levels are copied in beside them).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/piece_reader.h"
#include "platform/engine/scene_loader.h"
#include "platform/misc/log.h"
#include "tests/fuzz_seeds.h"

namespace {

const char* const kFile = "levels/level07.json";

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_level: %s\n", what);
    std::abort();
  }
}

// Every error starts with the level file; the line that closes a level's set-aside errors ("Level N
// (file) could not be loaded: ...") names it in brackets.
bool namesTheFile(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.rfind(kFile, 0) != 0 && l.find(" (" + std::string(kFile) + ") could not be loaded") == std::string::npos)
      return false;
  return true;
}

// The loader turns a template's throw into an error line; here it is a fault to find.
bool threw(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.find(": template ") != std::string::npos && l.find(" failed") != std::string::npos)
      return true;
  return false;
}

}  // namespace

// A few small levels the fuzzer starts from besides the shipped ones.
static int writeSeeds(const char* dir) {
  const char* seeds[] = {
      R"({"template": "Level", "levelNo": 7, "time": 60, "ground": {"size": [40, 40]},
          "route": [[0, 0, 0], [0, 0, 10]],
          "pieces": [{"kind": "wall", "from": [-5, 0, 20], "to": [5, 0, 20]},
                     {"kind": "coins", "points": [[0, 0, 0], [0, 0, 12]], "spacing": 3},
                     {"kind": "lift", "position": [0, 0, 0], "start": "Mid"},
                     {"kind": "parkingBay", "position": [0, 0, 15]}]})",
      R"({"template": "Level", "levelNo": 7, "pieces": [{"kind": "tree", "position": [1, 0, 2]}]})",
      R"({"template": "Level", "levelNo": 7, "pieces": [{"kind": "forklift", "position": [6, 0, -12],
          "zone": {"position": [0, 0, -12]}, "returnZone": {"position": [6, 0, 16]}},
          {"kind": "pallet", "position": [6, 0, 0]}]})",
  };
  int n = 0;
  for (const char* s : seeds)
    std::ofstream(std::string(dir) + "/seed-" + std::to_string(++n) + ".json") << s;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    pf::Log::setEcho(false);
    return true;
  }();
  (void)quiet;
  pf::Log::clear();
  std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc;
  std::string error;
  if (!pf::parseJson(text, kFile, doc, error)) {
    check(!error.empty() && error.rfind(kFile, 0) == 0, "a refused text without its file named");
    // The loader stands an unreadable level in by its file name.
    std::string note;
    check(!pf::SceneTemplates::includeFallback(kFile, error, note).is_null(),
          "no placeholder for a level file that is not JSON");
    return 0;
  }
  std::vector<std::string> errors, aside;
  nlohmann::json out;
  {
    pf::PieceReader r(doc, kFile, "", errors);
    r.attachSetAside(&aside);
    out = pf::SceneTemplates::run("Level", r, "");
    r.finish();
  }
  check(namesTheFile(errors) && namesTheFile(aside), "an error without the level file");
  check(!threw(errors) && !threw(aside), "a template threw");
  // A level is never refused: its own errors go aside; only a node that is no object at all (not
  // a level) is an error of the scene.
  if (!errors.empty()) return 0;
  check(out.is_object() && out.contains("name") && out["name"].is_string(), "no level object");
  check(out.value("active", true) == false, "a level that is active before it is chosen");
  const nlohmann::json& comps = out["components"];
  check(comps.is_array() && !comps.empty() && comps[0].value("type", "") == "LevelManager",
        "a level without its LevelManager");
  check(comps[0].value("loadFailed", false) == !aside.empty(),
        "set-aside errors and the placeholder mark disagree");
  // What the loader reads next must be writable JSON (no NaN, valid text), and build as it is: a
  // level either builds without a word or is the placeholder, never a fault of the whole scene.
  (void)out.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  check(pf::SceneBuilder::checkTree(out, "").empty(), "a level that builds with errors");
  return 0;
}
