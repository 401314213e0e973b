#include "platform/engine/piece_reader.h"

#include "platform/misc/log.h"
#include "platform/store/file_read.h"

#include <algorithm>
#include <cmath>

namespace pf {

using nlohmann::json;

namespace {
// Static, because a reader keeps a pointer to its node long after the constructor or object() has
// returned.
const json& emptyObject() {
  static const json e = json::object();
  return e;
}
const json& nullValue() {
  static const json n;
  return n;
}
std::string typeOf(const json& j) { return j.type_name(); }

// JSON pointer escaping of one key.
std::string escapeKey(std::string_view k) {
  // Building a new string in one pass keeps the "~" of an escape from being escaped again: "a/b~c"
  // becomes "a~1b~0c".
  std::string s;
  for (char c : k) {
    if (c == '~')
      s += "~0";
    else if (c == '/')
      s += "~1";
    else
      s += c;
  }
  return s;
}

// The cast matters because isxdigit is undefined for negative values, which a plain char can hold
// for non-ASCII bytes.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
}  // namespace

PieceReader::PieceReader(const json& node, std::string file, std::string path,
                         std::vector<std::string>& errors)
    : node_(&node),
      file_(std::move(file)),
      path_(std::move(path)),
      errors_(&errors),
      errorsAtStart_(errors.size()) {
  // The error is added after errorsAtStart_ was taken, so it counts as this reader's own.
  // Switching to the empty object lets later lookups simply find nothing.
  if (!node.is_object()) {
    error("expected an object, got " + typeOf(node));
    node_ = &emptyObject();
    notObject_ = true;
  }
}

PieceReader::PieceReader(PieceReader&& o) noexcept
    : node_(o.node_),
      file_(std::move(o.file_)),
      path_(std::move(o.path_)),
      errors_(o.errors_),
      setAside_(o.setAside_),
      referenceCheck_(o.referenceCheck_),
      errorsAtStart_(o.errorsAtStart_),
      known_(std::move(o.known_)),
      finished_(o.finished_),
      notObject_(o.notObject_) {
  o.finished_ = true;
}

// Unknown keys may be reported only here, so a child reader should be gone before its parent's
// errors are collected.
PieceReader::~PieceReader() { finish(); }

std::string PieceReader::pathOf(std::string_view key) const { return path_ + "/" + escapeKey(key); }

void PieceReader::mark(std::string_view key) {
  if (std::find(known_.begin(), known_.end(), key) == known_.end()) known_.emplace_back(key);
}

PieceReader& PieceReader::allow(std::initializer_list<std::string_view> keys) {
  for (auto k : keys) mark(k);
  return *this;
}

PieceReader& PieceReader::require(std::initializer_list<std::string_view> keys) {
  for (auto k : keys) {
    mark(k);
    // A value that is no object at all has said so once; its keys are not missing one by one.
    if (!node_->contains(k) && !notObject_)
      error("missing required key \"" + std::string(k) + "\"");
  }
  return *this;
}

// Does not mark the key: one that is only tested here still ends up reported as unknown.
bool PieceReader::has(std::string_view key) const { return node_->contains(key); }

// Null means the key is absent. An explicit JSON null is present, so the typed getters report it
// as a wrong type instead of quietly using the default.
const json* PieceReader::find(std::string_view key) {
  mark(key);
  auto it = node_->find(key);
  return it == node_->end() ? nullptr : &*it;
}

void PieceReader::error(std::string_view what) {
  errors_->push_back(file_ + ": " + (path_.empty() ? "/" : path_) + ": " + std::string(what));
}
void PieceReader::error(std::string_view key, std::string_view what) {
  errors_->push_back(file_ + ": " + pathOf(key) + ": " + std::string(what));
}

void PieceReader::errorAtPath(std::string_view subPath, std::string_view what) {
  std::string at = path_ + std::string(subPath);
  errors_->push_back(file_ + ": " + (at.empty() ? "/" : at) + ": " + std::string(what));
}

float PieceReader::number(std::string_view key, float def, Range r) {
  const json* j = find(key);
  if (!j) return def;
  if (!j->is_number()) {
    error(key, "expected a number, got " + typeOf(*j));
    return def;
  }
  double v = j->get<double>();
  // The limit sits just below the largest float, about 3.4e38, so the narrowing at the end cannot
  // overflow.
  if (!std::isfinite(v) || std::fabs(v) > 3.0e38) {
    error(key, "expected a finite number");
    return def;
  }
  if (auto e = r.check(v); !e.empty()) {
    error(key, e);
    return def;
  }
  return float(v);
}

int PieceReader::integer(std::string_view key, int def, Range r) {
  const json* j = find(key);
  if (!j) return def;
  // Goes by how the number is written: 3 passes, while 3.0 is stored as floating point and is
  // refused.
  if (!j->is_number_integer()) {
    error(key, "expected a whole number, got " + typeOf(*j));
    return def;
  }
  // Unsigned values are read as such because one above the int64 maximum would turn negative; as a
  // double it stays large and fails the int limits below.
  double v = j->is_number_unsigned() ? double(j->get<uint64_t>()) : double(j->get<int64_t>());
  if (auto e = r.check(v); !e.empty()) {
    error(key, e);
    return def;
  }
  if (v < -2147483648.0 || v > 2147483647.0) {
    error(key, "whole number out of range");
    return def;
  }
  return int(j->get<int64_t>());
}

bool PieceReader::flag(std::string_view key, bool def) {
  const json* j = find(key);
  if (!j) return def;
  if (!j->is_boolean()) {
    error(key, "expected true/false, got " + typeOf(*j));
    return def;
  }
  return j->get<bool>();
}

std::string PieceReader::string(std::string_view key, std::string def) {
  const json* j = find(key);
  if (!j) return def;
  if (!j->is_string()) {
    error(key, "expected a string, got " + typeOf(*j));
    return def;
  }
  return j->get<std::string>();
}

std::string PieceReader::oneOf(std::string_view key, std::string def,
                               std::initializer_list<std::string_view> choices) {
  const json* j = find(key);
  if (!j) return def;
  std::string list;
  for (auto c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
  if (!j->is_string()) {
    error(key, "expected one of " + list + ", got " + typeOf(*j));
    return def;
  }
  std::string s = j->get<std::string>();
  for (auto c : choices)
    if (s == c) return s;
  error(key, "unknown value '" + s + "': expected one of " + list);
  return def;
}

namespace {
// Reads n numbers from an array of exactly n; "" or an error text.
std::string readFloats(const json& j, float* out, size_t n, const Range& each) {
  // On failure out may be partly filled, so callers use it only when the returned text is empty.
  if (!j.is_array() || j.size() != n)
    return "expected an array of " + std::to_string(n) + " numbers, got " +
           (j.is_array() ? "an array of " + std::to_string(j.size()) : typeOf(j));
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return "[" + std::to_string(i) + "]: expected a number";
    double v = j[i].get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38)
      return "[" + std::to_string(i) + "]: expected a finite number";
    if (auto e = each.check(v); !e.empty()) return "[" + std::to_string(i) + "]: " + e;
    out[i] = float(v);
  }
  return "";
}
}  // namespace

