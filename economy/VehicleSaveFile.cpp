/*
 * Turns a list of vehicle records into bytes and back, and moves those bytes to and from disk.
 * Both directions go through a flat nrbf::RecordArray: elements index records, and each record is
 * a run of kMemberCount values laid out by recordClass(). Shared records, null slots and null
 * names survive the round trip. Saving encodes first and then replaces the target through a
 * temporary file, while loading checks type and size before it reads and decodes.
 */
#include "economy/VehicleSaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace nrbf = pf::nrbf;

namespace {
// Member indices in recordClass() order.
enum Member { kName, kAcceleration, kTopSpeed, kBraking, kDownforce, kSuspention, kHandling, kPrice, kLocked,
              // kMemberCount must stay last: it is the stride between records in graph.values. A
              // new member has to be added here, in recordClass(), in the value list in encode and
              // in decode, all at the same position.
              kUpgradeNo, kUpgradePrice, kMemberCount };

// Reads errno, so call it before any other system call can overwrite the value.
std::string errnoText() { return std::strerror(errno); }

// Gives the folder to sync after a rename: "a/b" yields "a", "/b" yields "/" and a bare "b" yields
// ".".
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
}  // namespace

const nrbf::ClassSpec& VehicleSaveFile::recordClass() {
  using T = nrbf::MemberType;
  // The names and types are what reader and writer match on, so the spelling "SuspentionValue" is
  // part of the format.
  static const nrbf::ClassSpec spec{"VehicleInfo",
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
  return spec;
}

std::vector<uint8_t> VehicleSaveFile::encode(const VehicleInfoArray& vehicles, const Options& options) {
  std::vector<uint8_t> out;
  encode(vehicles, out, options);
  return out;
}

void VehicleSaveFile::encode(const VehicleInfoArray& vehicles, std::vector<uint8_t>& out, const Options& options) {
  nrbf::RecordArray graph;
  graph.elements.reserve(vehicles.size());
  graph.values.reserve(vehicles.size() * kMemberCount);
  // Keyed by pointer, not content: two equal but separate vehicles stay two records, while one
  // vehicle listed twice stays shared.
  std::unordered_map<const VehicleInfo*, int32_t> recordOf;
  // The views point into the vehicles' own names, which outlive this call. Views into
  // graph.strings could dangle when that vector grows.
  std::unordered_map<std::string_view, int32_t> stringOf;
  recordOf.reserve(vehicles.size());
  stringOf.reserve(vehicles.size());
  for (const auto& v : vehicles) {
    if (!v) {
      graph.elements.push_back(nrbf::RecordArray::noRecord);
      continue;
    }
    // The next record number is the count of records already flattened. For the list A, null, A, B
    // the elements become 0, noRecord, 0, 1 and values holds 22 entries.
    auto [it, fresh] = recordOf.try_emplace(v.get(), int32_t(graph.values.size() / kMemberCount));
    graph.elements.push_back(it->second);
    if (!fresh) continue;
    int32_t name = nrbf::Value::nullString;
    // A null name and an empty one are different: the empty one gets an entry in the string table.
    if (!v->VehicleNameIsNull) {
      auto [s, newString] = stringOf.try_emplace(v->VehicleName, int32_t(graph.strings.size()));
      if (newString) graph.strings.push_back(v->VehicleName);
      name = s->second;
    }
    // The order must follow the Member enum, because decode picks the values out by those indices.
    graph.values.insert(graph.values.end(),
                        {nrbf::Value::string(name), nrbf::Value::single(v->AccelerationValue),
                         nrbf::Value::single(v->TopSpeedValue), nrbf::Value::single(v->BrakingValue),
                         nrbf::Value::single(v->DownforceValue), nrbf::Value::single(v->SuspentionValue),
                         nrbf::Value::single(v->HandlingValue), nrbf::Value::int32(v->Price),
                         nrbf::Value::boolean(v->VehicleLocked), nrbf::Value::int32(v->UpgradeNo),
                         nrbf::Value::int32(v->UpgradePrice)});
  }
  nrbf::WriteOptions wo;
  wo.libraryName = options.libraryName;
  nrbf::write(recordClass(), graph, out, wo);  // cannot fail: the graph is built consistent above
}

VehicleSaveFile::Decoded VehicleSaveFile::decode(std::span<const uint8_t> bytes, const nrbf::ReadLimits& limits) {
  Decoded result;
  nrbf::RecordArray graph;
  nrbf::Status status = nrbf::read(recordClass(), bytes, graph, limits);
  if (!status) {
    result.error = status.message;
    return result;
  }
  // One slot per stored record, filled on first use, so elements with the same index end up
  // sharing one VehicleInfo.
  std::vector<std::shared_ptr<VehicleInfo>> records(graph.values.size() / kMemberCount);
  result.vehicles.reserve(graph.elements.size());
  for (int32_t e : graph.elements) {
    if (e == nrbf::RecordArray::noRecord) {
      result.vehicles.emplace_back();
      continue;
    }
    auto& record = records[size_t(e)];
    if (!record) {
      // Record e starts at e * kMemberCount; for e = 2 that is value 22, and its Price is value
      // 29.
      const nrbf::Value* v = &graph.values[size_t(e) * kMemberCount];
      record = std::make_shared<VehicleInfo>();
      int32_t name = v[kName].asString();
      if (name == nrbf::Value::nullString) record->VehicleNameIsNull = true;
      else record->VehicleName = graph.strings[size_t(name)];
      record->AccelerationValue = v[kAcceleration].asSingle();
      record->TopSpeedValue = v[kTopSpeed].asSingle();
      record->BrakingValue = v[kBraking].asSingle();
      record->DownforceValue = v[kDownforce].asSingle();
      record->SuspentionValue = v[kSuspention].asSingle();
      record->HandlingValue = v[kHandling].asSingle();
      record->Price = v[kPrice].asInt32();
      record->VehicleLocked = v[kLocked].asBoolean();
      record->UpgradeNo = v[kUpgradeNo].asInt32();
      record->UpgradePrice = v[kUpgradePrice].asInt32();
    }
    result.vehicles.push_back(record);
  }
  result.ok = true;
  return result;
}

// Missing is reported only when the file does not exist. Other failures leave the status at its
// initial value and explain themselves in message.
VehicleSaveFile::LoadResult VehicleSaveFile::load(const std::string& path) {
  LoadResult result;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      result.status = LoadStatus::Missing;
      return result;
    }
    result.message = path + ": cannot open: " + errnoText();
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.message = path + ": not a regular file";
    ::close(fd);
    return result;
  }
  // Checked before the buffer is allocated, so the file's size cannot demand more than
  // maxFileBytes; exactly that size is still accepted.
  if (size_t(st.st_size) > maxFileBytes) {
    result.message = path + ": " + std::to_string(st.st_size) + " bytes is too large for a save file";
    ::close(fd);
    return result;
  }
  std::vector<uint8_t> bytes(size_t(st.st_size));
  size_t got = 0;
  // read may return fewer bytes than asked for, or be interrupted by a signal, so it repeats until
  // the size seen by fstat is reached.
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.message = path + ": cannot read: " + errnoText();
      ::close(fd);
      return result;
    }
    if (n == 0) break;  // the file shrank while reading; decode what is there (it will fail)
    got += size_t(n);
  }
  ::close(fd);
  bytes.resize(got);
  Decoded decoded = decode(bytes);
  if (!decoded.ok) {
    result.message = path + ": " + decoded.error;
    return result;
  }
  result.status = LoadStatus::Ok;
  result.vehicles = std::move(decoded.vehicles);
  return result;
}

