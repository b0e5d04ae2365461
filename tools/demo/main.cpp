// kvdemo OUTDIR: writes the demo project (demo.kvq, its packs and its
// resource file) into OUTDIR.
#include <iostream>
#include <string>

#include "demo_project.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kvdemo OUTDIR\n";
    return 2;
  }
  const std::string folder = argv[1];
  if (const std::string failed = kv::demo::WriteDemoProject(folder); !failed.empty()) {
    std::cerr << "kvdemo: " << failed << "\n";
    return 1;
  }
  return 0;
}
