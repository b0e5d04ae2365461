/*
 * Builds the kvplay command line from a single option table that binds each option to a
 * CommandLine field, and uses that table for parsing, the help text and the version line. Parsing
 * lets the table check names, repeats and value ranges, then adds the rules the table cannot
 * express: options of a headless run need --headless, and exactly one non-empty FILE must be left.
 * A successful parse's file and property options are then copied onto the download control by
 * ConfigureControl.
 */
#include "host/command_line.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>

#include "host/control.h"
#include "store/program_command_line.h"
#include "store/text.h"

namespace kv {
namespace {

// The options that are meaningful only for a headless run.
constexpr std::string_view kHeadlessOnly[] = {"--script", "--snapshots", "--trace", "--run-for"};

// The program's command line, its options bound to the fields of options.
ProgramCommandLine KvplayCommandLine(CommandLine& options) {
  // Parsed values land in the fields of options, so options must stay alive while the returned
  // command parses; ParseCommandLine passes the very options it returns.
  ProgramCommandLine command(
      "kvplay", UsageLine(),
      "Plays the packed project FILE (.kvq) in a window, or headless on a virtual\n"
      "clock. FILE may be a folder of table files (an unpacked project), or an http\n"
      "or https address: the project, its page packs and media are then downloaded\n"
      "into the temporary folder (https with certificate checks).\n",
      "Message boxes and error lines are also written to standard error. A headless\n"
      "run without a script ends when the project closes or nothing is left to do,\n"
      "and takes a snapshot of each page the first time it is shown.\n"
      "\n"
      "Exit status:\n"
      "  0      the project ran and closed\n"
      "  1      the project could not be opened, or no page could be shown\n"
      "  2      the command line is wrong, or the script or the snapshot folder\n"
      "         cannot be used (nothing was played)\n"
      "  3      the project played, but a script line could not run, or a snapshot\n"
      "         or the trace could not be written\n"
      "  4      a headless run reached its time limit\n"
      "  128+N  stopped by signal N, whatever it was doing (a running project is\n"
      "         closed first)\n"
      "\n"
      "The script commands, key names, control names and trace lines are described\n"
      "in kvplay(1) and in headless.md (docs/ of the sources; share/doc/kvplay/ when\n"
      "installed).\n");
  // Numbers may take the whole int32 range, except --run-for, whose lower bound of 1 keeps 0 free
  // to mean the default limit.
  constexpr std::int32_t kMost = INT32_MAX;
  command
      .Text("--href", "URL", options.href,
            "address of the page that embeds the player; a relative\n"
            "FILE is taken from the folder of this address",
            true)
      .Text("--starting-page", "NAME", options.starting_page,
            "start on the page of the start window with this name", true)
      .Number("--starting-value", "N", INT32_MIN, kMost, options.starting_value,
              "value handed to the project (a whole number)")
      .Number("--kvq-version", "N", INT32_MIN, kMost, options.kvq_version,
              "lowest content version that a cached copy may have")
      .Flag("--headless", options.headless, "run without a window, on a virtual clock")
      .Flag("--show-control", options.show_control,
            "show the player's control first: its kvl button\n"
            "starts the project, Close ends the program")
      .Text("--script", "FILE", options.script,
            "commands that drive a headless run (needs --headless);\n"
            "a regular file of at most 1 MiB")
      .Text("--snapshots", "DIR", options.snapshots,
            "folder that snapshots are written to, created when\n"
            "missing (needs --headless; default: the current folder)")
      .Flag("--trace", options.trace,
            "print one line per event on standard output\n"
            "(needs --headless)")
      .Number("--run-for", "MS", 1, kMost, options.run_for_ms,
              "end a headless run when its clock reaches MS\n"
              "milliseconds (needs --headless; default 60000 for a\n"
              "run without a script, no limit with one)")
      .Operands(0, -1, true);
  return command;
}

// Puts single quotes around text for error messages, so --trace reads '--trace'; the two extra
// reserved characters are the quotes.
std::string Quoted(std::string_view text) {
  // Built by appending: GCC 12 warns falsely about prepending to a temporary at -O3.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

// A refusal carries a fresh CommandLine with ok false, so nothing partly parsed reaches the
// caller, who should read only error.
CommandLineParse Fail(std::string error) {
  CommandLineParse result;
  result.error = std::move(error);
  return result;
}

}  // namespace

CommandLineParse ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineParse result;
  ProgramCommandLine command = KvplayCommandLine(result.options);
  switch (command.Parse(args)) {
    case ProgramCommandLine::Outcome::kHelp:
      result.ok = true;  // nothing else is looked at
      result.options.help = true;
      return result;
    case ProgramCommandLine::Outcome::kVersion:
      result.ok = true;
      result.options.version = true;
      return result;
    // The table's own message, such as an unknown or repeated option, becomes the error as it
    // stands.
    case ProgramCommandLine::Outcome::kRefused:
      return Fail(command.Error());
    case ProgramCommandLine::Outcome::kRun:
      break;
  }
  CommandLine& options = result.options;
  // Parse has finished, so options.headless is final here: --trace --headless is accepted in
  // either order, and only the options actually given are checked.
  for (const std::string& given : command.GivenOptions()) {
    const bool headless_only = std::find(std::begin(kHeadlessOnly), std::end(kHeadlessOnly),
                                         given) != std::end(kHeadlessOnly);
    if (headless_only && !options.headless)
      return Fail("option " + Quoted(given) + " needs --headless");
  }
  const std::vector<std::string>& files = command.Arguments();
  // None, or two or more, FILE operands are refused here; with several, the message names the
  // first two.
  if (files.empty()) return Fail("no project FILE given");
  if (files.size() > 1) {
    return Fail("only one project FILE may be given, not " + Quoted(files[0]) + " and " +
                Quoted(files[1]));
  }
  // An empty argument still counts as an operand, yet names no file.
  if (files[0].empty()) return Fail("the project FILE name is empty");
  options.file = files[0];
  result.ok = true;
  return result;
}

std::string UsageLine() { return "usage: kvplay [options] FILE\n"; }

// The table is built over a throwaway CommandLine only to render its text; the bound fields are
// never read.
std::string UsageText() {
  CommandLine unused;
  return KvplayCommandLine(unused).HelpText();
}

std::string VersionText() {
  CommandLine unused;
  return KvplayCommandLine(unused).VersionText();
}

// Only the options that are control properties are copied; the headless ones and show_control stay
// with the caller.
void ConfigureControl(const CommandLine& options, TKvlDnld& control) {
  control.SetKvqFileName(options.file);
  control.SetLocationHref(options.href);
  control.SetStartingPage(options.starting_page);
  control.SetStartingValue(options.starting_value);
  control.SetKvqVersion(options.kvq_version);
}

}  // namespace kv
