#include "platform/engine/scene_loader.h"

#include <map>

#include "platform/engine/registry_fields.h"
#include "platform/misc/log.h"

namespace pf {

using nlohmann::json;

namespace {
// The map is a function-local static, so it is constructed on first use and a registration made
// during static initialization elsewhere finds it ready.
std::map<std::string, SceneTemplates::Build>& templates() {
  static std::map<std::string, SceneTemplates::Build> m;
  return m;
}

// "include" and "template" are not in this list, so a node that still carries one after the 16
// expansions in buildObject is reported for an unknown key.
const char* const kObjectKeys[] = {"name",     "tag",   "active",     "position",
                                   "rotation", "scale", "components", "children"};

// "." is the owner itself, a path starting with "./" or "../" is looked up from the owner and
// gives null without one, and other paths are looked up from the scene. Null means dangling to the
// callers.
SceneObject* resolvePath(Scene& scene, SceneObject* owner, const std::string& path) {
  if (path == ".") return owner;
  if (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0)
    return owner ? owner->find(path) : nullptr;
  return scene.find(path);
}
std::vector<SceneTemplates::Fallback>& fallbacks() {
  static std::vector<SceneTemplates::Fallback> v;
  return v;
}
}  // namespace

// Defining a name a second time replaces the earlier function.
void SceneTemplates::define(const std::string& name, Build fn) {
  templates()[name] = std::move(fn);
}
void SceneTemplates::add(const std::string& name, Expand fn) {
  define(name, [fn = std::move(fn)](PieceReader& r, const std::string& contentDir) {
    // The wrapped function reads the raw JSON without going through the reader, so each key
    // present is allowed up front; the reader could not tell which ones were used.
    for (auto& [k, v] : r.node().items()) r.allow({k});
    std::string err;
    json out = fn(r.node(), contentDir, err);
    if (!err.empty()) r.error(err);
    return out;
  });
}
void SceneTemplates::defineIncludeFallback(Fallback fn) { fallbacks().push_back(std::move(fn)); }
json SceneTemplates::includeFallback(const std::string& file, const std::string& error,
                                     std::string& note) {
  // Fallbacks are asked in the order they were registered and the first non-null node wins. A null
  // result means that none of them covers this file.
  for (auto& f : fallbacks()) {
    json stand = f(file, error, note);
    if (!stand.is_null()) return stand;
  }
  return json();
}
// The pointer stays valid when more templates are defined, because std::map does not move its
// elements on insertion.
const SceneTemplates::Build* SceneTemplates::find(const std::string& name) {
  auto it = templates().find(name);
  return it == templates().end() ? nullptr : &it->second;
}

json SceneTemplates::run(const std::string& name, PieceReader& r, const std::string& contentDir) {
  r.allow({"template"});
  const Build* fn = find(name);
  if (!fn) {
    r.error("unknown template '" + name + "'");
    return json();
  }
  // A throw must not leave this function: it becomes an error on the reader and a null node is
  // returned. Callers therefore have to ask the reader whether the run succeeded before using the
  // result.
  try {
    return (*fn)(r, contentDir);
  } catch (const std::exception& e) {
    r.error("template " + name + " failed: " + e.what());
  } catch (...) {
    r.error("template " + name + " failed");
  }
  return json();
}

// The returned text covers only a value of the wrong overall shape. Faults inside single calls go
// to ctx.error and the loop carries on, so an empty return does not mean that each call was read
// well.
std::string readBoundEvent(BoundEvent& ev, const json& j, LoadContext& ctx) {
  if (!j.is_array()) return "expected an array of calls, got " + std::string(j.type_name());
  ev.calls().clear();
  // Sized once before the loop because the deferred functions below keep pointers to the elements;
  // growing the vector call by call could move them. For the same reason the list must not be
  // resized until the references are resolved. A malformed call leaves a default entry at its
  // index.
  ev.calls().resize(j.size());
  std::string base = ctx.where;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& c = j[i];
    ctx.where = base + "/" + std::to_string(i);
    if (!c.is_object() || !c.contains("target") || !c["target"].is_string() || !c.contains("op") ||
        !c["op"].is_string()) {
      ctx.error("a call needs \"target\" (object path) and \"op\" (operation name)");
      continue;
    }
    for (auto& [k, v] : c.items())
      if (k != "target" && k != "op" && k != "class" && k != "arg")
        ctx.error("unknown key '" + k + "' in a call");
    BoundCall* call = &ev.calls()[i];
    call->op = c["op"].get<std::string>();
    if (c.contains("class")) {
      if (!c["class"].is_string())
        ctx.error("\"class\" must be a string");
      else
        call->className = c["class"].get<std::string>();
    }
    if (c.contains("arg")) {
      const json& a = c["arg"];
      if (a.is_boolean())
        call->arg = Arg::ofBool(a.get<bool>());
      else if (a.is_number_integer())
        call->arg = Arg::ofInt(a.get<int>());
      else if (a.is_number())
        call->arg = Arg::ofFloat(a.get<float>());
      else if (a.is_string())
        call->arg = Arg::ofString(a.get<std::string>());
      else if (a.is_object() && a.contains("color")) {
        Color col;
        auto e = FieldCodec<Color>::read(col, a["color"], ctx);
        if (!e.empty()) ctx.error(e);
        call->arg = Arg::ofColor(col);
      } else if (a.is_object() && (a.contains("object") || a.contains("behaviour"))) {
        // If both keys are present, "behaviour" wins.
        bool beh = a.contains("behaviour");
        const json& p = beh ? a["behaviour"] : a["object"];
        if (!p.is_string()) {
          ctx.error("argument path must be a string");
        } else {
          // The kind is known now, but the object is filled in when the reference is resolved. The
          // empty string returned there means no error.
          call->arg.kind = beh ? Arg::Kind::Behaviour : Arg::Kind::Object;
          ctx.defer(p.get<std::string>(), [call](SceneObject* o) {
            call->arg.object = o;
            return std::string();
          });
        }
      } else {
        ctx.error("unsupported argument");
      }
    }
    std::string op = call->op, cls = call->className;
    // Runs after the whole tree exists, with an object that was found; a path that leads nowhere
    // is reported by the resolving code and does not get here.
    ctx.defer(c["target"].get<std::string>(), [call, op, cls](SceneObject* o) {
      call->target = o;
      // Without a class name, SetActive is accepted for the object itself, so no behaviour has to
      // offer it.
      if (op == "SetActive" && cls.empty()) return std::string();
      // The operation must exist on a class present in the data (checked by class name only: the
      // target's behaviours may be added by later nodes).
      for (auto& b : o->behaviours())
        if ((cls.empty() || b->classInfo().name == cls) && b->classInfo().op(op))
          return std::string();
      return "no behaviour on " + o->path() + " has an operation '" + op + "'";
    });
  }
  ctx.where = base;
  return "";
}

