/*
 * Sorts locations into relative, remote and local-folder ones, and rewrites them by swapping
 * characters; only IsLocalFolder and FolderLocation, which builds on it, consult the file system.
 */
#include "store/paths.h"

#include <cctype>

#include "platform/os/file_system.h"
#include "store/text.h"

namespace kv {
bool IsRelativeUrl(std::string_view text) {
  if (!text.empty() && (text[0] == '\\' || text[0] == '/')) return false;
  if (text.size() >= 2 && text[1] == ':') return false;
  return !StartsWithNoCase(text, "http:") && !StartsWithNoCase(text, "file:");
}

bool IsRelativePath(std::string_view path) {
  if (!path.empty() && path[0] == '\\') return false;
  return !(path.size() >= 2 && path[1] == ':');
}

std::string UrlToPath(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string DecodeSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // substr clips at the end of the text, so a trailing "%2" is copied unchanged; i += 2 plus the
    // loop's ++i skips all three characters, so "a%20b" gives "a b".
    if (text.substr(i, 3) == "%20") {
      out += ' ';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsRemoteFolder(std::string_view folder) {
  return StartsWithNoCase(folder, "http:") || StartsWithNoCase(folder, "https:");
}

bool IsLocalFolder(std::string_view location) {
  return !location.empty() && !IsRemoteFolder(location) && os::FolderExists(UrlToPath(location));
}

std::string FolderLocation(std::string location) {
  if (IsLocalFolder(location) && location.back() != '/' && location.back() != '\\') location += '/';
  return location;
}

}  // namespace kv
