// Reader and writer of the .NET binary serialization format (MS-NRBF) for one shape of object
// graph: a single-dimensional, zero-based array of records of one class whose members are strings
// and primitives. That is the shape of the vehicle save file; the class itself (its name and
// members) is described by the caller, so this file knows nothing about vehicles.
//
// Writer: emits the records in the order and with the object ids the Mono binary formatter uses for
// such an array, so the bytes are identical to what the .NET side writes for the same graph:
//   header, library, array, one item per element (reference or null run), the records in order of
//   first use (the first with its member list and types, the rest reusing it by id), each followed
//   by its values (a string inline the first time, by reference after), message end. Ids count up
//   from 1 as objects are met; meeting a known object again spends an id too, unless it is the
//   object met just before (that is how the formatter numbers, gaps and all).
// Reader: accepts what any conforming writer produces for that graph (records inline or by
// reference, forward references, ids in any order, null runs, metadata reuse, the library record
// anywhere before its use, members in any order, found by name) and nothing else. The input is
// untrusted: every length is checked against the bytes left, every id must resolve to an object of
// the right kind, nesting depth is fixed by the graph shape (no recursion), and allocation is
// bounded by the input size and the limits below. Errors come back as a message with the byte
// offset.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf::nrbf {

// The member types the record class may have. Strings may be null and may be shared between
// records.
enum class MemberType : uint8_t { String, Boolean, Int32, Single };

struct MemberInfo {
  std::string name;
  MemberType type;
};

struct RecordClass {
  std::string name;                 // class name as written, e.g. "VehicleInfo"
  std::vector<MemberInfo> members;  // in declaration order, which is also the order written
};

// One member value. Singles keep their exact bit pattern (NaN payloads, -0). Value{} is zero; a
// plain `Value v;` is left unset, like an int (the reader fills whole records without clearing
// first).
struct Value {
  uint32_t raw;

  static Value single(float f) { return {std::bit_cast<uint32_t>(f)}; }
  static Value int32(int32_t i) { return {uint32_t(i)}; }
  static Value boolean(bool b) { return {b ? 1u : 0u}; }
  // Index into RecordArray::strings, or nullString.
  static Value string(int32_t index) { return {uint32_t(index)}; }
  static constexpr int32_t nullString = -1;

  float asSingle() const { return std::bit_cast<float>(raw); }
  int32_t asInt32() const { return int32_t(raw); }
  bool asBoolean() const { return raw != 0; }
  int32_t asString() const { return int32_t(raw); }
};

// The object graph: the array's elements point at records, records' string members point at
// strings. Two elements with the same record index are the same object (written once, referenced
// after); two string members with the same index are the same string object. Strings are views:
// into the input bytes after read() (keep them alive while using the graph), into the caller's
// strings for write().
struct RecordArray {
  std::vector<std::string_view> strings;  // distinct string objects, UTF-8
  std::vector<Value> values;  // record r's member m is values[r * members + m] (RecordClass order)
  std::vector<int32_t> elements;  // per array slot: a record index, or noRecord for an empty slot
  static constexpr int32_t noRecord = -1;

  void clear() {
    strings.clear();
    values.clear();
    elements.clear();
  }
};

struct Status {
  bool ok = true;
  std::string message;  // empty when ok
  size_t offset = 0;    // reader: byte offset where the problem was found

  explicit operator bool() const { return ok; }
  static Status failure(std::string message, size_t offset = 0) {
    return {false, std::move(message), offset};
  }
};

// The assembly name the record class is normally compiled into.
inline constexpr std::string_view defaultLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

struct WriteOptions {
  std::string libraryName{defaultLibraryName};
};

struct ReadLimits {
  int32_t maxArrayLength = 1 << 16;  // elements, including empty ones (null runs are tiny on disk)
  int32_t maxStringBytes = 1 << 20;  // per string value, UTF-8 bytes (names of classes, members and
                                     // libraries have a fixed cap of their own)
};

// Appends the message to out (out is cleared first). Fails only on an inconsistent RecordArray
// (an index out of range, a size that is not a whole number of records); out is then empty.
// A string that is not valid UTF-8 is written with U+FFFD for each bad sequence, as .NET does.
Status write(const RecordClass& cls, const RecordArray& data, std::vector<uint8_t>& out,
             const WriteOptions& options = {});

// Reads one whole message; out is cleared first and holds the graph on success. Records appear in
// out.values in the order they occur in the input; strings likewise.
Status read(const RecordClass& cls, std::span<const uint8_t> bytes, RecordArray& out,
            const ReadLimits& limits = {});

// True when bytes is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool validUtf8(std::string_view bytes);

}  // namespace pf::nrbf
