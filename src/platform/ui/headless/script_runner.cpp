#include "platform/ui/headless/script_runner.h"

#include <cctype>
#include <charconv>

#include "platform/ui/headless/snapshot.h"

namespace kv::ui {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<int64_t> parseInt(std::string_view s) {
  s = trim(s);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<Point> parsePoint(std::string_view s) {
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto x = parseInt(s.substr(0, comma));
  auto y = parseInt(s.substr(comma + 1));
  if (!x || !y || *x < -100000 || *x > 100000 || *y < -100000 || *y > 100000) return std::nullopt;
  return Point{static_cast<int>(*x), static_cast<int>(*y)};
}

}  // namespace

std::optional<KeyStroke> parseKeyName(std::string_view name) {
  KeyStroke k;
  for (;;) {
    const std::string l = lower(name);
    if (l.starts_with("shift+")) {
      k.shift |= kShift;
      name.remove_prefix(6);
    } else if (l.starts_with("ctrl+")) {
      k.shift |= kCtrl;
      name.remove_prefix(5);
    } else if (l.starts_with("alt+")) {
      k.shift |= kAlt;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  static constexpr std::pair<std::string_view, int> names[] = {
      {"tab", key::kTab},
      {"enter", key::kEnter},
      {"escape", key::kEscape},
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
  };
  const std::string l = lower(name);
  for (auto [n, code] : names)
    if (l == n) {
      k.key = code;
      return k;
    }
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      k.key = c;
      return k;
    }
  }
  return std::nullopt;
}

ScriptRunner::ScriptRunner(Application& app, HeadlessBackend& backend, std::string snapshotFolder)
    : app_(app), backend_(backend), folder_(std::move(snapshotFolder)) {}

void ScriptRunner::load(std::string_view script) {
  lines_.clear();
  next_ = 0;
  quit_ = false;
  size_t start = 0;
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    start = end + 1;
  }
}

void ScriptRunner::install() {
  backend_.setDriver([this](HeadlessBackend&) { return step(); });
}

bool ScriptRunner::step() {
  while (!quit_ && next_ < lines_.size()) {
    const std::string& line = lines_[next_++];
    if (run(line)) return true;
  }
  return false;
}

void ScriptRunner::problem(const std::string& why) {
  problems_.push_back("line " + std::to_string(next_) + ": " + why);
}

bool ScriptRunner::run(const std::string& raw) {
  const std::string_view line = trim(raw);
  if (line.empty() || line.front() == '#') return false;
  const size_t space = line.find(' ');
  const std::string command = lower(line.substr(0, space));
  // "type" keeps its text as written (only the one separating blank goes).
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view{} : trim(line.substr(space + 1));

  if (command == "quit") {
    quit_ = true;
    app_.quit();
    return false;
  }
  if (command == "wait") {
    auto ms = parseInt(rest);
    if (!ms || *ms < 0) {
      problem("bad wait time");
      return false;
    }
    backend_.waitFor(*ms);
    return true;
  }
  if (command == "window") {
    auto id = parseInt(rest);
    if (!id) {
      problem("bad window ID");
      return false;
    }
    for (Form* f : app_.forms())
      if (f->visible() && f->tag() == *id) {
        backend_.activateWindow(*f);
        return true;
      }
    problem("no open window " + std::string(rest));
    return false;
  }

  Form* form = app_.activeForm();
  if (!form) {
    problem("no active window");
    return false;
  }
  if (command == "click") {
    if (auto p = parsePoint(rest)) {
      backend_.click(*form, p->x, p->y);
      return true;
    }
    if (!backend_.clickControl(*form, std::string(rest))) {
      problem("no control " + std::string(rest));
      return false;
    }
    return true;
  }
  if (command == "down" || command == "move" || command == "up") {
    auto p = parsePoint(rest);
    if (!p) {
      problem("bad point");
      return false;
    }
    if (command == "down")
      backend_.press(*form, p->x, p->y);
    else if (command == "move")
      backend_.move(*form, p->x, p->y);
    else
      backend_.release(*form, p->x, p->y);
    return true;
  }
  if (command == "key") {
    auto k = parseKeyName(rest);
    if (!k) {
      problem("bad key " + std::string(rest));
      return false;
    }
    backend_.pressKey(*form, k->key, k->shift);
    return true;
  }
  if (command == "type") {
    const std::string_view untrimmed =
        space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    backend_.typeText(*form, std::string(untrimmed));
    return true;
  }
  if (command == "snapshot") {
    if (rest.empty()) {
      problem("snapshot needs a name");
      return false;
    }
    const std::string file = snapshotFileName(std::string(rest));
    const std::string path = folder_.empty() ? file : folder_ + "/" + file;
    if (!saveSnapshot(*form, path)) {
      problem("cannot write " + path);
      return false;
    }
    app_.trace().snapshot(file);
    return false;
  }
  problem("unknown command " + command);
  return false;
}

}  // namespace kv::ui
