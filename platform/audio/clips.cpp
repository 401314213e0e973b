#include "platform/audio/clips.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>

#include "platform/misc/math.h"

namespace pf {
namespace clips {
namespace {

constexpr double kTau = 6.283185307179586;

struct Synth {
  std::vector<float> buf;
  explicit Synth(double seconds) : buf(size_t(seconds * kRate), 0.0f) {}

  // Adds a tone with an attack/decay envelope; shape 0 = sine, 1 = square-ish, 2 = saw-ish.
  void tone(double start, double len, double freq, float amp, int shape = 0, double attack = 0.005,
            double decay = 0.0) {
    size_t s0 = size_t(start * kRate), n = size_t(len * kRate);
    for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
      double t = double(i) / kRate;
      double ph = std::fmod(freq * t, 1.0);
      double w;
      if (shape == 0)
        w = std::sin(kTau * ph);
      else if (shape == 1)
        w = std::tanh(4.0 * std::sin(kTau * ph)) * 0.8;  // soft square
      else
        w = (2.0 * ph - 1.0) * 0.7;
      double env = std::min(1.0, t / attack);
      double rel = std::min(1.0, (len - t) / 0.01);  // 10 ms release: no click at the end
      if (decay > 0) env *= std::exp(-t / decay);
      buf[s0 + i] += float(w * amp * env * std::max(0.0, rel));
    }
  }
  void noise(double start, double len, float amp, double decay, uint32_t seed) {
    size_t s0 = size_t(start * kRate), n = size_t(len * kRate);
    uint32_t x = seed ? seed : 1;
    float lp = 0;
    for (size_t i = 0; i < n && s0 + i < buf.size(); ++i) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      float white = float(x) / 2147483648.0f - 1.0f;
      lp += (white - lp) * 0.25f;  // a little low-pass: softer than raw white noise
      double t = double(i) / kRate;
      double env = std::exp(-t / decay) * std::min(1.0, (len - t) / 0.005);
      buf[s0 + i] += float(lp * amp * std::max(0.0, env));
    }
  }
  ClipPtr done(const char* name, bool loop = false) {
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::fabs(v));
    if (peak > 0.9f)
      for (float& v : buf) v *= 0.9f / peak;
    auto c = std::make_shared<Clip>();
    c->name = name;
    c->sampleRate = kRate;
    c->samples = std::move(buf);
    c->loopsCleanly = loop;
    return c;
  }
};

double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

ClipPtr makeEngine() {
  // Whole periods of every partial so the loop joins without a seam: 0.5 s at 48 kHz, partials
  // at multiples of 2 Hz.
  Synth s(0.5);
  const double f0 = 56.0;
  for (size_t i = 0; i < s.buf.size(); ++i) {
    double t = double(i) / kRate;
    double v = 0.5 * std::sin(kTau * f0 * t) + 0.3 * std::sin(kTau * 2 * f0 * t + 0.4) +
               0.18 * std::sin(kTau * 3 * f0 * t + 1.1) + 0.1 * std::sin(kTau * 5 * f0 * t) +
               0.06 * std::sin(kTau * 8 * f0 * t + 2.0);
    // Firing pulses: a slow amplitude wobble at 4 Hz keeps it from sounding like a test tone.
    v *= 0.85 + 0.15 * std::sin(kTau * 4.0 * t);
    s.buf[i] = float(v * 0.6);
  }
  return s.done("engine", true);
}

ClipPtr makeClick() {
  Synth s(0.03);
  s.noise(0, 0.03, 0.9f, 0.004, 7);
  s.tone(0, 0.03, 2400, 0.3f, 0, 0.0005, 0.006);
  return s.done("click");
}

ClipPtr makeTick() {
  Synth s(0.06);
  s.tone(0, 0.06, 1000, 0.8f, 0, 0.001, 0.015);
  return s.done("tick");
}

ClipPtr makeCoin() {
  Synth s(0.35);
  s.tone(0, 0.08, midi(83), 0.5f, 1, 0.002);
  s.tone(0.07, 0.28, midi(88), 0.5f, 1, 0.002, 0.12);
  return s.done("coin");
}

ClipPtr makeHorn() {
  Synth s(0.6);
  s.tone(0, 0.6, 415, 0.45f, 2, 0.02);
  s.tone(0, 0.6, 523, 0.4f, 2, 0.02);
  return s.done("horn");
}

ClipPtr makeSuccess() {
  Synth s(1.2);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i)
    s.tone(i * 0.12, i == 3 ? 0.8 : 0.2, midi(notes[i]), 0.45f, 1, 0.004, 0.3);
  return s.done("success");
}

ClipPtr makeFail() {
  Synth s(1.1);
  const int notes[] = {67, 66, 65, 62};
  for (int i = 0; i < 4; ++i)
    s.tone(i * 0.2, i == 3 ? 0.5 : 0.22, midi(notes[i]), 0.45f, 2, 0.01, 0.4);
  return s.done("fail");
}

