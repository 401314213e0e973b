// The game's log: one line per call. Lines are kept in memory so tests and the headless runner can
// read them, and echoed to stderr unless echo is off.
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

  static const std::vector<LogLine>& lines();
  static bool contains(std::string_view text);  // any line equal to text
  static int count(std::string_view text);      // lines equal to text
  static void clear();
  static void setEcho(bool on);
  static bool echo();
};

}  // namespace pf
