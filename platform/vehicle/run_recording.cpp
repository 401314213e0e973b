/*
 * Turns a recorded run into compact bytes and back, and moves those bytes to and from disk.
 * encodeRun fills a Writer; decodeRun walks the same layout in the same order with a Reader, so a
 * change to one needs the matching change in the other and a new kVersion. Inputs and frame times
 * are stored as runs of equal values, poses as rounded deltas, and names once in a table that the
 * actions index. The Reader keeps its first error and answers zeros after it, which lets decodeRun
 * read several fields before checking. saveRun and loadRun add the file access.
 */
#include "platform/vehicle/run_recording.h"

#include "platform/store/atomic_write.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace pf {

namespace {

constexpr char kMagic[4] = {'P', 'R', 'U', 'N'};
constexpr uint64_t kMaxFileBytes = 32u << 20;  // well above the largest recording the limits allow
// Steps per unit: a position of 1.5 is stored as 1500 and a rotation component of 0.5 as 8192.
// Encoder and decoder share these, and a file does not carry them, so changing one would make
// existing recordings decode to other poses with no error.
constexpr double kPosScale = 1000, kRotScale = 16384;

// Appends to a growing byte vector. Numbers are split by shifting, not by copying memory, so the
// bytes come out the same whatever the machine's byte order.
class Writer {
 public:
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) { le(v, 2); }
  void u32(uint32_t v) { le(v, 4); }
  void u64(uint64_t v) { le(v, 8); }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  // Seven bits to a byte, lowest first, with the top bit set on each byte but the last. 300
  // becomes AC 02: its low seven bits are 2C, marked as AC, and 300 >> 7 is 2. Zero still takes
  // one byte, which the decoder's minimum sizes count on.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      u8(uint8_t(v) | 0x80);
      v >>= 7;
    }
    u8(uint8_t(v));
  }
  // Folds the sign into the lowest bit so that small steps either way stay short as varints: 0,
  // -1, 1, -2 become 0, 1, 2, 3. A plain cast would make -1 a ten-byte number.
  void zigzag(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

 private:
  void le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
};

// Reads over bytes it does not own, so the span's data must outlive it. at_ moves only after a
// check against left(), so it never passes the end and left() cannot wrap below zero.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  std::string error;
  size_t offset() const { return at_; }
  size_t left() const { return b_.size() - at_; }
  bool failed() const { return !error.empty(); }
  // The first failure wins: later ones are mostly consequences of it, and the offset should point
  // at the place where reading went wrong.
  void fail(const std::string& what) {
    if (error.empty()) error = what + " at byte " + std::to_string(at_);
  }
  // Reads n bytes, low byte first, for n up to 8. A failed reader gives 0 and does not move, so a
  // zero means something only while failed() is false.
  uint64_t le(int n, const char* what) {
    if (failed()) return 0;
    if (left() < size_t(n)) {
      fail(std::string("the recording is truncated (") + what + ")");
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(b_[at_ + i]) << (8 * i);
    at_ += n;
    return v;
  }
  float f32(const char* what) {
    float f = std::bit_cast<float>(uint32_t(le(4, what)));
    // NaN and infinity are refused here, so callers can range-check with plain comparisons, which
    // a NaN would slip through.
    if (!failed() && !std::isfinite(f)) fail(std::string("a non-finite ") + what);
    return f;
  }
  uint64_t varint(const char* what) {
    uint64_t v = 0;
    for (int shift = 0; !failed(); shift += 7) {
      // Shifts run 0, 7, ... 63, which allows ten bytes, enough for 64 bits. An eleventh is
      // refused, as shifting a 64-bit value by 70 would be undefined.
      if (shift > 63) {
        fail(std::string("an overlong number (") + what + ")");
        return 0;
      }
      // At the end of the data le() gives 0, which has no continuation bit, so the loop ends and a
      // partial value is returned. The caller has to look at failed() before using it.
      uint8_t byte = uint8_t(le(1, what));
      v |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
    return 0;
  }
  std::string bytes(size_t n, const char* what) {
    if (failed()) return {};
    if (left() < n) {
      fail(std::string("the recording is truncated (") + what + ")");
      return {};
    }
    std::string s(reinterpret_cast<const char*>(b_.data() + at_), n);
    at_ += n;
    return s;
  }
  // Undoes Writer::zigzag: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
  int64_t zigzag(const char* what) {
    uint64_t v = varint(what);
    return int64_t(v >> 1) ^ -int64_t(v & 1);
  }

 private:
  std::span<const uint8_t> b_;
  size_t at_ = 0;
};

// Stored pose values stay within what a float gives back exactly once scaled again: past 2^23
// steps (8 km at millimetres) reading a pose and writing it again would move it, so a recording
// would not read back as the bytes it came from. No level comes near it; a vehicle that fell that
// far keeps the limit.
constexpr int64_t kPoseLimit = (int64_t(1) << 23) - 1;

// NaN has to be caught before the cast, since clamp would pass it on and converting it to an
// integer is undefined. Infinities end up at the limit.
int64_t quantize(float v, double scale) {
  double q = std::round(double(v) * scale);
  constexpr double lim = double(kPoseLimit);
  return int64_t(std::isnan(q) ? 0 : std::clamp(q, -lim, lim));
}

// Runs of equal values: how many in a row, then the value.
template <class T, class Put>
void writeRuns(Writer& w, const std::vector<T>& v, Put put) {
  // Each pair is a length and the index of the run's first element. The runs are collected first
  // because their count goes ahead of them. Frame times 0.02, 0.02, 0.02, 0.03 give {3, 0} and {1,
  // 3}.
  std::vector<std::pair<uint64_t, size_t>> runs;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!runs.empty() && v[runs.back().second] == v[i])
      ++runs.back().first;
    else
      runs.push_back({1, i});
  }
  w.varint(runs.size());
  for (auto& [n, i] : runs) {
    w.varint(n);
    put(v[i]);
  }
}

