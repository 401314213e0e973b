// A recorded level run: what the player's controls gave the vehicle each time it read them, the
// frame times, and the player vehicle's pose each frame, with the level, vehicle, upgrades and the
// random generator's state at the start. Replaying the inputs with the same frame times through
// the same simulation gives the same run; the poses let a ghost follow without simulating.
//
// File layout (little-endian): "PRUN", u16 version, i32 level, i32 vehicle, i32 upgrades, u64 seed,
// f64 physics step phase, u8 outcome, f32 time left, u64 final pose hash, then three sections, each
// a varint count of runs followed by the runs: inputs (varint repeat, f32 throttle, f32 brake, f32
// steer, u8 flags), frame times (varint repeat, f32 seconds) and poses (varint count, then zigzag
// varint deltas of the position in millimetres and the rotation in 1/16384ths, the first against
// zero).
//
// Trust: a recording is untrusted input (players share them, disks truncate). The reader checks
// every count against the bytes left and against fixed limits before allocating anything, refuses
// values out of their range (non-finite floats, unknown flag bits, frame times outside 0..1 s),
// needs exactly one pose per frame and no bytes after the end, and never recurses. It answers with
// one line saying what is wrong and where. Whether the level still exists is the caller's check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pf {

struct RunInput {
  float throttle = 0, brake = 0, steer = 0;
  enum : uint8_t { Handbrake = 1, ToggleGear = 2, ForwardKey = 4, BackKey = 8, AllFlags = 15 };
  uint8_t flags = 0;
  bool operator==(const RunInput&) const = default;
};

struct RunPose {
  float px = 0, py = 0, pz = 0;
  float qx = 0, qy = 0, qz = 0, qw = 1;
};

enum class RunOutcome : uint8_t { Unfinished = 0, Complete = 1, Fail = 2, TimeUp = 3 };
const char* runOutcomeName(RunOutcome o);

struct RunRecording {
  static constexpr uint16_t kVersion = 1;
  // An hour at 60 frames a second; a controller may read more than once a frame (a vehicle switch).
  static constexpr size_t kMaxFrames = 60 * 60 * 60;
  static constexpr size_t kMaxInputs = 2 * kMaxFrames;

  uint16_t version = kVersion;
  int32_t level = 0, vehicle = 0, upgrades = 0;
  uint64_t seed = 0;
  double stepPhase = 0;  // seconds waiting for the next physics step when the level opened
  RunOutcome outcome = RunOutcome::Unfinished;
  float timeLeft = 0;
  uint64_t poseHash = 0;  // of the vehicle's exact final pose (see poseHash())
  std::vector<RunInput> inputs;
  std::vector<float> frameTimes;
  std::vector<RunPose> poses;  // one per frame, rounded to millimetres
};

// FNV-1a over the bit patterns of a position and a rotation.
uint64_t poseHash(const float position[3], const float rotation[4]);

std::vector<uint8_t> encodeRun(const RunRecording& run);

struct DecodedRun {
  bool ok = false;
  std::string error;  // one line
  RunRecording run;
};
DecodedRun decodeRun(std::span<const uint8_t> bytes);

// Reads a whole file (refusing one larger than any recording can be) and decodes it.
DecodedRun loadRun(const std::string& path);
// Writes through a temporary file and a rename, so a crash never leaves half a recording.
bool saveRun(const std::string& path, const RunRecording& run, std::string* error = nullptr);

}  // namespace pf