// Bad keys are reported and skipped rather than ending the read, so one load lists all the faults
// of a component. ctx.where is moved to each key in turn, as that is the place an error names, and
// is put back at the end.
void readFields(Behaviour& b, const json& comp, LoadContext& ctx) {
  const ClassInfo& ci = b.classInfo();
  std::string base = ctx.where;
  for (auto& [key, val] : comp.items()) {
    if (key == "type") continue;
    ctx.where = base + "/" + key;
    // Handled before the class's own fields, so a field registered under the name "enabled" would
    // not be reached from JSON.
    if (key == "enabled") {
      if (!val.is_boolean())
        ctx.error("expected true/false");
      else
        b.setEnabled(val.get<bool>());
      continue;
    }
    const FieldInfo* f = ci.field(key);
    if (!f) {
      ctx.error("unknown field '" + key + "' of " + ci.name);
      continue;
    }
    std::string e = f->read(b, val, ctx);
    if (!e.empty()) ctx.error(e);
  }
  ctx.where = base;
}

SceneBuilder::SceneBuilder(std::string sceneName, SceneSource src, std::string contentDir)
    : name_(std::move(sceneName)), src_(std::move(src)), contentDir_(std::move(contentDir)) {
  // A scene without a file is reported under its name in brackets, for example "(Menu)".
  ctx_.file = src_.file.empty() ? "(" + name_ + ")" : src_.file;
}
SceneBuilder::~SceneBuilder() = default;

