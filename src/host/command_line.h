// `kvplay [options] FILE`: the options of the player program. The control's
// properties are options; a headless run adds its script, snapshot folder
// and trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TKvlDnld;

struct CommandLine {
  std::string file{};               // the project file (the control's KvqFileName)
  std::string href{};               // --href: LocationHref
  std::string starting_page{};      // --starting-page: StartingPage
  std::int32_t starting_value = 0;  // --starting-value: StartingValue
  std::int32_t kvq_version = 0;     // --kvq-version: KvqVersion
  bool headless = false;            // --headless: no window, a virtual clock
  bool show_control = false;        // --show-control: the control's form starts the run
  std::string script{};             // --script: the commands that drive a headless run
  std::string snapshots{};          // --snapshots: the folder that snapshots are written to
  bool trace = false;               // --trace: one line per event on standard output
  std::int32_t run_for_ms = 0;      // --run-for: virtual-time limit of a headless run (0: default)
  bool help = false;                // --help: print the usage and stop
  bool version = false;             // --version: print the version and stop
  // The text of the script, read by RunPlayerCommand before any shell is made.
  std::string script_text{};

  bool operator==(const CommandLine&) const = default;
};

struct CommandLineParse {
  bool ok = false;
  CommandLine options;
  std::string error;  // why the arguments were refused, when not ok
};

// Parses the arguments after the program name. Options take their value as
// the next argument or after "=" ("--href=URL"); "--" ends the options.
// A repeated option, an unknown option, a missing or malformed value, an
// option of a headless run without --headless, and anything but exactly one
// FILE are errors. With --help or --version nothing else is checked.
CommandLineParse ParseCommandLine(const std::vector<std::string>& args);

// The usage text that --help prints; its first line alone, for a refusal.
std::string UsageText();
std::string UsageLine();
// The line that --version prints.
std::string VersionText();

// Gives the control the project file and the options that are its properties.
void ConfigureControl(const CommandLine& options, TKvlDnld& control);

}  // namespace kv
