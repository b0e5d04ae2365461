/*
 * Converts paths between the projects' stored form and this machine's form. A drive-letter test
 * and a separator test serve NativePath, IsRootedPath and JoinConfined, while EscapeFileName works
 * byte by byte on a single name. JoinConfined keeps a stack of parts, so ".." pops the part before
 * it instead of climbing.
 */
#include "platform/os/native_path.h"

#include <vector>

namespace kv::os {
namespace {

bool HasDriveLetter(std::string_view path) {
  // Only an ASCII letter followed by ':' counts, so "1:" or a one-character path carries no drive.
  if (path.size() < 2 || path[1] != ':') return false;
  const char c = path[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string NativePath(std::string_view stored) {
  // The drive is dropped before the separators are turned, so "c:\temp" becomes "\temp" and then
  // "/temp".
  if (HasDriveLetter(stored)) stored.remove_prefix(2);
  std::string out(stored);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool IsRootedPath(std::string_view stored) {
  return HasDriveLetter(stored) || (!stored.empty() && IsSeparator(stored[0]));
}

std::optional<std::string> JoinConfined(std::string_view folder, std::string_view relative) {
  if (HasDriveLetter(relative)) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  // The loop runs until at passes the size so the last part is taken: for "a\b", at=0 gives "a",
  // at=2 gives "b", and at=4 ends it.
  while (at <= relative.size()) {
    std::size_t end = at;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    const std::string_view part = relative.substr(at, end - at);
    if (part == "..") {
      // A ".." with nothing before it would climb above folder: "a\..\.." answers nullopt, while
      // "a\..\b" gives "b".
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      // A leading separator yields an empty first part that is skipped, so "\etc" joins as "etc"
      // under folder.
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out(folder);
  // A separator is added only when folder lacks one and there are parts, so an empty relative
  // answers folder unchanged.
  if (!out.empty() && !IsSeparator(out.back()) && !parts.empty()) out += '\\';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  return out;
}

std::string EscapeFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == ' ' || (c == '.' && i > 0);
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, then low: '/' (0x2F) becomes "%2F".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace kv::os
