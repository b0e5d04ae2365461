// kvqdump FILE: prints what the store reads from a packed project file.
// kvqdump --pack FILE: prints what the player reads from a resource pack.
#include <iostream>
#include <string>

#include "pack_dump.h"
#include "packed_dump.h"
#include "platform/os/file_system.h"
#include "store/program_command_line.h"

int main(int argc, char** argv) {
  bool pack = false;
  kv::ProgramCommandLine command(
      "kvqdump", "usage: kvqdump FILE\n       kvqdump --pack FILE",
      "Prints what the player reads from the packed project file FILE, one line per\n"
      "table, column and row; with --pack, what it reads from the resource pack FILE,\n"
      "one line per media and file entry. Message boxes and error-list lines go to\n"
      "standard error, one line each.\n",
      "Exit status: 0 read whole, 1 a file that cannot be read, is damaged or is not\n"
      "of its kind, 2 bad arguments.\n");
  command.Flag("--pack", pack, "FILE is a resource pack (.kvp)").Operands(1, 1);
  // A status from Parse ends the run at once; none means the single operand was accepted.
  if (const std::optional<int> status = command.Parse(argc, argv, std::cout, std::cerr))
    return *status;
  const std::string& file = command.Arguments()[0];
  // The file is checked for reading before either dumper starts, so an unreadable file answers 1
  // with its reason and prints nothing on standard output.
  if (const std::string problem = kv::os::ReadProblem(file); !problem.empty()) {
    command.Say(file + ": " + problem, std::cerr);
    return 1;
  }
  const int status = pack ? kv::tools::DumpPack(file, std::cout, std::cerr)
                          : kv::tools::DumpPackedFile(file, std::cout, std::cerr);
  // The flush makes a buffered write failure show in the stream state before it is tested. A dump
  // whose output could not be written then answers 1, even when the dumper returned 0.
  std::cout.flush();
  if (!std::cout) {
    command.Say("standard output could not be written", std::cerr);
    return 1;
  }
  return status;
}
