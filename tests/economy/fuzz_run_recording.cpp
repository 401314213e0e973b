// libFuzzer entry for the run recording reader (built and run by tools/fuzz-replay.sh). Besides "no
// crash, no undefined behaviour", whatever the reader accepts must write and read back the same.
// The seeds it starts from are written by the same program (FUZZ_SEEDS_TO).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/vehicle/run_recording.h"
#include "tests/fuzz_seeds.h"

namespace {
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_run_recording: %s\n", what);
    std::abort();
  }
}
}  // namespace

static int writeSeeds(const char* dir) {
  for (int n : {0, 1, 40, 400}) {
    pf::RunRecording r;
    r.level = 1 + n % 10;
    r.vehicle = 1;
    r.outcome = n ? pf::RunOutcome::Complete : pf::RunOutcome::Unfinished;
    for (int i = 0; i < n; ++i) {
      r.inputs.push_back({i % 3 ? 1.0f : 0.0f, 0, std::sin(i / 9.0f), uint8_t(i % 16)});
      r.frameTimes.push_back(1.0f / 60);
      r.poses.push_back({i * 0.1f, 0, i * -0.05f, 0, std::sin(i / 50.0f), 0, std::cos(i / 50.0f)});
    }
    if (n >= 40) {  // a key, a press on a control and a call with an argument
      pf::RunAction key, press, call;
      key.frame = 3;
      key.key = 2;
      key.down = true;
      press.frame = 10;
      press.kind = pf::RunAction::Kind::Control;
      press.event = pf::RunAction::Event::Down;
      press.object = "/Canvas/Pause";
      call.frame = 20;
      call.kind = pf::RunAction::Kind::Call;
      call.object = "/Levels/Level 11/Pieces/Forklift/Vehicle";
      call.op = "lifterMoveUp";
      call.argKind = pf::RunAction::ArgKind::Bool;
      call.argBool = true;
      r.actions = {key, press, call};
    }
    std::string path = std::string(dir) + "/seed-" + std::to_string(n) + ".run";
    std::string error;
    if (!pf::saveRun(path, r, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pf::DecodedRun d = pf::decodeRun(std::span(data, size));
  if (!d.ok) {
    check(!d.error.empty() && d.error.find('\n') == std::string::npos,
          "a refusal without one line");
    check(d.run.inputs.empty() && d.run.poses.empty(), "a refusal that kept data");
    return 0;
  }
  check(d.run.poses.size() == d.run.frameTimes.size(), "poses and frames differ in number");
  std::vector<uint8_t> bytes = pf::encodeRun(d.run);
  pf::DecodedRun again = pf::decodeRun(bytes);
  check(again.ok, "our own output does not read back");
  check(again.run.inputs == d.run.inputs && again.run.frameTimes == d.run.frameTimes &&
            again.run.actions == d.run.actions,
        "write then read changed the inputs");
  check(pf::encodeRun(again.run) == bytes, "writing the same run twice gave other bytes");
  return 0;
}
