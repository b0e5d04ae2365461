// One line of a terminal kept up to date: each text is written over the
// one before from the start of the line, and the line is ended once, so
// that what is said after it stands on a line of its own.
#pragma once

#include <iosfwd>
#include <string_view>

namespace kv {

class TerminalLine {
 public:
  explicit TerminalLine(std::ostream& out) : out_(out) {}
  ~TerminalLine() { Finish(); }
  TerminalLine(const TerminalLine&) = delete;
  TerminalLine& operator=(const TerminalLine&) = delete;

  void Show(std::string_view text);
  // Ends the line when a text has been shown since the last end.
  void Finish();

 private:
  std::ostream& out_;
  bool shown_ = false;
};

}  // namespace kv
