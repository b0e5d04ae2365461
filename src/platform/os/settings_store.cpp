/*
 * Keeps settings as one text file per key under a root folder. FileOf maps a key to an escaped
 * path. Read parses that file into a sorted map and looks up one name. Write parses the same map,
 * sets the value and rewrites the whole file through ReplaceFile. Names and values share one
 * escaping, applied on writing and undone on parsing, with one line per entry.
 */
#include "platform/os/settings_store.h"

#include <cstdlib>
#include <map>
#include <string>

#include "platform/os/file_system.h"
#include "platform/os/native_path.h"

namespace kv::os {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// The backslash is escaped too, so a stored backslash followed by 'n' stays distinct from a line
// feed, which is written as "\n".
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Reverses EscapeValue: "\n" gives a line feed, "\r" a carriage return, and a backslash before any
// other byte gives that byte, so "\\" gives one backslash. A lone backslash at the end is kept.
std::string UnescapeValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Parses the file's lines; lines without "=" are skipped.
Values ParseValues(const std::vector<std::uint8_t>& bytes) {
  Values values;
  // The bytes are viewed as text in place, without a copy.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // The split is at the first '=', so a value may contain '='; a later line with the same name
    // overwrites an earlier one.
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos)
      values[UnescapeValue(line.substr(0, eq))] = UnescapeValue(line.substr(eq + 1));
    at = end + 1;
  }
  return values;
}

// The folder the variable names when it is set and absolute, else the home
// folder's folder of that name; empty when neither is known.
std::string UserFolder(const char* variable, const char* in_home) {
  const char* xdg = std::getenv(variable);
  // Only an absolute value is taken; a relative or unset variable falls back to HOME.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/" + in_home;
  return {};
}

}  // namespace

std::string UserConfigFolder() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserCacheFolder() { return UserFolder("XDG_CACHE_HOME", ".cache"); }

SettingsStore::SettingsStore(std::string root) : root_(std::move(root)) {}

SettingsStore SettingsStore::ForUser() {
  const std::string config = UserConfigFolder();
  // Without a configuration folder the root stays empty, and FileOf then answers empty for every
  // key, so Read and Write fail.
  return SettingsStore(config.empty() ? std::string() : config + "/kvplay");
}

std::string SettingsStore::FileOf(std::string_view key) const {
  if (root_.empty()) return {};
  std::string path = root_;
  bool any = false;
  std::size_t at = 0;
  while (at <= key.size()) {
    // Both separators split the key and empty parts are skipped: "software\Quennick\My project"
    // names root + "/software/Quennick/My project.conf".
    std::size_t end = key.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = key.size();
    const std::string_view part = key.substr(at, end - at);
    if (!part.empty()) {
      path += '/';
      path += EscapeFileName(part);
      any = true;
    }
    at = end + 1;
  }
  // An empty key, or one of separators only, has no part and so no file.
  return any ? path + ".conf" : std::string();
}

bool SettingsStore::KeyExists(std::string_view key) const {
  const std::string file = FileOf(key);
  return !file.empty() && FileExists(file);
}

std::optional<std::string> SettingsStore::Read(std::string_view key, std::string_view name) const {
  const std::string file = FileOf(key);
  if (file.empty()) return std::nullopt;
  // A file above 1 MiB (1 << 20 bytes) reads as missing.
  const auto bytes = ReadWholeFile(file, 1 << 20);
  if (!bytes) return std::nullopt;
  const Values values = ParseValues(*bytes);
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool SettingsStore::Write(std::string_view key, std::string_view name,
                          std::string_view value) const {
  const std::string file = FileOf(key);
  if (file.empty()) return false;
  Values values;
  // A missing, unreadable or oversized file starts an empty map, so the file is then rewritten
  // holding only this value.
  if (const auto bytes = ReadWholeFile(file, 1 << 20)) values = ParseValues(*bytes);
  values[std::string(name)] = std::string(value);
  std::string text;
  // The map is sorted by name, so the lines come out in name order whatever order they were set
  // in.
  for (const auto& [n, v] : values) text += EscapeValue(n) + "=" + EscapeValue(v) + "\n";
  // The last argument asks ReplaceFile to create the key's folders first.
  return ReplaceFile(file, text.data(), text.size(), true);
}

}  // namespace kv::os
