#pragma once
// The script that drives a headless run: plain text, one command a line,
// arguments separated by blanks.
//   wait <ms>                      let the clock run (0 to 2147483647 ms)
//   click <controlName>|<x>,<y>    press and release
//   down|move|up <x>,<y>           mouse press, move, release
//   key <name>                     a key with optional shift+ ctrl+ alt+ prefixes
//   type <text>                    the rest of the line, typed as written
//   snapshot <name>                the active window as <name>.png
//   window <windowID>|<name>       make that window (the form whose tag is
//                                  the ID, or whose name is the word) the
//                                  active one
//   controls                       list the showing controls of the active
//                                  window in the trace
//   quit                           end the run
// Command names and key names are not case-sensitive. A script may start
// with a UTF-8 byte-order mark. Points are client
// coordinates of the active window, each within -100000..100000. Empty
// lines and lines whose first non-blank character is '#' are skipped.
//
// The whole script is parsed when it is loaded: an unknown command, a
// malformed or missing argument, or anything after the arguments is a
// problem of its line, and the line is left out. Lines that cannot be
// carried out when their turn comes (no such control or window, a snapshot
// that cannot be written) are problems too. When the script ends, the run
// ends.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/headless/headless_backend.h"

namespace kv::ui {

struct KeyStroke {
  int key = 0;
  ShiftState shift = 0;
};

// A key name with its prefixes, or nullopt. The names: Tab, Enter (or
// Return), Escape (or Esc), Left, Right, Up, Down, PageUp, PageDown, Home,
// End, Space, Backspace, Delete (or Del), a letter or a digit. Each of
// shift+, ctrl+ and alt+ may come once: a repeated one is refused, and
// problem (when given) says which.
std::optional<KeyStroke> parseKeyName(std::string_view name, std::string* problem = nullptr);

// One parsed line of a script.
struct ScriptCommand {
  enum class Kind {
    Wait,
    Click,
    ClickAt,
    Down,
    Move,
    Up,
    Key,
    Type,
    Snapshot,
    Window,
    Controls,
    Quit
  };
  Kind kind = Kind::Quit;
  int line = 0;        // 1-based line number in the script
  int64_t number = 0;  // wait time, window ID
  Point point{};       // click at, down, move, up
  KeyStroke key{};
  std::string text;  // control name, typed text, snapshot name, form name
};

// Parses one line: the command, nothing for a blank or comment line, or an
// error text in `error`.
std::optional<ScriptCommand> parseScriptLine(std::string_view line, std::string& error);

class ScriptRunner {
 public:
  ScriptRunner(Application& app, HeadlessBackend& backend, std::string snapshotFolder);

  // Parses the whole script; every bad line becomes a problem at once.
  void load(std::string_view script);
  // Makes this runner the backend's driver: each time the loop idles the
  // next commands run.
  void install();
  // Runs commands up to the next one that needs the loop (input, a wait,
  // a window change); false when the script is over or asked to quit.
  bool step();

  // "line <n>: <reason>" for every line that could not be parsed or run,
  // in the order they were found.
  const std::vector<std::string>& problems() const { return problems_; }
  // Sees each problem as it is found.
  std::function<void(const std::string&)> onProblem;
  bool finished() const { return next_ >= commands_.size(); }

 private:
  bool run(const ScriptCommand& command);  // true: hand control to the loop
  void problem(int line, const std::string& why);

  Application& app_;
  HeadlessBackend& backend_;
  std::string folder_;
  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  bool quit_ = false;
  std::vector<std::string> problems_;
};

}  // namespace kv::ui