// Call it after the errors are in ctx_, since it logs and counts what is there. Once failed_ is
// set, buildSome reports done at once and finish returns null.
void SceneBuilder::fail() {
  failed_ = true;
  for (auto& e : ctx_.errors) Log::error(e);
  Log::error("Scene '" + name_ + "' refused: " + std::to_string(ctx_.errors.size()) + " error(s)");
}

bool SceneBuilder::begin() {
  begun_ = true;
  scene_ = std::make_unique<Scene>(name_);
  // A scene built by code leaves the work stack empty, so buildSome is done after this call.
  if (src_.build) {
    src_.build(*scene_);
    return true;
  }
  std::string err;
  if (!readJsonFile(contentDir_ + "/" + src_.file, src_.file, doc_, err)) {
    ctx_.errors.push_back(err);
    return false;
  }
  if (!doc_.is_object() || !doc_.contains("objects") || !doc_["objects"].is_array()) {
    ctx_.errors.push_back(ctx_.file + ": the top level must be {\"objects\": [...]}");
    return false;
  }
  const json& objs = doc_["objects"];
  // Pushed last to first because the stack is popped from its end: with three objects the order
  // pushed is 2, 1, 0, and object 0 is built first. The entries point into doc_, which must stay
  // unchanged while work remains.
  for (size_t i = objs.size(); i-- > 0;)
    work_.push_back({&objs[i], nullptr, "/objects/" + std::to_string(i), ctx_.file});
  total_ = std::max<size_t>(1, objs.size());
  return true;
}

// The budget counts nodes taken from the stack, including those that turn out faulty. An error in
// a node does not stop the build; only a failed begin does.
bool SceneBuilder::buildSome(int maxObjects) {
  if (failed_) return true;
  if (!begun_ && !begin()) {
    fail();
    return true;
  }
  for (int n = 0; n < maxObjects && !work_.empty(); ++n) {
    // Copied and popped before building, because buildObject pushes children onto the same vector
    // and a reference into it could dangle.
    Work w = work_.back();
    work_.pop_back();
    buildObject(w);
  }
  return work_.empty();
}

// The size of the tree is not known ahead, so the value can fall: 3 built and 6 waiting gives
// 3/10, and if the next object brings 10 children it becomes 4/20. It reaches 1 when the stack is
// empty, which is before references are resolved.
float SceneBuilder::fraction() const {
  if (!begun_) return 0;
  return work_.empty() ? 1.0f : std::min(0.99f, float(built_) / float(built_ + work_.size() + 1));
}

