/*
 * Turns a vehicle's colour into "#rrggbb" text in the preferences and back, refusing text that
 * does not parse whole.
 */
#include "game/economy/VehiclePaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/store/prefs.h"

namespace VehiclePaint {

std::string key(int vehicleNo) { return "Paint" + std::to_string(vehicleNo); }

void store(int vehicleNo, pf::Color c) {
  // Clamping first keeps each channel to two hex digits: 0.5 gives 127.5, rounded to 128, written
  // "80".
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  pf::Prefs::setString(key(vehicleNo), hex);
}

bool stored(int vehicleNo, pf::Color& out) {
  std::string s = pf::Prefs::getString(key(vehicleNo), "");
  unsigned r = 0, g = 0, b = 0;
  int used = 0;
  // %2x also accepts a single digit, so the count matters: "#12345g" yields three numbers but
  // stops at 6.
  if (s.size() != 7 || std::sscanf(s.c_str(), "#%2x%2x%2x%n", &r, &g, &b, &used) != 3 || used != 7)
    return false;
  out = pf::Color::rgb255(int(r), int(g), int(b));
  return true;
}

}  // namespace VehiclePaint
