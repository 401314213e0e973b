// The preferences store: integer, float and string values by key, each read with its own default.
// Writes change the values at once and reach the disk coalesced: flush() writes "prefs.json" in
// the persistent data folder (atomic replace) when anything changed since the last one. The engine
// flushes at the end of every frame (so scene changes are covered), when it is destroyed, and
// before the store opens another folder; a kill loses at most the changes of the frame it hit,
// never the file. A corrupt or unreadable store is moved aside with a log line and play goes on
// with the defaults.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/store/atomic_write.h"

namespace pf {

class Prefs {
 public:
  static int getInt(std::string_view key, int def = 0);
  static float getFloat(std::string_view key, float def = 0);
  static std::string getString(std::string_view key, std::string_view def = "");
  static void setInt(std::string_view key, int v);
  static void setFloat(std::string_view key, float v);
  static void setString(std::string_view key, std::string_view v);
  // A stored value used where only [lo, hi] makes sense: out of range (or NaN, for a float) it
  // reads as the nearest end (NaN as def), with one log line per key and run, and a copy of the
  // file is kept aside so nothing the player had is lost when the key is next written.
  static int getIntIn(std::string_view key, int def, int lo, int hi);
  static float getFloatIn(std::string_view key, float def, float lo, float hi);
  static bool hasKey(std::string_view key);
  static void deleteKey(std::string_view key);
  static void deleteAll();
  // Writes the file now if a value changed since the last write; false if that write failed.
  static bool flush();
  static bool unsavedChanges();

  // Opens the store in a folder (created if missing); reads the existing file. The folder is locked
  // for this process: a second game on the same folder reads it but saves nothing, and says so.
  // Temporary files that a killed run left are removed.
  static void open(const std::string& dataDir);
  static void openInMemory();
  static const std::string& dataDir();
  static std::string filePath();
  // $XDG_DATA_HOME/parking-challenge, else ~/.local/share/parking-challenge.
  static std::string defaultDataDir();

  // A viewing (an instant replay) may change values, but only for its own length: from
  // beginViewing() nothing reaches the disk, and endViewing() puts every value back as it was.
  // savingAllowed() is false meanwhile, so the save file is left alone too.
  static void beginViewing();
  static void endViewing();
  static bool viewing();

  // False while another game holds the folder or it cannot be written, or during a viewing;
  // writers skip quietly then.
  static bool savingAllowed();
  // For a writer about to put a file into the data folder: savingAllowed(), and the folder is still
  // the one this game locked (one removed while playing is made again and locked afresh; if that
  // fails, saving stops with a notice and this is false).
  static bool readyToWrite();
  static const std::string& notSavingReason();
  // Any writer into the data folder that fails says so here; the first one becomes the notice.
  static void reportSaveFailure(const std::string& why);
  // A notice that progress cannot be saved was given (the player is shown it once).
  static bool saveFailureNoticed();
};

// Whole-file helpers used by the store and the save file. Reads through the bounded reader
// (platform/store/file_read.h): regular files only, at most maxBytes.
bool readWholeFile(const std::string& path, std::string& out, size_t maxBytes = size_t(4) << 20);


}  // namespace pf
