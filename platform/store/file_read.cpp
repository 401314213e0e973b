#include "platform/store/file_read.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pf {

std::string describeFileType(unsigned mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a regular file";
  return "not a regular file";
}

namespace {
std::string sizeText(size_t bytes) {
  // Only exact multiples are shortened: 1048576 gives "1 MiB", 1572864 stays in bytes.
  if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}
}  // namespace

FileRead readFileBounded(const std::string& path, size_t maxBytes, std::string& out) {
  FileRead r;
  auto refuse = [&](const std::string& why) {
    r.status = ReadStatus::Refused;
    r.error = path + ": " + why;
    return r;
  };
  // stat follows a symlink, so a link to a device is judged by what it points at.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // Kept apart from Refused so callers can tell an absent file from an unreadable one. ENOTDIR
    // means a parent in the path is not a directory.
    if (errno == ENOENT || errno == ENOTDIR) {
      r.status = ReadStatus::Missing;
      r.error = path + ": no such file";
      return r;
    }
    return refuse(std::string("cannot be read: ") + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode))
    return refuse("is " + describeFileType(st.st_mode) + ", not a regular file");
  if (uint64_t(st.st_size) > maxBytes)
    return refuse(std::to_string(st.st_size) + " bytes is over the limit of " + sizeText(maxBytes));
  // O_NONBLOCK: if the path was swapped for a FIFO since the check, the open still returns at once.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(std::string("cannot be opened: ") + std::strerror(errno));
  struct stat fst;
  if (::fstat(fd, &fst) != 0 || !S_ISREG(fst.st_mode)) {
    ::close(fd);
    return refuse("is " + describeFileType(fst.st_mode) + ", not a regular file");
  }
  std::string bytes;
  // The spare byte lets an unchanged file reach end of file without growing the buffer.
  bytes.resize(std::min<uint64_t>(uint64_t(fst.st_size), maxBytes) + 1);
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > maxBytes) break;  // read one byte past the cap: the file grew
      // Doubles, but never beyond one byte over the cap.
      bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since close may overwrite errno.
      int e = errno;
      ::close(fd);
      return refuse(std::string("cannot be read: ") + std::strerror(e));
    }
    if (n == 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (got > maxBytes) return refuse("grew over the limit of " + sizeText(maxBytes) + " while read");
  bytes.resize(got);
  out = std::move(bytes);
  r.status = ReadStatus::Ok;
  return r;
}

bool parseJsonText(const std::string& text, nlohmann::json& out, std::string& error,
                   bool allowComments, int maxDepth) {
  using nlohmann::json;
  bool tooDeep = false;
  json::parser_callback_t cb = [&](int depth, json::parse_event_t, json&) {
    if (depth > maxDepth) tooDeep = true;
    return !tooDeep;
  };
  out = json::parse(text, cb, false, allowComments);
  if (tooDeep) {
    out = json();
    error = "nested more than " + std::to_string(maxDepth) + " levels deep";
    return false;
  }
  if (out.is_discarded()) {
    out = json();
    // Parse again, throwing this time, for the position of the first error (the depth is known to
    // be bounded now, so this parse is too).
    try {
      json again = json::parse(text, nullptr, true, allowComments);
      (void)again;
    } catch (const json::exception& e) {
      error = e.what();
      return false;
    }
    error = "not valid JSON";
    return false;
  }
  return true;
}

}  // namespace pf
