// kvpack: compiles an unpacked project into a packed project file.
//
//   kvpack FOLDER OUT.kvq
//
// The progress lines go to standard error. Exit statuses: 0 compiled, 2 bad
// arguments or a folder that cannot be read, 3 the compile failed (a table
// file that cannot be read whole is named with why; nothing is written).
#include <iostream>
#include <string>

#include "host/project_compile.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]).empty() || std::string(argv[2]).empty()) {
    std::cerr << "usage: kvpack FOLDER OUT.kvq\n";
    return 2;
  }
  kv::StreamCompileProgress progress(std::cerr);
  const kv::CompileReport report = kv::CompileUnpackedProject(argv[1], argv[2], progress);
  switch (report.outcome) {
    case kv::CompileOutcome::kCompiled:
      return 0;
    case kv::CompileOutcome::kNoFolder:
      std::cerr << "kvpack: " << report.problem << '\n';
      return 2;
    case kv::CompileOutcome::kFailed:
      break;
  }
  for (const std::string& line : report.damaged) std::cerr << "kvpack: " << line << '\n';
  std::cerr << "kvpack: the compile failed: " << report.problem << '\n';
  return 3;
}
