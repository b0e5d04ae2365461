// One line of a terminal kept up to date: each text is written over the
// one before from the start of the line, and the line is ended once, so
// that what is said after it stands on a line of its own. On a terminal of
// known width the line stays within it, so that an update never wraps and
// leaves a row behind.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kv {

class TerminalLine {
 public:
  // The terminal's width in columns now; 0 when it is not known.
  using ColumnsFn = std::function<int()>;

  // Without columns the width is not known: every text is shown whole.
  explicit TerminalLine(std::ostream& out, ColumnsFn columns = {})
      : out_(out), columns_(std::move(columns)) {}
  ~TerminalLine() { Finish(); }
  TerminalLine(const TerminalLine&) = delete;
  TerminalLine& operator=(const TerminalLine&) = delete;

  // Shows text followed by tail. When the width is known, the line keeps
  // its last column free: a text too long is shortened in its middle,
  // "..." standing for what is left out, and the tail is kept whole unless
  // it does not fit by itself (then the line is cut at its end).
  void Show(std::string_view text, std::string_view tail = {});
  // Ends the line when a text has been shown since the last end.
  void Finish();

  // The line Show writes for a width of `columns` (0: unknown), counting a
  // character of UTF-8 as one column.
  static std::string Fitted(std::string_view text, std::string_view tail, int columns);

 private:
  std::ostream& out_;
  ColumnsFn columns_;
  bool shown_ = false;
};

}  // namespace kv