bool VehicleSaveFile::save(const std::string& path, const VehicleInfoArray& vehicles, std::string* error,
                           const Options& options) {
  return writeAtomic(path, encode(vehicles, options), error);
}

// Until the rename, path keeps its old content, and each failure after the temporary file is
// created removes that file again.
bool VehicleSaveFile::writeAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  auto failWith = [&](const std::string& what) {
    if (error) *error = what + ": " + errnoText();
    return false;
  };
  // Same folder as the target so the rename never crosses file systems.
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failWith("cannot create " + tmp);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The message is built before close and unlink, since either may change errno.
      failWith("cannot write " + tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += size_t(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content.
  if (::fsync(fd) != 0) {
    failWith("cannot flush " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  // close can report a late write error, so the rename waits for its result. The descriptor is not
  // closed again on failure.
  if (::close(fd) != 0) {
    failWith("cannot close " + tmp);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    failWith("cannot replace " + path);
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Renames path to the first free name from ".bad-1" to ".bad-1000" and returns that name, or an
// empty string on failure. With ".bad-1" taken, it uses ".bad-2".
std::string VehicleSaveFile::moveAside(const std::string& path, std::string* error) {
  struct stat st;
  for (int n = 1; n <= 1000; ++n) {
    std::string aside = path + ".bad-" + std::to_string(n);
    // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), aside.c_str()) != 0) {
      if (error) *error = "cannot rename " + path + " to " + aside + ": " + errnoText();
      return {};
    }
    return aside;
  }
  if (error) *error = "cannot move " + path + " aside: too many earlier copies";
  return {};
}
