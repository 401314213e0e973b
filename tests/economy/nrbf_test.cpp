// The save-file codec: byte-exact output against files the .NET formatter wrote, the reader's reach
// (what other conforming writers may do) and its strictness on malformed input.
#include <gtest/gtest.h>

#include "game/economy/SaveCli.h"
#include "game/economy/VehicleSaveFile.h"
#include "save_test_util.h"

using namespace savetest;

namespace {

// Builds serialized messages by hand with Msg and checks what VehicleSaveFile makes of them, next
// to round trips and fixture files for the writer. Accepted messages are reduced to a short
// summary string, while rejected ones must yield an error text and no vehicles. Both kinds are
// tables of rows, so a new case is one more row. The last tests set small read limits and then
// damage real files byte by byte, which reaches states the tables do not list.
VehicleSaveFile::Decoded decode(const Msg& m) { return VehicleSaveFile::decode(m.b); }

// The first test doubles as the tour: a catalogue goes to bytes and back unchanged.
TEST(SaveCodec, RoundTripKeepsEveryValueAndSharing) {
  VehicleInfoArray garage =
      peerCase("shared");  // shared record, shared names, null name, empty slots
  std::vector<uint8_t> bytes = VehicleSaveFile::encode(garage);
  VehicleSaveFile::Decoded back = VehicleSaveFile::decode(bytes);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_TRUE(sameCatalogue(garage, back.vehicles));
  EXPECT_EQ(back.vehicles[0], back.vehicles[2]);  // one record in two slots stays one record
  // A change through one slot is a change of the shared record.
  back.vehicles[0]->UpgradeNo = 99;
  EXPECT_EQ(back.vehicles[2]->UpgradeNo, 99);
}

// Our bytes equal the bytes the .NET formatter wrote for the same catalogue (fixtures made by
// tests/economy/peer/VehiclePeer.cs), and reading those files gives the catalogue back.
TEST(SaveCodec, MatchesFormatterBytesForEveryCase) {
  for (const std::string& name : peerCaseNames()) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> expected = readFile(fixturePath(name));
    // Stops on an empty fixture, so that a file with no content is reported as such and not as a
    // codec mismatch.
    ASSERT_FALSE(expected.empty());
    VehicleInfoArray data = peerCase(name);
    // Comparing inside EXPECT_TRUE reports plain true or false instead of printing two byte
    // vectors.
    EXPECT_TRUE(VehicleSaveFile::encode(data) == expected);
    VehicleSaveFile::Decoded back = VehicleSaveFile::decode(expected);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_TRUE(sameCatalogue(data, back.vehicles));
  }
}

TEST(SaveCodec, LibraryNameIsASetting) {
  VehicleSaveFile::Options options;
  options.libraryName = "Garage.Records, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
  std::vector<uint8_t> bytes = VehicleSaveFile::encode(peerCase("garage"), options);
  // Names are stored as plain bytes in the stream, so a text search over the whole output finds
  // them.
  std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find(options.libraryName), std::string::npos);
  EXPECT_EQ(text.find("Assembly-CSharp"), std::string::npos);
  // The reader finds the class by its name, whatever assembly it came from.
  EXPECT_TRUE(VehicleSaveFile::decode(bytes).ok);
}

TEST(SaveCodec, BadUtf8NamesAreWrittenAsReplacementCharacters) {
  VehicleInfoArray a{V("ok", 0, 0, 0, 0, 0, 0, 0, false, 0, 0),
                     V("ok", 0, 0, 0, 0, 0, 0, 0, false, 0, 0)};
  // 0xff can never start a sequence and gives one replacement. 0xc3 wants a continuation byte but
  // meets "(", which gives a second replacement and leaves the "(" in place.
  a[0]->VehicleName = "bad\xff\xc3(";
  // The first two bytes of a three-byte sequence, cut by the end of the string: they give one
  // replacement together, not one for each byte.
  a[1]->VehicleName = "cut\xe2\x82";
  VehicleSaveFile::Decoded back = VehicleSaveFile::decode(VehicleSaveFile::encode(a));
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.vehicles[0]->VehicleName, "bad\xEF\xBF\xBD\xEF\xBF\xBD(");
  EXPECT_EQ(back.vehicles[1]->VehicleName, "cut\xEF\xBF\xBD");
}

