// kvqdump FILE: prints what the store reads from a packed project file.
// kvqdump --pack FILE: prints what the player reads from a resource pack.
#include <iostream>
#include <string>

#include "pack_dump.h"
#include "packed_dump.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--pack") return kv::tools::DumpPack(argv[2], std::cout);
  if (argc != 2 || std::string(argv[1]).rfind('-', 0) == 0) {
    std::cerr << "usage: kvqdump FILE | kvqdump --pack FILE\n";
    return 2;
  }
  return kv::tools::DumpPackedFile(argv[1], std::cout);
}
