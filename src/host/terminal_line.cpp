#include "host/terminal_line.h"

#include <ostream>

namespace kv {

void TerminalLine::Show(std::string_view text) {
  // Back to the start of the line, the text, then erase what an older and
  // longer text left behind.
  out_ << '\r' << text << "\x1b[K";
  out_.flush();
  shown_ = true;
}

void TerminalLine::Finish() {
  if (!shown_) return;
  out_ << '\n';
  out_.flush();
  shown_ = false;
}

}  // namespace kv
