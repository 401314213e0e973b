// A recorded level run: what the player's controls gave the vehicle each time it read them, the
// frame times, and the player vehicle's pose each frame, with the level, vehicle, upgrades and the
// random generator's state at the start. Replaying the inputs with the same frame times through
// the same simulation gives the same run; the poses let a ghost follow without simulating.
//
// Beside the pedals and the wheel it keeps the player's other actions, each with the level frame
// it happened in: key presses and releases (pause, camera, anything a key does), presses, releases
// and clicks on on-screen controls (pause, lift and switch buttons, the results' buttons are after
// the end), and operations called for the player directly (the autopilot's stops).
//
// File layout (little-endian): "PRUN", u16 version, i32 level, i32 vehicle, i32 upgrades, u64 seed,
// f64 physics step phase, u8 outcome, f32 time left, u64 final pose hash, then three sections, each
// a varint count of runs followed by the runs: inputs (varint repeat, f32 throttle, f32 brake, f32
// steer, u8 flags), frame times (varint repeat, f32 seconds) and poses (varint count, then zigzag
// varint deltas of the position in millimetres and the rotation in 1/16384ths, the first against
// zero); then the names (varint count, each a varint length and the bytes) and the actions (varint
// count, each: varint frame delta from the previous action, u8 kind, then for a key u8 key and u8
// down; for a control varint name, u8 event, f32 x, f32 y; for a call varint name of the object,
// varint name of the class, varint name of the operation, u8 argument kind and its value).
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
  enum : uint8_t {
    Handbrake = 1,
    ToggleGear = 2,
    ForwardKey = 4,
    BackKey = 8,
    LeverDrive = 16,  // the on-screen gear lever moved this frame, to drive or to reverse
    LeverReverse = 32,
    AllFlags = 63
  };
  uint8_t flags = 0;
  bool operator==(const RunInput&) const = default;
};

struct RunPose {
  float px = 0, py = 0, pz = 0;
  float qx = 0, qy = 0, qz = 0, qw = 1;
};

// One action of the player besides the pedals and the wheel.
struct RunAction {
  enum class Kind : uint8_t { Key = 0, Control = 1, Call = 2 };
  // Control events, as the pointer router sends them.
  enum class Event : uint8_t { Down = 0, Up = 1, Click = 2 };
  // Argument of a call.
  enum class ArgKind : uint8_t { None = 0, Int = 1, Float = 2, Bool = 3, String = 4 };
  uint32_t frame = 0;  // level frame, from 0; a key or a control action comes before its frame's
                       // physics when `before` is set (a scripted click between frames)
  Kind kind = Kind::Key;
  bool before = false;
  uint8_t key = 0;  // Kind::Key: the key's number, and whether it went down
  bool down = false;
  Event event = Event::Click;  // Kind::Control
  float x = 0, y = 0;          // Kind::Control: the pointer in window pixels
  std::string object;          // Kind::Control and Kind::Call: the object's path
  std::string className;       // Kind::Call: the behaviour ("" = the first with the operation)
  std::string op;              // Kind::Call
  ArgKind argKind = ArgKind::None;
  int32_t argInt = 0;
  float argFloat = 0;
  bool argBool = false;
  std::string argString;
  bool operator==(const RunAction&) const = default;
};

enum class RunOutcome : uint8_t { Unfinished = 0, Complete = 1, Fail = 2, TimeUp = 3 };
const char* runOutcomeName(RunOutcome o);

struct RunRecording {
  // 1 had no actions: its mechanism levels cannot be replayed.
  static constexpr uint16_t kVersion = 2;
  // An hour at 60 frames a second; a controller may read more than once a frame (a vehicle switch).
  static constexpr size_t kMaxFrames = 60 * 60 * 60;
  static constexpr size_t kMaxInputs = 2 * kMaxFrames;
  static constexpr size_t kMaxActions = 8 * kMaxFrames;
  static constexpr size_t kMaxNames = 4096, kMaxNameBytes = 1024;

  uint16_t version = kVersion;
  int32_t level = 0, vehicle = 0, upgrades = 0;
  uint64_t seed = 0;
  double stepPhase = 0;  // seconds waiting for the next physics step when the level opened
  RunOutcome outcome = RunOutcome::Unfinished;
  float timeLeft = 0;
  uint64_t poseHash = 0;  // of the vehicle's exact final pose (see poseHash())
  std::vector<RunInput> inputs;
  std::vector<float> frameTimes;
  std::vector<RunPose> poses;      // one per frame, rounded to millimetres
  std::vector<RunAction> actions;  // in the order they happened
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