Vec2 PieceReader::vec2(std::string_view key, Vec2 def, Range each) {
  const json* j = find(key);
  if (!j) return def;
  float f[2];
  if (auto e = readFloats(*j, f, 2, each); !e.empty()) {
    error(key, e);
    return def;
  }
  return {f[0], f[1]};
}

Vec3 PieceReader::vec3(std::string_view key, Vec3 def, Range each) {
  const json* j = find(key);
  if (!j) return def;
  float f[3];
  if (auto e = readFloats(*j, f, 3, each); !e.empty()) {
    error(key, e);
    return def;
  }
  return {f[0], f[1], f[2]};
}

std::string PieceReader::color(std::string_view key, std::string def) {
  const json* j = find(key);
  if (!j) return def;
  if (!j->is_string()) {
    error(key, "expected a colour \"#rrggbb\", got " + typeOf(*j));
    return def;
  }
  std::string s = j->get<std::string>();
  // Seven characters are "#" plus six hex digits, nine add two for alpha. The length test comes
  // first, so s[0] exists.
  bool good =
      (s.size() == 7 || s.size() == 9) && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), isHex);
  if (!good) {
    error(key, "'" + s + "' is not a colour: expected \"#rrggbb\" or \"#rrggbbaa\"");
    return def;
  }
  return s;
}

