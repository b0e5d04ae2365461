#include "host/diagnostics.h"

#include <ostream>

#include "store/text.h"

namespace kv {

void Diagnostics::Write(std::string_view head, std::string_view text) {
  err_ << "kvplay: " << head << OneLine(text) << '\n';
  err_.flush();
}

void Diagnostics::Box(std::string_view caption, std::string_view text) {
  Write(OneLine(caption) + ": ", text);
}

void Diagnostics::Error(std::string_view line) { Write("error: ", line); }

void Diagnostics::Warning(std::string_view text) { Write("warning: ", text); }

void Diagnostics::Say(std::string_view text) { Write("", text); }

}  // namespace kv
