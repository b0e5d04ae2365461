// The settings store: small named string values kept per key, standing in
// for the desktop's registry. A key such as "software\Quennick\My project"
// is one file under the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config) in the folder "kvplay": the key's parts become nested folders,
// each part escaped with EscapeFileName, so a name from a project cannot
// climb out or name another file. A file holds one "name=value" line per
// value, with "\", line feed and carriage return escaped as \\, \n and \r.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::os {

class SettingsStore {
 public:
  // The root folder (native path): tests give their own; the default is the
  // user's configuration folder + "/kvplay".
  explicit SettingsStore(std::string root);
  static SettingsStore ForUser();

  // The file of the key; empty when the key has no non-empty part or no
  // root is known.
  std::string FileOf(std::string_view key) const;
  bool KeyExists(std::string_view key) const;
  // The value, or nullopt when the key or the value is missing.
  std::optional<std::string> Read(std::string_view key, std::string_view name) const;
  // Creates the key when needed and sets the value (written to a temporary
  // file and renamed); false when the key cannot be created or written.
  bool Write(std::string_view key, std::string_view name, std::string_view value) const;

 private:
  std::string root_;
};

// The user's configuration folder: $XDG_CONFIG_HOME when set and absolute,
// else $HOME/.config; empty when neither is known.
std::string UserConfigFolder();
// The user's cache folder: $XDG_CACHE_HOME when set and absolute, else
// $HOME/.cache; empty when neither is known.
std::string UserCacheFolder();

}  // namespace kv::os
