// The class registry: every behaviour class lists its authored fields and its public operations in
// one describe() function next to its definition, e.g.
//
//   void GameManager::describe(pf::ClassBuilder<GameManager>& c) {
//     c.field("levelTotalTime", &GameManager::levelTotalTime);
//     c.field("Levels", &GameManager::Levels);
//     c.op("Pause", &GameManager::Pause);
//   }
//   PF_REGISTER(GameManager);
//
// A numeric field may carry a range, and any field a check of its value:
//
//   c.field("returnSpeed", &Gate::returnSpeed, pf::Range::atLeast(0));
//   c.field("clip", &Gate::clip, [](const std::string& s) { return s.empty() ? "empty" : ""; });
//
// The scene loader, timed calls by name and bound events only go through this table.
// Field codecs (JSON -> C++ value) live in registry_fields.h, included by the .cpp that describes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/range.h"

namespace pf {

// Argument of an operation called from a bound event, an animation event or by name.
struct Arg {
  enum class Kind { None, Int, Float, Bool, String, Color, Object, Behaviour };
  Kind kind = Kind::None;
  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  pf::Color color;
  Ref<SceneObject> object;
  Ref<pf::Behaviour> behaviour;

  static Arg none() { return {}; }
  static Arg ofInt(int v) {
    Arg a;
    a.kind = Kind::Int;
    a.i = v;
    return a;
  }
  static Arg ofFloat(float v) {
    Arg a;
    a.kind = Kind::Float;
    a.f = v;
    return a;
  }
  static Arg ofBool(bool v) {
    Arg a;
    a.kind = Kind::Bool;
    a.b = v;
    return a;
  }
  static Arg ofString(std::string v) {
    Arg a;
    a.kind = Kind::String;
    a.s = std::move(v);
    return a;
  }
  static Arg ofColor(pf::Color c) {
    Arg a;
    a.kind = Kind::Color;
    a.color = c;
    return a;
  }
  static Arg ofObject(SceneObject* o) {
    Arg a;
    a.kind = Kind::Object;
    a.object = o;
    return a;
  }
  static Arg ofBehaviour(pf::Behaviour* b) {
    Arg a;
    a.kind = Kind::Behaviour;
    a.behaviour = b;
    return a;
  }
};

// Collects references while a scene is built; they are resolved once every object exists.
class LoadContext;

struct FieldInfo {
  std::string name;
  // Reads the JSON value into the field of `self`; returns an error text or "".
  std::function<std::string(Behaviour& self, const nlohmann::json& value, LoadContext& ctx)> read;
};

struct OpInfo {
  std::string name;
  Arg::Kind argKind = Arg::Kind::None;
  std::function<void(Behaviour& self, const Arg& arg)> call;
};

struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Lower runs earlier in the start pass (then hierarchy order). Stores and catalogues go first.
  int startPriority = 0;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

class Registry {
 public:
  static ClassInfo& add(std::string name, std::function<std::unique_ptr<Behaviour>()> create);
  static const ClassInfo* find(std::string_view name);
  static const std::map<std::string, ClassInfo, std::less<>>& all();

  static const ClassInfo* byType(const std::type_info& t);
  static void bindType(const std::type_info& t, const ClassInfo* info);
  // A new behaviour of a registered class, or null.
  static std::unique_ptr<Behaviour> create(std::string_view name);

  template <class T>
  static bool registerClass(const char* name);
  template <class T>
  static const ClassInfo* of();
};

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // A field of T or of one of its bases. Defined in registry_fields.h.
  template <class F, class B>
  requires std::is_base_of_v<B, T> ClassBuilder& field(const char* name, F B::*member);
  // A number that must lie in a range (e.g. Range::atLeast(0) for a speed): a value outside is a
  // load error with the file and path.
  template <class F, class B>
  requires std::is_base_of_v<B, T> && std::is_arithmetic_v<F> ClassBuilder& field(const char* name,
                                                                                  F B::*member,
                                                                                  Range range);
  // Any field with a check of the value read: check returns "" or what is wrong with it.
  template <class F, class B>
  requires std::is_base_of_v<B, T> ClassBuilder& field(
      const char* name, F B::*member,
      std::type_identity_t<std::function<std::string(const F&)>> check);

