#include "host/command_line.h"

#include <charconv>
#include <set>
#include <string_view>

#include "host/control.h"
#include "store/text.h"

namespace kv {
namespace {

enum class ValueKind { kFlag, kText, kNumber, kPositive };

struct OptionDef {
  std::string_view name;
  ValueKind kind;
  bool headless_only;  // meaningful only for a headless run
  bool non_empty;      // an empty value is refused (file and folder names)
  bool CommandLine::*flag;
  std::string CommandLine::*text;
  std::int32_t CommandLine::*number;
};

constexpr OptionDef Flag(std::string_view name, bool CommandLine::*field, bool headless_only) {
  return {name, ValueKind::kFlag, headless_only, false, field, nullptr, nullptr};
}
constexpr OptionDef Text(std::string_view name, std::string CommandLine::*field, bool headless_only,
                         bool non_empty) {
  return {name, ValueKind::kText, headless_only, non_empty, nullptr, field, nullptr};
}
constexpr OptionDef Number(std::string_view name, std::int32_t CommandLine::*field) {
  return {name, ValueKind::kNumber, false, false, nullptr, nullptr, field};
}
// A number from 1 up, for a headless run.
constexpr OptionDef Positive(std::string_view name, std::int32_t CommandLine::*field) {
  return {name, ValueKind::kPositive, true, false, nullptr, nullptr, field};
}

const OptionDef kOptions[] = {
    Text("--href", &CommandLine::href, false, false),
    Text("--starting-page", &CommandLine::starting_page, false, false),
    Number("--starting-value", &CommandLine::starting_value),
    Number("--kvq-version", &CommandLine::kvq_version),
    Flag("--headless", &CommandLine::headless, false),
    Flag("--show-control", &CommandLine::show_control, false),
    Text("--script", &CommandLine::script, true, true),
    Text("--snapshots", &CommandLine::snapshots, true, true),
    Flag("--trace", &CommandLine::trace, true),
    Positive("--run-for", &CommandLine::run_for_ms),
};

const OptionDef* FindOption(std::string_view name) {
  for (const OptionDef& def : kOptions) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }
bool IsVersion(std::string_view arg) { return arg == "--version"; }

std::string Quoted(std::string_view text) {
  // Built by appending: GCC 12 warns falsely about prepending to a temporary at -O3.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

CommandLineParse Fail(std::string error) {
  CommandLineParse result;
  result.error = std::move(error);
  return result;
}

}  // namespace

CommandLineParse ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineParse result;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (IsHelp(arg) || IsVersion(arg)) {
      result.ok = true;
      result.options.help = IsHelp(arg);
      result.options.version = IsVersion(arg);
      return result;
    }
  }

  CommandLine& options = result.options;
  std::vector<std::string> files;
  std::set<std::string_view> seen;
  const OptionDef* needs_headless = nullptr;
  bool options_ended = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }

    const std::size_t eq = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, eq);
    const OptionDef* def = FindOption(name);
    if (!def) return Fail("unknown option " + Quoted(name));
    if (!seen.insert(def->name).second) return Fail("option " + Quoted(name) + " given twice");
    if (def->headless_only && !needs_headless) needs_headless = def;

    if (def->kind == ValueKind::kFlag) {
      if (eq != std::string::npos) return Fail("option " + Quoted(name) + " takes no value");
      options.*(def->flag) = true;
      continue;
    }

    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return Fail("option " + Quoted(name) + " needs a value");
    }
    if (def->kind == ValueKind::kNumber || def->kind == ValueKind::kPositive) {
      const std::optional<std::int32_t> number = ParseInt32(value);
      const bool positive = def->kind == ValueKind::kPositive;
      if (!number || (positive && *number < 1)) {
        return Fail("option " + Quoted(name) + " needs a whole number from " +
                    (positive ? "1" : "-2147483648") + " to 2147483647, not " + Quoted(value));
      }
      options.*(def->number) = *number;
    } else {
      if (def->non_empty && value.empty()) return Fail("option " + Quoted(name) + " needs a value");
      options.*(def->text) = std::move(value);
    }
  }

  if (needs_headless && !options.headless) {
    return Fail("option " + Quoted(needs_headless->name) + " needs --headless");
  }
  if (files.empty()) return Fail("no project FILE given");
  if (files.size() > 1) {
    return Fail("only one project FILE may be given, not " + Quoted(files[0]) + " and " +
                Quoted(files[1]));
  }
  if (files[0].empty()) return Fail("the project FILE name is empty");
  options.file = std::move(files[0]);
  result.ok = true;
  return result;
}

std::string UsageLine() { return "usage: kvplay [options] FILE\n"; }

std::string UsageText() {
  return UsageLine() +
         "Plays the packed project FILE (.kvq) in a window, or headless on a virtual clock.\n"
         "FILE may be a folder of table files (an unpacked project), or an http or https\n"
         "address: the project, its page packs and media are then downloaded into the\n"
         "temporary folder (https with certificate checks).\n"
         "\n"
         "Options:\n"
         "  --href URL            address of the page that embeds the player; a relative\n"
         "                        FILE is taken from the folder of this address\n"
         "  --starting-page NAME  start on the page of the start window with this name\n"
         "  --starting-value N    value handed to the project (a whole number)\n"
         "  --kvq-version N       lowest content version that a cached copy may have\n"
         "  --headless            run without a window, on a virtual clock\n"
         "  --show-control        show the player's control first: its kvl button\n"
         "                        starts the project, Close ends the program\n"
         "  --script FILE         commands that drive a headless run (needs --headless);\n"
         "                        a regular file of at most 1 MiB\n"
         "  --snapshots DIR       folder that snapshots are written to, created when\n"
         "                        missing (needs --headless; default: the current folder)\n"
         "  --trace               print one line per event on standard output\n"
         "                        (needs --headless)\n"
         "  --run-for MS          end a headless run when its clock reaches MS\n"
         "                        milliseconds (needs --headless; default 60000 for a\n"
         "                        run without a script, no limit with one)\n"
         "  -h, --help            print this help and exit\n"
         "  --version             print the version and exit\n"
         "\n"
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
         "  128+N  stopped by signal N, after the project was closed\n"
         "\n"
         "The script commands, key names, control names and trace lines are described\n"
         "in kvplay(1) and in headless.md (docs/ of the sources; share/doc/kvplay/ when\n"
         "installed).\n";
}

std::string VersionText() { return std::string("kvplay ") + KVPLAY_VERSION + "\n"; }

void ConfigureControl(const CommandLine& options, TKvlDnld& control) {
  control.SetKvqFileName(options.file);
  control.SetLocationHref(options.href);
  control.SetStartingPage(options.starting_page);
  control.SetStartingValue(options.starting_value);
  control.SetKvqVersion(options.kvq_version);
}

}  // namespace kv
