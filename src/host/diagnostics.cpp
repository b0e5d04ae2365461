/*
 * Formats every message as one line on the stream given at construction: the program name, ": ", a
 * head such as "error: ", then the text through OneLine. The name is one process-wide static.
 */
#include "host/diagnostics.h"

#include <ostream>
#include <utility>

#include "store/text.h"

namespace kv {

namespace {

std::string& NameOfProgram() {
  static std::string name = "kvplay";
  return name;
}

}  // namespace

void Diagnostics::SetProgramName(std::string name) { NameOfProgram() = std::move(name); }

const std::string& Diagnostics::ProgramName() { return NameOfProgram(); }

void Diagnostics::Write(std::string_view head, std::string_view text) {
  err_ << ProgramName() << ": " << head << OneLine(text) << '\n';
  // Flushed at once, so each line shows before anything written later.
  err_.flush();
}

void Diagnostics::Box(std::string_view caption, std::string_view text) {
  // The caption goes through OneLine too, since Write treats only the text that way.
  Write(OneLine(caption) + ": ", text);
}

void Diagnostics::Error(std::string_view line) { Write("error: ", line); }

void Diagnostics::Warning(std::string_view text) { Write("warning: ", text); }

void Diagnostics::Say(std::string_view text) { Write("", text); }

}  // namespace kv