// What other conforming writers may produce; each row is read to the summary shown.
TEST(SaveReader, AcceptsWhatOtherWritersProduce) {
  // Positions in the usual member order, where 0 is the name, 7 Price and 8 VehicleLocked. The
  // member list and the values must be written with the same permutation, or a value would be read
  // under another member's type.
  const std::vector<int> shuffled{8, 7, 10, 0, 1, 3, 2, 9, 4, 6, 5};
  struct Row {
    const char* what;
    Msg msg;
    // One entry per slot as name/number: "-" stands for a null name, "null" for an empty slot, and
    // "=0" marks the same record as slot 0.
    const char* expected;
  };
  std::vector<Row> rows;
  // The record with id -5 sits directly in the first slot. Record 4000 borrows its member list and
  // refers back to string 900, so both vehicles are called A.
  rows.push_back({"records inline at the item position, ids with gaps and negative",
                  Msg()
                      .header(100)
                      .library(7)
                      .array(100, 3, 7)
                      .classRecord(-5, 7)
                      .values([](Msg& m) { m.str(900, "A"); }, 1)
                      .null()
                      .classWithId(4000, -5)
                      .values([](Msg& m) { m.ref(900); }, 2)
                      .end(),
                  "A/1 null A/2"});
  // Slot order decides the result, not record order: slot 0 refers to 20, which comes last in the
  // file. Record 10 must still precede 20, because 20 reuses its member list.
  rows.push_back({"references before the record, records in reverse order",
                  Msg()
                      .header(1)
                      .library()
                      .array(1, 2)
                      .ref(20)
                      .ref(10)
                      .record(10, "second", 11, 2)
                      .classWithId(20, 10)
                      .values([](Msg& m) { m.str(21, "first"); }, 1)
                      .end(),
                  "first/1 second/2"});
  // String 50 is unknown when the record naming it is read, so the reference can be resolved only
  // once the string has been seen.
  rows.push_back({"a string referenced before it appears, as a top-level record",
                  Msg()
                      .header()
                      .library()
                      .array(1, 1)
                      .ref(3)
                      .classRecord(3)
                      .values([](Msg& m) { m.ref(50); }, 5)
                      .str(50, "later")
                      .end(),
                  "later/5"});
  // A library has to come before its first use, not before everything else, so a string may
  // precede it.
  rows.push_back({"library record just before its first use, after a top-level string",
                  Msg()
                      .header(1)
                      .str(50, "early")
                      .library(9)
                      .array(1, 1, 9)
                      .ref(3)
                      .classRecord(3, 9)
                      .values([](Msg& m) { m.ref(50); }, 4)
                      .end(),
                  "early/4"});
  rows.push_back({"members in another order, found by name",
                  Msg()
                      .header()
                      .library()
                      .array(1, 1)
                      .ref(3)
                      .classRecord(3, 2, shuffled)
                      .values([](Msg& m) { m.str(4, "mixed"); }, 77, shuffled)
                      .end(),
                  "mixed/77"});
  // The slots add up to the length of 6: a run of 1, a run of 2, the reference, then two single
  // nulls. The name is itself a run of 1, which is valid for a single value and reads as a null
  // name.
  rows.push_back({"null runs written long-hand and short runs as multiples",
                  Msg()
                      .header()
                      .library()
                      .array(1, 6)
                      .u8(13)
                      .u8(1)
                      .u8(14)
                      .i32(2)
                      .ref(3)
                      .null()
                      .null()
                      .classRecord(3)
                      .values([](Msg& m) { m.u8(13).u8(1); }, 1)
                      .end(),
                  "null null null -/1 null null"});
  rows.push_back({"one record in two slots",
                  Msg().header().library().array(1, 2).ref(3).ref(3).record(3, "twin", 4, 8).end(),
                  "twin/8 twin/8=0"});
  // Record 5 takes over more than the member list of record 3: its name refers to string 4, which
  // was defined inside that record.
  rows.push_back({"metadata reused from an inline record by a later top-level one",
                  Msg()
                      .header()
                      .library()
                      .array(1, 2)
                      .record(3, "in", 4, 1)
                      .ref(5)
                      .classWithId(5, 3)
                      .values([](Msg& m) { m.ref(4); }, 2)
                      .end(),
                  "in/1 in/2"});
  // Record 6 is well formed but no slot refers to it, so it must not show up in the catalogue.
  rows.push_back({"an unreferenced extra record is ignored",
                  Msg()
                      .header()
                      .library()
                      .array(1, 1)
                      .ref(3)
                      .record(3, "used", 4, 1)
                      .record(6, "spare", 7, 2)
                      .end(),
                  "used/1"});
  rows.push_back({"empty array", Msg().header().library().array(1, 0).end(), ""});

  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    VehicleSaveFile::Decoded d = decode(row.msg);
    // Stops at the first row that fails to decode, since its vehicles could not be summarised.
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(summary(d.vehicles), row.expected);
  }
}

