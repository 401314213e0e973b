// The game's log: one line per call. The newest lines are kept in memory so tests and the headless
// runner can read them, and echoed to stderr unless echo is off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pf {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void info(std::string_view text);
  static void warning(std::string_view text);
  static void error(std::string_view text);

  // The kept lines: the newest, at most kKept of them. A long run drops its oldest half each time
  // the list is full, so a play session of hours holds the log at a bounded size.
  static constexpr size_t kKept = 100000;
  static const std::vector<LogLine>& lines();
  // Lines written since the start or the last clear, the dropped ones included: a reader that
  // remembers where it was reads on from there (line i is lines()[i - (total() - lines().size())]).
  static size_t total();
  static bool contains(std::string_view text);  // any line equal to text
  static int count(std::string_view text);      // lines equal to text
  static void clear();
  static void setEcho(bool on);
  static bool echo();
  // Also hands every line to `sink` (the log file), under the log's lock: one line at a time.
  using Sink = void (*)(LogLevel, std::string_view);
  static void setSink(Sink sink);
};

}  // namespace pf
