// kvplay [options] FILE: plays a packed project.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/standard_window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "platform/text/metafile_text.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool display = kv::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  kv::text::installMetafileTextPainter();
  auto state = std::make_shared<kv::PlayerRunState>();
  // Every window of the project opens its runtime form through this factory.
  kv::TStandardWindowFactory forms;
  const int status =
      kv::RunPlayerCommand(args, display, kv::MakePlayerShells(state, std::cout, std::cerr, &forms),
                           std::cout, std::cerr);
  return kv::PlayerExitStatus(status, *state);
}