TEST(SaveReader, MembersInAnotherOrderLandInTheRightFields) {
  const std::vector<int> shuffled{8, 7, 10, 0, 1, 3, 2, 9, 4, 6, 5};
  Msg m;
  m.header().library().array(1, 1).ref(3).classRecord(3, 2, shuffled);
  // Values in the shuffled order: each member gets a value that names its place in the file order.
  for (int k : shuffled) {
    // The values tell the members apart: floats 1.0 to 6.0 for positions 1 to 6, and 700, 900 and
    // 1000 for the integers. A float is sent as the integer with the same four bytes.
    if (k == 0)
      m.str(4, "n");
    else if (k <= 6)
      m.i32(std::bit_cast<int32_t>(float(k)));
    else if (k == 8)
      m.u8(1);
    else
      m.i32(k * 100);
  }
  m.end();
  VehicleSaveFile::Decoded d = decode(m);
  ASSERT_TRUE(d.ok) << d.error;
  // The JSON lists the members in their usual order, so a value stored in the wrong field shows as
  // a wrong number there.
  EXPECT_EQ(
      vehiclesToJson(d.vehicles),
      "[\n  {\"VehicleName\": \"n\", \"AccelerationValue\": 1.0, \"TopSpeedValue\": 2.0, "
      "\"BrakingValue\": 3.0, "
      "\"DownforceValue\": 4.0, \"SuspentionValue\": 5.0, \"HandlingValue\": 6.0, \"Price\": 700, "
      "\"VehicleLocked\": true, \"UpgradeNo\": 900, \"UpgradePrice\": 1000}\n]\n");
}

