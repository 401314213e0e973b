// libFuzzer entry for the save-file reader (built and run by tools/fuzz-save.sh). Besides "no
// crash, no undefined behaviour", it checks that whatever the reader accepts writes and reads back
// to the same catalogue, and that our own output is stable. The seeds it starts from are written by
// the same program (FUZZ_SEEDS_TO).
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/economy/VehicleSaveFile.h"
#include "tests/fuzz_seeds.h"

namespace {

// Decodes arbitrary bytes as a save file and aborts when a property of the codec does not hold.
// Accepted input goes through decode, encode, decode and encode again: the two catalogues must
// match and so must the two encodings. Floats are compared by their bits, because a NaN differs
// from itself under == and -0.0 equals 0.0. A separate path writes sample catalogues through the
// real save call, giving the fuzzer valid files to mutate.
bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool sameCatalogue(const VehicleInfoArray& a, const VehicleInfoArray& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Two empty slots match; an empty slot against a record does not.
    if (!a[i] || !b[i]) {
      if (a[i] || b[i]) return false;
      continue;
    }
    const VehicleInfo &x = *a[i], &y = *b[i];
    if (x.VehicleNameIsNull != y.VehicleNameIsNull || x.VehicleName != y.VehicleName ||
        !sameBits(x.AccelerationValue, y.AccelerationValue) ||
        !sameBits(x.TopSpeedValue, y.TopSpeedValue) || !sameBits(x.BrakingValue, y.BrakingValue) ||
        !sameBits(x.DownforceValue, y.DownforceValue) ||
        !sameBits(x.SuspentionValue, y.SuspentionValue) ||
        !sameBits(x.HandlingValue, y.HandlingValue) || x.Price != y.Price ||
        x.VehicleLocked != y.VehicleLocked || x.UpgradeNo != y.UpgradeNo ||
        x.UpgradePrice != y.UpgradePrice)
      return false;
    // Equal values are not enough: the same slots must share a record on both sides. If a[0] and
    // a[2] are one object, b[0] and b[2] must be one object too.
    for (size_t j = 0; j < i; ++j)
      if ((a[j] == a[i]) != (b[j] == b[i])) return false;
  }
  return true;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_nrbf: %s\n", what);
    // Aborting is what makes libFuzzer report the input as a crash and keep it.
    std::abort();
  }
}

}  // namespace

namespace {
std::shared_ptr<VehicleInfo> vehicle(const char* name, float stat, int32_t price) {
  auto v = std::make_shared<VehicleInfo>();
  if (name)
    v->VehicleName = name;
  else
    v->VehicleNameIsNull = true;
  // Price drives the other fields: 7 gives a locked vehicle with UpgradeNo 1, while -1 gives an
  // unlocked one with UpgradeNo -1, since % keeps the sign.
  v->AccelerationValue = v->TopSpeedValue = v->BrakingValue = stat;
  v->DownforceValue = v->SuspentionValue = v->HandlingValue = stat / 2;
  v->Price = price;
  v->VehicleLocked = price > 0;
  v->UpgradeNo = price % 3;
  v->UpgradePrice = 100;
  return v;
}
}  // namespace

static int writeSeeds(const char* dir) {
  auto shared = vehicle("Taxi", 1, 7);
  // The fourth seed mixes a shared record, a second record with an equal name, a null name, and
  // null runs of one and two. The last has 300 empty slots, more than a one-byte count can hold.
  const std::vector<VehicleInfoArray> seeds = {
      {},
      {vehicle("Sedan", 40, 0)},
      {vehicle("Sedan", 40, 0), vehicle("Pickup", 50, 5000), vehicle("Sports", 80.5f, 25000)},
      {shared, vehicle("Taxi", 2, 1), shared, nullptr, vehicle(nullptr, 0, 0), nullptr, nullptr,
       vehicle("Bus", 3, 2)},
      {nullptr, nullptr, nullptr, vehicle("\xc3\xa9t\xc3\xa9 \xf0\x9f\x9a\x97", -0.0f, -1)},
      VehicleInfoArray(300),
  };
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::string path = std::string(dir) + "/seed-" + std::to_string(i) + ".dat";
    std::string error;
    if (!VehicleSaveFile::save(path, seeds[i], &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VehicleSaveFile::Decoded d = VehicleSaveFile::decode(std::span(data, size));
  if (!d.ok) {
    check(!d.error.empty() && d.vehicles.empty(),
          "a failed read without a message or with a catalogue");
    return 0;
  }
  std::vector<uint8_t> bytes = VehicleSaveFile::encode(d.vehicles);
  VehicleSaveFile::Decoded again = VehicleSaveFile::decode(bytes);
  check(again.ok, "our own output does not read back");
  check(sameCatalogue(d.vehicles, again.vehicles), "write then read changed the catalogue");
  // Compared with our first encoding, not with the input, since the reader also accepts layouts
  // that the writer does not produce.
  check(VehicleSaveFile::encode(again.vehicles) == bytes,
        "writing the same catalogue twice gave other bytes");
  return 0;
}
