// Looking into a vehicle save file from the command line, for players and support:
//   save dump FILE    prints the records as a JSON array (one object per record, keys are the
//                     member names, null for an empty element)
//   save write FILE   reads such an array on standard input and writes FILE (atomic replace)
// Floats print in the shortest form that reads back to the same value, always with a '.' or an
// exponent so -0.0 keeps its sign; NaN and the infinities are the strings "NaN", "Infinity" and
// "-Infinity". Bad input: a message on err, a non-zero result, and the target file untouched.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "game/economy/VehicleInfo.h"

// args are the words after the program name: {"save", "dump", FILE} (the leading "save" may be left
// out). Returns 0 on success, 1 on bad data or a file error, 2 on a usage error.
int runSaveCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err);

// The JSON text of `save dump` (ends with a newline).
std::string vehiclesToJson(const VehicleInfoArray& vehicles);
// Parses the JSON accepted by `save write`. Every record needs all eleven keys and nothing else.
bool vehiclesFromJson(std::string_view text, VehicleInfoArray& out, std::string& error);