  ClassBuilder& op(const char* name, void (T::*fn)()) {
    info_.ops.push_back(
        {name, Arg::Kind::None, [fn](Behaviour& b, const Arg&) { (static_cast<T&>(b).*fn)(); }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(int)) {
    info_.ops.push_back({name, Arg::Kind::Int, [fn](Behaviour& b, const Arg& a) {
                           (static_cast<T&>(b).*fn)(a.kind == Arg::Kind::Float ? int(a.f) : a.i);
                         }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(float)) {
    info_.ops.push_back({name, Arg::Kind::Float, [fn](Behaviour& b, const Arg& a) {
                           (static_cast<T&>(b).*fn)(a.kind == Arg::Kind::Int ? float(a.i) : a.f);
                         }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(bool)) {
    info_.ops.push_back({name, Arg::Kind::Bool,
                         [fn](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*fn)(a.b); }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(const std::string&)) {
    info_.ops.push_back({name, Arg::Kind::String,
                         [fn](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*fn)(a.s); }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(pf::Color)) {
    info_.ops.push_back({name, Arg::Kind::Color,
                         [fn](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*fn)(a.color); }});
    return *this;
  }
  ClassBuilder& op(const char* name, void (T::*fn)(SceneObject*)) {
    info_.ops.push_back({name, Arg::Kind::Object, [fn](Behaviour& b, const Arg& a) {
                           (static_cast<T&>(b).*fn)(a.object.get());
                         }});
    return *this;
  }
  // An operation taking a behaviour of type U (authored as a reference to an object carrying one).
  template <class U>
  requires std::is_base_of_v<Behaviour, U> ClassBuilder& op(const char* name, void (T::*fn)(U*)) {
    info_.ops.push_back({name, Arg::Kind::Behaviour, [fn](Behaviour& b, const Arg& a) {
                           U* u = a.behaviour ? dynamic_cast<U*>(a.behaviour.get()) : nullptr;
                           if (!u && a.object) u = a.object->template get<U>();
                           (static_cast<T&>(b).*fn)(u);
                         }});
    return *this;
  }
  // The field described last refuses authored numbers below lo: a load error naming the field,
  // as for a wrong type. Defined in registry_fields.h.
  ClassBuilder& atLeast(double lo);
  ClassBuilder& startPriority(int p) {
    info_.startPriority = p;
    return *this;
  }
  ClassInfo& info() { return info_; }

 private:
  ClassInfo& info_;
};

template <class T>
bool Registry::registerClass(const char* name) {
  ClassInfo& info = add(name, [] {
    auto b = std::make_unique<T>();
    return std::unique_ptr<Behaviour>(std::move(b));
  });
  bindType(typeid(T), &info);
  ClassBuilder<T> builder(info);
  T::describe(builder);
  return true;
}

template <class T>
const ClassInfo* Registry::of() {
  return byType(typeid(T));
}

}  // namespace pf

// Registers class T under its own name (PF_REGISTER_NAMED for another one). Put it in T's .cpp.
#define PF_REGISTER_CAT2(a, b) a##b
#define PF_REGISTER_CAT(a, b) PF_REGISTER_CAT2(a, b)
#define PF_REGISTER_NAMED(T, NAME)                                           \
  namespace {                                                                \
  [[maybe_unused]] const bool PF_REGISTER_CAT(pf_registered_, __COUNTER__) = \
      ::pf::Registry::registerClass<T>(NAME);                                \
  }
#define PF_REGISTER(T) PF_REGISTER_NAMED(T, #T)
