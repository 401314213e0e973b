// The sensible span of an authored number: used by template readers and by the class registry's
// fields, so a value out of its sense (a negative speed, a level time of 0) is a load error naming
// the file and the JSON path instead of a game that misbehaves later.
//
//   pf::Range::atLeast(0)        0 or more
//   pf::Range::above(0)          more than 0
//   pf::Range::between(1, 999)   1..999, both ends included
//   pf::Range::open(0, 180)      strictly between 0 and 180
#pragma once

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/misc/math.h"

namespace pf {

struct Range {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  bool loOpen = false, hiOpen = false;

  static Range any() { return {}; }
  static Range atLeast(double v) { return {v, std::numeric_limits<double>::infinity(), false}; }
  static Range above(double v) { return {v, std::numeric_limits<double>::infinity(), true}; }
  static Range atMost(double v) { return {-std::numeric_limits<double>::infinity(), v}; }
  static Range between(double a, double b) { return {a, b}; }
  static Range open(double a, double b) { return {a, b, true, true}; }
  // A coordinate or an angle in a level: inside the world's bounds.
  static Range world() { return between(-kWorldExtent, kWorldExtent); }
  // A length, width, height or radius of something physical.
  static Range size() { return between(kMinSize, kMaxSize); }
  static Range mass() { return between(kMinMass, kMaxMass); }

  bool holds(double v) const {
    if (std::isnan(v)) return false;
    if (loOpen ? !(v > lo) : !(v >= lo)) return false;
    if (hiOpen ? !(v < hi) : !(v <= hi)) return false;
    return true;
  }
  // "" when v is inside, else a line such as "-1 is out of range: must be more than 0".
  std::string check(double v) const {
    if (holds(v)) return "";
    return num(v) + " is out of range: must be " + describe();
  }
  // Each component of a vector: "" or the first one out of range.
  std::string checkEach(Vec3 v) const {
    for (float f : {v.x, v.y, v.z})
      if (!holds(f)) return check(f);
    return "";
  }
  std::string describe() const {
    bool hasLo = std::isfinite(lo), hasHi = std::isfinite(hi);
    if (hasLo && hasHi) {
      if (!loOpen && !hiOpen) return num(lo) + ".." + num(hi);
      return std::string(loOpen ? "more than " : "at least ") + num(lo) +
             (hiOpen ? " and less than " : " and at most ") + num(hi);
    }
    if (hasLo) return std::string(loOpen ? "more than " : "at least ") + num(lo);
    if (hasHi) return std::string(hiOpen ? "less than " : "at most ") + num(hi);
    return "a finite number";
  }

 private:
  static std::string num(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
    // Seven significant digits, as a float holds them: "0.1", "2.5e-07", "1e+20".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
  }
};

}  // namespace pf
