/*
 * Turns each message into one prefixed line on err; Show and Error also set the fault flag.
 */
#include "dump_messages.h"

#include "store/text.h"

namespace kv::tools {

void DumpMessages::Show(const std::string& caption, const std::string& text) {
  Write(OneLine(caption) + ": " + OneLine(text));
  faults_ = true;
}

void DumpMessages::Error(const std::string& line) {
  Write("error: " + OneLine(line));
  faults_ = true;
}

void DumpMessages::Say(const std::string& text) { Write(OneLine(text)); }

void DumpMessages::Write(const std::string& text) {
  // Pending dump output goes first, so the two streams keep their order.
  out_.flush();
  err_ << "kvqdump: " << text << '\n';
  err_.flush();
}

}  // namespace kv::tools
