// The `kvplay` program as a function, so that its checks and exit statuses
// can be driven without starting a process: parse the arguments, refuse a
// windowed run without a display, give the control its properties and start
// it through the player shell that the caller supplies.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace kv {

class PlayerShellFactory;

// Makes the player shells of the run that `options` describes (window or
// headless backend, script, snapshots, trace). An empty function means this
// build has no player shell, and nothing can be played.
using ShellFactoryMaker = std::function<std::unique_ptr<PlayerShellFactory>(const CommandLine&)>;

// True when a desktop display is there to open windows on: DISPLAY or
// WAYLAND_DISPLAY is set and not empty (either may be null).
bool DisplayAvailable(const char* display, const char* wayland_display);

inline constexpr int kExitRan = 0;
inline constexpr int kExitNotPlayed = 1;
inline constexpr int kExitBadOptions = 2;

// Runs `kvplay` with the arguments after the program name: usage on `out`,
// complaints on `err`; answers the exit status.
int RunPlayerCommand(const std::vector<std::string>& args, bool display_available,
                     const ShellFactoryMaker& make_shells, std::ostream& out, std::ostream& err);

}  // namespace kv