// Null covers both an optional array that is absent and one already reported. Both limits are
// inclusive, and an array outside them is refused whole, not trimmed.
const json* PieceReader::arrayAt(std::string_view key, size_t minItems, size_t maxItems) {
  const json* j = find(key);
  if (!j) {
    if (minItems > 0) error(key, "missing (needs at least " + std::to_string(minItems) + ")");
    return nullptr;
  }
  if (!j->is_array()) {
    error(key, "expected an array, got " + typeOf(*j));
    return nullptr;
  }
  if (j->size() < minItems) {
    error(key, "needs at least " + std::to_string(minItems) + " item(s), got " +
                   std::to_string(j->size()));
    return nullptr;
  }
  if (j->size() > maxItems) {
    error(key, "too many items: " + std::to_string(j->size()) + " (at most " +
                   std::to_string(maxItems) + ")");
    return nullptr;
  }
  return j;
}

std::vector<Vec3> PieceReader::vec3List(std::string_view key, size_t minItems, size_t maxItems,
                                        Range each) {
  std::vector<Vec3> out;
  const json* a = arrayAt(key, minItems, maxItems);
  if (!a) return out;
  out.reserve(a->size());
  for (size_t i = 0; i < a->size(); ++i) {
    float f[3];
    // A bad entry is skipped but reported under its original index. The result can therefore be
    // shorter than minItems, and later entries move up.
    if (auto e = readFloats((*a)[i], f, 3, each); !e.empty()) {
      errors_->push_back(file_ + ": " + pathOf(key) + "/" + std::to_string(i) + ": " + e);
      continue;
    }
    out.push_back({f[0], f[1], f[2]});
  }
  return out;
}

std::vector<std::string> PieceReader::stringList(std::string_view key, size_t minItems,
                                                 size_t maxItems) {
  std::vector<std::string> out;
  const json* a = arrayAt(key, minItems, maxItems);
  if (!a) return out;
  for (size_t i = 0; i < a->size(); ++i) {
    if (!(*a)[i].is_string()) {
      errors_->push_back(file_ + ": " + pathOf(key) + "/" + std::to_string(i) +
                         ": expected a string, got " + typeOf((*a)[i]));
      continue;
    }
    out.push_back((*a)[i].get<std::string>());
  }
  return out;
}

PieceReader PieceReader::object(std::string_view key) {
  const json* j = find(key);
  PieceReader r(j ? *j : emptyObject(), file_, pathOf(key), *errors_);
  r.setAside_ = setAside_;
  r.referenceCheck_ = referenceCheck_;
  return r;
}

// An absent key and an explicit null look the same to the caller.
const json& PieceReader::raw(std::string_view key) {
  const json* j = find(key);
  return j ? *j : nullValue();
}

// Finishes first so unknown keys are included. If the list held 2 entries at construction and
// holds 5 now, the last 3 are returned and the first 2 stay, so errors from child readers go
// along.
std::vector<std::string> PieceReader::takeErrors() {
  finish();
  std::vector<std::string> mine(errors_->begin() + long(errorsAtStart_), errors_->end());
  errors_->resize(errorsAtStart_);
  return mine;
}

std::vector<std::string> PieceReader::setAside(std::string_view note) {
  if (!setAside_) {
    finish();
    if (!note.empty()) Log::error(note);
    return {std::next(errors_->begin(), long(errorsAtStart_)), errors_->end()};
  }
  auto mine = takeErrors();
  setAside_->insert(setAside_->end(), mine.begin(), mine.end());
  if (!note.empty()) setAside_->emplace_back(note);
  return mine;
}

void PieceReader::finish() {
  if (finished_) return;
  finished_ = true;
  for (auto it = node_->begin(); it != node_->end(); ++it)
    if (std::find(known_.begin(), known_.end(), it.key()) == known_.end())
      error(it.key(), "unknown key '" + it.key() + "'");
}

bool parseJson(const std::string& text, const std::string& name, json& out, std::string& error,
               int maxDepth) {
  if (parseJsonText(text, out, error, true, maxDepth)) return true;
  error = name + ": " + error;
  return false;
}

// The path is used for reading, the name for parse messages. If the read fails, out is left
// untouched.
bool readJsonFile(const std::string& path, const std::string& name, json& out, std::string& error) {
  std::string text;
  if (FileRead r = readFileBounded(path, kContentMaxBytes, text); !r.ok()) {
    error = r.error;
    return false;
  }
  return parseJson(text, name, out, error);
}

}  // namespace pf
