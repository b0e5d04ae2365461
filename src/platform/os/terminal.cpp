/*
 * Reads a terminal's column count with the TIOCGWINSZ ioctl.
 */
#include "platform/os/terminal.h"

#include <sys/ioctl.h>

namespace kv::os {

int TerminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace kv::os
