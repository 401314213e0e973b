// The vehicle save file: the catalogue array as one MS-NRBF message (see platform/store/nrbf.h),
// read and written whole. Encoding matches what the .NET formatter writes for a VehicleInfo[] byte
// for byte; decoding accepts any conforming writer's output and rejects everything else with a
// message. Saving replaces the file atomically, so a crash leaves the old file or the new one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/economy/VehicleInfo.h"
#include "platform/store/file_read.h"
#include "platform/store/nrbf.h"

struct VehicleSaveOptions {
  // The assembly name written for the record class; a reader finds the class by its name only.
  std::string libraryName{pf::nrbf::defaultLibraryName};
};

class VehicleSaveFile {
 public:
  using Options = VehicleSaveOptions;

  // "VehicleInfo" and its eleven members, in file order.
  static const pf::nrbf::RecordClass& recordClass();

  // A record held in several slots is written once and referenced after; names equal in value are
  // written once and referenced after, as the .NET side does for one string object.
  static std::vector<uint8_t> encode(const VehicleInfoArray& vehicles, const Options& options = {});
  static void encode(const VehicleInfoArray& vehicles, std::vector<uint8_t>& out,
                     const Options& options = {});

  struct Decoded {
    bool ok = false;
    VehicleInfoArray vehicles;  // slots that refer to one record share one VehicleInfo
    std::string error;          // "offset N: what is wrong" when !ok
  };
  static Decoded decode(std::span<const uint8_t> bytes, const pf::nrbf::ReadLimits& limits = {});

  enum class LoadStatus { Missing, Ok, Error };
  struct LoadResult {
    LoadStatus status = LoadStatus::Error;
    VehicleInfoArray vehicles;  // when Ok
    std::string message;        // when Error: names the file and the problem
  };
  static constexpr size_t maxFileBytes = pf::kSaveMaxBytes;
  static LoadResult load(const std::string& path);

  // Writes the bytes to a temp file beside path, flushes it to disk and renames it over path.
  static bool save(const std::string& path, const VehicleInfoArray& vehicles,
                   std::string* error = nullptr, const Options& options = {});
  static bool writeAtomic(const std::string& path, std::span<const uint8_t> bytes,
                          std::string* error = nullptr);

  // Renames an unreadable file to path + ".bad-<n>" with the first free n. Returns the new path, or
  // an empty string (and the reason in error) when the file could not be moved.
  static std::string moveAside(const std::string& path, std::string* error = nullptr);
};
