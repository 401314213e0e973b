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
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/load_context.h"

namespace pf {

class SceneTemplates {
 public:
  // Returns an object node, or sets error.
  using Expand = std::function<nlohmann::json(const nlohmann::json& node,
                                              const std::string& contentDir, std::string& error)>;
  static void add(const std::string& name, Expand fn);
  static const Expand* find(const std::string& name);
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

 private:
  struct Work {
    const nlohmann::json* node;
    SceneObject* parent;
    std::string where;
  };
  bool begin();
  void buildObject(const Work& w);
  void fail();

  std::string name_;
  SceneSource src_;
  std::string contentDir_;
  std::unique_ptr<Scene> scene_;
  nlohmann::json doc_;
  std::vector<std::unique_ptr<nlohmann::json>> expanded_;  // nodes made by templates/includes
  std::vector<Work> work_;
  LoadContext ctx_;
  bool begun_ = false, failed_ = false;
  size_t total_ = 1, built_ = 0;
};

// Reads a component's authored values into a behaviour (used by the loader and by templates).
void readFields(Behaviour& b, const nlohmann::json& comp, LoadContext& ctx);

// Loads and validates a scene file without opening it; returns the error lines (empty = fine).
std::vector<std::string> validateSceneFile(const std::string& sceneName, const std::string& file,
                                           const std::string& contentDir);

}  // namespace pf