// Reads what writeRuns wrote and appends it to out. minRunBytes is the smallest size of one run,
// its length included, so a count that the remaining bytes cannot hold is refused up front. The
// reason for a failure is left in the reader, where decodeRun looks for it.
template <class T, class Get>
bool readRuns(Reader& r, std::vector<T>& out, size_t limit, size_t minRunBytes, const char* what,
              Get get) {
  uint64_t runs = r.varint(what);
  if (r.failed()) return false;
  if (runs > r.left() / minRunBytes) {
    r.fail(std::string("more ") + what + " runs (" + std::to_string(runs) +
           ") than the bytes left hold");
    return false;
  }
  for (uint64_t i = 0; i < runs; ++i) {
    uint64_t n = r.varint(what);
    if (r.failed()) return false;
    // out never grows past limit, so the subtraction cannot wrap. This bound matters because a few
    // bytes may ask for a huge run; zero is refused since writeRuns never makes an empty one.
    if (n == 0 || n > limit - out.size()) {
      r.fail(std::string("a run of ") + std::to_string(n) + " " + what + " beyond the limit of " +
             std::to_string(limit));
      return false;
    }
    T value = get();
    // get() can refuse the value it read, so this check comes before the value is copied n times.
    if (r.failed()) return false;
    out.insert(out.end(), size_t(n), value);
  }
  return true;
}

}  // namespace

const char* runOutcomeName(RunOutcome o) {
  switch (o) {
    case RunOutcome::Unfinished:
      return "Unfinished";
    case RunOutcome::Complete:
      return "Complete";
    case RunOutcome::Fail:
      return "Fail";
    case RunOutcome::TimeUp:
      return "TimeUp";
  }
  // Reached only by a number cast to RunOutcome that is none of its values.
  return "?";
}

// Takes each float's bytes low first, position before rotation. Being made from exact bits, it
// differs for poses that round to the same stored RunPose, so it has to be taken from the
// vehicle's pose and not from poses.
uint64_t poseHash(const float position[3], const float rotation[4]) {
  uint64_t h = 0xcbf29ce484222325ULL;
  auto add = [&](float f) {
    uint32_t bits = std::bit_cast<uint32_t>(f == 0 ? 0.0f : f);  // -0 and +0 are the same pose
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  };
  for (int i = 0; i < 3; ++i) add(position[i]);
  for (int i = 0; i < 4; ++i) add(rotation[i]);
  return h;
}

