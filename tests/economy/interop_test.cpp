// Against the real .NET binary formatter (Mono): it reads what we write and we read what it writes,
// for every case of the peer. Skipped when mono or the compiled peer is not there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "game/economy/VehicleSaveFile.h"
#include "save_test_util.h"

using namespace savetest;
namespace fs = std::filesystem;

namespace {

// Runs the compiled peer under mono as a child process and compares both directions of the save
// format. In one direction we save a catalogue and the peer prints what it read, which must equal
// the text built here from the same data. In the other the peer writes a file, which must decode
// to the expected catalogue and encode back to identical bytes. The fixture supplies the command
// prefix and a private directory for the files.
struct RunResult {
  int status = -1;
  std::string out;
};

// Standard error is merged into the output, so a peer that fails shows its message in the
// assertion. When popen fails, status stays -1, which no exit code equals.
RunResult runCommand(const std::string& command) {
  RunResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  // A shell ended by a signal has no exit code and is reported as -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string hexBytes(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  // Unsigned, because a negative char from a byte above 0x7f would index outside the digits. The
  // bytes c3 a9 become "c3a9".
  for (unsigned char c : s) {
    h += digits[c >> 4];
    h += digits[c & 15];
  }
  return h;
}
std::string hexFloat(float f) {
  char buf[16];
  // Prints the bit pattern, so the comparison does not depend on how either side formats decimals:
  // 1.0f gives 3f800000.
  std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<uint32_t>(f));
  return buf;
}

// What the peer's `read` prints for a catalogue (see Print in VehiclePeer.cs).
std::string peerPrint(const VehicleInfoArray& a) {
  std::string s = "length " + std::to_string(a.size()) + "\n";
  for (size_t i = 0; i < a.size(); ++i) {
    const VehicleInfo* v = a[i].get();
    s += std::to_string(i) + " ";
    if (!v) {
      s += "null\n";
      continue;
    }
    s += v->VehicleNameIsNull ? "null" : "\"" + hexBytes(v->VehicleName) + "\"";
    for (float f : {v->AccelerationValue, v->TopSpeedValue, v->BrakingValue, v->DownforceValue,
                    v->SuspentionValue, v->HandlingValue})
      s += " " + hexFloat(f);
    s += " " + std::to_string(v->Price) + " " + (v->VehicleLocked ? "1" : "0") + " " +
         std::to_string(v->UpgradeNo) + " " + std::to_string(v->UpgradePrice) + "\n";
  }
  // Our writer shares names equal in value, so the formatter sees them as one string object.
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = i + 1; j < a.size(); ++j) {
      // Pairs come out in ascending order with i below j. A shared record is reported as such and
      // not also as a shared name.
      if (!a[i] || !a[j]) continue;
      if (a[i] == a[j])
        s += "same record " + std::to_string(i) + " " + std::to_string(j) + "\n";
      else if (!a[i]->VehicleNameIsNull && !a[j]->VehicleNameIsNull &&
               a[i]->VehicleName == a[j]->VehicleName)
        s += "same name " + std::to_string(i) + " " + std::to_string(j) + "\n";
    }
  return s;
}

class FormatterInterop : public testing::Test {
 protected:
  void SetUp() override {
    std::string peer = VEHICLE_PEER;
    // Skipping here returns before dir is set and keeps the test body from running, so TearDown
    // has nothing to remove.
    if (peer.empty() || !fs::exists(peer) || std::system("command -v mono >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "mono or the compiled peer is missing (install mono-devel)";
    command = "mono " + peer;
    // A writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/save-interop-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string command, dir;
};

TEST_F(FormatterInterop, FormatterReadsWhatWeWrite) {
  for (const std::string& name : peerCaseNames()) {
    SCOPED_TRACE(name);
    VehicleInfoArray data = peerCase(name);
    std::string file = dir + "/" + name + ".dat";
    ASSERT_TRUE(VehicleSaveFile::save(file, data));
    RunResult r = runCommand(command + " read " + file);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, peerPrint(data));
  }
}

TEST_F(FormatterInterop, WeReadWhatTheFormatterWritesAndWriteTheSameBytes) {
  for (const std::string& name : peerCaseNames()) {
    SCOPED_TRACE(name);
    std::string file = dir + "/" + name + ".bin";
    RunResult r = runCommand(command + " write " + name + " " + file);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<uint8_t> theirs = readFile(file);
    VehicleSaveFile::Decoded d = VehicleSaveFile::decode(theirs);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_TRUE(sameCatalogue(d.vehicles, peerCase(name)));
    // Holds only if our writer makes the formatter's choices of ids, record order and null runs, a
    // stricter demand than equal values.
    EXPECT_TRUE(VehicleSaveFile::encode(d.vehicles) == theirs);
  }
}

}  // namespace
