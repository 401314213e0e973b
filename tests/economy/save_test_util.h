// Shared by the save-file tests: the cases the .NET peer writes (same values on both sides), a
// bitwise comparison of catalogues, and a builder for hand-made messages.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/economy/VehicleInfo.h"
#include "platform/store/nrbf.h"

namespace savetest {

// Supplies the known values and the comparisons that the save tests rest on. Named catalogues are
// built from records whose floats can be given as raw bit patterns, and sameCatalogue checks two
// catalogues for equal bits and equal sharing of records. File helpers move raw bytes to and from
// disk, while Msg assembles .NET binary-format messages by chained calls, in the order the bytes
// must appear. summary turns a catalogue into a short string for compact expectations.
inline float bits(uint32_t u) { return std::bit_cast<float>(u); }

// A null name sets the flag and leaves the text alone, so a null name and an empty name stay
// different records.
inline std::shared_ptr<VehicleInfo> V(const char* name, float a, float t, float b, float d, float s,
                                      float h, int32_t price, bool locked, int32_t no,
                                      int32_t upPrice) {
  auto v = std::make_shared<VehicleInfo>();
  if (name)
    v->VehicleName = name;
  else
    v->VehicleNameIsNull = true;
  v->AccelerationValue = a;
  v->TopSpeedValue = t;
  v->BrakingValue = b;
  v->DownforceValue = d;
  v->SuspentionValue = s;
  v->HandlingValue = h;
  v->Price = price;
  v->VehicleLocked = locked;
  v->UpgradeNo = no;
  v->UpgradePrice = upPrice;
  return v;
}

// The cases of tests/economy/peer/VehiclePeer.cs, value for value.
inline VehicleInfoArray peerCase(const std::string& name) {
  if (name == "garage")
    return {V("Sedan", 40, 55, 35, 20, 30, 45, 0, false, 0, 100),
            V("Pickup", 50, 60, 40, 25, 35, 50, 5000, true, 0, 150),
            V("Sports", 80.5f, 92.25f, 70, 60, 55, 85, 25000, true, 2, 400)};
  if (name == "shared") {
    // The taxi pointer fills slots 0 and 2, making them one record. Slots 1 and 5 have the same
    // name but are records of their own, so equal names must not be taken for shared records.
    auto taxi = V("Taxi", 1, 2, 3, 4, 5, 6, 7, true, 8, 9);
    return {taxi,
            V("Taxi", 0.5f, 0, 0, 0, 0, 0, 1, false, 0, 2),
            taxi,
            nullptr,
            V(nullptr, 0, 0, 0, 0, 0, 0, 0, true, 0, 0),
            V("Taxi", 9, 0, 0, 0, 0, 0, 3, true, 1, 1),
            V("Bus", 0, 0, 0, 0, 0, 0, 0, false, 0, 0),
            nullptr};
  }
  // Record a fills slots 0, 2, 3 and 11, and b fills 1 and 6. Others repeat a name without being
  // the same record, and the prices 1 to 7 tell them apart.
  if (name == "reuse") {
    auto a = V("x", 0, 0, 0, 0, 0, 0, 1, true, 0, 0), b = V("y", 0, 0, 0, 0, 0, 0, 2, true, 0, 0);
    auto c = V("x", 0, 0, 0, 0, 0, 0, 3, true, 0, 0),
         d = V(nullptr, 0, 0, 0, 0, 0, 0, 4, true, 0, 0);
    auto e = V("z", 0, 0, 0, 0, 0, 0, 5, true, 0, 0), f = V("z", 0, 0, 0, 0, 0, 0, 6, true, 0, 0);
    auto g = V("y", 0, 0, 0, 0, 0, 0, 7, true, 0, 0);
    return {a, b, a, a, c, nullptr, b, d, e, f, g, a};
  }
  if (name == "nulls") {
    // All 1517 slots start empty, and the four records leave null runs of 2, 255, 256 and 1000.
    // The middle two lie on either side of what a one-byte count can hold.
    VehicleInfoArray a(1517);
    a[0] = V("a", 0, 0, 0, 0, 0, 0, 1, true, 0, 0);
    a[3] = V("b", 0, 0, 0, 0, 0, 0, 2, true, 0, 0);
    a[259] = V("c", 0, 0, 0, 0, 0, 0, 3, true, 0, 0);
    a[516] = V("d", 0, 0, 0, 0, 0, 0, 4, true, 0, 0);
    return a;
  }
  if (name == "unicode") {
    using namespace std::string_literals;
    auto q = V("", 4, 4, 4, 4, 4, 4, 4, false, 0, 0);
    // Assigned as a std::string literal with its length; passed through V as a C string, the name
    // would stop at the embedded NUL.
    q->VehicleName = "quote\" back\\ tab\t nl\n nul\0 end"s;
    return {V("Fourgon \xc3\xa9l\xc3\xa9gant", 1, 1, 1, 1, 1, 1, 1, true, 0, 0),
            V("\xe8\xb5\x9b\xe8\xbd\xa6 \xf0\x9f\x9a\x97", 2, 2, 2, 2, 2, 2, 2, false, 0, 0),
            V("", 3, 3, 3, 3, 3, 3, 3, false, 0, 0), q};
  }
  if (name == "long") {
    std::string e;
    // Each character takes two bytes in UTF-8, so the name is 10000 characters but 20000 bytes,
    // and a length counted in characters would be wrong.
    for (int i = 0; i < 10000; ++i) e += "\xc3\xa9";
    auto x = V("", 0, 0, 0, 0, 0, 0, 0, true, 0, 0), y = V("", 0, 0, 0, 0, 0, 0, 0, true, 0, 0);
    auto z = V("", 0, 0, 0, 0, 0, 0, 0, true, 0, 0), w = V("", 0, 0, 0, 0, 0, 0, 0, true, 0, 0);
    // The lengths cross the steps of the 7-bit length prefix: 127 needs one byte, 128 needs two
    // and 20000 needs three.
    x->VehicleName = std::string(127, 'x');
    y->VehicleName = std::string(128, 'y');
    z->VehicleName = e;
    w->VehicleName = std::string(20000, 'z');
    return {x, y, z, w};
  }
  if (name == "extremes")
    return {V("nan", bits(0xffc00000), bits(0x7fc00001), bits(0xffffffff), bits(0x7f800000),
              bits(0xff800000), bits(0x80000000), INT32_MIN, true, INT32_MAX, -1),
            V("tiny", bits(0x00000001), bits(0x80000001), bits(0x7f7fffff), bits(0xff7fffff),
              bits(0x00800000), bits(0x3dcccccd), 0, false, INT32_MIN, INT32_MAX)};
  if (name == "empty") return {};
  // ADD_FAILURE records the problem without returning, which this function needs because it has to
  // return a value.
  ADD_FAILURE() << "no case " << name;
  return {};
}
inline const std::vector<std::string>& peerCaseNames() {
  static const std::vector<std::string> names{"garage",  "shared", "reuse",    "nulls",
                                              "unicode", "long",   "extremes", "empty"};
  return names;
}

// Bits are compared because == would call two identical NaNs different and treat 0 and -0 as
// equal.
inline bool sameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

inline bool sameRecord(const VehicleInfo& a, const VehicleInfo& b) {
  return a.VehicleNameIsNull == b.VehicleNameIsNull && a.VehicleName == b.VehicleName &&
         sameBits(a.AccelerationValue, b.AccelerationValue) &&
         sameBits(a.TopSpeedValue, b.TopSpeedValue) && sameBits(a.BrakingValue, b.BrakingValue) &&
         sameBits(a.DownforceValue, b.DownforceValue) &&
         sameBits(a.SuspentionValue, b.SuspentionValue) &&
         sameBits(a.HandlingValue, b.HandlingValue) && a.Price == b.Price &&
         a.VehicleLocked == b.VehicleLocked && a.UpgradeNo == b.UpgradeNo &&
         a.UpgradePrice == b.UpgradePrice;
}

// Same length, same values bit for bit, and the same slots share a record.
inline testing::AssertionResult sameCatalogue(const VehicleInfoArray& a,
                                              const VehicleInfoArray& b) {
  if (a.size() != b.size())
    return testing::AssertionFailure() << "length " << a.size() << " vs " << b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    // Two empty slots match and are skipped, which also keeps the code below from dereferencing
    // null.
    if (!a[i] || !b[i]) {
      if (a[i] || b[i])
        return testing::AssertionFailure() << "slot " << i << " is empty on one side only";
      continue;
    }
    if (!sameRecord(*a[i], *b[i])) return testing::AssertionFailure() << "slot " << i << " differs";
    // Checks the slot against the earlier ones, so sharing must agree in both directions. If slots
    // 0 and 2 are one record in a but equal copies in b, the values pass and this pair fails.
    for (size_t j = 0; j < i; ++j)
      if ((a[j] == a[i]) != (b[j] == b[i]))
        return testing::AssertionFailure()
               << "slots " << j << " and " << i << " share a record on one side only";
  }
  return testing::AssertionSuccess();
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces any old contents. The stream is a temporary, so it is flushed and closed by the end of
// the statement and the bytes can be read straight away.
inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline std::string fixturePath(const std::string& name) {
  return std::string(PC_SOURCE_DIR) + "/tests/economy/fixtures/" + name + ".bin";
}

// Builds messages byte by byte, for inputs no well-behaved writer produces.
struct Msg {
  std::vector<uint8_t> b;
  static inline const std::vector<int> fileOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

