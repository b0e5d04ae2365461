// What the player tells its user on standard error: every message box and
// every error-list line of a run, one readable line each, in window and
// headless mode alike, whether or not the trace is on.
//   kvplay: <caption>: <text>      a message box
//   kvplay: error: <line>          a line of the error list
//   kvplay: warning: <text>        something the user asked for was not found
//   kvplay: <text>                 what the program itself has to say
// Each line begins with the program's name: "kvplay" unless a host of the
// library gives its own. Line breaks inside a text become blanks, so that
// each message stays one line.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kv {

class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& err) : err_(err) {}

  void Box(std::string_view caption, std::string_view text);
  void Error(std::string_view line);
  void Warning(std::string_view text);
  void Say(std::string_view text);

  // The name every line begins with, for the whole process (set before any
  // run starts).
  static void SetProgramName(std::string name);
  static const std::string& ProgramName();

 private:
  void Write(std::string_view head, std::string_view text);
  std::ostream& err_;
};

}  // namespace kv
