// kvplay [options] FILE: plays a packed project.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/standard_window.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "host/stop_request.h"
#include "platform/os/stop_signals.h"
#include "platform/os/terminal.h"
#include "platform/text/metafile_text.h"

int main(int argc, char** argv) {
  // Interrupt, terminate and hang-up go to the watcher, never to a thread of
  // the display or font libraries: the first closes the project as closing
  // its start window does, a second one ends the program at once.
  kv::os::StopSignals::Block();
  kv::StopRequest stop;
  kv::os::StopSignals signals([&stop](int signal) {
    if (!stop.Request(signal)) std::_Exit(kv::kExitSignalBase + signal);
  });

  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool display = kv::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  kv::text::installMetafileTextPainter();
  auto state = std::make_shared<kv::PlayerRunState>();
  // Every window of the project opens its runtime form through this factory.
  kv::TStandardWindowFactory forms;
  const int command = kv::RunPlayerCommand(
      args, display, kv::MakePlayerShells(state, std::cout, std::cerr, &forms, &stop), std::cout,
      std::cerr, isatty(STDERR_FILENO) == 1, [] { return kv::os::TerminalColumns(STDERR_FILENO); });
  int status = kv::PlayerExitStatus(command, *state);
  // A stop request ends with its status whatever the program was doing
  // (reading the script, downloading the project, playing it).
  if (stop.Signal() != 0) status = kv::kExitSignalBase + stop.Signal();
  std::cout.flush();
  if (!std::cout && status == kv::kExitRan) {
    std::cerr << "kvplay: standard output could not be written\n";
    status = kv::kExitScriptProblem;
  }
  return status;
}
