#include "platform/misc/log_file.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/misc/log.h"
#include "platform/store/atomic_write.h"

namespace pf {

namespace fs = std::filesystem;

namespace {

// Everything the crash handler reads is set up beforehand in fixed buffers: a handler may only
// make the system calls that are safe inside a signal (open, write, close, time).
constexpr size_t kLineBytes = 400;  // a longer log line is cut in the report (not in the log)
char g_ring[LogFile::kCrashLines][kLineBytes];
uint16_t g_ringLength[LogFile::kCrashLines];
std::atomic<unsigned> g_ringNext{0};  // lines written into the ring so far

char g_reportPath[4096];
char g_version[200];
char g_started[64];
char g_logPathC[4096];
std::atomic<bool> g_reported{false};
bool g_handlersOn = false;

std::string g_dir, g_path;
int g_fd = -1;
size_t g_written = 0;
bool g_capped = false;

// --------------------------------------------------------------------------------- the log sink
void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}
void writeStr(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }

void sink(LogLevel level, std::string_view text) {
  const char* prefix = level == LogLevel::Error     ? "error: "
                       : level == LogLevel::Warning ? "warning: "
                                                    : "";
  // The ring for the crash report: the slot is filled before the count moves past it.
  unsigned slot = g_ringNext.load(std::memory_order_relaxed) % LogFile::kCrashLines;
  size_t plen = std::strlen(prefix);
  size_t n = std::min(text.size(), kLineBytes - plen);
  std::memcpy(g_ring[slot], prefix, plen);
  std::memcpy(g_ring[slot] + plen, text.data(), n);
  g_ringLength[slot] = uint16_t(plen + n);
  g_ringNext.fetch_add(1, std::memory_order_release);

  if (g_fd < 0 || g_capped) return;
  if (g_written + plen + text.size() + 1 > LogFile::kMaxBytes) {
    g_capped = true;
    writeStr(g_fd, "(the log of this run stops here: it reached its size limit)\n");
    return;
  }
  std::string line;
  line.reserve(plen + text.size() + 1);
  line.append(prefix).append(text).push_back('\n');
  writeAll(g_fd, line.data(), line.size());
  g_written += line.size();
}

// ------------------------------------------------------------------------------ the crash report
void writeNumber(int fd, long v) {
  char buf[24];
  int i = sizeof buf;
  bool neg = v < 0;
  unsigned long u = neg ? 0UL - (unsigned long)v : (unsigned long)v;
  do {
    buf[--i] = char('0' + u % 10);
    u /= 10;
  } while (u && i > 1);
  if (neg) buf[--i] = '-';
  writeAll(fd, buf + i, sizeof buf - i);
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bad memory access)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "a fatal signal";
  }
}

// Writes the report; `what` is one line. Safe inside a signal handler.
void writeReport(const char* what) {
  if (g_reported.exchange(true)) return;
  int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  writeStr(fd, "Parking Challenge crash report\n");
  writeStr(fd, "What: ");
  writeStr(fd, what);
  writeStr(fd, "\nVersion: ");
  writeStr(fd, g_version);
  writeStr(fd, "\nProcess: ");
  writeNumber(fd, long(getpid()));
  writeStr(fd, ", started ");
  writeStr(fd, g_started);
  writeStr(fd, "\nLog: ");
  writeStr(fd, g_logPathC);
  // The log lines go first: walking the stack can fault again (a crash in code the unwinder has
  // no tables for, such as the GL driver's compiled shaders), and that second fault ends the
  // process there.
  unsigned total = g_ringNext.load(std::memory_order_acquire);
  unsigned shown = std::min<unsigned>(total, LogFile::kCrashLines);
  writeStr(fd, "\n\nThe last ");
  writeNumber(fd, long(shown));
  writeStr(fd, " log lines:\n");
  for (unsigned i = total - shown; i < total; ++i) {
    unsigned slot = i % LogFile::kCrashLines;
    writeAll(fd, g_ring[slot], g_ringLength[slot]);
    writeStr(fd, "\n");
  }
  writeStr(fd, "\nBacktrace:\n");
  void* frames[64];
  int n = backtrace(frames, 64);
  backtrace_symbols_fd(frames, n, fd);
  ::close(fd);
  // Where to find it, for someone watching the terminal.
  writeStr(STDERR_FILENO, "parking: crashed; the report is at ");
  writeStr(STDERR_FILENO, g_reportPath);
  writeStr(STDERR_FILENO, "\n");
}

