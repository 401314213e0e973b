// The preferences store: integer, float and string values by key, each read with its own default.
// Every write goes to disk at once (atomic replace of "prefs.json" in the persistent data folder),
// so values survive scene loads, crashes and restarts. A corrupt or unreadable store is moved aside
// with a log line and play goes on with the defaults.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pf {

class Prefs {
 public:
  static int getInt(std::string_view key, int def = 0);
  static float getFloat(std::string_view key, float def = 0);
  static std::string getString(std::string_view key, std::string_view def = "");
  static void setInt(std::string_view key, int v);
  static void setFloat(std::string_view key, float v);
  static void setString(std::string_view key, std::string_view v);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();

  // Opens the store in a folder (created if missing); reads the existing file. The folder is locked
  // for this process: a second game on the same folder reads it but saves nothing, and says so.
  // Temporary files that a killed run left are removed.
  static void open(const std::string& dataDir);
  static void openInMemory();
  static const std::string& dataDir();
  static std::string filePath();
  // $XDG_DATA_HOME/parking-challenge, else ~/.local/share/parking-challenge.
  static std::string defaultDataDir();

  // False while another game holds the folder or it cannot be written; writers skip quietly then.
  static bool savingAllowed();
  static const std::string& notSavingReason();
  // Any writer into the data folder that fails says so here; the first one becomes the notice.
  static void reportSaveFailure(const std::string& why);
  // A notice that progress cannot be saved was given (the player is shown it once).
  static bool saveFailureNoticed();
};

// Whole-file helpers used by the store and the save file. Reads through the bounded reader
// (platform/store/file_read.h): regular files only, at most maxBytes.
bool readWholeFile(const std::string& path, std::string& out, size_t maxBytes = size_t(4) << 20);
// Writes a temp file in the same folder, flushes it to disk, renames it over path and flushes the
// folder, so a crash leaves either the old file or the new one. createFolders makes missing
// folders.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     bool createFolders = true);

}  // namespace pf
