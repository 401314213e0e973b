// The game's log on disk, and the crash report.
//
// The log of a run goes to <state>/parking.log (<state> is $XDG_STATE_HOME/parking-challenge, else
// ~/.local/state/parking-challenge); the four runs before it are parking.1.log (the newest) to
// parking.4.log. A file stops at kMaxBytes with one line saying so, so a long session cannot fill
// the disk.
//
// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an uncaught exception a crash
// report is written beside the log: crash-<time>-<pid>.txt with what happened, the version, a
// backtrace and the last kCrashLines lines of the log. The signal then ends the process as it
// would have without us (SIGSEGV still exits 139). The last five reports are kept. The next start
// says once where the newest report is.
//
// Nothing here writes outside the state folder.
#pragma once

#include <string>

namespace pf {

class LogFile {
 public:
  static constexpr size_t kMaxBytes = 4 << 20;
  static constexpr int kKeptRuns = 5;
  static constexpr int kCrashLines = 200;
  static constexpr int kKeptCrashReports = 5;

  // $XDG_STATE_HOME/parking-challenge, ~/.local/state/parking-challenge, or "" (no home).
  static std::string defaultDir();
  // Makes the folder, rotates the earlier runs' logs and opens this run's; from here on every log
  // line is also written there. Installs the crash handlers; `version` goes into the reports.
  // Returns the path of a crash report not mentioned yet ("" when none) and marks it mentioned.
  // On failure (a folder that cannot be made) the game logs one warning and runs without a file.
  static std::string open(const std::string& dir, const std::string& version);
  static void close();
  static const std::string& dir();
  static const std::string& path();
};

}  // namespace pf
