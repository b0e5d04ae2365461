// The `kvplay` program as a function, so that its checks and exit statuses
// can be driven without starting a process: parse the arguments, refuse a
// windowed run without a display, read the script and make the snapshot
// folder, give the control its properties and start it through the player
// shell that the caller supplies.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/terminal_line.h"

namespace kv {

class PlayerShellFactory;
class TKvlDnld;

// Makes the player shells of the run that `options` describes (window or
// headless backend, script, snapshots, trace). An empty function means this
// build has no player shell, and nothing can be played.
using ShellFactoryMaker = std::function<std::unique_ptr<PlayerShellFactory>(const CommandLine&)>;

// True when a desktop display is there to open windows on: DISPLAY or
// WAYLAND_DISPLAY is set and not empty (either may be null).
bool DisplayAvailable(const char* display, const char* wayland_display);
// Why no window can be opened when DisplayAvailable says no.
inline constexpr const char* kNoDisplayText =
    "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
// Where a headless run of the program writes its snapshots when no
// --snapshots folder is named: the current folder.
inline constexpr const char* kDefaultSnapshotFolder = ".";

// The exit statuses of the program (kvplay --help lists them).
inline constexpr int kExitRan = 0;            // the project ran and closed
inline constexpr int kExitNotPlayed = 1;      // not opened, or no page could be shown
inline constexpr int kExitBadOptions = 2;     // bad command line, script or snapshot folder
inline constexpr int kExitScriptProblem = 3;  // a script line, a snapshot or the trace failed
inline constexpr int kExitTimeLimit = 4;      // a headless run reached its time limit
inline constexpr int kExitSignalBase = 128;   // + N: stopped by signal N

// The largest script a headless run reads.
inline constexpr std::int64_t kMaxScriptBytes = 1 << 20;

// Reads the script of a headless run: a regular file of at most
// kMaxScriptBytes. Answers false with the reason in `error`.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// Why the project's file of this machine, as the control's start will open
// it, cannot be opened, in the system's words; empty for one that can and
// for a web address (its download says what went wrong).
std::string LocalFileProblem(const TKvlDnld& control);

// Creates the snapshot folder with its parents when it is missing. Answers
// false with the reason in `error`.
bool PrepareSnapshotFolder(const std::string& folder, std::string& error);

// Runs `kvplay` with the arguments after the program name: usage on `out`,
// complaints on `err`; answers the exit status. When `err` is a terminal,
// the project file's download keeps one line of it up to date with its
// progress, within the terminal's width as `err_columns` tells it (none:
// not known).
int RunPlayerCommand(const std::vector<std::string>& args, bool display_available,
                     const ShellFactoryMaker& make_shells, std::ostream& out, std::ostream& err,
                     bool err_is_terminal = false, TerminalLine::ColumnsFn err_columns = {});

}  // namespace kv
