#include "platform/store/prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/misc/log.h"
#include "platform/store/file_read.h"

namespace pf {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
using Value = std::variant<int, float, std::string>;
std::map<std::string, Value, std::less<>> g_values;
std::string g_dir;
bool g_inMemory = true;
// Saving: off while another instance holds the folder or the folder cannot be written.
bool g_saving = true;
std::string g_notSavingWhy;
bool g_failureNoticed = false;
std::vector<std::string> g_outOfRangeSaid;  // keys already reported since the store opened
int g_lockFd = -1;
bool g_viewing = false;
std::map<std::string, Value, std::less<>> g_beforeViewing;

void noticeNotSaving(const std::string& why) {
  if (g_failureNoticed) return;
  g_failureNoticed = true;
  if (g_notSavingWhy.empty()) g_notSavingWhy = why;
  Log::warning("Progress cannot be saved: " + why);
}

// Changes wait for the next flush: a scene's start writes several keys in one frame, and a file of
// many keys rewritten and flushed to disk for each of them cost seconds.
bool g_dirty = false;
void persist() {
  if (g_inMemory || !g_saving || g_viewing) return;
  g_dirty = true;
}

std::string lockFolder(const std::string& dir);

// The data folder was removed while the game ran (its lock went with it), or made again by someone
// else: it is made again if need be and locked afresh before anything is written there, or saving
// stops, and either way the log says so. The folder is ours while its lock file is the one we hold.
bool folderStillOurs() {
  struct stat held, now;
  const std::string lock = g_dir + "/.lock";
  if (g_lockFd >= 0 && ::fstat(g_lockFd, &held) == 0 && ::lstat(lock.c_str(), &now) == 0 &&
      held.st_dev == now.st_dev && held.st_ino == now.st_ino)
    return true;
  if (::lstat(g_dir.c_str(), &now) != 0)
    Log::warning("The data folder " + g_dir + " was removed while playing; making it again");
  else
    Log::warning("The data folder " + g_dir + " lost this game's lock while playing; locking it again");
  std::string why;
  if (!makePrivateFolder(g_dir, false, &why) || !(why = lockFolder(g_dir)).empty()) {
    g_saving = false;
    noticeNotSaving(why.empty() ? "the data folder " + g_dir + " cannot be made again" : why);
    return false;
  }
  return true;
}

bool writeNow() {
  g_dirty = false;
  if (g_inMemory || !g_saving || g_viewing) return true;
  if (!folderStillOurs()) return false;
  json j = json::object();
  for (auto& [k, v] : g_values) {
    if (auto* i = std::get_if<int>(&v))
      j[k] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&v))
      j[k] = {{"float", *f}};
    else
      j[k] = {{"string", std::get<std::string>(v)}};
  }
  std::string err, text = j.dump(1);
  if (text.size() > kPrefsMaxBytes) {  // many large values together: keep the last good file
    Log::error("Preferences not saved: " + std::to_string(text.size()) +
               " bytes, over the file's limit of 1 MiB");
    return false;
  }
  if (!writeFileAtomic(Prefs::filePath(), text, &err)) {
    Log::error("Preferences not saved: " + err);
    noticeNotSaving("the data folder " + g_dir + " cannot be written");
    return false;
  }
  return true;
}

// A name beside `path` that nothing uses yet: path.corrupt, path.corrupt-1...
std::string freeAsideName(const std::string& path) {
  std::string aside = path + ".corrupt";
  struct stat st;
  for (int n = 1; ::lstat(aside.c_str(), &st) == 0 && n < 1000; ++n)
    aside = path + ".corrupt-" + std::to_string(n);
  return aside;
}

// The whole file goes aside (a torn or refused file: the defaults take its place).
void moveAside(const std::string& path, const std::string& why) {
  if (!g_saving) {  // another game may be using the file; leave the folder as it is
    Log::warning("Preferences file " + path + " is unreadable (" + why + "); using defaults");
    return;
  }
  std::string aside = freeAsideName(path);
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    Log::warning("Preferences file " + path + " is unreadable (" + why + "); moved to " + aside +
                 ", using defaults");
  } else {
    Log::warning("Preferences file " + path + " is unreadable (" + why + ") and could not be " +
                 "moved to " + aside + " (" + std::strerror(errno) + "); using defaults, it is " +
                 "left in place");
  }
}