ClipPtr makeSlide() {
  Synth s(0.25);
  // Noise that swells and fades.
  uint32_t x = 99;
  float lp = 0;
  for (size_t i = 0; i < s.buf.size(); ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    float white = float(x) / 2147483648.0f - 1.0f;
    lp += (white - lp) * 0.08f;
    double t = double(i) / s.buf.size();
    s.buf[i] = float(lp * std::sin(kTau * 0.5 * t) * 1.5);
  }
  return s.done("slide");
}

ClipPtr makeCrash() {
  Synth s(0.5);
  s.noise(0, 0.5, 0.9f, 0.08, 1234);
  s.tone(0, 0.4, 60, 0.6f, 0, 0.002, 0.1);
  return s.done("crash");
}

ClipPtr makeMusic() {
  // Four bars of 4/4 at 120 bpm (8 s): bass on each beat, a chord pad and a plucked melody.
  // Every note ends inside the loop, so the end joins the start.
  const double beat = 0.5;
  Synth s(16 * beat);
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};  // C Am F G
  const int melody[16] = {76, 79, 76, 72, 72, 76, 74, 72, 69, 72, 77, 76, 74, 71, 74, 79};
  for (int bar = 0; bar < 4; ++bar) {
    for (int b = 0; b < 4; ++b) {
      double t = (bar * 4 + b) * beat;
      s.tone(t, beat * 0.9, midi(chords[bar][0] - 24), 0.35f, 0, 0.01, 0.35);
      for (int k = 0; k < 3; ++k) s.tone(t, beat * 0.95, midi(chords[bar][k]), 0.07f, 0, 0.03);
      s.tone(t, beat * 0.8, midi(melody[bar * 4 + b]), 0.16f, 1, 0.004, 0.18);
    }
  }
  return s.done("music", true);
}

const std::vector<std::pair<std::string_view, std::function<ClipPtr()>>>& makers() {
  static const std::vector<std::pair<std::string_view, std::function<ClipPtr()>>> m = {
      {"engine", makeEngine}, {"click", makeClick},     {"tick", makeTick}, {"coin", makeCoin},
      {"horn", makeHorn},     {"success", makeSuccess}, {"fail", makeFail}, {"slide", makeSlide},
      {"crash", makeCrash},   {"music", makeMusic}};
  return m;
}

// Each clip is made once, outside the lock: a clip asked for while another thread makes it waits
// for that one instead of making it again, and asking for a ready clip never waits on a clip
// being made.
std::mutex& cacheMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::shared_future<ClipPtr>, std::less<>>& cache() {
  static std::map<std::string, std::shared_future<ClipPtr>, std::less<>> c;
  return c;
}

ClipPtr cached(std::string_view name) {
  const std::function<ClipPtr()>* make = nullptr;
  for (auto& [n, m] : makers())
    if (n == name) make = &m;
  if (!make) return nullptr;
  std::shared_future<ClipPtr> ready;
  std::promise<ClipPtr> made;
  {
    std::lock_guard lock(cacheMutex());
    if (auto it = cache().find(name); it != cache().end())
      ready = it->second;
    else
      cache().emplace(std::string(name), made.get_future().share());
  }
  if (ready.valid()) return ready.get();
  ClipPtr c = (*make)();
  made.set_value(c);
  return c;
}

}  // namespace

ClipPtr engineHum() { return cached("engine"); }
ClipPtr click() { return cached("click"); }
ClipPtr tick() { return cached("tick"); }
ClipPtr coin() { return cached("coin"); }
ClipPtr horn() { return cached("horn"); }
ClipPtr success() { return cached("success"); }
ClipPtr fail() { return cached("fail"); }
ClipPtr slide() { return cached("slide"); }
ClipPtr crash() { return cached("crash"); }
ClipPtr music() { return cached("music"); }
ClipPtr byName(std::string_view name) { return cached(name); }

bool isReady(std::string_view name) {
  std::lock_guard lock(cacheMutex());
  auto it = cache().find(name);
  return it != cache().end() &&
         it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void prepareAll(const std::atomic<bool>& stop) {
  for (auto& [name, make] : makers())
    if (name != "music" && !stop) cached(name);
}

const std::vector<std::string_view>& names() {
  static const std::vector<std::string_view> n = [] {
    std::vector<std::string_view> v;
    for (auto& [name, make] : makers()) v.push_back(name);
    return v;
  }();
  return n;
}

}  // namespace clips

float engineHumPitch(float speed, float topSpeed) {
  if (!(topSpeed > 0)) return 1.0f;
  float r = std::clamp(std::fabs(speed) / topSpeed, 0.0f, 1.25f);
  // Eases out: most of the rise comes early, as an engine revs through the low gears.
  float u = 1.0f - r / 1.25f;
  return 1.0f + 1.2f * (1.0f - u * u);
}

}  // namespace pf
