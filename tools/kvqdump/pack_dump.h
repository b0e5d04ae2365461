// Prints a resource pack as the player reads it:
//   pack version=<v> media=<m> files=<k>       (the counts as stored)
//   media <ID> type=<t>                         per media entry
//   entry <key> offset=<o> length=<n>           per file entry, in file order
// and  error "<why>"  for each count or entry the reader rejects, at the
// place where it was met.
#pragma once

#include <ostream>
#include <string>

namespace kv::tools {

// Answers the exit status: 0 when the pack could be read, 1 when not.
int DumpPack(const std::string& path, std::ostream& out);

}  // namespace kv::tools
