/*
 * Replaces files by building the new content under a temporary sibling name and renaming it over
 * the target once it has reached the disk. Missing parent folders are made first, from the nearest
 * existing ancestor downwards. The temp name carries the process id, and the name check recognises
 * that same pattern, so a later cleanup can tell leftovers from other files. Failures return
 * false, with the reason in the error string if the caller passed one.
 */
#include "platform/store/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace pf {

bool isOwnTempName(const std::string& name) {
  size_t at = name.rfind(".tmp-");
  // Requires one to ten digits after the five-character marker: "prefs.json.tmp-4242" has the
  // marker at 10 and 19 - 10 = 9, within 15.
  if (at == std::string::npos || at + 5 == name.size() || name.size() - at > 5 + 10) return false;
  for (size_t i = at + 5; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  std::string base = name.substr(0, at);
  static const char* const kOwn[] = {"prefs.json", "vehiclesInfo.dat", ".write-test"};
  for (const char* own : kOwn)
    if (base == own) return true;
  // The copies kept aside (prefs.json.corrupt-2) and the recordings (level07-0003.run,
  // level07-best.run).
  if (base.rfind("prefs.json.corrupt", 0) == 0 || base.rfind("vehiclesInfo.dat.", 0) == 0)
    return true;
  // The size test comes first because size() - 4 would wrap on a shorter name and make compare
  // throw.
  return base.size() > 4 && base.compare(base.size() - 4, 4, ".run") == 0 &&
         base.rfind("level", 0) == 0;
}


bool makePrivateFolder(const std::string& dir, bool refuseLink, std::string* error) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    // lstat described the link itself; stat overwrites st with its target, so a link to a folder
    // passes unless refuseLink is set.
    if (!refuseLink && S_ISLNK(st.st_mode) && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return true;
    if (error)
      *error = dir + (S_ISLNK(st.st_mode) ? " is a link" : " is not a folder") +
               "; nothing is written there";
    return false;
  }
  fs::path p(dir);
  if (p.has_parent_path() && p.parent_path() != p) {
    std::string parent = p.parent_path().string();
    // Recursion stops at the first ancestor that exists, and linked parents are accepted even when
    // refuseLink is set for dir.
    if (::lstat(parent.c_str(), &st) != 0 && !makePrivateFolder(parent, false, error)) return false;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create " + dir + ": " + std::strerror(errno);
    return false;
  }
  // EEXIST was let through above, so this checks that what took the name is a real folder and not
  // a link.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = dir + " is not a folder";
    return false;
  }
  ::chmod(dir.c_str(), 0700);  // the umask may have taken bits off, never added any
  return true;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error,
                     bool createFolders) {
  fs::path target(path);
  if (createFolders && target.has_parent_path())
    makePrivateFolder(target.parent_path().string(), false);
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  // Created exclusively, never through a link: whatever sits at the name (a planted link, a left
  // over file of a killed run with our pid) is removed, never written through.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0)
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot create " + tmp + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  size_t off = 0;
  // write may take fewer bytes than asked, so off advances by what was accepted; empty input skips
  // the loop and gives an empty file.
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
  // The data must be on disk before the rename, or a crash could leave the new name on incomplete
  // content.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    if (error) *error = "cannot flush " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // Both names share a folder, so the rename stays on one filesystem; a link at path is itself
  // replaced, not followed.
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

}  // namespace pf