// Malformed input: each row must fail with a message containing the given words.
TEST(SaveReader, RejectsMalformedInput) {
  // The name string gets the record's id plus 1000, so rec(m, 3) also defines string 1003, which
  // some rows below refer to on purpose.
  auto rec = [](Msg& m, int32_t id) -> Msg& { return m.record(id, "x", id + 1000, 1); };
  struct Row {
    const char* what;
    Msg msg;
    const char* error;
  };
  std::vector<Row> rows;
  auto add = [&](const char* what, Msg m, const char* error) {
    rows.push_back({what, std::move(m), error});
  };
  // Proves that the common skeleton is accepted, so a row built on it fails because of its own
  // change.
  Msg ok = Msg().header().library().array(1, 1).ref(3);
  rec(ok, 3).end();
  ASSERT_TRUE(decode(ok).ok) << decode(ok).error;  // the base the rows below spoil

  // ids
  add("reference to a missing record", Msg().header().library().array(1, 1).ref(8).end(),
      "8, which does not exist");
  {
    // Id 1003 exists, but it is the name string of record 3 and not a record.
    Msg m = Msg().header().library().array(1, 1).ref(1003);
    rec(m, 3).end();
    add("element refers to a string", m, "not a VehicleInfo record");
  }
  add("element refers to the array itself (a cycle)",
      Msg().header().library().array(1, 1).ref(1).end(), "not a VehicleInfo record");
  {
    Msg m = Msg().header().library().array(1, 1).ref(3);
    m.classRecord(3).values([](Msg& x) { x.ref(3); }, 1).end();
    add("name refers to its own record", m, "not a string");
  }
  {
    // Id 1 is the array. The lookup succeeds, so it is the kind of object that must be checked,
    // not just its presence.
    Msg m = Msg().header().library().array(1, 2).ref(3).ref(3);
    m.classRecord(3).values([](Msg& x) { x.ref(1); }, 1).end();
    add("name refers to the array", m, "not a string");
  }
  {
    Msg m = Msg().header(3).library().array(1, 1).ref(3);
    rec(m, 3).end();
    add("root is a record", m, "root object 3 is not the array");
  }
  {
    Msg m = Msg().header(77).library().array(1, 1).ref(3);
    rec(m, 3).end();
    add("root does not exist", m, "root object 77 does not exist");
  }
  {
    Msg m = Msg().header().library().array(1, 2).ref(3).ref(3);
    rec(m, 3);
    rec(m, 3).end();
    add("one id for two records", m, "used twice");
  }
  {
    // Strings, records and the array draw on one set of ids, so a string cannot reuse id 1.
    Msg m = Msg().header().library().array(1, 1).ref(3);
    m.classRecord(3).values([](Msg& x) { x.str(1, "clash"); }, 1).end();
    add("a string with the array's id", m, "used twice");
  }
  {
    Msg m = Msg().header().library().array(1, 1).ref(3);
    m.classWithId(3, 9).values([](Msg& x) { x.null(); }, 1).end();
    add("ClassWithId before any member list", m, "not an earlier record with a member list");
  }
  {
    // Id 1003 was read earlier, but a string has no member list to borrow.
    Msg m = Msg().header().library().array(1, 2).ref(3).ref(5);
    rec(m, 3);
    m.classWithId(5, 1003).values([](Msg& x) { x.null(); }, 1).end();
    add("ClassWithId pointing at a string", m, "not an earlier record with a member list");
  }
  // The library does follow, but too late: the array names it first.
  add("library used before it is defined", Msg().header().array(1, 0).library().end(),
      "no BinaryLibrary record before it");
  add("unknown library id", Msg().header().library(2).array(1, 0, 3).end(), "library id 3");
  add("object id 0", Msg().header(0).library().array(0, 0).end(), "object id 0");

  // lengths
  add("string longer than the file",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .u8(5)
          .i32(3)
          .lps("VehicleInfo")
          .i32(11)
          .u8(0x8B)
          .u8(0x01)
          .lps("VehicleName"),
      "bytes but only");
  // Four bytes supply 28 bits, so the fifth may add only three. 0x7F sets seven there and
  // overflows.
  add("string length over 31 bits",
      Msg().header().u8(12).i32(2).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F),
      "does not fit 31 bits");
  // With 0x07 as the fifth byte the length is exactly 2147483647. It fits, so it has to be stopped
  // by the limit instead.
  add("string length near 2^31",
      Msg().header().u8(12).i32(2).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x07), "over the limit");
  // The length alone is enough to refuse this, with no elements behind it.
  add("huge array", Msg().header().library().array(1, INT32_MAX).end(), "over the limit");
  add("negative array length", Msg().header().library().array(1, -1).end(),
      "negative array length");
  add("null run past the end", Msg().header().library().array(1, 3).u8(13).u8(4).end(),
      "null run of 4 with 3");
  // A run that fills no slot is an error too, not a step to skip over.
  add("null run of zero", Msg().header().library().array(1, 3).u8(14).i32(0).end(),
      "null run of 0");
  add("null run of a negative count", Msg().header().library().array(1, 3).u8(14).i32(-2).end(),
      "null run of -2");
  // One member takes one value. A run of 2 would also cover the member after the name, so only a
  // run of 1 is allowed here.
  add("null run for one string member",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .classRecord(3)
          .values([](Msg& x) { x.u8(13).u8(2); }, 1)
          .end(),
      "for one string member");

  // record types
  add("not a message", Msg().u8(0x50).u8(0x4B).u8(3).u8(4), "not a serialized message");
  add("array of objects", Msg().header().u8(16).i32(1).i32(1).null().end(),
      "ArraySingleObject (16)");
  add("a system class", Msg().header().library().u8(4).i32(1).lps("System.Object").i32(0).end(),
      "SystemClassWithMembersAndTypes (4)");
  // This record form lists member names without their types, so the values after it could not be
  // checked against the expected ones.
  add("class without types",
      Msg().header().library().array(1, 1).u8(3).i32(3).lps("VehicleInfo").i32(0).i32(2).end(),
      "ClassWithMembers (3)");
  add("a primitive as element", Msg().header().library().array(1, 1).u8(8).u8(8).i32(5).end(),
      "MemberPrimitiveTyped (8) cannot be an element");
  add("a string as element", Msg().header().library().array(1, 1).str(3, "s").end(),
      "BinaryObjectString (6) cannot be an element");
  add("a method call", Msg().header().u8(21).end(), "MethodCall (21)");
  add("unknown record type", Msg().header().library().u8(0x55).end(), "unknown (85)");
  add("second header", Msg().header().library().array(1, 0).header().end(),
      "SerializedStreamHeader (0)");
  add("second library", Msg().header().library(2).library(3).array(1, 0).end(),
      "second BinaryLibrary");
  add("second array", Msg().header().library().array(1, 0).array(5, 0).end(), "second array");
  add("no array", Msg().header().library().end(), "holds no array");
  // The array is complete, yet the message is refused: without the end record a cut-off file would
  // look whole.
  add("no message end", Msg().header().library().array(1, 0), "no MessageEnd");
  add("bytes after the end", Msg().header().library().array(1, 0).end().u8(0),
      "1 bytes after MessageEnd");
  // Spells the header out by hand: record type 0, root id 1, header id -1, then major version 2
  // and minor version 0.
  add("format version 2", Msg().u8(0).i32(1).i32(-1).i32(2).i32(0).library().array(1, 0).end(),
      "format version 2.0");

  // shape of the class and the array
  add("array of another class", Msg().header().library().array(1, 0, 2, "Weapon").end(),
      "array of class \"Weapon\"");
  add("record of another class",
      Msg().header().library().array(1, 1).u8(5).i32(3).lps("Weapon").i32(11).end(),
      "record of class \"Weapon\"");
  add("rank 2 array",
      Msg()
          .header()
          .library()
          .u8(7)
          .i32(1)
          .u8(2)
          .i32(2)
          .i32(1)
          .i32(1)
          .u8(4)
          .lps("VehicleInfo")
          .i32(2)
          .end(),
      "array kind 2");
  add("jagged array",
      Msg()
          .header()
          .library()
          .u8(7)
          .i32(1)
          .u8(1)
          .i32(1)
          .i32(1)
          .u8(4)
          .lps("VehicleInfo")
          .i32(2)
          .end(),
      "array kind 1");
  // The kind says single-dimensional (0) while the rank says 2, so the rank needs its own check
  // next to that of the kind.
  add("array with rank field 2", Msg().header().library().u8(7).i32(1).u8(0).i32(2).end(),
      "array rank 2");
  add("array of objects via BinaryArray",
      Msg().header().library().u8(7).i32(1).u8(0).i32(1).i32(1).u8(2).end(), "binary type 2");
  add("ten members",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .classRecord(3, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
          .end(),
      "with 10 members");
  // The member count of 11 is right and the message ends after the first name, so the unknown name
  // must be refused as soon as it is read.
  add("member of another name",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .u8(5)
          .i32(3)
          .lps("VehicleInfo")
          .i32(11)
          .lps("Colour")
          .end(),
      "no member \"Colour\"");
  // Member 2 is replaced by a second 1. The count is still 11, so counting alone would miss that
  // TopSpeedValue is absent.
  add("member twice",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .classRecord(3, 2, {0, 1, 1, 3, 4, 5, 6, 7, 8, 9, 10})
          .end(),
      "AccelerationValue appears twice");
  {
    Msg m = Msg().header().library().array(1, 1).ref(3).classRecord(3);
    // Counted back from the end of the class record: 4 bytes of library id, then 10 primitive type
    // bytes, one for each member but the name. Price is member 7 and so sits at index 6 among
    // them. The patch has to come before anything else is appended, or the offset moves.
    m.b[m.b.size() - 4 - 10 + 6] = 9;  // Price: Int64 instead of Int32
    m.end();
    add("Price of another primitive type", m, "Price has primitive type 9");
  }
  {
    Msg m = Msg().header().library().array(1, 1).ref(3).classRecord(3);
    // Going back over the 11 binary type bytes as well reaches the first of them, which belongs to
    // the name.
    m.b[m.b.size() - 4 - 10 - 11] = 2;  // VehicleName: Object instead of String
    m.end();
    add("name of binary type Object", m, "VehicleName has binary type 2");
  }
  // Writes members 0 to 7 and stops just before VehicleLocked, so the 2 added by hand lands in the
  // boolean. Only 0 and 1 are valid there.
  add("boolean of value 2",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .classRecord(3)
          .values([](Msg& x) { x.null(); }, 1, {0, 1, 2, 3, 4, 5, 6, 7})
          .u8(2)
          .end(),
      "boolean of value 2");
  // An overlong form: these two bytes would decode to 0x2F, "/", which UTF-8 must write as a
  // single byte.
  add("name not UTF-8",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .classRecord(3)
          .values([](Msg& x) { x.str(4, "\xc0\xaf"); }, 1)
          .end(),
      "not valid UTF-8");
  // These three bytes follow the usual bit pattern but decode to U+D800, a surrogate, which UTF-8
  // excludes.
  add("name is a surrogate",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .classRecord(3)
          .values([](Msg& x) { x.str(4, "\xed\xa0\x80"); }, 1)
          .end(),
      "not valid UTF-8");
  // The member list of record 3 is known by now, so the reuse itself is valid; it is the place, a
  // string member, that is wrong.
  add("name is a record",
      Msg()
          .header()
          .library()
          .array(1, 1)
          .ref(3)
          .classRecord(3)
          .values([](Msg& x) { x.classWithId(4, 3); }, 1)
          .end(),
      "where a string member value was expected");

  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    VehicleSaveFile::Decoded d = decode(row.msg);
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d.vehicles.empty());
    EXPECT_NE(d.error.find(row.error), std::string::npos) << d.error;
    // rfind with position 0 can match only at the start, so this tests for a prefix: an error must
    // begin with the offset.
    EXPECT_EQ(d.error.rfind("offset ", 0), 0u) << d.error;
  }
}

