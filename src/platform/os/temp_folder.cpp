#include "platform/os/temp_folder.h"

#include <cstdlib>
#include <cstring>

namespace kv::os {
namespace {

// The folder TEMP or TMPDIR names, or null when neither does.
const char* NamedTempFolder() {
  const char* temp = std::getenv("TEMP");
  if (temp != nullptr && temp[0] != '\0' && std::strlen(temp) <= 254) return temp;
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : nullptr;
}

}  // namespace

std::string TempFolder() {
  const char* named = NamedTempFolder();
  std::string folder = named != nullptr ? named : "/tmp";
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

bool TempFolderIsSet() { return NamedTempFolder() != nullptr; }

}  // namespace kv::os
