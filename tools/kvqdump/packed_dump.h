// Prints a packed project file as the store reads it, one line per item in
// file order:
//   table <name> records=<n> recordsize=<s>
//   column <name> type=<t> size=<d> offset=<o>
//   row <ID> <column>=<value> ...
// Strings and memos in double quotes (escaped like the headless trace),
// integers and Booleans in decimal, a column of unknown type as null. Every
// box and error-list line goes to err as a line of its own (dump_messages.h),
// in the order they happen.
#pragma once

#include <ostream>
#include <string>

namespace kv::tools {

// Answers the exit status: 0 when the file was read whole, 1 when it could
// not be opened or a box or an error line said that something of it is
// damaged.
int DumpPackedFile(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace kv::tools
