// Prints a packed project file as the store reads it, one line per item in
// file order:
//   table <name> records=<n> recordsize=<s>
//   column <name> type=<t> size=<d> offset=<o>
//   row <ID> <column>=<value> ...
// Strings and memos in double quotes (escaped like the headless trace),
// integers and Booleans in decimal, a column of unknown type as null. Every
// box and error-list line goes to the same output as the trace prints it,
// in the order they happen.
#pragma once

#include <ostream>
#include <string>

namespace kv::tools {

// Answers the exit status: 0 when the file opened, 1 when it did not.
int DumpPackedFile(const std::string& path, std::ostream& out);

}  // namespace kv::tools
