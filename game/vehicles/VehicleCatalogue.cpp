/*
 * Loads the vehicle list and validates it as a unit. An unreadable file ends the work at once;
 * after that, faults in the entries are gathered in the caller's list, so one run can report
 * several. The error count then decides whether the vehicles are returned.
 */
#include "game/vehicles/VehicleCatalogue.h"

#include "platform/engine/piece_reader.h"

std::vector<CatalogueVehicle> readVehicleCatalogue(const std::string& contentDir,
                                                   std::vector<std::string>& errors) {
  const std::string name = "vehicles.json";
  nlohmann::json doc;
  std::string err;
  if (!pf::readJsonFile(contentDir + "/" + name, name, doc, err)) {
    errors.push_back(err);
    return {};
  }
  // Errors the caller already had do not count: with 2 on entry, the result is dropped if the size
  // is no longer 2 at the end.
  size_t before = errors.size();
  std::vector<CatalogueVehicle> out;
  pf::PieceReader top(doc, name, "", errors);
  top.list(
      "vehicles",
      [&](pf::PieceReader& r, size_t) {
        using pf::Range;
        r.require({"name", "body", "color", "size", "price", "upgradePrice", "stats"});
        CatalogueVehicle v;
        v.name = r.string("name", "");
        // Reports a name that is present but empty; a missing one is left to require above.
        if (r.has("name") && v.name.empty()) r.error("name", "must not be empty");
        v.body =
            r.oneOf("body", "sedan", {"smallCar", "sedan", "sportsCar", "pickup", "van", "bus"});
        v.color = r.color("color", "#ffffff");
        pf::Vec3 size = r.vec3("size", {1, 1, 1}, Range::size());
        v.width = size.x, v.height = size.y, v.length = size.z;
        v.price = r.integer("price", 0, Range::atLeast(0));
        v.upgradePrice = r.integer("upgradePrice", 0, Range::atLeast(0));
        if (!r.has("stats")) return;  // required above; its stats are not missing one by one
        pf::PieceReader s = r.object("stats");
        s.require({"acceleration", "topSpeed", "braking", "downforce", "suspension", "handling"});
        const Range pct = Range::between(0, 100);
        v.acceleration = s.number("acceleration", 0, pct);
        v.topSpeed = s.number("topSpeed", 0, pct);
        v.braking = s.number("braking", 0, pct);
        v.downforce = s.number("downforce", 0, pct);
        v.suspension = s.number("suspension", 0, pct);
        v.handling = s.number("handling", 0, pct);
        out.push_back(v);
      },
      1, 100);
  top.finish();
  // One faulty entry voids the whole list: leaving out just that entry would move later vehicles
  // to other numbers, as vehicle n is entry n - 1.
  if (errors.size() != before) return {};
  return out;
}
