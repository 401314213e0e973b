// Files the game writes whole: written so that a kill leaves the old file or the new one, private to
// the player, and never through a link someone planted. The preferences, the save file and the
// run recordings all go through here; it needs nothing but the system, so small tools and fuzzers
// can link it alone.
#pragma once

#include <string>
#include <string_view>

namespace pf {

// Writes a temp file in the same folder, flushes it to disk, renames it over path and flushes the
// folder, so a crash leaves either the old file or the new one. createFolders makes missing
// folders.
// The file is private to the player (0600) and the folders it makes 0700, whatever the umask.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     bool createFolders = true);
// Makes `dir` (and missing parents) as folders only the player can enter (0700). An existing folder
// is kept as it is; when refuseLink is set, a `dir` that is a link, or anything but a folder, is
// refused (false, with why in error) so nothing is written or removed outside the data folder.
bool makePrivateFolder(const std::string& dir, bool refuseLink, std::string* error = nullptr);
// A name the game's atomic writes use for their temp files: "NAME.tmp-PID".
bool isOwnTempName(const std::string& fileName);

}  // namespace pf
