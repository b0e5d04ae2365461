// The settings object TxIni: the two settings that decide how the project
// store works (the project name that keys the saved settings, and the
// packed flag) and the player's local persistence: the "Setup path" value
// in the settings store (one small file per project under the user's
// configuration folder, see platform/os/settings_store.h), the visited-page
// history "history.kvh" in the saved-state folder, and text lists that
// text boxes save there. The history and the text lists are read and
// written only while the project's history flag is set (SetHistory).
// Every file is written to a temporary file and renamed over the old one,
// so a failed write leaves the old file whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/settings_store.h"
#include "store/record_list.h"

namespace kv {

class TxIni {
 public:
  static constexpr const char* kKeyPrefix = "software\\Quennick\\";
  static constexpr const char* kSetupPathValue = "Setup path";
  static constexpr const char* kHistoryFile = "history.kvh";

  // With the user's settings store, or with the given one (tests).
  TxIni();
  explicit TxIni(os::SettingsStore store);

  // The name the project's settings are kept under (empty: none).
  std::string ProjectName;
  // True when the project store is the packed project file.
  bool Packed = false;

  // Set by the project at open: whether the history is on, and the
  // saved-state folder (ProjectPathHD, with its trailing separator).
  void SetHistory(bool on, std::string saved_state_folder);
  bool HistoryOn() const { return history_on_; }
  std::string HistoryPath() const;

  // name is the project's Name; an empty name never has a key.
  bool SetupKeyExists(std::string_view name) const;
  // The "Setup path" of the key; a key without the value gives "", a
  // missing key gives default_path.
  void ReadSetupPath(std::string_view name, const std::string& default_path,
                     std::string& path) const;
  // Creates the key when needed; when it cannot be written, the box
  // "Setup incomplete" / "Unable to write to Registry".
  void WriteSetupPath(std::string_view name, const std::string& path) const;

  // Merges the IDs of the history file into visited, which stays ascending
  // and free of duplicates whatever order the file holds. A trailing part
  // shorter than 4 bytes, a missing or unreadable file: ignored.
  void LoadHistory(LxList& visited) const;
  // Writes every ID of the list, in list order; failures are ignored.
  void SaveHistory(const LxList& visited) const;
  // Saves the lines as a text file at path (CR LF after each line),
  // creating its folder, only while the history is on. False when the
  // write failed (the old file is then whole).
  bool SaveStrings(const std::string& path, const std::vector<std::string>& lines) const;

 private:
  std::string KeyOf(std::string_view name) const {
    return std::string(kKeyPrefix) + std::string(name);
  }

  os::SettingsStore store_;
  bool history_on_ = false;
  std::string saved_state_folder_;
};

}  // namespace kv
