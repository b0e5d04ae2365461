// kvdemo [--tables] OUTDIR: writes the demo project (demo.kvq, its packs,
// its media and resource files) into OUTDIR; with --tables also its tables
// as an unpacked project (one table file per tag) in the same folder.
#include <iostream>
#include <string>

#include "demo_project.h"
#include "store/program_command_line.h"

int main(int argc, char** argv) {
  bool tables = false;
  kv::ProgramCommandLine command(
      "kvdemo", "usage: kvdemo [--tables] OUTDIR",
      "Writes the demo project into OUTDIR (created when missing): demo.kvq, its\n"
      "page packs, its pictures, its sound and its video.\n",
      "Exit status: 0 written, 1 the project could not be written, 2 bad arguments.\n");
  command
      .Flag("--tables", tables,
            "also write the project's tables into OUTDIR, one table\n"
            "file per tag, so that OUTDIR plays as an unpacked project\n"
            "(kvplay OUTDIR/) and compiles with kvpack")
      .Operands(1, 1);
  if (const std::optional<int> status = command.Parse(argc, argv, std::cout, std::cerr))
    return *status;
  const std::string& folder = command.Arguments()[0];
  if (const std::string failed = kv::demo::WriteDemoProject(folder, tables); !failed.empty()) {
    command.Say(failed, std::cerr);
    return 1;
  }
  return 0;
}
