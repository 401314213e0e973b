// Field codecs: how an authored JSON value becomes a C++ field. Include this in the .cpp that holds
// a class's describe(). Supported: bool, int, float, double, std::string, Vec2, Vec3, Color, Quat
// (Euler degrees), enums (by number or by name with enumField), Ref<SceneObject>, Ref<Behaviour
// subclass>, BoundEvent, std::vector of any of these, and plain records with a describeRecord().
#pragma once

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "platform/engine/events.h"
#include "platform/engine/load_context.h"
#include "platform/engine/registry.h"

namespace pf {

// Turns authored JSON into C++ field values. ClassBuilder stores one closure per field, which
// hands the value to the codec chosen at compile time by the member's type. Codecs for vectors,
// records and shared records call the codec of what they hold, so nested JSON is read recursively.
// A codec returns "" or an error text, while a record reports its members' errors through the
// LoadContext and carries on. Nested reads share ctx.where, so a codec that extends it restores it
// before returning. References are filled in later by address, so the memory read into must stay
// put until then.
template <class T, class = void>
struct FieldCodec;

namespace detail {
inline std::string typeName(const nlohmann::json& j) { return j.type_name(); }
// Stores numbers as it goes, so a failure at the third leaves the first two already written.
// Callers therefore pass a local array and copy it to the field only when the returned text is
// empty. out needs room for maxN floats; entries beyond the authored length keep what the caller
// put there.
inline std::string readFloats(const nlohmann::json& j, float* out, size_t minN, size_t maxN) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN)
    return "expected an array of " + std::to_string(minN) +
           (minN == maxN ? "" : "-" + std::to_string(maxN)) + " numbers, got " + typeName(j);
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return "expected numbers in the array";
    double d = j[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return "expected finite numbers in the array";
    // Positions, rotations, scales and sizes alike: nothing in a scene lies or reaches further.
    if (std::fabs(d) > kWorldExtent)
      return "a number of the array is out of range: must be -" +
             std::to_string(int(kWorldExtent)) + ".." + std::to_string(int(kWorldExtent));
    out[i] = float(d);
  }
  return "";
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static std::string read(bool& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_boolean()) return "expected true/false, got " + detail::typeName(j);
    v = j.get<bool>();
    return "";
  }
};
template <>
struct FieldCodec<int> {
  static std::string read(int& v, const nlohmann::json& j, LoadContext&) {
    // This goes by how the number is written: 3 passes, while 3.0 is parsed as a floating-point
    // value and refused.
    if (!j.is_number_integer()) return "expected a whole number, got " + detail::typeName(j);
    auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) return "whole number out of range";
    v = int(x);
    return "";
  }
};
template <>
struct FieldCodec<float> {
  static std::string read(float& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number()) return "expected a number, got " + detail::typeName(j);
    double d = j.get<double>();
    // Tested before narrowing, because converting a double beyond the range of float is undefined
    // behaviour. The largest float is about 3.4e38, so the limit sits just under it.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return "expected a finite number";
    v = float(d);
    return "";
  }
};
template <>
struct FieldCodec<double> {
  static std::string read(double& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number()) return "expected a number, got " + detail::typeName(j);
    v = j.get<double>();
    return "";
  }
};
template <>
struct FieldCodec<std::string> {
  static std::string read(std::string& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_string()) return "expected a string, got " + detail::typeName(j);
    v = j.get<std::string>();
    return "";
  }
};
template <>
struct FieldCodec<Vec2> {
  static std::string read(Vec2& v, const nlohmann::json& j, LoadContext&) {
    float f[2];
    auto e = detail::readFloats(j, f, 2, 2);
    if (e.empty()) v = {f[0], f[1]};
    return e;
  }
};
template <>
struct FieldCodec<Vec3> {
  static std::string read(Vec3& v, const nlohmann::json& j, LoadContext&) {
    float f[3];
    auto e = detail::readFloats(j, f, 3, 3);
    if (e.empty()) v = {f[0], f[1], f[2]};
    return e;
  }
};
template <>
struct FieldCodec<Quat> {
  static std::string read(Quat& v, const nlohmann::json& j, LoadContext&) {
    float f[3];
    auto e = detail::readFloats(j, f, 3, 3);
    // Exactly three angles are accepted, so a quaternion authored as four numbers is an error
    // instead of being misread as angles.
    if (e.empty()) v = Quat::euler(f[0], f[1], f[2]);
    return e;
  }
};
// Colours: [r, g, b(, a)] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static std::string read(Color& v, const nlohmann::json& j, LoadContext&) {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      bool hex = true;
      // Starts after the '#'. The cast matters because isxdigit is undefined for negative values,
      // which bytes of non-ASCII text can be where char is signed. An empty string skips the loop
      // and is refused by the length test, before s[0] is looked at.
      for (size_t i = 1; i < s.size(); ++i)
        hex &= std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
      if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || !hex)
        return "'" + s + "' is not a colour: expected \"#rrggbb\" or \"#rrggbbaa\"";
      // strtoul stops quietly at the first character it can't use, so it relies on the digit check
      // above.
      unsigned long x = std::strtoul(s.c_str() + 1, nullptr, 16);
      // Brings both forms to rrggbbaa with full alpha as the default: "#ff8000" becomes
      // 0xff8000ff, which unpacks to 255, 128, 0, 255.
      if (s.size() == 7) x = (x << 8) | 0xff;
      v = Color::rgb255(int((x >> 24) & 255), int((x >> 16) & 255), int((x >> 8) & 255),
                        int(x & 255));
      return "";
    }
    // Prefilled with ones so that a three-number colour gets an alpha of 1.
    float f[4] = {1, 1, 1, 1};
    auto e = detail::readFloats(j, f, 3, 4);
    if (e.empty()) v = {f[0], f[1], f[2], f[3]};
    return e;
  }
};
template <>
struct FieldCodec<Ref<SceneObject>> {
  static std::string read(Ref<SceneObject>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return "";
    }
    if (!j.is_string()) return "expected an object path, got " + detail::typeName(j);
    // The deferred function keeps this address, not the Ref itself, so the field must neither move
    // nor be destroyed before references are resolved.
    Ref<SceneObject>* slot = &v;
    ctx.defer(j.get<std::string>(), [slot](SceneObject* o) {
      *slot = o;
      return std::string();
    });
    return "";
  }
};
template <class U>
struct FieldCodec<Ref<U>, std::enable_if_t<std::is_base_of_v<Behaviour, U>>> {
  static std::string read(Ref<U>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return "";
    }
    if (!j.is_string()) return "expected an object path, got " + detail::typeName(j);
    Ref<U>* slot = &v;
    ctx.defer(j.get<std::string>(), [slot](SceneObject* o) {
      // The behaviour can be looked up only once the path has led to an object, so a missing one
      // is reported through this function's return value and not by read(). The object is
      // dereferenced untested, so it must not be null here.
      U* u = o->get<U>();
      if (!u) return std::string("the object has no ") + typeid(U).name() + " behaviour";
      *slot = u;
      return std::string();
    });
    return "";
  }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string read(E& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_number_integer())
      return "expected a whole number for an enumeration, got " + detail::typeName(j);
    v = E(j.get<int>());
    return "";
  }
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string read(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) return "expected an array, got " + detail::typeName(j);
    // Drops elements set by the class's defaults, so resize() builds every element afresh.
    v.clear();
    v.resize(j.size());  // sized once: deferred references point into it
    std::string base = ctx.where;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.where = base + "/" + std::to_string(i);
      auto e = FieldCodec<T>::read(v[i], j[i], ctx);
      // The first failing element ends the read; those after it stay default-constructed. Nested
      // vectors chain their prefixes, as in "[1]: [0]: expected a string, got number".
      if (!e.empty()) {
        ctx.where = base;
        return "[" + std::to_string(i) + "]: " + e;
      }
    }
    ctx.where = base;
    return "";
  }
};