TEST(SaveReader, LimitsBoundArraysAndStrings) {
  pf::nrbf::ReadLimits limits;
  limits.maxArrayLength = 4;
  limits.maxStringBytes = 3;
  // Three nulls and one reference make 4 slots, and "abc" is 3 bytes, so both limits are
  // inclusive. The class name in the same message is longer than 3 bytes and must still pass, so
  // the string limit cannot apply to it.
  Msg atLimit = Msg().header().library().array(1, 4).u8(13).u8(3).ref(3);
  atLimit.classRecord(3).values([](Msg& x) { x.str(4, "abc"); }, 1).end();
  EXPECT_TRUE(VehicleSaveFile::decode(atLimit.b, limits).ok)
      << VehicleSaveFile::decode(atLimit.b, limits).error;
  // The null run fits the array exactly, so the length of 5 is the only thing wrong.
  Msg longArray = Msg().header().library().array(1, 5).u8(13).u8(5).end();
  EXPECT_NE(VehicleSaveFile::decode(longArray.b, limits)
                .error.find("array length 5 is over the limit of 4"),
            std::string::npos);
  Msg longName = Msg().header().library().array(1, 1).ref(3);
  longName.classRecord(3).values([](Msg& x) { x.str(4, "abcd"); }, 1).end();
  EXPECT_NE(VehicleSaveFile::decode(longName.b, limits)
                .error.find("string of 4 bytes is over the limit of 3"),
            std::string::npos);
}

