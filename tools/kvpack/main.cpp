// kvpack: compiles an unpacked project into a packed project file.
//
//   kvpack [--verbose] FOLDER OUT.kvq
//
// The progress goes to standard error: on a terminal one line that follows
// the compile, else (or with --verbose) every line. Exit statuses: 0
// compiled, 2 bad arguments, a folder that cannot be read or an output that
// may not be written (no regular file, one of the folder's table or memo
// files, or another file that is no packed project file: it is left as it
// is; or one whose folder cannot be written in: said before the compile),
// 3 the compile failed (a table file that cannot be read whole is named with
// why; nothing is written).
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "host/project_compile.h"
#include "platform/os/file_system.h"
#include "platform/os/terminal.h"
#include "store/program_command_line.h"

int main(int argc, char** argv) {
  bool verbose = false;
  kv::ProgramCommandLine command(
      "kvpack", "usage: kvpack [--verbose] FOLDER OUT.kvq",
      "Compiles the unpacked project in FOLDER (one table file per table tag) into\n"
      "the packed project file OUT.kvq, which plays as the folder does.\n",
      "Exit status: 0 compiled, 2 bad arguments, a folder that cannot be read or an\n"
      "OUT that cannot be written or is no packed project file (left as it is; an\n"
      "empty file is written over), 3 the compile failed.\n");
  command
      .Flag("--verbose", verbose,
            "say every progress line on standard error (the default\n"
            "when standard error is not a terminal; on a terminal one\n"
            "line follows the compile)")
      .Operands(2, 2);
  if (const std::optional<int> status = command.Parse(argc, argv, std::cout, std::cerr))
    return *status;
  const std::string& folder = command.Arguments()[0];
  const std::string& out = command.Arguments()[1];

  // A folder that cannot be opened is said with the system's reason; a
  // file is no folder of tables.
  if (const std::string problem = kv::os::OpenProblem(folder); !problem.empty()) {
    command.Say(folder + ": " + problem, std::cerr);
    return 2;
  }
  if (!kv::os::FolderExists(folder)) {
    command.Say(folder + " is not a folder", std::cerr);
    return 2;
  }

  kv::CompileReport report;
  {
    // A terminal's progress line ends with the compile, before what follows.
    std::unique_ptr<kv::CompileProgress> progress;
    if (!verbose && isatty(STDERR_FILENO) == 1)
      progress = std::make_unique<kv::TerminalCompileProgress>(
          std::cerr, [] { return kv::os::TerminalColumns(STDERR_FILENO); });
    else
      progress = std::make_unique<kv::StreamCompileProgress>(std::cerr);
    report = kv::CompileUnpackedProject(folder, out, *progress);
  }
  // Missing tables read as empty: said, whatever the outcome.
  for (const std::string& line : report.missing) command.Say(line, std::cerr);
  switch (report.outcome) {
    case kv::CompileOutcome::kCompiled:
      return 0;
    case kv::CompileOutcome::kNoFolder:
    case kv::CompileOutcome::kBadOutput:
      command.Say(report.problem, std::cerr);
      return 2;
    case kv::CompileOutcome::kFailed:
      break;
  }
  for (const std::string& line : report.damaged) command.Say(line, std::cerr);
  command.Say("the compile failed: " + report.problem, std::cerr);
  return 3;
}
