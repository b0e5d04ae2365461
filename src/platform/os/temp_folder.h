// The temporary folder that downloads go to.
#pragma once

#include <string>

namespace kv::os {

// The value of TEMP when it is set, not empty and at most 254 characters
// long; otherwise this machine's temporary folder ($TMPDIR when absolute,
// else "/tmp"). A "\" is appended unless the value already ends with a
// separator ("\" or "/").
std::string TempFolder();

// True when TEMP or TMPDIR names the temporary folder (TempFolder takes
// one of them, not "/tmp").
bool TempFolderIsSet();

}  // namespace kv::os
