/*
 * Funnels the three log levels through one routine that, under one mutex, stores the line, passes
 * it to the sink, then echoes it. Counting and clearing take the same mutex.
 */
#include "platform/misc/log.h"

#include <cstdio>
#include <mutex>

namespace pf {
namespace {
std::vector<LogLine> g_lines;
size_t g_dropped = 0;  // lines let go since the last clear
bool g_echo = true;
Log::Sink g_sink = nullptr;
std::mutex g_mutex;  // ad layers may log from their own threads

void add(LogLevel level, std::string_view text) {
  std::lock_guard lock(g_mutex);
  // At 100000 lines the oldest 50000 go, so the costly front erase is rare; after this push
  // total() gives 50000 + 50001.
  if (g_lines.size() >= Log::kKept) {
    size_t drop = Log::kKept / 2;
    g_lines.erase(g_lines.begin(), g_lines.begin() + drop);
    g_dropped += drop;
  }
  g_lines.push_back({level, std::string(text)});
  // The mutex is held and not recursive: a sink that logs would deadlock.
  if (g_sink) g_sink(level, text);
  if (g_echo) {
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
  }
}
}  // namespace

void Log::info(std::string_view text) { add(LogLevel::Info, text); }
void Log::warning(std::string_view text) { add(LogLevel::Warning, text); }
void Log::error(std::string_view text) { add(LogLevel::Error, text); }
const std::vector<LogLine>& Log::lines() { return g_lines; }
size_t Log::total() {
  std::lock_guard lock(g_mutex);
  return g_dropped + g_lines.size();
}
// Takes no lock itself, since count() does.
bool Log::contains(std::string_view text) { return count(text) > 0; }
int Log::count(std::string_view text) {
  std::lock_guard lock(g_mutex);
  int n = 0;
  for (auto& l : g_lines) n += l.text == text;
  return n;
}
void Log::clear() {
  std::lock_guard lock(g_mutex);
  g_lines.clear();
  g_dropped = 0;
}
void Log::setEcho(bool on) { g_echo = on; }
void Log::setSink(Sink sink) {
  // Once this returns, no thread is still inside the old sink, so LogFile::close() can then close
  // its descriptor.
  std::lock_guard lock(g_mutex);
  g_sink = sink;
}
bool Log::echo() { return g_echo; }

}  // namespace pf
