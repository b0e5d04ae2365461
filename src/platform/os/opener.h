// Opening a file or an address with the program the desktop associates
// with it. The program is started with an argument vector, never through a
// shell, so nothing in the target can change the command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::os {

// The argument vector that opens target: the desktop's opener followed by
// the target. A file path is given in native form and made absolute, so it
// cannot be taken for an option; an address ("http:", "https:", "file:",
// "mailto:") is passed as it is. Empty when the target is empty or would
// begin with "-".
std::vector<std::string> OpenerArguments(std::string_view target);

// Starts the opener without waiting for it; false when it could not be
// started.
bool OpenWithDesktop(std::string_view target);

}  // namespace kv::os
