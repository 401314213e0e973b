// PieceReader: how templates (levels, level pieces, vehicles, catalogues) read their authored JSON.
// It never throws: a missing required key, a value of the wrong type, a number out of its range or
// a key nobody asked for becomes one error line "file: /json/path: what", and the read returns the
// default so the template can carry on and report everything wrong in one go.
//
//   pf::PieceReader r(node, "levels/level03.json", "/pieces/12", errors);
//   r.require({"from", "to"});
//   pf::Vec3 from = r.vec3("from", {});
//   float height = r.number("height", 1.4f, pf::Range::above(0));
//   std::string color = r.color("color", "#b8b2a6");
//   std::string model = r.oneOf("model", "car", {"car", "van", "bus"});
//   pf::PieceReader ground = r.object("ground");           // nested object, "/pieces/12/ground"
//   r.list("tasks", [](pf::PieceReader& item, size_t i) { ... }, 0, 100);   // array of objects
//   r.allow({"name", "kind"});   // keys read elsewhere (or ignored on purpose)
//   if (!r.ok()) return {};      // finish() (also run by the destructor) reports unknown keys
//
// Every key that is read is allowed; others must be named with allow(), so a typo such as
// "heigth" is reported with its file and path. Numbers must be finite (a JSON 1e999 is refused).
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/load_context.h"
#include "platform/engine/range.h"
#include "platform/misc/math.h"

namespace pf {

class PieceReader {
 public:
  // errors receives the error lines and must outlive the reader; node too.
  PieceReader(const nlohmann::json& node, std::string file, std::string path,
              std::vector<std::string>& errors);
  PieceReader(PieceReader&& o) noexcept;
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;
  ~PieceReader();

  PieceReader& allow(std::initializer_list<std::string_view> keys);
  // Each key listed must be present; a missing one is an error.
  PieceReader& require(std::initializer_list<std::string_view> keys);
  bool has(std::string_view key) const;

  float number(std::string_view key, float def, Range r = {});
  int integer(std::string_view key, int def, Range r = {});
  bool flag(std::string_view key, bool def);
  std::string string(std::string_view key, std::string def);
  // A string that must be one of the choices.
  std::string oneOf(std::string_view key, std::string def,
                    std::initializer_list<std::string_view> choices);
  // [x, y] / [x, y, z]; each component must lie in `each`.
  Vec2 vec2(std::string_view key, Vec2 def, Range each = Range::world());
  Vec3 vec3(std::string_view key, Vec3 def, Range each = Range::world());
  // "#rrggbb" or "#rrggbbaa" (hex digits only), returned as written.
  std::string color(std::string_view key, std::string def);
  std::vector<Vec3> vec3List(std::string_view key, size_t minItems, size_t maxItems,
                             Range each = Range::world());
  std::vector<std::string> stringList(std::string_view key, size_t minItems, size_t maxItems);
  // A nested object (a reader over {} when the key is missing).
  PieceReader object(std::string_view key);
  // An array of objects: each(PieceReader& item, size_t index). Returns the number of items.
  template <class F>
  size_t list(std::string_view key, F&& each, size_t minItems, size_t maxItems);
  // The value as authored (null when missing), for values passed on unchecked.
  const nlohmann::json& raw(std::string_view key);

  // An error at this node, or at one of its keys.
  void error(std::string_view what);
  void error(std::string_view key, std::string_view what);
  // An error deeper down, at a JSON path below this node ("/pieces/8"; "" for the node itself).
  void errorAtPath(std::string_view subPath, std::string_view what);
  // True while no error has been recorded since this reader was made (its children included).
  bool ok() const { return errors_->size() == errorsAtStart_; }
  // The errors recorded since this reader was made, taken out of the error list.
  std::vector<std::string> takeErrors();
  // Reports unknown keys (once).
  void finish();
  size_t errorCount() const { return errors_->size() - errorsAtStart_; }
  // For a part its scene can do without (a level of the play scene): the errors recorded since this
  // reader was made move to the set-aside list the loader attached, which logs them without
  // refusing the scene, followed by `note` (a line saying what gave way). Returns them; without
  // such a list they stay errors (and the note is logged now).
  std::vector<std::string> setAside(std::string_view note = {});
  void attachSetAside(std::vector<std::string>* list) { setAside_ = list; }
  // For a template that checks its own expansion (a level): what the scene found wrong with this
  // file's references to objects outside it (null before any is known). Asking says the template
  // reports them itself, so a wrong one is the file's fault rather than the scene's.
  struct ReferenceCheck {
    const ReferenceFaults* known = nullptr;
    bool asked = false;
  };
  void attachReferenceCheck(ReferenceCheck* check) { referenceCheck_ = check; }
  const ReferenceFaults* referenceFaults() {
    if (!referenceCheck_) return nullptr;
    referenceCheck_->asked = true;
    return referenceCheck_->known;
  }

  const nlohmann::json& node() const { return *node_; }
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  std::vector<std::string>& errors() { return *errors_; }
  std::string pathOf(std::string_view key) const;

 private:
  const nlohmann::json* find(std::string_view key);
  const nlohmann::json* arrayAt(std::string_view key, size_t minItems, size_t maxItems);
  void mark(std::string_view key);

  const nlohmann::json* node_;
  std::string file_, path_;
  std::vector<std::string>* errors_;
  std::vector<std::string>* setAside_ = nullptr;
  ReferenceCheck* referenceCheck_ = nullptr;
  size_t errorsAtStart_;
  std::vector<std::string> known_;
  bool finished_ = false;
  bool notObject_ = false;  // the node was not an object (reported once)
};

template <class F>
size_t PieceReader::list(std::string_view key, F&& each, size_t minItems, size_t maxItems) {
  const nlohmann::json* a = arrayAt(key, minItems, maxItems);
  if (!a) return 0;
  std::string base = pathOf(key);
  for (size_t i = 0; i < a->size(); ++i) {
    PieceReader item((*a)[i], file_, base + "/" + std::to_string(i), *errors_);
    item.setAside_ = setAside_;
    item.referenceCheck_ = referenceCheck_;
    if (!(*a)[i].is_object()) continue;  // the item's reader has said so
    each(item, i);
  }
  return a->size();
}

// Parses JSON text without throwing; nesting deeper than maxDepth is refused. On failure returns
// false with a one-line error naming `name`.
bool parseJson(const std::string& text, const std::string& name, nlohmann::json& out,
               std::string& error, int maxDepth = 64);
bool readJsonFile(const std::string& path, const std::string& name, nlohmann::json& out,
                  std::string& error);

}  // namespace pf