// Entries the store cannot use stay in a copy of the file, so the next write loses nothing.
void copyAside(const std::string& path, const std::string& text, const std::string& what,
               const std::string& then = "using defaults for them") {
  std::string aside = freeAsideName(path);
  std::string err;
  if (g_saving && writeFileAtomic(aside, text, &err, false))
    Log::warning("Preferences file " + path + ": " + what + "; " + then +
                 ", the file is copied to " + aside);
  else
    Log::warning("Preferences file " + path + ": " + what + "; " + then +
                 " (no copy kept: " + (err.empty() ? g_notSavingWhy : err) + ")");
}

// Also the temp name recordings were once written under: "level07-0003.run.tmp".
bool isOldRunTempName(const std::string& name) {
  return name.rfind("level", 0) == 0 && name.size() > 8 &&
         name.compare(name.size() - 8, 8, ".run.tmp") == 0 &&
         name.find('/') == std::string::npos;
}

// Temporary files of a write that a kill interrupted: "NAME.tmp-PID" of a file the game writes.
// Other names are not ours to remove, whatever they look like.
void removeStaleTemps(const std::string& dir) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!isOwnTempName(name) && !isOldRunTempName(name)) continue;
    if (!it->is_regular_file(ec) && !it->is_symlink(ec)) continue;
    if (::unlink(it->path().c_str()) == 0)
      Log::info("Removed " + it->path().string() + ", left by an interrupted write");
  }
}

// One game saves into a folder at a time: an advisory lock on "DIR/.lock", held while the store is
// open. Returns "" or why saving is off.
std::string lockFolder(const std::string& dir) {
  if (g_lockFd >= 0) {
    ::close(g_lockFd);
    g_lockFd = -1;
  }
  std::string file = dir + "/.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    int e = errno;
    if (e == EROFS || e == EACCES || e == EPERM || e == ENOSPC || e == ENOENT || e == ENOTDIR)
      return "the data folder " + dir + " cannot be written (" + std::strerror(e) + ")";
    return "the data folder " + dir + " cannot be locked (" + std::strerror(e) + ")";
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return "the data folder " + dir + " is in use by another running game";
  }
  g_lockFd = fd;
  // A folder that lets us create the lock may still refuse new files (a full disk, odd rights).
  std::string probe = dir + "/.write-test.tmp-" + std::to_string(::getpid());
  int p = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (p < 0 && errno != EEXIST)
    return "the data folder " + dir + " cannot be written (" + std::strerror(errno) + ")";
  if (p >= 0) {
    ::close(p);
    ::unlink(probe.c_str());
  }
  return "";
}
}  // namespace

bool readWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
  return readFileBounded(path, maxBytes, out).ok();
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

bool Prefs::flush() { return !g_dirty || writeNow(); }
bool Prefs::unsavedChanges() { return g_dirty; }

void Prefs::openInMemory() {
  flush();              // what the folder opened before still owes it
  if (g_lockFd >= 0) {  // a folder opened before is let go
    ::close(g_lockFd);
    g_lockFd = -1;
  }
  g_values.clear();
  g_inMemory = true;
  g_viewing = false;
  g_beforeViewing.clear();
  g_saving = true;
  g_notSavingWhy.clear();
  g_failureNoticed = false;
  g_dir = fs::temp_directory_path().string();
}

bool Prefs::savingAllowed() { return !g_viewing && (g_inMemory || g_saving); }
bool Prefs::readyToWrite() { return savingAllowed() && (g_inMemory || folderStillOurs()); }

void Prefs::beginViewing() {
  if (g_viewing) return;
  if (g_dirty) writeNow();  // what was set before the viewing is kept
  g_beforeViewing = g_values;
  g_viewing = true;
}

void Prefs::endViewing() {
  if (!g_viewing) return;
  g_values = std::move(g_beforeViewing);  // as on disk: nothing to write
  g_beforeViewing.clear();
  g_viewing = false;
}

bool Prefs::viewing() { return g_viewing; }
const std::string& Prefs::notSavingReason() { return g_notSavingWhy; }
void Prefs::reportSaveFailure(const std::string& why) { noticeNotSaving(why); }
bool Prefs::saveFailureNoticed() { return g_failureNoticed; }

