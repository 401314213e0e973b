// What a field codec needs while a scene is being built: where it is (for error texts) and a way
// to ask for a reference that is resolved once every object of the scene exists.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pf {

class SceneObject;

// References of one file that the whole scene found wrong, each keyed by (JSON path of the field,
// the path it names) and holding what was wrong ("dangling reference '/x'"). A file that can stand
// a placeholder in for itself (a level) is built again knowing them.
using ReferenceFaults = std::map<std::pair<std::string, std::string>, std::string>;

class LoadContext {
 public:
  std::string file;
  std::string where;  // JSON path of the value being read, e.g. /objects/2/components/0/Levels
  SceneObject* owner = nullptr;  // the object whose component is being read (for relative paths)

  // apply(target) returns "" or an error; target is never null when called.
  void defer(std::string path, std::function<std::string(SceneObject* target)> apply) {
    pending.push_back({std::move(path), where, owner, std::move(apply), file});
  }
  void error(const std::string& what) { errors.push_back(file + ": " + where + ": " + what); }

  struct Pending {
    std::string path;
    std::string where;
    SceneObject* owner;
    std::function<std::string(SceneObject*)> apply;
    std::string file;
  };
  std::vector<Pending> pending;
  std::vector<std::string> errors;
};

}  // namespace pf
