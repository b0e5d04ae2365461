// Prints a resource pack as the player reads it:
//   pack version=<v> media=<m> files=<k>       (the counts as stored)
//   media <ID> type=<t>                         per media entry
//   entry <key> offset=<o> length=<n>           per file entry, in file order
// on out, and  kvqdump: error: <why>  on err for each count or entry the
// reader rejects, in the order they are met. A file that is no resource pack
// at all (a packed project file, one whose index cannot be read, one whose
// every file entry lies outside it, one without entries whose bytes go on
// past its index) is said in one line before anything is printed. Only the
// index is read.
#pragma once

#include <ostream>
#include <string>

namespace kv::tools {

// Answers the exit status: 0 when the pack was read whole, 1 when it could
// not be read, is not a pack (a packed project file) or has a fault.
int DumpPack(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace kv::tools