// Bound events: [{"target": "/path", "op": "Name", "class": "Optional", "arg": value}]. An argument
// is a number, a bool, a string, {"object": "/path"}, {"behaviour": "/path"} or {"color":
// [r,g,b,a]}.
std::string readBoundEvent(BoundEvent& ev, const nlohmann::json& j, LoadContext& ctx);
template <>
struct FieldCodec<BoundEvent> {
  static std::string read(BoundEvent& v, const nlohmann::json& j, LoadContext& ctx) {
    return readBoundEvent(v, j, ctx);
  }
};

// Plain records: a struct with `static void describeRecord(pf::RecordBuilder<R>&)`.
template <class R>
class RecordBuilder {
 public:
  template <class F>
  RecordBuilder& field(const char* name, F R::*m) {
    // The template parameter F, the member's type, hides the struct F below within this function.
    fields.push_back({name, [m](R& r, const nlohmann::json& j, LoadContext& ctx) {
                        return FieldCodec<F>::read(r.*m, j, ctx);
                      }});
    return *this;
  }
  struct F {
    std::string name;
    std::function<std::string(R&, const nlohmann::json&, LoadContext&)> read;
  };
  std::vector<F> fields;
};

// Selects the record codec for types whose describeRecord accepts a RecordBuilder of that same
// type.
template <class R>
concept AuthoredRecord = requires(RecordBuilder<R>& b) {
  R::describeRecord(b);
};

