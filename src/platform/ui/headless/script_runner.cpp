/*
 * Parses the headless script into ScriptCommands and runs them as the backend's driver. load
 * splits the text into lines, parseScriptLine turns each line into a command or a problem, and the
 * commands are kept in order with next_ as the cursor. install hands step to the backend, and the
 * loop calls it when it idles; step runs commands until one queues input or a wait and so gives
 * the loop work, and answers false once the script is over or quit has run. Problems are collected
 * as "line n: reason" texts and passed to onProblem as each one is found.
 */
#include "platform/ui/headless/script_runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/ui/headless/snapshot.h"

namespace kv::ui {

namespace {

constexpr int kPointLimit = 100000;
// The largest value of a 32-bit int.
constexpr int64_t kLongestWait = 2147483647;

// Only ASCII letters change, so other bytes, those of UTF-8 included, pass through as they are.
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerChar(c);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next blank-separated word of s, taken off its front.
std::string_view nextWord(std::string_view& s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  size_t end = 0;
  while (end < s.size() && !isBlank(s[end])) ++end;
  const std::string_view word = s.substr(0, end);
  s.remove_prefix(end);
  return word;
}

std::optional<int64_t> parseWhole(std::string_view s, int64_t low, int64_t high) {
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be the number: "12x", "" and "+5" fail, "-5" parses but fails a low bound
  // of 0.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < low || v > high)
    return std::nullopt;
  return v;
}

std::optional<Point> parsePoint(std::string_view s) {
  // The split is at the first comma, so "3,4,5" fails because "4,5" is not a whole number; blanks
  // inside fail too.
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = parseWhole(s.substr(0, comma), -kPointLimit, kPointLimit);
  const auto y = parseWhole(s.substr(comma + 1), -kPointLimit, kPointLimit);
  if (!x || !y) return std::nullopt;
  return Point{static_cast<int>(*x), static_cast<int>(*y)};
}

bool isControlName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// A word of the script in quotes, for a problem line: a word longer than
// kLongestQuoted bytes is cut (at a character's start) and ends in an
// ellipsis, so that one line stays readable whatever the script holds.
constexpr std::size_t kLongestQuoted = 64;

std::string quoted(std::string_view s) {
  if (s.size() <= kLongestQuoted) return "'" + std::string(s) + "'";
  std::size_t cut = kLongestQuoted;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return "'" + std::string(s.substr(0, cut)) + "\u2026'";
}

}  // namespace

std::optional<KeyStroke> parseKeyName(std::string_view name, std::string* problem) {
  static constexpr std::pair<std::string_view, ShiftState> modifiers[] = {
      {"shift", kShift}, {"ctrl", kCtrl}, {"alt", kAlt}};
  KeyStroke k;
  // Each prefix is looked at once, up to its "+": linear in the name.
  for (;;) {
    // Prefixes are taken while the word before a '+' is a modifier: "ctrl+shift+a" gives
    // kShift|kCtrl with key 'A'; the first non-modifier word ends the prefixes. "+" alone finds no
    // modifier and then fails as a one-character name that is not a letter or digit.
    const size_t plus = name.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view word = name.substr(0, plus);
    const auto modifier = std::find_if(
        std::begin(modifiers), std::end(modifiers),
        [word](const auto& m) { return word.size() == m.first.size() && lower(word) == m.first; });
    if (modifier == std::end(modifiers)) break;
    if ((k.shift & modifier->second) != 0) {
      if (problem != nullptr)
        *problem = "the key name holds " + std::string(modifier->first) + "+ twice";
      return std::nullopt;
    }
    k.shift |= modifier->second;
    name.remove_prefix(plus + 1);
  }
  static constexpr std::pair<std::string_view, int> names[] = {
      {"tab", key::kTab},
      {"enter", key::kEnter},
      {"return", key::kEnter},
      {"escape", key::kEscape},
      {"esc", key::kEscape},
      {"left", key::kLeft},
      {"right", key::kRight},
      {"up", key::kUp},
      {"down", key::kDown},
      {"pageup", key::kPageUp},
      {"pagedown", key::kPageDown},
      {"home", key::kHome},
      {"end", key::kEnd},
      {"space", key::kSpace},
      {"backspace", key::kBackspace},
      {"delete", key::kDelete},
      {"del", key::kDelete},
  };
  // Names are matched case-insensitively after the prefixes are gone.
  const std::string l = lower(name);
  for (auto [n, code] : names)
    if (l == n) {
      k.key = code;
      return k;
    }
  if (name.size() == 1) {
    const int first = static_cast<unsigned char>(name[0]);
    // A letter is upper-cased, so "a" and "A" give the same key code that typeText sends for
    // letters.
    const int c = first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      k.key = c;
      return k;
    }
  }
  return std::nullopt;
}