void Prefs::open(const std::string& dir) {
  flush();
  g_dirty = false;
  g_outOfRangeSaid.clear();
  g_values.clear();
  g_viewing = false;
  g_beforeViewing.clear();
  g_inMemory = false;
  g_dir = dir;
  g_saving = true;
  g_notSavingWhy.clear();
  g_failureNoticed = false;
  makePrivateFolder(dir, false);
  if (std::string why = lockFolder(dir); !why.empty()) {
    g_saving = false;
    noticeNotSaving(why + "; playing without saving");
  } else {
    removeStaleTemps(dir);
    // The recordings' folder too, when it is one (a link is left alone: the recorder refuses it).
    struct stat st;
    std::string runs = dir + "/runs";
    if (::lstat(runs.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeStaleTemps(runs);
  }
  std::string text;
  FileRead read = readFileBounded(filePath(), kPrefsMaxBytes, text);
  if (read.status == ReadStatus::Missing) {
    struct stat st;  // a dangling link is missing to the reader but still takes the name
    if (::lstat(filePath().c_str(), &st) == 0) moveAside(filePath(), "a link to nothing");
    return;
  }
  if (!read.ok()) {
    moveAside(filePath(), read.error.substr(filePath().size() + 2));
    return;
  }
  json j;
  std::string parseError;
  if (!parseJsonText(text, j, parseError)) {
    moveAside(filePath(), parseError.rfind("nested", 0) == 0 ? parseError : "not a JSON object");
    return;
  }
  if (!j.is_object()) {
    moveAside(filePath(), "not a JSON object");
    return;
  }
  std::string unusable;  // "Key (why), ..."
  auto reject = [&](const std::string& k, const std::string& why) {
    unusable += (unusable.empty() ? "" : ", ") + k + " (" + why + ")";
  };
  for (auto& [k, v] : j.items()) {
    if (!v.is_object() || v.size() != 1) {
      reject(k, "not {\"int\"|\"float\"|\"string\": value}");
      continue;
    }
    if (v.contains("int")) {
      const json& i = v["int"];
      if (i.is_number_integer() &&
          (i.is_number_unsigned() ? i.get<uint64_t>() <= uint64_t(INT32_MAX)
                                  : i.get<int64_t>() >= INT32_MIN && i.get<int64_t>() <= INT32_MAX))
        g_values[k] = i.get<int>();
      else
        reject(k, i.is_number_integer() ? "past 32 bits" : "not a whole number");
    } else if (v.contains("float")) {
      const json& f = v["float"];
      double d = f.is_number() ? f.get<double>() : 0;
      if (f.is_number() && std::isfinite(d) && std::abs(d) <= 3.4e38)
        g_values[k] = float(d);
      else
        reject(k, f.is_number() ? "out of range" : "not a number");
    } else if (v.contains("string") && v["string"].is_string()) {
      g_values[k] = v["string"].get<std::string>();
    } else {
      reject(k, "not {\"int\"|\"float\"|\"string\": value}");
    }
  }
  if (!unusable.empty()) copyAside(filePath(), text, "unusable entries " + unusable);
}

namespace {
void outOfRange(std::string_view key, const std::string& stored, const std::string& used) {
  std::string k(key);
  if (std::find(g_outOfRangeSaid.begin(), g_outOfRangeSaid.end(), k) != g_outOfRangeSaid.end())
    return;
  g_outOfRangeSaid.push_back(k);
  std::string what = k + " " + stored + " is out of range";
  std::string text;
  if (g_inMemory || !g_saving || !Prefs::flush() ||
      !readFileBounded(Prefs::filePath(), kPrefsMaxBytes, text).ok()) {
    Log::warning("Preferences: " + what + "; using " + used);
    return;
  }
  copyAside(Prefs::filePath(), text, what, "using " + used);
}
}  // namespace

int Prefs::getIntIn(std::string_view key, int def, int lo, int hi) {
  int v = getInt(key, def);
  if (v >= lo && v <= hi) return v;
  int used = v < lo ? lo : hi;
  outOfRange(key, std::to_string(v), std::to_string(used));
  return used;
}

float Prefs::getFloatIn(std::string_view key, float def, float lo, float hi) {
  float v = getFloat(key, def);
  if (v >= lo && v <= hi) return v;
  float used = std::isnan(v) ? def : v < lo ? lo : hi;
  std::ostringstream a, b;
  a << v;
  b << used;
  outOfRange(key, a.str(), b.str());
  return used;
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
  // The whole file must stay under the cap the next start reads it with, or that start would
  // refuse it and every value with it: a value that alone takes a good part of it is refused now.
  if (key.size() + v.size() > kPrefsMaxValueBytes) {
    Log::warning("Preference " + std::string(key.substr(0, 64)) + " not stored: " +
                 std::to_string(v.size()) + " bytes, more than a preference may hold (" +
                 std::to_string(kPrefsMaxValueBytes) + ")");
    return;
  }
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