// Every prefix of a real file is an error, never a crash or a partial catalogue; every single-byte
// corruption either fails cleanly or decodes to something that writes and reads back the same.
TEST(SaveReader, TruncatedOrCorruptedFilesFailCleanly) {
  for (const char* name : {"shared", "extremes", "nulls"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes = readFile(fixturePath(name));
    // Runs from no bytes up to one short of the whole file, the case where just the final byte is
    // missing.
    for (size_t n = 0; n < bytes.size(); ++n) {
      VehicleSaveFile::Decoded d = VehicleSaveFile::decode(std::span(bytes.data(), n));
      ASSERT_FALSE(d.ok) << "prefix of " << n << " bytes was accepted";
      ASSERT_FALSE(d.error.empty());
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
      // 0xFF inverts the whole byte, 0x01 moves ids and counts to a neighbouring value, and 0x80
      // touches the sign bit or the bit that continues a length.
      for (uint8_t flip : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x80)}) {
        // Starts again from the intact bytes, so exactly one byte differs in each attempt.
        std::vector<uint8_t> bad = bytes;
        bad[i] ^= flip;
        VehicleSaveFile::Decoded d = VehicleSaveFile::decode(bad);
        if (!d.ok) continue;
        // A changed price or letter can still be a valid file. The result is compared with what
        // was decoded, not with the original catalogue.
        VehicleSaveFile::Decoded again =
            VehicleSaveFile::decode(VehicleSaveFile::encode(d.vehicles));
        ASSERT_TRUE(again.ok) << again.error;
        ASSERT_TRUE(sameCatalogue(d.vehicles, again.vehicles)) << "byte " << i;
      }
    }
  }
}

}  // namespace