void onFatalSignal(int sig) {
  char what[80] = "signal ";
  char num[8];
  int i = sizeof num;
  num[--i] = 0;
  int v = sig;
  do {
    num[--i] = char('0' + v % 10);
    v /= 10;
  } while (v && i > 0);
  std::strcat(what, num + i);
  std::strcat(what, ", ");
  std::strcat(what, signalName(sig));
  writeReport(what);
  // The handler was reset to the default on entry: the signal, raised again, ends the process
  // with the status it would have had (a signal sent from outside would otherwise be lost).
  raise(sig);
}

void onTerminate() {
  std::string what = "uncaught exception";
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what += std::string(": ") + ex.what();
    } catch (...) {
      what += " (not a std::exception)";
    }
  } else {
    what = "the program ended itself (std::terminate)";
  }
  writeReport(what.c_str());
  std::abort();
}

void installHandlers() {
  if (g_handlersOn) return;
  g_handlersOn = true;
  // A stack overflow leaves no stack to run the handler on: it gets one of its own.
  static std::vector<char> altStack(64 * 1024);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  sigaltstack(&ss, nullptr);
  // The first backtrace loads the unwinder (which allocates): done now, not in the handler.
  void* warm[4];
  backtrace(warm, 4);
  struct sigaction sa {};
  sa.sa_handler = onFatalSignal;
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
  std::set_terminate(onTerminate);
}

void copyInto(char* dst, size_t size, const std::string& s) {
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// The crash reports in the folder, oldest first (their names sort by time).
std::vector<fs::path> crashReports(const std::string& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind("crash-", 0) == 0 && it->path().extension() == ".txt") out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string LogFile::defaultDir() {
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/')
    return std::string(x) + "/parking-challenge";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/state/parking-challenge";
  return "";
}

std::string LogFile::open(const std::string& dir, const std::string& version) {
  close();
  std::error_code ec;
  // Made the player's own (0700) by the data folder's maker: the log names the player and their
  // folders. Something there that is not a folder (or a link to one) is refused.
  std::string why;
  if (dir.empty() || !makePrivateFolder(dir, false, &why)) {
    Log::warning("Log: no folder for the log file (" + (dir.empty() ? std::string("no home folder") : why) +
                 "); this run's log is not kept");
    return "";
  }
  g_dir = dir;
  auto logName = [&](int i) { return dir + (i == 0 ? "/parking.log" : "/parking." + std::to_string(i) + ".log"); };
  fs::remove(logName(kKeptRuns - 1), ec);
  for (int i = kKeptRuns - 2; i >= 0; --i) fs::rename(logName(i), logName(i + 1), ec);
  g_path = logName(0);
  g_fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  g_written = 0;
  g_capped = false;
  if (g_fd < 0) {
    Log::warning("Log: cannot write " + g_path + ": " + std::strerror(errno) + "; this run's log is not kept");
    g_path.clear();
  }

  // Reports: the newest not yet mentioned is said once; only the last few are kept.
  std::vector<fs::path> reports = crashReports(dir);
  while (int(reports.size()) > kKeptCrashReports) {
    fs::remove(reports.front(), ec);
    reports.erase(reports.begin());
  }
  std::string unseen;
  if (!reports.empty()) {
    std::string newest = reports.back().filename().string(), seen;
    std::ifstream(dir + "/crash-mentioned") >> seen;
    if (seen != newest) {
      unseen = reports.back().string();
      std::ofstream(dir + "/crash-mentioned") << newest << "\n";
    }
  }

  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32], started[64];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S UTC", &utc);
  copyInto(g_reportPath, sizeof g_reportPath,
           dir + "/crash-" + stamp + "-" + std::to_string(getpid()) + ".txt");
  copyInto(g_version, sizeof g_version, version);
  copyInto(g_started, sizeof g_started, started);
  copyInto(g_logPathC, sizeof g_logPathC, g_path.empty() ? std::string("(none)") : g_path);
  g_reported = false;
  Log::setSink(sink);
  installHandlers();
  return unseen;
}

void LogFile::close() {
  Log::setSink(nullptr);
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}

const std::string& LogFile::dir() { return g_dir; }
const std::string& LogFile::path() { return g_path; }

}  // namespace pf