// A fault found before the object is created drops the node with its children, which are then not
// checked. Later faults are recorded and the work goes on, so that more of them show up in one
// load.
void SceneBuilder::buildObject(const Work& w) {
  const json* node = w.node;
  std::string where = w.where;
  ctx_.file = w.file;
  ctx_.where = where;
  // Includes and templates turn into plain object nodes first (nesting allowed, bounded).
  for (int depth = 0;
       depth < 16 && node->is_object() && (node->contains("include") || node->contains("template"));
       ++depth) {
    std::string err;
    // Each expansion has its own heap allocation, kept in expanded_, so its address holds when
    // that vector grows. Work entries for its children point into it.
    auto made = std::make_unique<json>();
    if (node->contains("include")) {
      const json& inc = (*node)["include"];
      if (!inc.is_string()) {
        ctx_.error("\"include\" must be a file name");
        return;
      }
      std::string name = inc.get<std::string>();
      // Includes name files of the content folder, never a way out of it.
      bool inside = !name.empty() && name[0] != '/' && name.find('\\') == std::string::npos;
      // Walks the name segment by segment and rejects one that is exactly "..". For "levels/../x"
      // the second segment spans 7 to 9 and fails, while "a..b" is a single segment of length 4
      // and passes.
      for (size_t from = 0; inside && from <= name.size();) {
        size_t to = std::min(name.find('/', from), name.size());
        inside = name.compare(from, to - from, "..") != 0 || to - from != 2;
        from = to + 1;
      }
      if (!inside) {
        ctx_.error("\"include\" must name a file inside the content folder, got '" + name + "'");
        return;
      }
      bool read = readJsonFile(contentDir_ + "/" + name, name, *made, err);
      if (read && !made->is_object()) {
        read = false;
        err = name + ": the file must hold one object node";
      }
      // A file the scene can do without (a level) gives way to its stand-in for what would
      // otherwise refuse the whole scene: references a first build found wrong that its template
      // kept, a "template" that names none, or none at all (it would be built as plain objects).
      json stand;
      std::string note;
      // An earlier build decided that this file gives way whole. If a fallback supplies a node,
      // what was just read is ignored; otherwise the file is used as read.
      if (auto forced = standIn_.find(name); forced != standIn_.end()) {
        stand = SceneTemplates::includeFallback(name, forced->second, note);
        if (!stand.is_null()) {
          read = false;
          err = forced->second;
        }
      }
      if (read && stand.is_null() && made->contains("template")) {
        const json& t = (*made)["template"];
        if (!t.is_string() || !SceneTemplates::find(t.get<std::string>())) {
          std::string why = name + ": /template: unknown template " + t.dump();
          stand = SceneTemplates::includeFallback(name, why, note);
          if (!stand.is_null()) {
            read = false;
            err = why;
          }
        }
      }
      // An included file that is itself an include is left alone here; the next turn of the loop
      // expands it. Without a fallback for the file, its plain object node is used as it is.
      if (read && !made->contains("template") && !made->contains("include")) {
        std::string why = name + ": /: missing required key \"template\"";
        stand = SceneTemplates::includeFallback(name, why, note);
        if (!stand.is_null()) {
          read = false;
          err = why;
        }
      }
      if (!read) {
        if (stand.is_null()) stand = SceneTemplates::includeFallback(name, err, note);
        if (stand.is_null()) {
          ctx_.error(err);
          return;
        }
        setAside_.push_back(err);
        if (!note.empty()) setAside_.push_back(note);
        *made = std::move(stand);
      }
      // What the included file holds is reported against that file.
      ctx_.file = name;
      where = "";
      ctx_.where = where;
    } else {
      const json& t = (*node)["template"];
      if (!t.is_string()) {
        ctx_.error("unknown template " + t.dump());
        return;
      }
      PieceReader r(*node, ctx_.file, where, ctx_.errors);
      r.attachSetAside(&setAside_);
      PieceReader::ReferenceCheck check;
      // Faults that an earlier build found in this file are offered to the template, so it can
      // deal with them itself.
      if (auto f = referenceFaults_.find(ctx_.file); f != referenceFaults_.end())
        check.known = &f->second;
      r.attachReferenceCheck(&check);
      *made = SceneTemplates::run(t.get<std::string>(), r, contentDir_);
      // Only files whose template asked about reference faults are noted;
      // restartForReferenceFaults does not rebuild for the others.
      if (check.asked) checksOwnReferences_.insert(ctx_.file);
      r.finish();
      if (!r.ok()) return;
    }
    // The loop looks at the expansion next, so an included file that holds a template node takes
    // two turns.
    node = made.get();
    expanded_.push_back(std::move(made));
  }
  if (!node->is_object()) {
    ctx_.error("an object node must be a JSON object");
    return;
  }
  for (auto& [k, v] : node->items()) {
    bool known = false;
    for (const char* kk : kObjectKeys) known |= k == kk;
    if (!known) ctx_.error("unknown key '" + k + "' of an object");
  }
  if (!node->contains("name") || !(*node)["name"].is_string()) {
    ctx_.error("an object needs a \"name\" string");
    return;
  }
  std::string name = (*node)["name"].get<std::string>();
  // '/' separates the names in a reference path. The object is still created, so its components
  // and children get checked as well.
  if (name.find('/') != std::string::npos) ctx_.error("object names cannot contain '/'");
  SceneObject* obj = w.parent ? w.parent->createChild(name) : scene_->createRoot(name);
  ++built_;
  // Returns true only if the key was present and read without error. The shared v may hold an
  // older or half-read value otherwise, and the object then keeps the transform it was created
  // with.
  auto readVec = [&](const char* key, Vec3& out) {
    if (!node->contains(key)) return false;
    ctx_.where = where + "/" + key;
    auto e = FieldCodec<Vec3>::read(out, (*node)[key], ctx_);
    if (!e.empty()) ctx_.error(e);
    ctx_.where = where;
    return e.empty();
  };
  Vec3 v;
  if (readVec("position", v)) obj->transform().setLocalPosition(v);
  if (readVec("rotation", v)) obj->transform().setLocalEulerAngles(v);
  if (readVec("scale", v)) obj->transform().setLocalScale(v);
  if (node->contains("tag")) {
    if ((*node)["tag"].is_string())
      obj->setTag((*node)["tag"].get<std::string>());
    else
      ctx_.error("\"tag\" must be a string");
  }
  if (node->contains("active")) {
    if ((*node)["active"].is_boolean())
      obj->setActive((*node)["active"].get<bool>());
    else
      ctx_.error("\"active\" must be true or false");
  }
  if (node->contains("components")) {
    const json& comps = (*node)["components"];
    if (!comps.is_array())
      ctx_.error("\"components\" must be an array");
    else
      for (size_t i = 0; i < comps.size(); ++i) {
        ctx_.where = where + "/components/" + std::to_string(i);
        const json& c = comps[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          ctx_.error("a component needs a \"type\"");
          continue;
        }
        auto b = Registry::create(c["type"].get<std::string>());
        if (!b) {
          // A check of a template's expansion leaves a class this program lacks to the scene
          // (a tool that links only the templates); the game has every class the templates name.
          if (!checking_) ctx_.error("unknown class '" + c["type"].get<std::string>() + "'");
          continue;
        }
        Behaviour* raw = obj->attach(std::move(b));
        // Relative references read from the fields start at this object, so the owner has to be
        // set before readFields runs.
        ctx_.owner = obj;
        readFields(*raw, c, ctx_);
        ctx_.owner = nullptr;
      }
  }
  if (node->contains("children")) {
    const json& ch = (*node)["children"];
    if (!ch.is_array())
      ctx_.error("\"children\" must be an array");
    else
      for (size_t i = ch.size(); i-- > 0;)
        work_.push_back({&ch[i], obj, where + "/children/" + std::to_string(i), ctx_.file});
  }
}

