// Scene data: JSON under content/, one file per scene. A scene file is
//
//   {"objects": [ {"name": "Canvas", "tag": "Untagged", "active": true,
//                  "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                  "components": [ {"type": "GameManager", "levelTotalTime": 90, "vehicle":
//                  "/Cars/Car 1"} ], "children": [ ... ] } ]}
//
// An object node may instead be {"include": "levels/level01.json"} (that file holds one object
// node) or {"template": "Name", ...params} expanded by code registered with SceneTemplates (compact
// level descriptions become full object trees this way). References are object paths: absolute
// ("/Root/Child") or relative to the object carrying the component ("./Child", "../Sibling").
// Loading reports every unknown class, field, wrong type and dangling reference with the file and
// JSON path, and refuses the scene.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/load_context.h"
#include "platform/engine/piece_reader.h"

namespace pf {

// Templates read their node through a PieceReader (see piece_reader.h) and return an object node;
// what they report goes to the reader with the file and JSON path of the node. Anything a template
// throws is caught and reported as a load error of that node.
class SceneTemplates {
 public:
  using Build = std::function<nlohmann::json(PieceReader& node, const std::string& contentDir)>;
  static void define(const std::string& name, Build fn);
  static const Build* find(const std::string& name);
  // Runs template `name` on the reader's node; an unknown name or a throw become errors. The
  // reader's "template" key is allowed.
  static nlohmann::json run(const std::string& name, PieceReader& node,
                            const std::string& contentDir);

  // What stands in for an included file that cannot be read, is not JSON or holds no object, for
  // files a scene can do without (a level of the play scene): given the file name and the read
  // error, returns an object node, or null to refuse the scene as usual. The error is set aside
  // (logged once the scene is built; the scene is not refused for it), followed by `note` if the
  // fallback sets one (a line saying what gave way).
  using Fallback = std::function<nlohmann::json(const std::string& file, const std::string& error,
                                                std::string& note)>;
  static void defineIncludeFallback(Fallback fn);
  static nlohmann::json includeFallback(const std::string& file, const std::string& error,
                                        std::string& note);

  // Older form: returns an object node, or sets error (reported at the node's path).
  using Expand = std::function<nlohmann::json(const nlohmann::json& node,
                                              const std::string& contentDir, std::string& error)>;
  static void add(const std::string& name, Expand fn);
};

class SceneBuilder {
 public:
  SceneBuilder(std::string sceneName, SceneSource src, std::string contentDir);
  ~SceneBuilder();

  // Builds at most maxObjects objects; true once every object exists (or the build failed).
  bool buildSome(int maxObjects);
  float fraction() const;
  bool failed() const { return failed_; }
  // Resolves references and hands the scene over; null (with errors logged) if refused.
  std::unique_ptr<Scene> finish();
  std::unique_ptr<Scene> buildAll();
  const std::vector<std::string>& errors() const { return ctx_.errors; }
  // Errors of parts the scene does without (a level that failed to load became a placeholder):
  // logged, but the scene is not refused for them.
  const std::vector<std::string>& setAside() const { return setAside_; }

  // Builds an object node (a template's expansion) into a scene of its own and returns what the
  // real build would report about it, each line "JSON path in the node: what". References inside
  // the node ("./x", "../y") are resolved; absolute ones lead outside it and are left to the scene
  // (unless `known` says the scene found them wrong), as are components of a class this program
  // does not have.
  // A template that can stand a placeholder in for its node (a level) uses this to keep its own
  // faults to itself.
  static std::vector<std::string> checkTree(const nlohmann::json& node,
                                            const std::string& contentDir,
                                            const ReferenceFaults* known = nullptr);

 private:
  struct Work {
    const nlohmann::json* node;
    SceneObject* parent;
    std::string where;
    std::string file;  // the file the node is written in (includes change it)
  };
  bool begin();
  void buildObject(const Work& w);
  bool restartForReferenceFaults();
  void fail();

  std::string name_;
  SceneSource src_;
  std::string contentDir_;
  std::unique_ptr<Scene> scene_;
  nlohmann::json doc_;
  std::vector<std::unique_ptr<nlohmann::json>> expanded_;  // nodes made by templates/includes
  std::vector<Work> work_;
  LoadContext ctx_;
  std::vector<std::string> setAside_;
  bool begun_ = false, failed_ = false;
  bool checking_ = false;  // checkTree: classes this program lacks are not its faults
  // Files whose template checks its own references (a level), and those of them whose references
  // to the rest of the scene were found wrong: the scene is built again with those known (the
  // template makes its level the placeholder), and a file that still has them is stood in for
  // whole (`standIn_`, file -> error).
  std::set<std::string> checksOwnReferences_;
  std::map<std::string, ReferenceFaults> referenceFaults_;
  std::map<std::string, std::string> standIn_;
  int rebuilds_ = 0;
  size_t total_ = 1, built_ = 0;
};

// Reads a component's authored values into a behaviour (used by the loader and by templates).
void readFields(Behaviour& b, const nlohmann::json& comp, LoadContext& ctx);

// Loads and validates a scene file without opening it; returns the error lines, set-aside ones
// included (empty = fine).
std::vector<std::string> validateSceneFile(const std::string& sceneName, const std::string& file,
                                           const std::string& contentDir);

}  // namespace pf
