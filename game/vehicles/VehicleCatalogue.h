// The vehicle catalogue: content/vehicles.json, one entry per vehicle in vehicle order (vehicle
// number n is entry n - 1):
//
//   {"vehicles": [{"name": "City Hatch", "body": "smallCar", "color": "#e74c3c",
//                  "size": [1.7, 1.45, 3.8], "price": 0, "upgradePrice": 2,
//                  "stats": {"acceleration": 55, "topSpeed": 50, "braking": 60, "downforce": 40,
//                            "suspension": 55, "handling": 70}}, ...]}
//
// "size" is [width, height, length] in metres; prices are Cash for the vehicle and Gold for one
// upgrade; stats are the garage's bars in percent. Every field is required.
#pragma once

#include <string>
#include <vector>

struct CatalogueVehicle {
  std::string name;
  std::string body;  // smallCar, sedan, sportsCar, pickup, van, bus
  std::string color;
  float width = 0, height = 0, length = 0;
  int price = 0, upgradePrice = 0;
  float acceleration = 0, topSpeed = 0, braking = 0, downforce = 0, suspension = 0, handling = 0;
};

// Reads contentDir/vehicles.json; every fault is added to errors with the file and JSON path, and
// an empty list is returned then.
std::vector<CatalogueVehicle> readVehicleCatalogue(const std::string& contentDir,
                                                   std::vector<std::string>& errors);