// Checks nothing against the reader's limits. For the result to decode, the caller must supply
// kVersion, values in range, one pose per frame time and actions on recorded frames.
std::vector<uint8_t> encodeRun(const RunRecording& run) {
  Writer w;
  for (char c : kMagic) w.u8(uint8_t(c));
  w.u16(run.version);
  w.u32(uint32_t(run.level));
  w.u32(uint32_t(run.vehicle));
  w.u32(uint32_t(run.upgrades));
  w.u64(run.seed);
  w.u64(std::bit_cast<uint64_t>(run.stepPhase));
  w.u8(uint8_t(run.outcome));
  w.f32(run.timeLeft);
  w.u64(run.poseHash);
  writeRuns(w, run.inputs, [&](const RunInput& in) {
    w.f32(in.throttle);
    w.f32(in.brake);
    w.f32(in.steer);
    w.u8(in.flags);
  });
  writeRuns(w, run.frameTimes, [&](float dt) { w.f32(dt); });
  w.varint(run.poses.size());
  int64_t last[7] = {0, 0, 0, 0, 0, 0, 0};
  for (const RunPose& p : run.poses) {
    const float v[7] = {p.px, p.py, p.pz, p.qx, p.qy, p.qz, p.qw};
    for (int i = 0; i < 7; ++i) {
      int64_t q = quantize(v[i], i < 3 ? kPosScale : kRotScale);
      // The delta is between rounded values, so rounding errors do not add up along the run.
      // Positions 1.500 and then 1.520 are written as 1500 and 20.
      w.zigzag(q - last[i]);
      last[i] = q;
    }
  }

  // Names once each, then the actions referring to them.
  std::vector<std::string> names;
  // Gives a name's index in order of first use, adding it when new. An empty string is a name like
  // the others and gets its own entry.
  auto nameOf = [&](const std::string& n) -> uint64_t {
    auto it = std::find(names.begin(), names.end(), n);
    if (it != names.end()) return uint64_t(it - names.begin());
    names.push_back(n);
    return names.size() - 1;
  };
  // The table of names goes ahead of the actions in the file, but is complete only after all of
  // them have been visited. So the actions are written to a buffer of their own and appended after
  // the names.
  Writer body;
  uint32_t lastFrame = 0;
  for (const RunAction& a : run.actions) {
    // Frames are stored as steps forward. An action whose frame is lower than an earlier one gets
    // step 0, where a plain unsigned subtraction would wrap, and so reads back on that earlier
    // frame.
    body.varint(a.frame - std::min(a.frame, lastFrame));
    lastFrame = std::max(lastFrame, a.frame);
    // The top bit carries `before` and the low seven the kind: 0x81 is a control action ahead of
    // its frame's physics.
    body.u8(uint8_t(uint8_t(a.kind) | (a.before ? 0x80 : 0)));
    switch (a.kind) {
      case RunAction::Kind::Key:
        body.u8(a.key);
        body.u8(a.down ? 1 : 0);
        break;
      case RunAction::Kind::Control:
        body.varint(nameOf(a.object));
        body.u8(uint8_t(a.event));
        body.f32(a.x);
        body.f32(a.y);
        break;
      case RunAction::Kind::Call:
        body.varint(nameOf(a.object));
        body.varint(nameOf(a.className));
        body.varint(nameOf(a.op));
        body.u8(uint8_t(a.argKind));
        switch (a.argKind) {
          case RunAction::ArgKind::Int:
            body.u32(uint32_t(a.argInt));
            break;
          case RunAction::ArgKind::Float:
            body.f32(a.argFloat);
            break;
          case RunAction::ArgKind::Bool:
            body.u8(a.argBool ? 1 : 0);
            break;
          case RunAction::ArgKind::String:
            body.varint(nameOf(a.argString));
            break;
          case RunAction::ArgKind::None:
            break;
        }
        break;
    }
  }
  w.varint(names.size());
  for (const std::string& n : names) {
    w.varint(n.size());
    w.out.insert(w.out.end(), n.begin(), n.end());
  }
  w.varint(run.actions.size());
  w.out.insert(w.out.end(), body.out.begin(), body.out.end());
  // A member of a local is not moved on return by itself; without the move the whole buffer would
  // be copied.
  return std::move(w.out);
}

