#include "platform/os/temp_folder.h"

#include <cstdlib>
#include <cstring>

namespace kv::os {

std::string TempFolder() {
  std::string folder;
  const char* temp = std::getenv("TEMP");
  if (temp != nullptr && temp[0] != '\0' && std::strlen(temp) <= 254) {
    folder = temp;
  } else {
    const char* tmpdir = std::getenv("TMPDIR");
    folder = (tmpdir != nullptr && tmpdir[0] == '/') ? tmpdir : "/tmp";
  }
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

}  // namespace kv::os