template <AuthoredRecord R>
struct FieldCodec<R> {
  static std::string read(R& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) return "expected an object, got " + detail::typeName(j);
    // Built on the first read of R and shared by later ones, so describeRecord must not depend on
    // the scene being loaded.
    static RecordBuilder<R> builder = [] {
      RecordBuilder<R> b;
      R::describeRecord(b);
      return b;
    }();
    std::string base = ctx.where;
    // Goes through the authored keys, not the described fields, so a field absent from the JSON
    // keeps its current value and is not reported.
    for (auto& [key, val] : j.items()) {
      const typename RecordBuilder<R>::F* f = nullptr;
      // The scan continues after a match, so of two fields described under one name the later one
      // is used.
      for (auto& x : builder.fields)
        if (x.name == key) f = &x;
      ctx.where = base + "/" + key;
      if (!f) {
        ctx.error("unknown field '" + key + "'");
        continue;
      }
      auto e = f->read(v, val, ctx);
      // Reported here, while ctx.where still names the member. The codec then returns "" so that
      // the caller doesn't report it again and, in a vector of records, goes on to the next
      // element.
      if (!e.empty()) ctx.error(e);
    }
    ctx.where = base;
    return "";
  }
};
template <AuthoredRecord R>
struct FieldCodec<std::shared_ptr<R>> {
  static std::string read(std::shared_ptr<R>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return "";
    }
    // A new record is made for each read, so fields missing from the JSON take R's defaults, not
    // values from the record held before. It is on the heap before its members are read, which
    // gives deferred references a lasting address.
    v = std::make_shared<R>();
    return FieldCodec<R>::read(*v, j, ctx);
  }
};

template <class T>
template <class F, class B>
requires std::is_base_of_v<B, T> ClassBuilder<T>
&ClassBuilder<T>::field(const char* name, F B::*member) {
  // The cast goes through T because B may be a base of T unrelated to Behaviour. It is unchecked,
  // so the closure must only be given a behaviour that really is a T.
  info_.fields.push_back({name, [member](Behaviour& b, const nlohmann::json& j, LoadContext& ctx) {
                            return FieldCodec<F>::read(static_cast<B&>(static_cast<T&>(b)).*member,
                                                       j, ctx);
                          }});
  return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::atLeast(double lo) {
  // Needs a field described beforehand, since back() on an empty list is undefined.
  FieldInfo& f = info_.fields.back();
  // Wraps the existing reader, so earlier range or value checks still run after this one, and
  // repeated calls add up.
  f.read = [lo, inner = std::move(f.read)](Behaviour& b, const nlohmann::json& j,
                                           LoadContext& ctx) -> std::string {
    // Tested before the inner reader, so a refused number leaves the field untouched: with lo 0,
    // -1 gives "must be at least 0, got -1". Values that aren't numbers pass through for the codec
    // to judge.
    if (j.is_number() && j.get<double>() < lo) {
      char text[64];
      std::snprintf(text, sizeof text, "must be at least %g, got %s", lo, j.dump().c_str());
      return text;
    }
    return inner(b, j, ctx);
  };
  return *this;
}

template <class T>
template <class F, class B>
requires std::is_base_of_v<B, T> && std::is_arithmetic_v<F> ClassBuilder<T>
&ClassBuilder<T>::field(const char* name, F B::*member, Range range) {
  info_.fields.push_back(
      {name, [member, range](Behaviour& b, const nlohmann::json& j, LoadContext& ctx) {
         // Read into a local first, so a value outside the range leaves the member at its default.
         // With Range::between(1, 999), 0 returns "0 is out of range: must be 1..999".
         F v{};
         auto e = FieldCodec<F>::read(v, j, ctx);
         if (!e.empty()) return e;
         if (auto r = range.check(double(v)); !r.empty()) return r;
         static_cast<B&>(static_cast<T&>(b)).*member = v;
         return std::string();
       }});
  return *this;
}

template <class T>
template <class F, class B>
requires std::is_base_of_v<B, T> ClassBuilder<T>
&ClassBuilder<T>::field(const char* name, F B::*member,
                        std::type_identity_t<std::function<std::string(const F&)>> check) {
  info_.fields.push_back(
      {name, [member, check](Behaviour& b, const nlohmann::json& j, LoadContext& ctx) {
         // Unlike the range overload, this reads straight into the member, because a reference's
         // deferred function needs the final address. The check runs after the value is stored, so
         // a refused value remains in the field.
         F& slot = static_cast<B&>(static_cast<T&>(b)).*member;
         auto e = FieldCodec<F>::read(slot, j, ctx);
         if (!e.empty()) return e;
         return check(slot);
       }});
  return *this;
}

}  // namespace pf