// Usable with or without earlier buildSome calls, as it first builds whatever is left. The
// recursion ends because rebuilds_ allows at most three restarts, four builds in all. On success
// the scene is moved out, so the builder has none left afterwards.
std::unique_ptr<Scene> SceneBuilder::finish() {
  while (!buildSome(1 << 30)) {
  }
  if (failed_) return nullptr;
  if (restartForReferenceFaults()) return finish();
  for (auto& e : setAside_) Log::error(e);
  if (!ctx_.errors.empty()) {
    fail();
    return nullptr;
  }
  return std::move(scene_);
}

// Resolves every reference. One that points nowhere (or at the wrong kind of object) is an error of
// the scene, unless it is written in a file whose template checks its own references (a level):
// then the scene is built again with that file's faults known, so the file alone gives way. True
// if a new build is wanted.
bool SceneBuilder::restartForReferenceFaults() {
  bool again = false;
  std::vector<std::string> sceneErrors;
  for (auto& p : ctx_.pending) {
    SceneObject* target = resolvePath(*scene_, p.owner, p.path);
    // apply does more than check: it stores the target where the reference was read, and returns a
    // text if the target does not fit.
    std::string what = !target ? "dangling reference '" + p.path + "'" : p.apply(target);
    if (what.empty()) continue;
    if (target) what = "'" + p.path + "': " + what;
    std::string line = p.file + ": " + p.where + ": " + what;
    if (!checksOwnReferences_.count(p.file) || rebuilds_ >= 3 || standIn_.count(p.file)) {
      sceneErrors.push_back(line);
      continue;
    }
    ReferenceFaults& faults = referenceFaults_[p.file];
    // For example, a bad path is recorded in the first build and offered to the template in the
    // second. If the same place still holds the same path then, the file is marked and the third
    // build replaces it. A different fault is just added to the record.
    if (faults.count({p.where, p.path}))
      standIn_[p.file] = line;  // its template was told and kept it: the whole file gives way
    else
      faults[{p.where, p.path}] = what;
    again = true;
  }
  // Errors of the scene itself refuse it whatever the levels do; no second build for those.
  if (!again || !ctx_.errors.empty() || !sceneErrors.empty()) {
    ctx_.errors.insert(ctx_.errors.end(), sceneErrors.begin(), sceneErrors.end());
    return false;
  }
  ++rebuilds_;
  scene_.reset();
  expanded_.clear();
  work_.clear();
  ctx_ = LoadContext{};
  ctx_.file = src_.file.empty() ? "(" + name_ + ")" : src_.file;
  setAside_.clear();
  begun_ = false;
  built_ = 0;
  return true;
}

