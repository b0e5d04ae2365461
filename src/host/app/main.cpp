// kvplay [options] FILE: plays a packed project.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/player_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool display = kv::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  // No player shell exists in this build yet: every run that gets past the
  // option checks says so and ends with status 1.
  return kv::RunPlayerCommand(args, display, kv::ShellFactoryMaker{}, std::cout, std::cerr);
}
