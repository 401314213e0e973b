/*
 * Turns the vehicle catalogue into the bytes of the save file and back, and moves those bytes to
 * and from disk. Encoding flattens the shared records into a pf::nrbf graph whose elements refer
 * to records, and records to names, by number; decoding rebuilds the sharing from those numbers.
 * Values are found by position alone, so the Member enum, recordClass() and the value list in
 * encode() must keep one order. A save is encoded wholly in memory before the disk is touched.
 */
#include "game/economy/VehicleSaveFile.h"

#include "platform/store/file_read.h"
#include "platform/store/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>

namespace nrbf = pf::nrbf;

namespace {
// Member indices in recordClass() order.
enum Member {
  kName,
  kAcceleration,
  kTopSpeed,
  kBraking,
  kDownforce,
  kSuspention,
  kHandling,
  kPrice,
  kLocked,
  kUpgradeNo,
  kUpgradePrice,
  // Also the stride of the flat value list: member m of record r sits at r * kMemberCount + m, so
  // the Price of record 2 is at 2 * 11 + 7 = 29.
  kMemberCount
};

std::string errnoText() { return std::strerror(errno); }

}  // namespace

const nrbf::RecordClass& VehicleSaveFile::recordClass() {
  using T = nrbf::MemberType;
  // Built once, on the first call; encode() and decode() share it, so both sides agree on names,
  // types and order.
  static const nrbf::RecordClass cls{"VehicleInfo",
                                     {{"VehicleName", T::String},
                                      {"AccelerationValue", T::Single},
                                      {"TopSpeedValue", T::Single},
                                      {"BrakingValue", T::Single},
                                      {"DownforceValue", T::Single},
                                      {"SuspentionValue", T::Single},
                                      {"HandlingValue", T::Single},
                                      {"Price", T::Int32},
                                      {"VehicleLocked", T::Boolean},
                                      {"UpgradeNo", T::Int32},
                                      {"UpgradePrice", T::Int32}}};
  return cls;
}

std::vector<uint8_t> VehicleSaveFile::encode(const VehicleInfoArray& vehicles,
                                             const Options& options) {
  std::vector<uint8_t> out;
  encode(vehicles, out, options);
  return out;
}

