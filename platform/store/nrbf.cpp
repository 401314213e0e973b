// MS-NRBF for an array of flat records. Sections: byte helpers, UTF-8, writer, reader.
#include "platform/store/nrbf.h"

#include <cstring>
#include <iterator>
#include <map>

namespace pf::nrbf {
namespace {

// Record type bytes (the first byte of every record).
enum RecordType : uint8_t {
  // These numbers are the type bytes as they stand in the message, so they cannot be renumbered.
  // They also serve as indexes into the table in recordName(). Several are listed only so that an
  // unexpected record can be named in an error; run(), readArray() and readStringMember() decide
  // which ones are accepted where.
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
};

// Only the codes this format needs: booleans, integers and floats share kBtPrimitive and are told
// apart by the PrimitiveType that follows, while strings have a code of their own. kBtClass is
// used for the array's elements, not for members.
enum BinaryType : uint8_t { kBtPrimitive = 0, kBtString = 1, kBtClass = 4 };
enum PrimitiveType : uint8_t { kPtBoolean = 1, kPtInt32 = 8, kPtSingle = 11 };
constexpr uint8_t kArraySingle = 0;
// Library, class and member names; the ones we expect are far shorter.
constexpr int32_t kMaxNameBytes = 4096;

uint8_t binaryTypeOf(MemberType t) { return t == MemberType::String ? kBtString : kBtPrimitive; }
// Returns 0 for a string, but that value is never written or compared: both write() and
// readMemberList() skip strings in the primitive type list. The switch has no default, so a
// compiler that checks enum switches can point here when a MemberType is added.
uint8_t primitiveTypeOf(MemberType t) {
  switch (t) {
    case MemberType::Boolean:
      return kPtBoolean;
    case MemberType::Int32:
      return kPtInt32;
    case MemberType::Single:
      return kPtSingle;
    case MemberType::String:
      break;
  }
  return 0;
}

// The position in the table is the type byte, so the order must match RecordType: byte 7 gives
// "BinaryArray". The table runs past the enum, to 17, so that messages can also name record types
// the reader has no case for.
const char* recordName(uint8_t type) {
  static const char* const names[] = {"SerializedStreamHeader",
                                      "ClassWithId",
                                      "SystemClassWithMembers",
                                      "ClassWithMembers",
                                      "SystemClassWithMembersAndTypes",
                                      "ClassWithMembersAndTypes",
                                      "BinaryObjectString",
                                      "BinaryArray",
                                      "MemberPrimitiveTyped",
                                      "MemberReference",
                                      "ObjectNull",
                                      "MessageEnd",
                                      "BinaryLibrary",
                                      "ObjectNullMultiple256",
                                      "ObjectNullMultiple",
                                      "ArraySinglePrimitive",
                                      "ArraySingleObject",
                                      "ArraySingleString"};
  if (type < std::size(names)) return names[type];
  if (type == 21) return "MethodCall";
  if (type == 22) return "MethodReturn";
  return "unknown";
}

std::string describeRecord(uint8_t type) {
  return std::string(recordName(type)) + " (" + std::to_string(type) + ")";
}

// ---- UTF-8
// ---------------------------------------------------------------------------------------

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t utf8SequenceAt(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t c = at(i);
  if (c < 0x80) return 1;
  size_t left = s.size() - i;
  auto cont = [&](size_t k) { return (at(i + k) & 0xC0) == 0x80; };
  // Lead bytes 0x80 to 0xC1 match none of the ranges and end at the final return 0. They are
  // continuation bytes, or the leads 0xC0 and 0xC1, which could only encode ASCII in two bytes.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    uint8_t c1 = at(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
    if (c == 0xED && c1 > 0x9F) return 0;  // UTF-16 surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    uint8_t c1 = at(i + 1);
    if (c == 0xF0 && c1 < 0x90) return 0;  // overlong
    if (c == 0xF4 && c1 > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// Copies valid sequences and puts one U+FFFD (three bytes) in place of each broken one. For E2 82
// 41 the third byte is no continuation, so E2 gives one U+FFFD, 82 is skipped with it and 41 stays
// as "A". One bad byte can thus grow to three but no further, which is what Writer::lpsBound()
// counts on.
std::string sanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8SequenceAt(s, i);
    if (n) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    out += "\xEF\xBF\xBD";
    // Skip the lead byte and the continuation bytes that belong to the broken sequence.
    ++i;
    while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

// ---- Writer
// --------------------------------------------------------------------------------------

// Writes into a buffer sized beforehand to an upper bound of the message (see write()).
class Writer {
 public:
  // The Writer does not own the buffer and makes no bounds checks. The buffer must not be resized
  // while the Writer is in use, and whatever is added to the output must also be added to the
  // bound in write().
  explicit Writer(uint8_t* p) : p_(p) {}
  uint8_t* end() const { return p_; }

  void u8(uint8_t v) { *p_++ = v; }
  void i32(int32_t v) { u32(uint32_t(v)); }
  // The bytes are stored one by one, lowest first, so the result does not depend on the host's
  // byte order or on the alignment of p_. Reader::load32() is the inverse.
  void u32(uint32_t v) {
    p_[0] = uint8_t(v);
    p_[1] = uint8_t(v >> 8);
    p_[2] = uint8_t(v >> 16);
    p_[3] = uint8_t(v >> 24);
    p_ += 4;
  }
  // Length-prefixed string: 7-bit varint byte length, then the UTF-8 bytes.
  void lps(std::string_view s) {
    // Cleaning may change the length, so it has to happen before the length prefix is written.
    // Valid text, the usual case, is written without a copy.
    if (!validUtf8(s)) {
      std::string clean = sanitizeUtf8(s);
      lpsRaw(clean);
      return;
    }
    lpsRaw(s);
  }
  // Picks the shortest record for n nulls in a row: 1 byte for one null, 2 bytes up to 255, else
  // 5. It needs n >= 1. A run never takes more than the 5 bytes per element that write() reserves,
  // not even a run of 256.
  void nullRun(int32_t n) {
    if (n == 1) {
      u8(kObjectNull);
    } else if (n <= 255) {
      u8(kObjectNullMultiple256);
      u8(uint8_t(n));
    } else {
      u8(kObjectNullMultiple);
      i32(n);
    }
  }
  // Bytes lps() may write for s at most (a bad byte becomes three).
  static size_t lpsBound(std::string_view s) { return 5 + 3 * s.size(); }

 private:
  void lpsRaw(std::string_view s) {
    uint32_t n = uint32_t(s.size());
    // Low 7 bits first, with the top bit set while more follow. A length of 300 is written as AC
    // 02: 300 & 0x7F is 0x2C, plus the 0x80 flag, and then 300 >> 7 is 2.
    while (n >= 0x80) {
      u8(uint8_t(n | 0x80));
      n >>= 7;
    }
    u8(uint8_t(n));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!s.empty()) std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }

  uint8_t* p_;
};

// Checks everything write() later relies on without looking again: the element and string numbers
// index vectors directly there, and the counts are cast to int32. It must therefore run before
// anything is sized or written.
Status checkWritable(const RecordClass& cls, const RecordArray& data) {
  const size_t m = cls.members.size();
  // This has to come first, because m is the divisor in the next two steps.
  if (m == 0) return Status::failure("class " + cls.name + " has no members");
  if (data.values.size() % m != 0)
    return Status::failure("values are not a whole number of records");
  const size_t records = data.values.size() / m;
  if (data.elements.size() > size_t(INT32_MAX) || records > size_t(INT32_MAX / 2) ||
      data.strings.size() > size_t(INT32_MAX / 2))
    return Status::failure("too many objects for one message");
  // noRecord is the one value outside 0 to records - 1 that is allowed; it becomes a null in the
  // array.
  for (int32_t e : data.elements)
    if (e != RecordArray::noRecord && (e < 0 || size_t(e) >= records))
      return Status::failure("element refers to record " + std::to_string(e) + " of " +
                             std::to_string(records));
  // Values are stored record by record, so member k of record r sits at r * m + k. Only string
  // members hold an index; the raw bits of the other types may be anything, so they are not looked
  // at.
  for (size_t k = 0; k < m; ++k) {
    if (cls.members[k].type != MemberType::String) continue;
    for (size_t r = 0; r < records; ++r) {
      int32_t s = data.values[r * m + k].asString();
      if (s != Value::nullString && (s < 0 || size_t(s) >= data.strings.size()))
        return Status::failure("member " + cls.members[k].name + " refers to string " +
                               std::to_string(s));
    }
  }
  // Cleaning can triple a string. A quarter of INT32_MAX times three still fits in 31 bits, the
  // largest length the reader's lps() can take.
  for (auto& s : data.strings)
    if (s.size() > size_t(INT32_MAX / 4)) return Status::failure("string too long");
  return {};
}

// ---- Reader
// --------------------------------------------------------------------------------------

// Object id -> entry. Conforming writers number objects from 1 upwards, so ids below a bound that
// grows with the input size live in a plain vector; any other id goes to a tree, so no choice of
// ids can make lookups slow.
class IdTable {
 public:
  struct Entry {
    int32_t index;  // -1: no entry
    uint8_t kind;
  };
  // The limit allows one dense id per four input bytes, plus 64. Messages from write() stay below
  // it, since each id it uses up costs at least a five-byte reference or a six-byte string record.
  // `expected` is only the starting size.
  IdTable(size_t inputBytes, size_t expected) : denseLimit_(inputBytes / 4 + 64) {
    dense_.resize(std::min(denseLimit_, expected));
  }

  // Returns false and keeps the first entry when the id is already taken. e.index must not be
  // negative, because -1 would be stored as 0, the mark of an empty slot.
  bool insert(int32_t id, Entry e) {
    if (id > 0 && size_t(id) < denseLimit_) {
      // Growing at least twofold keeps the cost low when ids rise one at a time, and the limit
      // caps the memory. The id itself is below denseLimit_, so its slot exists after the resize.
      if (size_t(id) >= dense_.size())
        dense_.resize(std::min(denseLimit_, std::max(size_t(id) + 1, dense_.size() * 2)));
      Slot& slot = dense_[size_t(id)];
      if (slot.indexPlusOne) return false;
      slot = {uint32_t(e.index) + 1, e.kind};
      return true;
    }
    return sparse_.emplace(id, e).second;
  }
  // An unknown id gives index -1. In the dense part this needs no branch: an empty slot holds 0,
  // and 0 - 1 wraps to the bit pattern of -1.
  Entry find(int32_t id) const {
    if (id > 0 && size_t(id) < denseLimit_) {
      if (size_t(id) >= dense_.size()) return {-1, 0};
      const Slot& slot = dense_[size_t(id)];
      return {int32_t(slot.indexPlusOne - 1), slot.kind};
    }
    auto it = sparse_.find(id);
    return it == sparse_.end() ? Entry{-1, 0} : it->second;
  }

 private:
  struct Slot {  // all zero: empty, so a fresh table is one memset
    uint32_t indexPlusOne;
    uint8_t kind;
  };
  size_t denseLimit_;
  std::vector<Slot> dense_;
  std::map<int32_t, Entry> sparse_;
};

class Reader {
 public:
  // Keeps references to cls, limits and out and pointers into bytes, so all four must outlive the
  // Reader. A Reader serves one run(): the id tables, the flags and the record count are not
  // reset.
  Reader(const RecordClass& cls, std::span<const uint8_t> bytes, const ReadLimits& limits,
         RecordArray& out)
      : cls_(cls),
        begin_(bytes.data()),
        p_(bytes.data()),
        end_(bytes.data() + bytes.size()),
        limits_(limits),
        out_(out),
        members_(cls.members.size()),
        objects_(bytes.size(), bytes.size() / 16 + 16),
        layoutById_(bytes.size(), 8) {}

  Status run() {
    out_.clear();
    // Member indexes and run lengths are kept in uint8_t and readRecord() uses a fixed buffer of
    // 256 values, so 255 members is the most this reader can handle.
    if (members_ == 0 || members_ > 255)
      return Status::failure("class " + cls_.name + " cannot be read");
    // Pending::offset has 32 bits, so every offset in the message has to fit.
    if (size_t(end_ - begin_) > UINT32_MAX) return Status::failure("message of more than 4 GiB");
    if (!readHeader()) return error_;
    // Objects can come in any order here, before or after the array that refers to them. Nothing
    // is linked in this loop; finish() resolves the references once MessageEnd shows that all
    // objects are known.
    for (;;) {
      uint8_t type = 0;
      if (!nextRecordType(type)) return error_;
      size_t at = offset() - 1;
      bool ok = true;
      switch (type) {
        case kBinaryArray:
          ok = readArray();
          break;
        case kClassWithMembersAndTypes:
        case kClassWithId: {
          // The number is not needed at this level. readRecord() has already filed the record
          // under its id, and that is how an array slot finds it later.
          int32_t index = 0;
          ok = readRecord(type, index);
          break;
        }
        case kBinaryObjectString: {
          int32_t index = 0;
          ok = readString(index);
          break;
        }
        case kMessageEnd:
          return finish();
        default:
          return fail(describeRecord(type) + " is not expected in a save file", at);
      }
      if (!ok) return error_;
    }
  }

 private:
  // Entry::index is the record number (values / members) for records, the index into out_.strings
  // for strings.
  enum Kind : uint8_t { kArray, kRecord, kString };
  // A reference to resolve once every object is known: an array slot or a string member value.
  struct Pending {
    int32_t id;
    bool element;
    uint32_t offset;  // of the reference, for the message
    size_t slot;      // index into out_.elements (element) or out_.values (string member)
  };
  // The member list of one ClassWithMembersAndTypes: member index (RecordClass order) per file
  // position. How to read the values that follow a record with this member list: one step per
  // string or boolean, one per run of 4-byte values that land in consecutive members (the common
  // case: the floats in a row, the integers in a row).
  struct Step {
    // For a run this is the type of its first value. Later values may be the other 4-byte type,
    // since both are copied as raw bits.
    MemberType type;
    uint8_t member;  // first member (RecordClass index)
    uint8_t count;   // 4-byte values in the run, else 1
  };
  struct Layout {
    std::vector<uint8_t> memberAt;
    std::vector<Step> plan;
  };

  size_t offset() const { return size_t(p_ - begin_); }
  size_t left() const { return size_t(end_ - p_); }

  // Error paths are out of line so the byte readers stay small enough to inline.
  [[gnu::cold, gnu::noinline]] Status fail(std::string message, size_t at) {
    // The error is also kept in error_, because the functions below return only a bool; run()
    // hands error_ on when one of them returns false.
    error_ = Status::failure("offset " + std::to_string(at) + ": " + message, at);
    return error_;
  }
  [[gnu::cold, gnu::noinline]] bool failed(std::string message, size_t at) {
    fail(std::move(message), at);
    return false;
  }
  // u8() and u32() do not move p_ when they fail, so offset() is still where the incomplete value
  // starts.
  [[gnu::cold, gnu::noinline]] bool truncated(const char* what) {
    return failed(std::string("file ends inside ") + what, offset());
  }

  bool u8(uint8_t& v, const char* what) {
    if (left() < 1) return truncated(what);
    v = *p_++;
    return true;
  }
  static uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  bool u32(uint32_t& v, const char* what) {
    if (left() < 4) return truncated(what);
    v = load32(p_);
    p_ += 4;
    return true;
  }
  bool i32(int32_t& v, const char* what) {
    uint32_t u = 0;
    if (!u32(u, what)) return false;
    v = int32_t(u);
    return true;
  }
  // The length of an ObjectNullMultiple256 (one byte) or ObjectNullMultiple (int32) record.
  bool nullRunCount(uint8_t type, int32_t& count) {
    if (type != kObjectNullMultiple256) return i32(count, "a null run");
    uint8_t c = 0;
    if (!u8(c, "a null run")) return false;
    count = c;
    return true;
  }
  // Length-prefixed string, as a view into the input.
  bool lps(std::string_view& s, const char* what, int32_t maxBytes) {
    size_t at = offset();
    uint32_t n = 0;
    for (int i = 0;; ++i) {
      uint8_t b = 0;
      if (!u8(b, what)) return false;
      // Four bytes have given 28 bits, so the fifth may add only three more. The test against 0x07
      // also refuses a set top bit, so the length can never run on into a sixth byte.
      if (i == 4) {
        if (b > 0x07) return failed(std::string("length of ") + what + " does not fit 31 bits", at);
        n |= uint32_t(b) << 28;
        break;
      }
      n |= uint32_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    // The limit is tested before the bytes left, so an oversized length is reported as such even
    // when the file is also cut short.
    if (n > uint32_t(maxBytes))
      return failed(std::string(what) + " of " + std::to_string(n) +
                        " bytes is over the limit of " + std::to_string(maxBytes),
                    at);
    if (n > left())
      return failed(std::string(what) + " of " + std::to_string(n) + " bytes but only " +
                        std::to_string(left()) + " bytes are left",
                    at);
    s = std::string_view(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }

  bool readHeader() {
    uint8_t type = 0;
    if (!u8(type, "the header")) return false;
    if (type != kHeader)
      return failed("not a serialized message: first record is " + describeRecord(type), 0);
    int32_t headerId = 0, major = 0, minor = 0;
    if (!i32(rootId_, "the header") || !i32(headerId, "the header") || !i32(major, "the header") ||
        !i32(minor, "the header"))
      return false;
    if (major != 1 || minor != 0)
      return failed("format version " + std::to_string(major) + "." + std::to_string(minor) +
                        " (expected 1.0)",
                    9);
    return true;
  }

  // The type byte of the next record, after any library records (which may precede any record).
  bool nextRecordType(uint8_t& type) {
    // The usual case, kept small for inlining. At the end of the input it does not read *p_ but
    // takes the slow path, where u8() reports the missing MessageEnd.
    if (left() && *p_ != kBinaryLibrary) {
      type = *p_++;
      return true;
    }
    return nextRecordTypeAfterLibraries(type);
  }
  [[gnu::noinline]] bool nextRecordTypeAfterLibraries(uint8_t& type) {
    for (;;) {
      if (!u8(type, "the record list (no MessageEnd)")) return false;
      if (type != kBinaryLibrary) return true;
      if (!readLibrary()) return false;
    }
  }

  bool readLibrary() {
    size_t at = offset() - 1;
    // Only one library is supported, so one id and one flag are enough for checkLibrary() to
    // compare with. The library's name is read past and not compared with anything.
    if (haveLibrary_) return failed("a second BinaryLibrary record", at);
    std::string_view name;
    if (!i32(libraryId_, "a BinaryLibrary record") || !lps(name, "a library name", kMaxNameBytes))
      return false;
    haveLibrary_ = true;
    return true;
  }

  bool checkLibrary(int32_t id, size_t at) {
    if (!haveLibrary_ || id != libraryId_)
      return failed("library id " + std::to_string(id) + " has no BinaryLibrary record before it",
                    at);
    return true;
  }

  bool addObject(int32_t id, Kind kind, int32_t index, size_t at) {
    // Id 0 is refused, so arrayId_ can never equal a root id of 0 once an array has been read.
    // Negative ids are accepted and go to the tree in IdTable.
    if (id == 0) return failed("object id 0", at);
    if (!objects_.insert(id, {index, kind}))
      return failed("object id " + std::to_string(id) + " is used twice", at);
    return true;
  }

  bool readArray() {
    // The type byte has been consumed already, so this is its offset. The fixed fields follow from
    // it: the id at +1, the array kind at +5 and the rank at +6.
    size_t at = offset() - 1;
    if (haveArray_) return failed("a second array", at);
    haveArray_ = true;
    int32_t id = 0, rank = 0, length = 0;
    uint8_t arrayType = 0, elementType = 0;
    if (!i32(id, "a BinaryArray record") || !u8(arrayType, "a BinaryArray record")) return false;
    if (arrayType != kArraySingle)
      return failed("array kind " + std::to_string(arrayType) +
                        " (only single-dimensional, zero-based arrays)",
                    at + 5);
    if (!i32(rank, "a BinaryArray record")) return false;
    if (rank != 1) return failed("array rank " + std::to_string(rank) + " (expected 1)", at + 6);
    size_t lengthAt = offset();
    if (!i32(length, "a BinaryArray record")) return false;
    if (length < 0) return failed("negative array length " + std::to_string(length), lengthAt);
    // The bytes left cannot bound the length, as a five-byte null run can stand for any number of
    // elements. The caller's limit is therefore what keeps the reserve and the null inserts below
    // within reason.
    if (length > limits_.maxArrayLength)
      return failed("array length " + std::to_string(length) + " is over the limit of " +
                        std::to_string(limits_.maxArrayLength),
                    lengthAt);
    size_t typeAt = offset();
    if (!u8(elementType, "a BinaryArray record")) return false;
    if (elementType != kBtClass)
      return failed("array elements of binary type " + std::to_string(elementType) +
                        " (expected class " + cls_.name + ")",
                    typeAt);
    std::string_view className;
    int32_t library = 0;
    size_t nameAt = offset();
    if (!lps(className, "a class name", kMaxNameBytes)) return false;
    if (className != cls_.name)
      return failed(
          "array of class \"" + std::string(className) + "\" (expected " + cls_.name + ")", nameAt);
    size_t libraryAt = offset();
    if (!i32(library, "a BinaryArray record") || !checkLibrary(library, libraryAt)) return false;
    // The index 0 has no meaning for an array. The entry makes the id count as taken, and its kind
    // lets finish() refuse a reference to the array where a record or string belongs.
    if (!addObject(id, kArray, 0, at + 1)) return false;
    arrayId_ = id;

    // Room for one record and one string per element, as far as the bytes left allow (a record
    // with its values takes at least 9 + members bytes, a string 6).
    out_.elements.reserve(size_t(length));
    pending_.reserve(std::min(size_t(length), left() / 5));
    out_.values.reserve(std::min(size_t(length), left() / (9 + members_)) * members_);
    out_.strings.reserve(std::min(size_t(length), left() / 6));
    // Counts elements rather than records, since one null run fills several slots. Every case that
    // stays in the loop adds at least one element, so it ends.
    while (out_.elements.size() < size_t(length)) {
      const size_t remaining = size_t(length) - out_.elements.size();
      uint8_t type = 0;
      if (!nextRecordType(type)) return false;
      size_t itemAt = offset() - 1;
      switch (type) {
        case kMemberReference: {
          int32_t ref = 0;
          if (!i32(ref, "a MemberReference record")) return false;
          // The slot number must be taken before the push_back below, which adds the noRecord
          // placeholder that finish() overwrites.
          pending_.push_back({ref, true, uint32_t(itemAt), out_.elements.size()});
          out_.elements.push_back(RecordArray::noRecord);
          break;
        }
        case kObjectNull:
          out_.elements.push_back(RecordArray::noRecord);
          break;
        case kObjectNullMultiple256:
        case kObjectNullMultiple: {
          int32_t count = 0;
          if (!nullRunCount(type, count)) return false;
          // A zero count would add nothing and a negative one would turn huge as size_t. A count
          // above `remaining` would make the array longer than it declared.
          if (count < 1 || size_t(count) > remaining)
            return failed("null run of " + std::to_string(count) + " with " +
                              std::to_string(remaining) + " elements left",
                          itemAt);
          out_.elements.insert(out_.elements.end(), size_t(count), RecordArray::noRecord);
          break;
        }
        case kClassWithMembersAndTypes:
        case kClassWithId: {
          int32_t index = 0;
          if (!readRecord(type, index)) return false;
          // A record written in place already has its number, so this slot needs no Pending entry.
          out_.elements.push_back(index);
          break;
        }
        default:
          return failed(describeRecord(type) + " cannot be an element of the array", itemAt);
      }
    }
    return true;
  }

  // Reads three lists in a row: all names, then all binary types, then the primitive types of the
  // members that are not strings. The members may come in any order, so the types are looked up
  // through memberAt.
  bool readMemberList(Layout& layout) {
    size_t countAt = offset();
    int32_t count = 0;
    if (!i32(count, "a member list")) return false;
    if (count != int32_t(members_))
      return failed("class " + cls_.name + " with " + std::to_string(count) +
                        " members (expected " + std::to_string(members_) + ")",
                    countAt);
    layout.memberAt.resize(members_);
    std::vector<bool> seen(members_, false);
    for (size_t k = 0; k < members_; ++k) {
      size_t nameAt = offset();
      std::string_view name;
      if (!lps(name, "a member name", kMaxNameBytes)) return false;
      size_t m = 0;
      while (m < members_ && cls_.members[m].name != name) ++m;
      if (m == members_)
        return failed("class " + cls_.name + " has no member \"" + std::string(name) + "\"",
                      nameAt);
      // The count equals members_, every name is known and none repeats, so the list is a
      // reordering of the class's members. readRecord() depends on this, because it copies out the
      // whole row without checking that each value was set.
      if (seen[m]) return failed("member " + cls_.members[m].name + " appears twice", nameAt);
      seen[m] = true;
      layout.memberAt[k] = uint8_t(m);
    }
    for (size_t k = 0; k < members_; ++k) {
      size_t typeAt = offset();
      uint8_t bt = 0;
      if (!u8(bt, "a member type list")) return false;
      const MemberInfo& ms = cls_.members[layout.memberAt[k]];
      if (bt != binaryTypeOf(ms.type))
        return failed("member " + ms.name + " has binary type " + std::to_string(bt) +
                          " (expected " + std::to_string(binaryTypeOf(ms.type)) + ")",
                      typeAt);
    }
    for (size_t k = 0; k < members_; ++k) {
      const MemberInfo& ms = cls_.members[layout.memberAt[k]];
      if (ms.type == MemberType::String) continue;  // strings carry no extra type information
      size_t typeAt = offset();
      uint8_t pt = 0;
      if (!u8(pt, "a member type list")) return false;
      if (pt != primitiveTypeOf(ms.type))
        return failed("member " + ms.name + " has primitive type " + std::to_string(pt) +
                          " (expected " + std::to_string(primitiveTypeOf(ms.type)) + ")",
                      typeAt);
    }
    // Example: a file order of float 0, float 1, boolean 2, integer 3, integer 4 gives three
    // steps: two words from member 0, one boolean, two words from member 3. If the file had float
    // 1 before float 0, they would be two steps, since 1 + 1 is not 0.
    for (size_t k = 0; k < members_; ++k) {
      const uint8_t m = layout.memberAt[k];
      const MemberType t = cls_.members[m].type;
      const bool word = t == MemberType::Single || t == MemberType::Int32;
      if (word && !layout.plan.empty()) {
        Step& last = layout.plan.back();
        bool lastWord = last.type == MemberType::Single || last.type == MemberType::Int32;
        if (lastWord && last.member + last.count == m) {
          ++last.count;
          continue;
        }
      }
      layout.plan.push_back({t, m, 1});
    }
    return true;
  }

  // ClassWithMembersAndTypes or ClassWithId (type byte already read) and the member values after
  // it.
  bool readRecord(uint8_t type, int32_t& index) {
    size_t at = offset() - 1;
    int32_t id = 0;
    if (!i32(id, "a class record")) return false;
    size_t layout = 0;  // index into layouts_
    if (type == kClassWithMembersAndTypes) {
      std::string_view className;
      size_t nameAt = offset();
      if (!lps(className, "a class name", kMaxNameBytes)) return false;
      if (className != cls_.name)
        return failed(
            "record of class \"" + std::string(className) + "\" (expected " + cls_.name + ")",
            nameAt);
      Layout fresh;
      if (!readMemberList(fresh)) return false;
      size_t libraryAt = offset();
      int32_t library = 0;
      if (!i32(library, "a class record") || !checkLibrary(library, libraryAt)) return false;
      // Every record with its own member list adds a layout, so several lists with different
      // orders can stand in one message. Later ClassWithId records choose one by the id of the
      // record that carried it.
      layouts_.push_back(std::move(fresh));
      layout = layouts_.size() - 1;
      if (!layoutById_.insert(id, {int32_t(layout), 0}))
        return failed("object id " + std::to_string(id) + " is used twice", at + 1);
    } else {
      int32_t metadataId = 0;
      size_t metaAt = offset();
      if (!i32(metadataId, "a ClassWithId record")) return false;
      IdTable::Entry e = layoutById_.find(metadataId);
      // Layouts are filed as they are read, so a reference to a later record, or to one that had
      // no member list itself, is not found here.
      if (e.index < 0)
        return failed("ClassWithId refers to " + std::to_string(metadataId) +
                          ", which is not an earlier record with a member list",
                      metaAt);
      layout = size_t(e.index);
    }
    if (records_ >= INT32_MAX) return failed("too many records", at);
    // Records are numbered in the order they are read and their rows are appended in that same
    // order, so record `index` starts at index * members_ in out_.values. Records do not nest
    // here, which keeps the two in step.
    index = records_++;
    if (!addObject(id, kRecord, index, at + 1)) return false;
    // Values land in RecordClass order; the member list guarantees each member comes exactly once.
    Value record[256];  // every one of the first members_ is set below
    // Reading a string member adds to out_.strings and pending_ but never to out_.values, so base
    // is still this record's first slot when the row is appended.
    const size_t base = out_.values.size();
    for (const Step& step : layouts_[layout].plan) {
      const size_t m = step.member;
      uint32_t& v = record[m].raw;
      switch (step.type) {
        case MemberType::Single:
        case MemberType::Int32: {
          const size_t n = size_t(step.count) * 4;
          // One check covers the whole run, so the loop below can load the values without testing
          // each one.
          if (left() < n) return truncated("member values");
          for (size_t i = 0; i < step.count; ++i) record[m + i].raw = load32(p_ + 4 * i);
          p_ += n;
          break;
        }
        case MemberType::Boolean: {
          size_t valueAt = offset();
          uint8_t b = 0;
          if (!u8(b, "member values")) return false;
          if (b > 1)
            return failed(
                "member " + cls_.members[m].name + " is a boolean of value " + std::to_string(b),
                valueAt);
          v = b;
          break;
        }
        case MemberType::String:
          if (!readStringMember(v, base + m)) return false;
          break;
      }
    }
    // The row is appended only when complete, and in the class's order whatever the order in the
    // file was.
    out_.values.insert(out_.values.end(), record, record + members_);
    return true;
  }

  // slot: where v will sit in out_.values, for a reference resolved at the end.
  bool readStringMember(uint32_t& v, size_t slot) {
    uint8_t type = 0;
    if (!nextRecordType(type)) return false;
    size_t at = offset() - 1;
    switch (type) {
      case kBinaryObjectString: {
        int32_t index = 0;
        if (!readString(index)) return false;
        v = uint32_t(index);
        return true;
      }
      case kMemberReference: {
        int32_t ref = 0;
        if (!i32(ref, "a MemberReference record")) return false;
        pending_.push_back({ref, false, uint32_t(at), slot});
        // Null is a placeholder until finish() puts in the string's index. The reference cannot be
        // resolved now, since the string may come later in the message.
        v = uint32_t(Value::nullString);
        return true;
      }
      case kObjectNull:
        v = uint32_t(Value::nullString);
        return true;
      case kObjectNullMultiple256:
      case kObjectNullMultiple: {
        int32_t count = 0;
        if (!nullRunCount(type, count)) return false;
        // A longer run would also cover the members after this one, and those are read by steps of
        // their own.
        if (count != 1)
          return failed("null run of " + std::to_string(count) + " for one string member", at);
        v = uint32_t(Value::nullString);
        return true;
      }
      default:
        return failed(describeRecord(type) + " where a string member value was expected", at);
    }
  }

  bool readString(int32_t& index) {
    size_t at = offset() - 1;
    int32_t id = 0;
    std::string_view text;
    if (!i32(id, "a BinaryObjectString record")) return false;
    size_t textAt = offset();
    if (!lps(text, "a string", limits_.maxStringBytes)) return false;
    // Tested before the text is stored, so out_.strings holds valid UTF-8 only. The writer's lps()
    // cleans its text first, so strings it wrote pass this test.
    if (!validUtf8(text)) return failed("string is not valid UTF-8", textAt);
    if (out_.strings.size() >= size_t(INT32_MAX / 2)) return failed("too many strings", at);
    // The index is the place the text takes in the emplace_back below, so nothing may be added to
    // out_.strings in between.
    index = int32_t(out_.strings.size());
    if (!addObject(id, kString, index, at + 1)) return false;
    out_.strings.emplace_back(text);
    return true;
  }

  // Replaces the placeholders left by readArray() and readStringMember(). Each Pending must name
  // an object of the right kind: a record for an array slot, a string for a member. An error gives
  // the offset where the reference stood, not the end of the file.
  Status finish() {
    if (left() != 0) return fail(std::to_string(left()) + " bytes after MessageEnd", offset());
    if (!haveArray_) return fail("the message holds no array", offset());
    if (rootId_ != arrayId_) {
      return fail(std::string("root object ") + std::to_string(rootId_) +
                      (objects_.find(rootId_).index < 0 ? " does not exist" : " is not the array"),
                  1);
    }
    for (const Pending& p : pending_) {
      IdTable::Entry o = objects_.find(p.id);
      if (o.index < 0)
        return fail("reference to object " + std::to_string(p.id) + ", which does not exist",
                    p.offset);
      if (p.element) {
        if (o.kind != kRecord)
          return fail("array element refers to object " + std::to_string(p.id) +
                          ", which is not a " + cls_.name + " record",
                      p.offset);
        out_.elements[p.slot] = o.index;
      } else {
        if (o.kind != kString)
          return fail(
              "string member refers to object " + std::to_string(p.id) + ", which is not a string",
              p.offset);
        out_.values[p.slot] = Value::string(o.index);
      }
    }
    return {};
  }

  const RecordClass& cls_;
  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  const ReadLimits& limits_;
  RecordArray& out_;
  const size_t members_;
  Status error_;

  int32_t rootId_ = 0;
  bool haveLibrary_ = false;
  int32_t libraryId_ = 0;
  bool haveArray_ = false;
  int32_t arrayId_ = 0;
  int32_t records_ = 0;
  IdTable objects_;
  std::vector<Layout> layouts_;
  IdTable layoutById_;
  std::vector<Pending> pending_;
};

}  // namespace

bool validUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // ASCII fast path, 8 bytes at a time.
    if (bytes.size() - i >= 8) {
      // memcpy allows a load from any address. The mask tests the top bit of all eight bytes at
      // once; if one is set, a single sequence is decoded below and the fast path is tried again
      // from there.
      uint64_t w;
      std::memcpy(&w, bytes.data() + i, 8);
      if (!(w & 0x8080808080808080ull)) {
        i += 8;
        continue;
      }
    }
    size_t n = utf8SequenceAt(bytes, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

// Writes the array with references only, then each record once, with strings inline at first use
// and as references afterwards. Records and strings that nothing refers to are left out. `out` is
// empty on failure.
Status write(const RecordClass& cls, const RecordArray& data, std::vector<uint8_t>& out,
             const WriteOptions& options) {
  out.clear();
  if (Status s = checkWritable(cls, data); !s) return s;
  const size_t m = cls.members.size();
  const size_t records = data.values.size() / m;

  // Upper bound: fixed records, five bytes per item, per record its header and five bytes per
  // member value, plus every string written inline once.
  size_t bound =
      17 + 5 + Writer::lpsBound(options.libraryName) + 19 + Writer::lpsBound(cls.name) + 1;
  bound += 5 + Writer::lpsBound(cls.name) + 4 + 2 * m + 4;
  for (auto& ms : cls.members) bound += Writer::lpsBound(ms.name);
  // Nine bytes are a ClassWithId record's type, id and metadata id. Five per member cover the
  // widest member value, a type byte with an id; inline strings are counted in the next line.
  bound += data.elements.size() * 5 + records * (9 + 5 * m);
  for (std::string_view s : data.strings) bound += 5 + Writer::lpsBound(s);
  out.resize(bound);
  Writer w(out.data());

  // Ids in the order the formatter hands them out: the root array, its library, then every object
  // when first met (records while writing the array items, strings while writing the records).
  // Meeting a known object again uses up an id as well, unless it is the object met just before.
  const int32_t arrayId = 1, libraryId = 2;
  int32_t nextId = 3;
  uint64_t lastMet = ~uint64_t(0);
  // Example with elements 0, 1, 0: record 0 gets id 3 and record 1 gets id 4. Meeting record 0
  // again uses up 5, so the first string gets 6. With elements 0, 0 the second meeting uses up
  // nothing. An id of 0 means not met yet, which works because real ids start at 3.
  auto meet = [&](int32_t& id, uint64_t object) -> bool {  // true when the object is new
    if (object == lastMet) return false;
    lastMet = object;
    if (id) {
      ++nextId;
      return false;
    }
    id = nextId++;
    return true;
  };
  // Sets strings apart from records in lastMet, so that string 0 is not taken for record 0.
  // Neither form can equal the starting value of all ones.
  const uint64_t stringKind = uint64_t(1) << 32;

  w.u8(kHeader);
  // The root id must be the array's id, since finish() refuses a message whose root is anything
  // else.
  w.i32(arrayId);
  w.i32(-1);
  w.i32(1);
  w.i32(0);

  w.u8(kBinaryLibrary);
  w.i32(libraryId);
  w.lps(options.libraryName);

  w.u8(kBinaryArray);
  w.i32(arrayId);
  w.u8(kArraySingle);
  w.i32(1);
  w.i32(int32_t(data.elements.size()));
  w.u8(kBtClass);
  w.lps(cls.name);
  w.i32(libraryId);

  std::vector<int32_t> recordIds(records, 0);
  std::vector<int32_t> order;
  order.reserve(records);
  int32_t nulls = 0;
  // Nulls are only counted until a record or the end of the array comes, and then written as one
  // run. They do not touch lastMet, so in 0, null, 0 the second 0 still counts as the object met
  // just before.
  for (int32_t e : data.elements) {
    if (e == RecordArray::noRecord) {
      ++nulls;
      continue;
    }
    if (nulls) w.nullRun(nulls);
    nulls = 0;
    int32_t& id = recordIds[size_t(e)];
    if (meet(id, uint64_t(e))) order.push_back(e);
    w.u8(kMemberReference);
    w.i32(id);
  }
  if (nulls) w.nullRun(nulls);

  std::vector<int32_t> stringIds(data.strings.size(), 0);
  int32_t metadataId = 0;
  for (int32_t r : order) {
    const int32_t id = recordIds[size_t(r)];
    // Only the first record written carries the member list; the rest name its id and so save the
    // list. This relies on `order` putting that record ahead of all those that refer to it.
    if (!metadataId) {
      metadataId = id;
      w.u8(kClassWithMembersAndTypes);
      w.i32(id);
      w.lps(cls.name);
      w.i32(int32_t(m));
      for (auto& ms : cls.members) w.lps(ms.name);
      for (auto& ms : cls.members) w.u8(binaryTypeOf(ms.type));
      for (auto& ms : cls.members)
        if (ms.type != MemberType::String) w.u8(primitiveTypeOf(ms.type));
      w.i32(libraryId);
    } else {
      w.u8(kClassWithId);
      w.i32(id);
      w.i32(metadataId);
    }
    const Value* v = &data.values[size_t(r) * m];
    for (size_t k = 0; k < m; ++k) {
      switch (cls.members[k].type) {
        case MemberType::Single:
        case MemberType::Int32:
          w.u32(v[k].raw);
          break;
        case MemberType::Boolean:
          w.u8(v[k].raw ? 1 : 0);
          break;
        case MemberType::String: {
          int32_t s = v[k].asString();
          if (s == Value::nullString) {
            w.u8(kObjectNull);
            break;
          }
          int32_t& sid = stringIds[size_t(s)];
          // meet() also sets sid for a new string, so it has to be called before sid is written in
          // either branch.
          if (!meet(sid, stringKind | uint32_t(s))) {
            w.u8(kMemberReference);
            w.i32(sid);
          } else {
            w.u8(kBinaryObjectString);
            w.i32(sid);
            w.lps(data.strings[size_t(s)]);
          }
          break;
        }
      }
    }
  }
  w.u8(kMessageEnd);
  // Cuts the buffer from the upper bound down to what was written. The end pointer is read before
  // the resize, while it still points into this buffer.
  out.resize(size_t(w.end() - out.data()));
  return {};
}

Status read(const RecordClass& cls, std::span<const uint8_t> bytes, RecordArray& out,
            const ReadLimits& limits) {
  Reader reader(cls, bytes, limits, out);
  Status s = reader.run();
  // A failed read may have stored some records and placeholders, so they are dropped and the
  // caller never sees half an array.
  if (!s) out.clear();
  return s;
}

}  // namespace pf::nrbf
