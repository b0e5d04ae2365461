// The terminal a file descriptor writes to, as far as the program needs it.
#pragma once

namespace kv::os {

// The count of columns of the terminal at fd; 0 when fd is no terminal or
// the terminal does not say.
int TerminalColumns(int fd);

}  // namespace kv::os
