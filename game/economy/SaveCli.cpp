/*
 * Turns the vehicle save file into editable JSON and back from the command line. "dump" loads the
 * file and prints it with vehiclesToJson(); "write" reads JSON through vehiclesFromJson(), encodes
 * it, decodes the result as a test and only then writes. Parsing is driven by nlohmann's SAX
 * events: VehicleJsonReader tracks its position with depth_ and key_, fills one record at a time
 * and stops at the first thing it does not expect. Writer and reader must agree on key names and
 * value types, or a dump could not be written back.
 */
#include "game/economy/SaveCli.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/economy/VehicleSaveFile.h"

namespace {

// The position in this table is the key number used below: 0 is the name, 1 to 6 are the floats,
// 7, 9 and 10 the integers, 8 the lock flag. A change of order must also be made in floatMember(),
// intMember() and the tests on key_.
constexpr const char* kKeys[] = {
    "VehicleName",    "AccelerationValue", "TopSpeedValue", "BrakingValue",
    "DownforceValue", "SuspentionValue",   "HandlingValue", "Price",
    "VehicleLocked",  "UpgradeNo",         "UpgradePrice"};
constexpr int kKeyCount = 11;

// Maps a key number to its float field, or gives null for a key of another type; the reader relies
// on that null to refuse a value of the wrong type.
float* floatMember(VehicleInfo& v, int key) {
  switch (key) {
    case 1:
      return &v.AccelerationValue;
    case 2:
      return &v.TopSpeedValue;
    case 3:
      return &v.BrakingValue;
    case 4:
      return &v.DownforceValue;
    case 5:
      return &v.SuspentionValue;
    case 6:
      return &v.HandlingValue;
    default:
      return nullptr;
  }
}
int32_t* intMember(VehicleInfo& v, int key) {
  switch (key) {
    case 7:
      return &v.Price;
    case 9:
      return &v.UpgradeNo;
    case 10:
      return &v.UpgradePrice;
    default:
      return nullptr;
  }
}

void appendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    // Where char is signed, a UTF-8 byte of 0x80 or more would count as below 0x20 and be escaped.
    // As unsigned it is copied unchanged.
    unsigned char c = uint8_t(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        // JSON forbids raw control characters in strings. Byte 0x01 becomes a backslash and u0001,
        // six characters plus the terminator in buf.
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void appendFloat(std::string& out, float f) {
  // JSON has no number for NaN or infinity, so they go out as strings, which string() turns back
  // into floats for the float keys.
  if (std::isnan(f)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(f)) {
    out += f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return;
  }
  char buf[32];
  // Gives the shortest text that reads back as the same float: 2.5 becomes "2.5", while 1 becomes
  // "1" and gets its ".0" below.
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  std::string_view text(buf, size_t(r.ptr - buf));
  out += text;
  // A bare integer would read back as a JSON integer, which has no -0.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Builds the array straight from parse events, so floats are converted from their own text (a
// detour through double could round twice) and errors can name the element and key.
class VehicleJsonReader {
 public:
  using json = nlohmann::json;
  explicit VehicleJsonReader(VehicleInfoArray& out) : out_(out) {}

  bool null() {
    // A null element is an empty slot that keeps its position in the array. Inside a record only
    // the name may be null, and a flag keeps that apart from an empty name.
    if (depth_ == 1) {
      out_.emplace_back();
      return true;
    }
    if (depth_ == 2 && key_ == 0) {
      current_->VehicleName.clear();
      current_->VehicleNameIsNull = true;
      return gotValue();
    }
    return bad("null is not a value for " + where());
  }
  bool boolean(bool b) {
    if (depth_ == 2 && key_ == 8) {
      current_->VehicleLocked = b;
      return gotValue();
    }
    return bad("a boolean is not a value for " + where());
  }
  // Splits the value into sign and magnitude. Negating in unsigned arithmetic also works for the
  // lowest int64, whose positive counterpart does not fit an int64.
  bool number_integer(int64_t i) { return integer(i < 0, i < 0 ? 0 - uint64_t(i) : uint64_t(i)); }
  bool number_unsigned(uint64_t u) { return integer(false, u); }
  bool number_float(double, const std::string& text) {
    if (depth_ == 2) {
      if (float* f = floatMember(*current_, key_)) {
        float v;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text must convert: 1e39 is above the largest float and is refused, not stored
        // as infinity.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
          return bad(text + " is out of range for a 32-bit float (" + where() + ")");
        *f = v;
        return gotValue();
      }
    }
    return bad(text + " is not a value for " + where() +
               (intMember(*current_, key_) ? " (needs an integer)" : ""));
  }
  bool string(std::string& s) {
    if (depth_ == 2) {
      if (key_ == 0) {
        current_->VehicleName = s;
        current_->VehicleNameIsNull = false;
        return gotValue();
      }
      if (float* f = floatMember(*current_, key_)) {
        if (s == "NaN")
          *f = std::numeric_limits<float>::quiet_NaN();
        else if (s == "Infinity")
          *f = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity")
          *f = -std::numeric_limits<float>::infinity();
        else
          return bad("\"" + s + "\" is not a number (" + where() + ")");
        return gotValue();
      }
    }
    return bad("a string is not a value for " + where());
  }
  bool binary(json::binary_t&) { return bad("binary data"); }
  bool start_object(size_t) {
    // Records are flat: an object is accepted only as an element of the array, so one inside a
    // record or at the top level is refused.
    if (depth_ != 1) return bad("an object is not a value for " + where());
    depth_ = 2;
    current_ = std::make_shared<VehicleInfo>();
    seen_ = 0;
    key_ = -1;
    return true;
  }
  bool key(std::string& k) {
    int found = -1;
    for (int i = 0; i < kKeyCount; ++i)
      if (k == kKeys[i]) found = i;
    if (found < 0)
      return bad("unknown key \"" + k + "\" in element " + std::to_string(out_.size()));
    // A bit of seen_ is set once the key's value is accepted, so a second use of the key is
    // refused here and cannot overwrite the first.
    if (seen_ & (1u << found))
      return bad("key " + k + " twice in element " + std::to_string(out_.size()));
    key_ = found;
    return true;
  }
  bool end_object() {
    // Each key in the table is required, so a forgotten one is reported and does not quietly take
    // its default.
    for (int i = 0; i < kKeyCount; ++i)
      if (!(seen_ & (1u << i)))
        return bad("element " + std::to_string(out_.size()) + " has no " + kKeys[i]);
    out_.push_back(std::move(current_));
    depth_ = 1;
    return true;
  }
  bool start_array(size_t) {
    if (depth_ != 0) return bad("an array is not a value for " + where());
    depth_ = 1;
    return true;
  }
  bool end_array() {
    depth_ = 0;
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& ex) {
    if (error_.empty()) error_ = ex.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool integer(bool negative, uint64_t magnitude) {
    if (depth_ == 2) {
      if (int32_t* i = intMember(*current_, key_)) {
        // The negative side reaches one further: -2147483648 has magnitude 2^31 and fits an int32,
        // while 2147483648 is refused.
        if (negative ? magnitude > uint64_t(1) << 31 : magnitude > uint64_t(INT32_MAX))
          return bad("integer out of range for " + where());
        *i = int32_t(negative ? -int64_t(magnitude) : int64_t(magnitude));
        return gotValue();
      }
      if (float* f = floatMember(*current_, key_)) {
        // int64 -> float rounds once, to nearest.
        *f = negative ? -float(magnitude) : float(magnitude);
        return gotValue();
      }
    }
    return bad("a number is not a value for " + where());
  }
  bool gotValue() {
    seen_ |= 1u << key_;
    key_ = -1;
    return true;
  }
  // Names the current position for error messages. The record being read is not in out_ yet, so
  // out_.size() is its index, counted from 0.
  std::string where() const {
    if (depth_ == 0) return "the top level (needs an array)";
    if (depth_ == 1) return "element " + std::to_string(out_.size()) + " (needs an object or null)";
    if (key_ < 0) return "element " + std::to_string(out_.size());
    return std::string(kKeys[key_]) + " in element " + std::to_string(out_.size());
  }
  // Returning false makes the parser stop, and the first message is kept as the cause.
  bool bad(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  VehicleInfoArray& out_;
  std::shared_ptr<VehicleInfo> current_;
  int depth_ = 0;
  int key_ = -1;
  uint32_t seen_ = 0;
  std::string error_;
};

}  // namespace

std::string vehiclesToJson(const VehicleInfoArray& vehicles) {
  if (vehicles.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < vehicles.size(); ++i) {
    const VehicleInfo* v = vehicles[i].get();
    out += "  ";
    if (!v) {
      out += "null";
    } else {
      out += "{\"VehicleName\": ";
      if (v->VehicleNameIsNull)
        out += "null";
      else
        appendJsonString(out, v->VehicleName);
      const std::pair<const char*, float> floats[] = {
          {"AccelerationValue", v->AccelerationValue}, {"TopSpeedValue", v->TopSpeedValue},
          {"BrakingValue", v->BrakingValue},           {"DownforceValue", v->DownforceValue},
          {"SuspentionValue", v->SuspentionValue},     {"HandlingValue", v->HandlingValue}};
      for (auto& [name, f] : floats) {
        out += ", \"";
        out += name;
        out += "\": ";
        appendFloat(out, f);
      }
      out += ", \"Price\": " + std::to_string(v->Price);
      out += std::string(", \"VehicleLocked\": ") + (v->VehicleLocked ? "true" : "false");
      out += ", \"UpgradeNo\": " + std::to_string(v->UpgradeNo);
      out += ", \"UpgradePrice\": " + std::to_string(v->UpgradePrice) + "}";
    }
    // The last element gets no comma, since JSON does not allow a trailing one.
    out += i + 1 < vehicles.size() ? ",\n" : "\n";
  }
  out += "]\n";
  return out;
}

bool vehiclesFromJson(std::string_view text, VehicleInfoArray& out, std::string& error) {
  // Parsed into a separate array, so that out keeps its contents when the text is refused halfway.
  VehicleInfoArray parsed;
  VehicleJsonReader reader(parsed);
  bool ok = nlohmann::json::sax_parse(text, &reader);
  if (!ok) {
    error = reader.error().empty() ? "not valid JSON" : reader.error();
    return false;
  }
  out = std::move(parsed);
  return true;
}

// Returns 0 on success, 1 when the file, the input or the output fails, and 2 for wrong arguments.
// A leading "save" is dropped, so "save dump F" and "dump F" do the same.
int runSaveCli(const std::vector<std::string>& argsIn, std::istream& in, std::ostream& out,
               std::ostream& err) {
  std::vector<std::string> args = argsIn;
  if (!args.empty() && args[0] == "save") args.erase(args.begin());
  const char* usage = "usage: save dump FILE | save write FILE < records.json\n";
  if (args.size() != 2 || (args[0] != "dump" && args[0] != "write")) {
    err << usage;
    return 2;
  }
  const std::string& path = args[1];
  if (args[0] == "dump") {
    VehicleSaveFile::LoadResult r = VehicleSaveFile::load(path);
    if (r.status == VehicleSaveFile::LoadStatus::Missing) {
      err << "save dump: " << path << ": no such file\n";
      return 1;
    }
    if (r.status == VehicleSaveFile::LoadStatus::Error) {
      err << "save dump: " << r.message << "\n";
      return 1;
    }
    out << vehiclesToJson(r.vehicles);
    return out.good() ? 0 : 1;
  }
  // The records come in as JSON, a few times larger than the file they make; an endless input
  // (a device piped in) stops at the cap.
  constexpr size_t kMaxInput = 4 * VehicleSaveFile::maxFileBytes;
  std::string text;
  char chunk[65536];
  // Reads 64 KiB at a time and may pass the cap by at most one chunk, which lets the test below
  // tell too much input from just enough. The short last read sets the stream's fail state but
  // still delivers its bytes, so gcount() is appended before the loop tests the stream again.
  while (in && text.size() <= kMaxInput) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, size_t(in.gcount()));
  }
  if (text.size() > kMaxInput) {
    err << "save write: standard input: over " << (kMaxInput >> 20) << " MiB; " << path
        << " not written\n";
    return 1;
  }
  VehicleInfoArray vehicles;
  std::string error;
  if (!vehiclesFromJson(text, vehicles, error)) {
    err << "save write: standard input: " << error << "; " << path << " not written\n";
    return 1;
  }
  // Write only what the game will read back: the same reader with the same limits judges it.
  std::vector<uint8_t> bytes = VehicleSaveFile::encode(vehicles);
  if (bytes.size() > VehicleSaveFile::maxFileBytes) {
    err << "save write: the records make " << bytes.size() << " bytes, over the limit of "
        << (VehicleSaveFile::maxFileBytes >> 20) << " MiB; " << path << " not written\n";
    return 1;
  }
  if (VehicleSaveFile::Decoded back = VehicleSaveFile::decode(bytes); !back.ok) {
    err << "save write: the game would refuse these records (" << back.error << "); " << path
        << " not written\n";
    return 1;
  }
  // The write comes after the checks: each refusal above returns before path is touched, so an
  // existing file stays as it was.
  if (!VehicleSaveFile::writeAtomic(path, bytes, &error)) {
    err << "save write: " << error << "\n";
    return 1;
  }
  return 0;
}