  Msg& u8(int v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  // Little-endian, lowest byte first. The cast to unsigned makes shifting a negative value plain:
  // -1 becomes four 0xff bytes.
  Msg& i32(int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    return *this;
  }
  // Writes the byte length in groups of seven bits, lowest first, with the high bit set while more
  // follow. For 300 that is 0xac then 0x02; u8 drops the bits above the low eight.
  Msg& lps(std::string_view s) {
    uint32_t n = uint32_t(s.size());
    while (n >= 0x80) {
      u8(int(n | 0x80));
      n >>= 7;
    }
    u8(int(n));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Record type 0, the root object id, a header id of -1 and format version 1.0, 17 bytes in all.
  // root must match the id given to the array for the message to make sense.
  Msg& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  Msg& library(int32_t id = 2, std::string_view name = "Other.Assembly, Version=1.2.3.4") {
    return u8(12).i32(id).lps(name);
  }
  // A one-dimensional array of a class type: only the length is written here, so the caller adds
  // the elements next. lib should be an id already declared through library.
  Msg& array(int32_t id, int32_t length, int32_t lib = 2, std::string_view cls = "VehicleInfo") {
    return u8(7).i32(id).u8(0).i32(1).i32(length).u8(4).lps(cls).i32(lib);
  }
  // ClassWithMembersAndTypes of VehicleInfo with the members in the given order (indices in file
  // order).
  Msg& classRecord(int32_t id, int32_t lib = 2, const std::vector<int>& order = fileOrder) {
    static const char* names[] = {
        "VehicleName",    "AccelerationValue", "TopSpeedValue", "BrakingValue",
        "DownforceValue", "SuspentionValue",   "HandlingValue", "Price",
        "VehicleLocked",  "UpgradeNo",         "UpgradePrice"};
    // Primitive type codes by member: 11 is a 32-bit float, 8 an int32 and 1 a boolean. Entry 0 is
    // a placeholder, as the name is a string.
    static const int prim[] = {0, 11, 11, 11, 11, 11, 11, 8, 1, 8, 8};
    u8(5).i32(id).lps("VehicleInfo").i32(int32_t(order.size()));
    for (int k : order) lps(names[k]);
    // The format wants the names, then the kind of each member, then the extra type codes. A
    // string has no extra code, so the last loop skips member 0.
    for (int k : order) u8(k == 0 ? 1 : 0);
    for (int k : order)
      if (k) u8(prim[k]);
    return i32(lib);
  }
  // Reuses the layout of the class record whose id is meta, so the values that follow must be in
  // that record's member order.
  Msg& classWithId(int32_t id, int32_t meta) { return u8(1).i32(id).i32(meta); }
  Msg& str(int32_t id, std::string_view s) { return u8(6).i32(id).lps(s); }
  Msg& ref(int32_t id) { return u8(9).i32(id); }
  Msg& null() { return u8(10); }
  Msg& end() { return u8(11); }
  // Member values in the given order: floats k + 0.5, Price = price, VehicleLocked = true, the
  // upgrade numbers 0. The name value is written by nameValue.
  template <class F>
  Msg& values(F nameValue, int32_t price, const std::vector<int>& order = fileOrder) {
    for (int k : order) {
      if (k == 0)
        nameValue(*this);
      else if (k <= 6) {
        // Each float differs by member, from 1.5 for AccelerationValue to 6.5 for HandlingValue,
        // so swapped members show up.
        float f = float(k) + 0.5f;
        i32(std::bit_cast<int32_t>(f));
      } else if (k == 7)
        i32(price);
      else if (k == 8)
        u8(1);
      else
        i32(0);
    }
    return *this;
  }
  Msg& record(int32_t id, std::string_view name, int32_t nameId, int32_t price) {
    return classRecord(id).values([&](Msg& m) { m.str(nameId, name); }, price);
  }
};

// "name/price" per slot ("-" for a null name, "null" for an empty slot), "=k" when slot k holds the
// same record.
inline std::string summary(const VehicleInfoArray& a) {
  // The "shared" case gives "Taxi/7 Taxi/1 Taxi/7=0 null -/0 Taxi/3 Bus/0 null".
  std::string s;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i) s += ' ';
    if (!a[i]) {
      s += "null";
      continue;
    }
    s += a[i]->VehicleNameIsNull ? "-" : a[i]->VehicleName;
    s += "/" + std::to_string(a[i]->Price);
    for (size_t j = 0; j < i; ++j)
      if (a[j] == a[i]) {
        s += "=" + std::to_string(j);
        // Stops at the first match, so a record is always tied to its earliest slot: in "reuse",
        // slot 3 gets "=0" and not also "=2".
        break;
      }
  }
  return s;
}

}  // namespace savetest
