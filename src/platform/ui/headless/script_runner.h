#pragma once
// The script that drives a headless run: plain text, one command a line.
//   wait <ms>                      let the clock run
//   click <controlName>|<x>,<y>    press and release
//   down|move|up <x>,<y>           mouse press, move, release
//   key <name>                     Tab, Enter, Escape, Left, Right, Up, Down,
//                                  PageUp, PageDown, Home, End or a letter or
//                                  digit, with shift+ / ctrl+ (/ alt+) prefixes
//   type <text>                    the rest of the line, typed
//   snapshot <name>                the active window as <name>.png
//   window <windowID>              make that window (the form whose tag is
//                                  the ID) the active one
//   quit                           end the run
// Points are client coordinates of the active window. Empty lines and lines
// starting with '#' are skipped; a bad line is noted and skipped. When the
// script ends, the run ends.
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

// A key name with its prefixes, or nullopt.
std::optional<KeyStroke> parseKeyName(std::string_view name);

class ScriptRunner {
 public:
  ScriptRunner(Application& app, HeadlessBackend& backend, std::string snapshotFolder);

  void load(std::string_view script);
  // Makes this runner the backend's driver: each time the loop idles the
  // next commands run.
  void install();
  // Runs commands up to the next one that needs the loop (input, a wait,
  // a window change); false when the script is over or asked to quit.
  bool step();

  // "line <n>: <reason>" for every line that could not be run.
  const std::vector<std::string>& problems() const { return problems_; }
  bool finished() const { return next_ >= lines_.size(); }

 private:
  bool run(const std::string& line);  // true: hand control to the loop
  void problem(const std::string& why);

  Application& app_;
  HeadlessBackend& backend_;
  std::string folder_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
  bool quit_ = false;
  std::vector<std::string> problems_;
};

}  // namespace kv::ui
