// The one way the game reads a file that comes from outside the program: preferences, the save
// file, scene and level data, scripts.
//
// Trust model: the path may name anything (a directory, a device, a FIFO, a symlink to one, a file
// that grows while read). Only a regular file is opened, and its type is checked before the open
// and again on the open descriptor; the open never blocks (a FIFO is refused, not waited on). At
// most `maxBytes` are read, so a huge or endless file costs no more than the cap. Every refusal is
// one line that names the file and says why.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pf {

// Size caps per kind of file.
inline constexpr size_t kPrefsMaxBytes = size_t(1) << 20;    // preferences: 1 MiB
inline constexpr size_t kPrefsMaxValueBytes = size_t(64) << 10;  // one preference: 64 KiB
inline constexpr size_t kSaveMaxBytes = size_t(16) << 20;    // the vehicle save file: 16 MiB
inline constexpr size_t kContentMaxBytes = size_t(4) << 20;  // one scene or level file: 4 MiB
inline constexpr size_t kScriptMaxBytes = size_t(16) << 20;  // a run script: 16 MiB

enum class ReadStatus {
  Ok,
  Missing,  // nothing at the path (a dangling symlink too)
  Refused,  // not a regular file, over the cap, or unreadable: `error` says which
};

struct FileRead {
  ReadStatus status = ReadStatus::Missing;
  std::string error;  // "FILE: why", for Missing too
  bool ok() const { return status == ReadStatus::Ok; }
};

FileRead readFileBounded(const std::string& path, size_t maxBytes, std::string& out);

// Parses JSON text (preferences, scripts, scenes, levels, ad settings, key bindings) without
// throwing. Objects and arrays nested deeper than maxDepth are refused ("nested more than 64 levels
// deep"): printing or walking such a value later would run out of stack. On failure `out` is null
// and `error` says what is wrong (with the position of a syntax error).
inline constexpr int kMaxJsonDepth = 64;
bool parseJsonText(const std::string& text, nlohmann::json& out, std::string& error,
                   bool allowComments = false, int maxDepth = kMaxJsonDepth);

// The type of what is at a path, in words ("a directory", "a FIFO"...), for messages.
std::string describeFileType(unsigned mode);

}  // namespace pf