std::optional<ScriptCommand> parseScriptLine(std::string_view raw, std::string& error) {
  using Kind = ScriptCommand::Kind;
  // A nullopt with an empty error means a blank or comment line that is skipped.
  error.clear();
  std::string_view rest = trimBlanks(raw);
  if (rest.empty() || rest.front() == '#') return std::nullopt;
  const std::string command = lower(nextWord(rest));
  ScriptCommand c;

  // "type" keeps its text as written, blanks at its end too: only the one
  // blank after the command goes (and a line end's carriage return).
  if (command == "type") {
    // The raw line is used so blanks after the text survive: "  type  hi " drops its leading
    // blanks and "type", keeps "  hi ", and only the one blank after the command goes, leaving "
    // hi ".
    std::string_view text = raw;
    if (text.ends_with('\r')) text.remove_suffix(1);
    while (isBlank(text.front())) text.remove_prefix(1);
    text.remove_prefix(4);
    // "type" or "type " alone is refused: a blank and at least one character of text must follow.
    if (text.empty() || !isBlank(text.front()) || text.size() < 2) {
      error = "type needs a text";
      return std::nullopt;
    }
    c.kind = Kind::Type;
    c.text = std::string(text.substr(1));
    return c;
  }

  const std::string_view argument = nextWord(rest);
  // Anything after the argument is junk, and a line with junk is refused below.
  const bool junk = !trimBlanks(rest).empty();
  const auto fail = [&error](std::string why) {
    error = std::move(why);
    return std::nullopt;
  };

  if (command == "quit" || command == "controls") {
    if (!argument.empty()) return fail(command + " takes no argument, not " + quoted(argument));
    c.kind = command == "quit" ? Kind::Quit : Kind::Controls;
    return c;
  }
  // Reached when the first word is only a carriage return.
  if (command.empty()) return fail("no command");
  static constexpr std::string_view known[] = {"wait", "click", "down",   "move",
                                               "up",   "key",   "window", "snapshot"};
  bool isKnown = false;
  for (std::string_view k : known) isKnown = isKnown || command == k;
  if (!isKnown) return fail("unknown command " + quoted(command));
  if (argument.empty()) return fail(command + " needs an argument");
  if (junk)
    return fail("unexpected " + quoted(trimBlanks(rest)) + " after " + command + " " +
                std::string(argument));

  if (command == "wait") {
    const auto ms = parseWhole(argument, 0, kLongestWait);
    if (!ms) return fail("wait needs a time from 0 to 2147483647 ms, not " + quoted(argument));
    c.kind = Kind::Wait;
    c.number = *ms;
  } else if (command == "click") {
    // A point is tried first; a word with a comma that is not a valid point fails rather than
    // being taken as a control name.
    if (auto p = parsePoint(argument)) {
      c.kind = Kind::ClickAt;
      c.point = *p;
    } else if (argument.find(',') == std::string_view::npos && isControlName(argument)) {
      c.kind = Kind::Click;
      c.text = std::string(argument);
    } else {
      return fail("click needs a control name or a point x,y, not " + quoted(argument));
    }
  } else if (command == "down" || command == "move" || command == "up") {
    const auto p = parsePoint(argument);
    if (!p) return fail(command + " needs a point x,y, not " + quoted(argument));
    c.kind = command == "down" ? Kind::Down : command == "move" ? Kind::Move : Kind::Up;
    c.point = *p;
  } else if (command == "key") {
    std::string why;
    const auto k = parseKeyName(argument, &why);
    // parseKeyName only writes a reason for a repeated modifier; any other failure is reported as
    // an unknown key.
    if (!k) return fail(why.empty() ? "unknown key " + quoted(argument) : why);
    c.kind = Kind::Key;
    c.key = *k;
  } else if (command == "window") {
    c.kind = Kind::Window;
    // A word that does not start like a number names a form.
    const char first = argument.empty() ? '0' : argument.front();
    // A word starting with a letter or '_' is a form name; anything else must be a whole number in
    // the 32-bit range, so "-3" is an ID and "-x" fails.
    if (std::isalpha(static_cast<unsigned char>(first)) || first == '_') {
      c.text = std::string(argument);
    } else {
      const auto id = parseWhole(argument, INT32_MIN, INT32_MAX);
      if (!id) return fail("window needs a window ID or a name, not " + quoted(argument));
      c.number = *id;
    }
  } else {
    c.kind = Kind::Snapshot;
    // Any word is taken; snapshotFileName makes the file name from it when the command runs.
    c.text = std::string(argument);
  }
  return c;
}