void VehicleSaveFile::encode(const VehicleInfoArray& vehicles, std::vector<uint8_t>& out,
                             const Options& options) {
  const size_t n = vehicles.size();
  nrbf::RecordArray graph;
  std::vector<int32_t>& elements = graph.elements;
  std::vector<nrbf::Value>& values = graph.values;
  // These are views into the records' own names, not copies, so the records must stay unchanged
  // until nrbf::write is done.
  std::vector<std::string_view>& strings = graph.strings;
  elements.reserve(n);
  values.reserve(n * kMemberCount);
  strings.reserve(n);
  // Open-addressing tables, sized to stay at most half full: record pointer -> record number, and
  // name -> string number (names equal in value are one string in the file).
  size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  // The capacity is a power of two, so & mask wraps an index round the table: 20 vehicles grow it
  // 16, 32, 64 and give mask 63. The free slots left over are what ends each probe loop.
  const size_t mask = capacity - 1;
  std::vector<std::pair<const VehicleInfo*, int32_t>> recordSlots(capacity, {nullptr, 0});
  std::vector<int32_t> stringSlots(capacity, -1);
  const std::hash<std::string_view> hashName;

  for (const auto& v : vehicles) {
    if (!v) {
      elements.push_back(nrbf::RecordArray::noRecord);
      continue;
    }
    // Low pointer bits vary little because of alignment, so they are shifted out and the
    // multiplication spreads the rest before the mask picks a slot.
    size_t slot = (uintptr_t(v.get()) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (recordSlots[slot].first && recordSlots[slot].first != v.get()) slot = (slot + 1) & mask;
    // A record met before is referred to by its first number instead of being written twice: the
    // catalogue {A, null, A, B} gives the elements 0, noRecord, 0, 1.
    if (recordSlots[slot].first) {
      elements.push_back(recordSlots[slot].second);
      continue;
    }
    // The number is the count of complete rows so far, so it must be taken before this record's
    // own values are appended.
    const int32_t record = int32_t(values.size() / kMemberCount);
    recordSlots[slot] = {v.get(), record};
    elements.push_back(record);

    // A null name and an empty one are different in the file: only the flag gives nullString,
    // while "" gets a string number like other text.
    int32_t name = nrbf::Value::nullString;
    if (!v->VehicleNameIsNull) {
      std::string_view text = v->VehicleName;
      size_t at = hashName(text) & mask;
      while (stringSlots[at] >= 0 && strings[size_t(stringSlots[at])] != text) at = (at + 1) & mask;
      if (stringSlots[at] < 0) {
        stringSlots[at] = int32_t(strings.size());
        strings.push_back(text);
      }
      name = stringSlots[at];
    }
    values.insert(values.end(),
                  {nrbf::Value::string(name), nrbf::Value::single(v->AccelerationValue),
                   nrbf::Value::single(v->TopSpeedValue), nrbf::Value::single(v->BrakingValue),
                   nrbf::Value::single(v->DownforceValue), nrbf::Value::single(v->SuspentionValue),
                   nrbf::Value::single(v->HandlingValue), nrbf::Value::int32(v->Price),
                   nrbf::Value::boolean(v->VehicleLocked), nrbf::Value::int32(v->UpgradeNo),
                   nrbf::Value::int32(v->UpgradePrice)});
  }
  nrbf::WriteOptions wo;
  wo.libraryName = options.libraryName;
  // Cannot fail: the graph is built consistent above.
  nrbf::write(recordClass(), graph, out, wo);
}

VehicleSaveFile::Decoded VehicleSaveFile::decode(std::span<const uint8_t> bytes,
                                                 const nrbf::ReadLimits& limits) {
  Decoded result;
  nrbf::RecordArray graph;
  nrbf::Status status = nrbf::read(recordClass(), bytes, graph, limits);
  if (!status) {
    result.error = status.message;
    return result;
  }
  // Record number -> its VehicleInfo in one block for the whole catalogue (one allocation instead
  // of one per record); every slot holds a pointer into the block that keeps the block alive.
  std::vector<int32_t> slotOf(graph.values.size() / kMemberCount, -1);
  int32_t used = 0;
  // Slots are handed out in order of first appearance: elements 2, none, 0, 2 give record 2 slot 0
  // and record 0 slot 1. A record that no element refers to keeps -1 and takes no room.
  for (int32_t e : graph.elements)
    if (e != nrbf::RecordArray::noRecord && slotOf[size_t(e)] < 0) slotOf[size_t(e)] = used++;
  // Sized in full here and not grown afterwards, since growing would move the records away from
  // the pointers handed out below.
  auto block = std::make_shared<std::vector<VehicleInfo>>(size_t(used));
  size_t filled = 0;  // records are met in block order, so record k is new when k == filled
  result.vehicles.resize(graph.elements.size());
  for (size_t i = 0; i < graph.elements.size(); ++i) {
    const int32_t e = graph.elements[i];
    if (e == nrbf::RecordArray::noRecord) continue;
    const size_t k = size_t(slotOf[size_t(e)]);
    VehicleInfo& record = (*block)[k];
    // The pointer shares ownership of the block but points at one record, so elements with the
    // same number get the same object. A single record still held keeps the whole block in memory.
    result.vehicles[i] = std::shared_ptr<VehicleInfo>(block, &record);
    // In the example 2, none, 0, 2 the last element has k = 0 with filled = 2: its record is
    // already complete, and the pointer is all it needs.
    if (k < filled) continue;
    ++filled;
    const nrbf::Value* v = &graph.values[size_t(e) * kMemberCount];
    int32_t name = v[kName].asString();
    // The null marker is no index into graph.strings, so it has to be tested before the lookup.
    if (name == nrbf::Value::nullString)
      record.VehicleNameIsNull = true;
    else
      record.VehicleName = graph.strings[size_t(name)];
    record.AccelerationValue = v[kAcceleration].asSingle();
    record.TopSpeedValue = v[kTopSpeed].asSingle();
    record.BrakingValue = v[kBraking].asSingle();
    record.DownforceValue = v[kDownforce].asSingle();
    record.SuspentionValue = v[kSuspention].asSingle();
    record.HandlingValue = v[kHandling].asSingle();
    record.Price = v[kPrice].asInt32();
    record.VehicleLocked = v[kLocked].asBoolean();
    record.UpgradeNo = v[kUpgradeNo].asInt32();
    record.UpgradePrice = v[kUpgradePrice].asInt32();
  }
  result.ok = true;
  return result;
}

// Only the Missing and Ok paths set the status; the others return it as LoadResult starts out and
// explain themselves in message. The vehicles are filled in on Ok alone.
VehicleSaveFile::LoadResult VehicleSaveFile::load(const std::string& path) {
  LoadResult result;
  std::string text;
  pf::FileRead read = pf::readFileBounded(path, maxFileBytes, text);
  if (read.status == pf::ReadStatus::Missing) {
    struct stat st;  // a dangling link still holds the name: it is a bad file, not a first run
    if (::lstat(path.c_str(), &st) != 0) {
      result.status = LoadStatus::Missing;
      return result;
    }
    result.message = path + ": a link to nothing";
    return result;
  }
  if (!read.ok()) {
    result.message = read.error;
    return result;
  }
  // The span only views text, which must outlive the decoding. The result does not depend on it,
  // because decode() copies the names into the records.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  Decoded decoded = decode(bytes);
  if (!decoded.ok) {
    result.message = path + ": " + decoded.error;
    return result;
  }
  result.status = LoadStatus::Ok;
  result.vehicles = std::move(decoded.vehicles);
  return result;
}

bool VehicleSaveFile::save(const std::string& path, const VehicleInfoArray& vehicles,
                           std::string* error, const Options& options) {
  return writeAtomic(path, encode(vehicles, options), error);
}

bool VehicleSaveFile::writeAtomic(const std::string& path, std::span<const uint8_t> bytes,
                                  std::string* error) {
  // The save goes into the persistent data folder, which exists; a missing folder is an error.
  return pf::writeFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error,
      false);
}

// Renames the file to the first free ".bad-<n>" name and returns that name: with .bad-1 and .bad-2
// present it becomes .bad-3. An empty return means the file was not moved, with the reason in
// *error when error is given.
std::string VehicleSaveFile::moveAside(const std::string& path, std::string* error) {
  struct stat st;
  for (int n = 1; n <= 1000; ++n) {
    std::string aside = path + ".bad-" + std::to_string(n);
    // rename() would silently replace an earlier copy, so names in use are skipped. lstat does not
    // follow links, so a dangling link counts as taken too.
    if (::lstat(aside.c_str(), &st) == 0) continue;
    // Renaming moves a link itself, not its target, so the dangling link that load() reports can
    // be put aside as well.
    if (::rename(path.c_str(), aside.c_str()) != 0) {
      if (error) *error = "cannot rename " + path + " to " + aside + ": " + errnoText();
      return {};
    }
    return aside;
  }
  if (error) *error = "cannot move " + path + " aside: too many earlier copies";
  return {};
}