DecodedRun decodeRun(std::span<const uint8_t> bytes) {
  DecodedRun d;
  Reader r(bytes);
  RunRecording& run = d.run;
  // The common exit once the header's mark and version are accepted. A failure clears the run, so
  // a caller never gets a half-read one.
  auto done = [&]() {
    if (r.failed()) {
      d.error = r.error;
      d.run = RunRecording{};
      return d;
    }
    d.ok = true;
    return d;
  };
  if (bytes.size() < 4 || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
    d.error = "not a run recording (no PRUN mark at the start)";
    return d;
  }
  r.le(4, "mark");
  run.version = uint16_t(r.le(2, "version"));
  // Checked before the other fields, because their layout is known only for kVersion. A file cut
  // short here falls through and is reported as truncated by the check after the header.
  if (!r.failed() && run.version != RunRecording::kVersion) {
    d.error = "a recording of version " + std::to_string(run.version) +
              "; this game reads only version " + std::to_string(RunRecording::kVersion) +
              " (record the run again)";
    return d;
  }
  run.level = int32_t(r.le(4, "level"));
  run.vehicle = int32_t(r.le(4, "vehicle"));
  run.upgrades = int32_t(r.le(4, "upgrades"));
  run.seed = r.le(8, "seed");
  run.stepPhase = std::bit_cast<double>(r.le(8, "step phase"));
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!r.failed() && !(run.stepPhase >= 0 && run.stepPhase <= 1))
    r.fail("a step phase outside 0..1 s");
  uint64_t outcome = r.le(1, "outcome");
  if (!r.failed() && outcome > uint64_t(RunOutcome::TimeUp))
    r.fail("an unknown outcome " + std::to_string(outcome));
  // The cast may hold an unknown number after a failure; done() then drops it with the rest of the
  // run.
  run.outcome = RunOutcome(outcome);
  run.timeLeft = r.f32("time left");
  run.poseHash = r.le(8, "pose hash");
  if (!r.failed() && (run.level < 1 || run.vehicle < 1 || run.upgrades < 0))
    r.fail("a level, vehicle or upgrade number out of range");
  if (r.failed()) return done();

  // 14 is the smallest run: one byte of length, three floats and the flags.
  readRuns(r, run.inputs, RunRecording::kMaxInputs, 14, "inputs", [&] {
    RunInput in;
    in.throttle = r.f32("throttle");
    in.brake = r.f32("brake");
    in.steer = r.f32("steer");
    in.flags = uint8_t(r.le(1, "input flags"));
    if (r.failed()) return in;
    if (in.throttle < 0 || in.throttle > 1 || in.brake < 0 || in.brake > 1 || in.steer < -1 ||
        in.steer > 1)
      r.fail("a pedal or wheel value out of range");
    else if (in.flags & ~RunInput::AllFlags)
      r.fail("unknown input flags");
    return in;
  });
  if (r.failed()) return done();
  // 5 is one byte of length and one float.
  readRuns(r, run.frameTimes, RunRecording::kMaxFrames, 5, "frame times", [&] {
    float dt = r.f32("frame time");
    if (!r.failed() && (dt < 0 || dt > 1)) r.fail("a frame time outside 0..1 s");
    return dt;
  });
  if (r.failed()) return done();

  uint64_t poses = r.varint("pose count");
  // The frame count is already within kMaxFrames, so this match also bounds the reserve below. A
  // pose takes at least seven bytes, one for each delta.
  if (!r.failed() && poses != run.frameTimes.size())
    r.fail(std::to_string(poses) + " poses for " + std::to_string(run.frameTimes.size()) +
           " frames");
  if (!r.failed() && poses > r.left() / 7) r.fail("more poses than the bytes left hold");
  if (r.failed()) return done();
  run.poses.reserve(size_t(poses));
  int64_t last[7] = {0, 0, 0, 0, 0, 0, 0};
  for (uint64_t i = 0; i < poses && !r.failed(); ++i) {
    double v[7];
    for (int k = 0; k < 7 && !r.failed(); ++k) {
      int64_t delta = r.zigzag("pose");
      // The delta is tested by itself first, so that adding it to last[k] cannot overflow. Twice
      // the limit is the longest valid step, from one end of the range to the other.
      if (delta < -2 * kPoseLimit || delta > 2 * kPoseLimit || last[k] + delta < -kPoseLimit ||
          last[k] + delta > kPoseLimit) {
        r.fail("a pose beyond any level");
        break;
      }
      last[k] += delta;
      v[k] = double(last[k]) / (k < 3 ? kPosScale : kRotScale);
    }
    if (r.failed()) break;
    run.poses.push_back({float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]),
                         float(v[5]), float(v[6])});
  }
  if (r.failed()) return done();

  uint64_t nameCount = r.varint("name count");
  // Each name takes at least its length byte, so there cannot be more names than bytes left.
  if (!r.failed() && (nameCount > RunRecording::kMaxNames || nameCount > r.left()))
    r.fail("more names (" + std::to_string(nameCount) + ") than a recording holds");
  std::vector<std::string> names;
  for (uint64_t i = 0; i < nameCount && !r.failed(); ++i) {
    uint64_t len = r.varint("name length");
    if (!r.failed() && len > RunRecording::kMaxNameBytes) {
      r.fail("a name of " + std::to_string(len) + " bytes");
      break;
    }
    names.push_back(r.bytes(size_t(len), "name"));
  }
  if (r.failed()) return done();
  // Resolves an index into the table, whose valid range is 0 to names.size() - 1. With an empty
  // table, any reference fails.
  auto name = [&](const char* what) -> std::string {
    uint64_t i = r.varint(what);
    if (r.failed()) return {};
    if (i >= names.size()) {
      r.fail(std::string("a ") + what + " that names nothing");
      return {};
    }
    return names[size_t(i)];
  };
  uint64_t actions = r.varint("action count");
  // The smallest action (a key) takes three bytes.
  if (!r.failed() && (actions > RunRecording::kMaxActions || actions > r.left() / 3))
    r.fail("more actions (" + std::to_string(actions) + ") than the bytes left hold");
  if (r.failed()) return done();
  run.actions.reserve(size_t(actions));
  uint64_t frame = 0;
  for (uint64_t i = 0; i < actions && !r.failed(); ++i) {
    RunAction a;
    uint64_t step = r.varint("action frame");
    // Bounding the step before it is added keeps the sum from wrapping back into the valid range.
    if (!r.failed() && step > RunRecording::kMaxFrames) {
      r.fail("an action frame beyond the limit");
      break;
    }
    frame += step;
    // With no frames, no action is accepted. Past this check the frame is below kMaxFrames and
    // fits the 32-bit field.
    if (!r.failed() && frame >= run.frameTimes.size()) {
      r.fail("an action after the last frame");
      break;
    }
    a.frame = uint32_t(frame);
    uint8_t kind = uint8_t(r.le(1, "action kind"));
    a.before = kind & 0x80;
    kind &= 0x7f;
    if (r.failed()) break;
    if (kind > uint8_t(RunAction::Kind::Call)) {
      r.fail("an unknown action kind " + std::to_string(kind));
      break;
    }
    a.kind = RunAction::Kind(kind);
    switch (a.kind) {
      case RunAction::Kind::Key: {
        a.key = uint8_t(r.le(1, "key"));
        uint64_t down = r.le(1, "key direction");
        if (!r.failed() && down > 1) r.fail("a key neither down nor up");
        a.down = down == 1;
        break;
      }
      case RunAction::Kind::Control: {
        a.object = name("control");
        uint64_t ev = r.le(1, "control event");
        if (!r.failed() && ev > uint64_t(RunAction::Event::Click))
          r.fail("an unknown control event " + std::to_string(ev));
        a.event = RunAction::Event(ev);
        a.x = r.f32("pointer x");
        a.y = r.f32("pointer y");
        break;
      }
      case RunAction::Kind::Call: {
        a.object = name("call target");
        a.className = name("call class");
        a.op = name("call operation");
        uint64_t ak = r.le(1, "argument kind");
        // This leaves only the switch; the test before push_back is what keeps a partly read
        // action out of the run.
        if (r.failed()) break;
        if (ak > uint64_t(RunAction::ArgKind::String)) {
          r.fail("an unknown argument kind " + std::to_string(ak));
          break;
        }
        a.argKind = RunAction::ArgKind(ak);
        if (a.argKind == RunAction::ArgKind::Int) a.argInt = int32_t(r.le(4, "argument"));
        if (a.argKind == RunAction::ArgKind::Float) a.argFloat = r.f32("argument");
        if (a.argKind == RunAction::ArgKind::Bool) {
          uint64_t b = r.le(1, "argument");
          if (!r.failed() && b > 1) r.fail("a yes-or-no argument that is neither");
          a.argBool = b == 1;
        }
        if (a.argKind == RunAction::ArgKind::String) a.argString = name("argument");
        break;
      }
    }
    if (!r.failed()) run.actions.push_back(std::move(a));
  }
  // Bytes left over mean the file is not one whole recording, even though all its fields made
  // sense.
  if (!r.failed() && r.left() != 0) r.fail(std::to_string(r.left()) + " bytes after the end");
  return done();
}

DecodedRun loadRun(const std::string& path) {
  DecodedRun d;
  std::error_code ec;
  // Asking for the size first reports a missing file with the system's own message and refuses a
  // huge one before any of it is in memory.
  uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    d.error = "cannot read " + path + ": " + ec.message();
    return d;
  }
  if (size > kMaxFileBytes) {
    d.error = path + " is " + std::to_string(size) + " bytes, larger than any recording";
    return d;
  }
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // The iterators read the stream's buffer directly and leave its state flags alone, so this
  // catches a file that could not be opened.
  if (!in.good() && !in.eof()) {
    d.error = "cannot read " + path;
    return d;
  }
  d = decodeRun(bytes);
  if (!d.ok) d.error = path + ": " + d.error;
  return d;
}

// The view points into bytes, which stays alive until the write has returned.
bool saveRun(const std::string& path, const RunRecording& run, std::string* error) {
  std::vector<uint8_t> bytes = encodeRun(run);
  // As the preferences are written: an exclusive temp file beside it, synced, renamed over it.
  return writeFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error,
      false);
}

}  // namespace pf
