#include "platform/store/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "platform/misc/log.h"

namespace pf {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
using Value = std::variant<int, float, std::string>;
std::map<std::string, Value, std::less<>> g_values;
std::string g_dir;
bool g_inMemory = true;

void persist() {
  if (g_inMemory) return;
  json j = json::object();
  for (auto& [k, v] : g_values) {
    if (auto* i = std::get_if<int>(&v))
      j[k] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&v))
      j[k] = {{"float", *f}};
    else
      j[k] = {{"string", std::get<std::string>(v)}};
  }
  std::string err;
  if (!writeFileAtomic(Prefs::filePath(), j.dump(1), &err))
    Log::error("Preferences not saved: " + err);
}

void moveAside(const std::string& path, const std::string& why) {
  std::string aside = path + ".corrupt";
  for (int n = 1; fs::exists(aside); ++n) aside = path + ".corrupt-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, aside, ec);
  Log::warning("Preferences file " + path + " is unreadable (" + why + "); moved to " + aside +
               ", using defaults");
}
}  // namespace

bool readWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error,
                     bool createFolders) {
  fs::path target(path);
  std::error_code ec;
  if (createFolders && target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot create " + tmp + ": " + std::strerror(errno);
    return false;
  }
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = "cannot write " + tmp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    off += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    if (error) *error = "cannot flush " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string Prefs::defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::string(x) + "/parking-challenge";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.local/share/parking-challenge";
  return "./parking-challenge-data";
}

const std::string& Prefs::dataDir() { return g_dir; }
std::string Prefs::filePath() { return g_dir + "/prefs.json"; }

void Prefs::openInMemory() {
  g_values.clear();
  g_inMemory = true;
  g_dir = fs::temp_directory_path().string();
}

void Prefs::open(const std::string& dir) {
  g_values.clear();
  g_inMemory = false;
  g_dir = dir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string text;
  if (!fs::exists(filePath())) return;
  if (!readWholeFile(filePath(), text)) {
    moveAside(filePath(), "cannot read");
    return;
  }
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    moveAside(filePath(), "not a JSON object");
    return;
  }
  for (auto& [k, v] : j.items()) {
    if (!v.is_object() || v.size() != 1) continue;  // skip a bad entry, keep the rest
    if (v.contains("int") && v["int"].is_number_integer())
      g_values[k] = v["int"].get<int>();
    else if (v.contains("float") && v["float"].is_number())
      g_values[k] = v["float"].get<float>();
    else if (v.contains("string") && v["string"].is_string())
      g_values[k] = v["string"].get<std::string>();
  }
}

// A key stored with another type reads as absent, so the caller's default applies.
int Prefs::getInt(std::string_view key, int def) {
  auto it = g_values.find(key);
  if (it == g_values.end()) return def;
  auto* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}
float Prefs::getFloat(std::string_view key, float def) {
  auto it = g_values.find(key);
  if (it == g_values.end()) return def;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}
std::string Prefs::getString(std::string_view key, std::string_view def) {
  auto it = g_values.find(key);
  if (it == g_values.end()) return std::string(def);
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}
void Prefs::setInt(std::string_view key, int v) {
  g_values[std::string(key)] = v;
  persist();
}
void Prefs::setFloat(std::string_view key, float v) {
  g_values[std::string(key)] = v;
  persist();
}
void Prefs::setString(std::string_view key, std::string_view v) {
  g_values[std::string(key)] = std::string(v);
  persist();
}
bool Prefs::hasKey(std::string_view key) { return g_values.find(key) != g_values.end(); }
void Prefs::deleteKey(std::string_view key) {
  auto it = g_values.find(key);
  if (it == g_values.end()) return;
  g_values.erase(it);
  persist();
}
void Prefs::deleteAll() {
  g_values.clear();
  persist();
}

}  // namespace pf