std::unique_ptr<Scene> SceneBuilder::buildAll() { return finish(); }

std::vector<std::string> SceneBuilder::checkTree(const json& node, const std::string& contentDir,
                                                 const ReferenceFaults* known) {
  SceneBuilder b("", SceneSource{}, contentDir);
  b.checking_ = true;
  // There is no source file to open, so the state that begin would set up is made by hand and the
  // node is the only entry. The file name and path start empty, which makes the reported paths
  // relative to the node.
  b.begun_ = true;
  b.scene_ = std::make_unique<Scene>("");
  b.work_.push_back({&node, nullptr, "", ""});
  while (!b.work_.empty()) {
    Work w = b.work_.back();
    b.work_.pop_back();
    b.buildObject(w);
  }
  for (auto& p : b.ctx_.pending) {
    if (!p.path.empty() && p.path[0] == '/') {  // outside the node: only the scene can tell, and may have
      if (!known) continue;
      // The lookup matches on both JSON path and reference path. The scene's faults use paths that
      // restart at an included file's root, so they line up when the node checked is that root.
      auto it = known->find({p.where, p.path});
      if (it != known->end()) b.ctx_.errors.push_back(p.file + ": " + p.where + ": " + it->second);
      continue;
    }
    SceneObject* target = resolvePath(*b.scene_, p.owner, p.path);
    std::string e = target ? p.apply(target) : "dangling reference '" + p.path + "'";
    if (!e.empty()) b.ctx_.errors.push_back(p.file + ": " + p.where + ": " + (target ? "'" + p.path + "': " : "") + e);
  }
  std::vector<std::string> out;
  // With an empty file name a line starts with ": ", which is cut off: ": /children/0: x" becomes
  // "/children/0: x". Lines from a file included inside the node keep its name.
  for (std::string& e : b.ctx_.errors) out.push_back(e.rfind(": ", 0) == 0 ? e.substr(2) : e);
  for (std::string& e : b.setAside_) out.push_back(e);
  return out;
}

std::vector<std::string> validateSceneFile(const std::string& sceneName, const std::string& file,
                                           const std::string& contentDir) {
  SceneBuilder b(sceneName, SceneSource{file, {}}, contentDir);
  // Echo is off during the build because the errors are returned to the caller, and the previous
  // setting is put back afterwards.
  bool echo = Log::echo();
  Log::setEcho(false);
  auto s = b.buildAll();
  Log::setEcho(echo);
  std::vector<std::string> all = b.errors();
  all.insert(all.end(), b.setAside().begin(), b.setAside().end());
  return all;
}

}  // namespace pf
