// Save-file encode and decode for 100 and 10,000 records, then the .NET formatter (Mono) doing the
// same work on the same records, and the ratios. Goal: at least 50 times faster each way.
//   bench_nrbf [benchmark flags]     (set NRBF_BENCH_NO_MONO=1 to skip the formatter)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "game/economy/VehicleSaveFile.h"

namespace {

// The records the peer's bench mode builds, value for value.
VehicleInfoArray catalogue(int n) {
  // Each field follows from the index alone, so any two calls with the same n build equal records.
  // For i = 7: "Vehicle 7", acceleration 3.5, price 700, unlocked, upgrade 2 at price 107.
  VehicleInfoArray a;
  a.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    auto v = std::make_shared<VehicleInfo>();
    v->VehicleName = "Vehicle " + std::to_string(i);
    v->AccelerationValue = float(i) * 0.5f;
    v->TopSpeedValue = 50;
    v->BrakingValue = 40;
    v->DownforceValue = 30;
    v->SuspentionValue = 20;
    v->HandlingValue = 10;
    v->Price = i * 100;
    v->VehicleLocked = i % 2 == 0;
    v->UpgradeNo = i % 5;
    v->UpgradePrice = 100 + i;
    a.push_back(v);
  }
  return a;
}

void BM_Encode(benchmark::State& state) {
  VehicleInfoArray a = catalogue(int(state.range(0)));
  // Declared outside the timed loop so each pass writes to the same vector; its size after the
  // last pass stands for the bytes of one encode below.
  std::vector<uint8_t> out;
  for (auto _ : state) {
    VehicleSaveFile::encode(a, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_Encode)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state) {
  // Built before the loop, so making the records and encoding them stay out of the decode time.
  std::vector<uint8_t> bytes = VehicleSaveFile::encode(catalogue(int(state.range(0))));
  for (auto _ : state) {
    // The result lives inside the loop body, so freeing the decoded records is timed along with
    // decoding them.
    VehicleSaveFile::Decoded d = VehicleSaveFile::decode(bytes);
    if (!d.ok) state.SkipWithError(d.error.c_str());
    benchmark::DoNotOptimize(d.vehicles.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Decode)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Keeps the console output and notes nanoseconds per iteration of each benchmark: the median when
// there are repetitions, else the run itself.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.iterations <= 0) continue;
      // The accumulated time is in seconds over all iterations: 0.5 s over 1,000 iterations gives
      // 500,000 ns each.
      const double perIteration = r.real_accumulated_time * 1e9 / double(r.iterations);
      // The run name carries no aggregate suffix, so a median is filed under the same key as its
      // repetitions, such as "BM_Encode/100".
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median")
          median[name] = r.GetAdjustedRealTime() * unitNs(r.time_unit);
      } else if (!ns.count(name) || perIteration < ns[name]) {
        // With several plain runs under one name, the fastest is kept.
        ns[name] = perIteration;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // A median wins over a plain run; -1 means the benchmark never ran, which callers must check
  // before dividing.
  double get(const std::string& name) const {
    if (auto it = median.find(name); it != median.end()) return it->second;
    auto it = ns.find(name);
    return it == ns.end() ? -1 : it->second;
  }

 private:
  // Adjusted times come in the benchmark's own unit, so a median of 12.5 us is stored as 12,500
  // ns.
  static double unitNs(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond:
        return 1;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kSecond:
        return 1e9;
    }
    return 1;
  }
  std::map<std::string, double> ns, median;
};

struct PeerTimes {
  double encodeNs = 0, decodeNs = 0;
};

// Runs the peer as a child process and picks its two timings out of the output. On false, t may be
// partly filled.
bool runPeer(int n, int iterations, PeerTimes& t) {
  std::string command = std::string("mono ") + VEHICLE_PEER + " bench " + std::to_string(n) + " " +
                        std::to_string(iterations) + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char line[256];
  bool gotEncode = false, gotDecode = false;
  while (std::fgets(line, sizeof line, p)) {
    double v;
    // Lines that don't match, including stderr text merged in by the command, are ignored; a
    // repeated line overwrites the earlier value.
    if (std::sscanf(line, "encode_ns %lf", &v) == 1) t.encodeNs = v, gotEncode = true;
    if (std::sscanf(line, "decode_ns %lf", &v) == 1) t.decodeNs = v, gotDecode = true;
  }
  // pclose comes first in the chain so the stream is closed even when a timing is missing.
  return pclose(p) == 0 && gotEncode && gotDecode;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  const char* skip = std::getenv("NRBF_BENCH_NO_MONO");
  // Only the first character counts, so "10" also skips while "0" or an empty value doesn't.
  if (skip && *skip == '1') return 0;
  if (std::string(VEHICLE_PEER).empty() || !std::filesystem::exists(VEHICLE_PEER) ||
      std::system("command -v mono >/dev/null 2>&1") != 0) {
    std::printf("\n.NET formatter comparison skipped: mono or the compiled peer is missing\n");
    return 0;
  }
  std::printf("\nSame records through the .NET binary formatter (Mono, after a JIT warm-up):\n");
  std::printf("%-8s %-7s %14s %14s %10s\n", "records", "way", "ours (us)", "formatter (us)",
              "ratio");
  // These sizes must match the Arg values registered above, or the lookup by name finds nothing.
  for (int n : {100, 10000}) {
    PeerTimes t;
    // Fewer passes for the larger set keep the work comparable: 200,000 records against 300,000.
    if (!runPeer(n, n == 100 ? 2000 : 30, t)) {
      std::printf("%-8d the peer failed to run\n", n);
      continue;
    }
    for (const char* way : {"encode", "decode"}) {
      bool enc = std::string(way) == "encode";
      std::string name = std::string(enc ? "BM_Encode/" : "BM_Decode/") + std::to_string(n);
      double ours = recorder.get(name), theirs = enc ? t.encodeNs : t.decodeNs;
      if (ours <= 0) continue;  // filtered out
      std::printf("%-8d %-7s %14.1f %14.1f %9.0fx\n", n, way, ours / 1000, theirs / 1000,
                  theirs / ours);
    }
  }
  return 0;
}