ScriptRunner::ScriptRunner(Application& app, HeadlessBackend& backend, std::string snapshotFolder)
    : app_(app), backend_(backend), folder_(std::move(snapshotFolder)) {}

void ScriptRunner::load(std::string_view script) {
  // Loading again starts over: earlier commands, problems and the quit state are dropped.
  commands_.clear();
  problems_.clear();
  next_ = 0;
  quit_ = false;
  // Editors that save UTF-8 may put a byte-order mark first.
  if (script.starts_with("\xEF\xBB\xBF")) script.remove_prefix(3);
  int number = 0;
  size_t start = 0;
  // Every line is counted, blank and comment ones too, so problem numbers match the script's
  // lines; a final '\n' adds no extra line because the loop ends when start reaches the size.
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    ++number;
    std::string error;
    if (auto c = parseScriptLine(script.substr(start, end - start), error)) {
      c->line = number;
      commands_.push_back(std::move(*c));
    } else if (!error.empty()) {
      problem(number, error);
    }
    start = end + 1;
  }
}

void ScriptRunner::install() {
  // The lambda keeps this runner's address, so the runner must outlive the backend's use of the
  // driver.
  backend_.setDriver([this](HeadlessBackend&) { return step(); });
}

bool ScriptRunner::step() {
  // Commands that answer false (controls, snapshot, any that fail) give the loop nothing to do, so
  // the next command runs in the same call.
  while (!quit_ && next_ < commands_.size()) {
    if (run(commands_[next_++])) return true;
  }
  return false;
}

void ScriptRunner::problem(int line, const std::string& why) {
  problems_.push_back("line " + std::to_string(line) + ": " + why);
  if (onProblem) onProblem(problems_.back());
}

bool ScriptRunner::run(const ScriptCommand& c) {
  using Kind = ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::Quit:
      // quit_ keeps later steps from running the commands after quit.
      quit_ = true;
      app_.quit();
      return false;
    case Kind::Wait:
      // True hands control back; wait in the backend then runs the clock up to the new target.
      backend_.waitFor(c.number);
      return true;
    case Kind::Window:
      // The window is looked up first because it needs no active form: the first visible form
      // matching by tag (no name given) or by name wins.
      for (Form* f : app_.forms())
        if (f->visible() && (c.text.empty() ? f->tag() == c.number : f->name() == c.text)) {
          backend_.activateWindow(*f);
          return true;
        }
      problem(c.line, "no open window " + (c.text.empty() ? std::to_string(c.number) : c.text));
      return false;
    default:
      break;
  }

  // Every command below acts on the active form and needs one.
  Form* form = app_.activeForm();
  if (!form) {
    problem(c.line, "no active window");
    return false;
  }
  switch (c.kind) {
    case Kind::ClickAt:
      backend_.click(*form, c.point.x, c.point.y);
      return true;
    case Kind::Click:
      if (!backend_.clickControl(*form, c.text)) {
        problem(c.line, "no control " + c.text + " is showing in the active window");
        return false;
      }
      return true;
    case Kind::Down:
      backend_.press(*form, c.point.x, c.point.y);
      return true;
    case Kind::Move:
      backend_.move(*form, c.point.x, c.point.y);
      return true;
    case Kind::Up:
      backend_.release(*form, c.point.x, c.point.y);
      return true;
    case Kind::Key:
      backend_.pressKey(*form, c.key.key, c.key.shift);
      return true;
    case Kind::Type:
      backend_.typeText(*form, c.text);
      return true;
    case Kind::Controls:
      // One trace line per showing control with its bounds in the form and its text; nothing is
      // queued, so false lets the next command run at once.
      form->forEachShowingControl([this](const Control& control) {
        const Rect r = control.rectInForm();
        app_.trace().control(control.name(), r.left, r.top, r.width, r.height, control.heldText());
      });
      return false;
    case Kind::Snapshot: {
      const std::string file = snapshotFileName(c.text);
      // The folder, when given, is joined with '/'; the trace names only the file.
      const std::string path = folder_.empty() ? file : folder_ + "/" + file;
      if (!saveSnapshot(*form, path)) {
        problem(c.line, "cannot write the snapshot " + path);
        return false;
      }
      app_.trace().snapshot(file);
      return false;
    }
    default:
      return false;
  }
}

}  // namespace kv::ui
