/*
 * Binds a program's options to caller variables, parses the arguments into those variables and a
 * list of operands, and builds the help, version and refusal texts. Flag, Text, Number and
 * Operands declare everything before Parse runs. Parse first scans for --help and --version, then
 * walks the arguments, storing values through Take and recording each option name in given_. The
 * argc/argv overload wraps the vector parse and turns its outcome into output and an exit status.
 * error_, operands_ and given_ hold the results of the most recent parse only.
 */
#include "store/program_command_line.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "store/text.h"

namespace kv {
namespace {

std::string QuotedArgument(const std::string& text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

std::string OperandCount(int count) {
  return count == 1 ? "one argument" : std::to_string(count) + " arguments";
}

}  // namespace

ProgramCommandLine::ProgramCommandLine(std::string name, std::string usage, std::string description,
                                       std::string exit_statuses)
    : name_(std::move(name)),
      usage_(std::move(usage)),
      description_(std::move(description)),
      exit_statuses_(std::move(exit_statuses)) {
  // Refuse writes usage_ directly before its "Try" line, so the synopsis must end in a line break.
  if (!usage_.empty() && usage_.back() != '\n') usage_ += '\n';
}

ProgramCommandLine& ProgramCommandLine::Flag(std::string option, bool& value, std::string help) {
  options_.push_back({std::move(option), Kind::kFlag, {}, std::move(help), &value});
  return *this;
}

ProgramCommandLine& ProgramCommandLine::Text(std::string option, std::string value_name,
                                             std::string& value, std::string help,
                                             bool empty_allowed) {
  // The Option aggregate is filled by position (flag, text and number pointers, then low and
  // high), and only the pointer that matches the kind is set.
  Option text{std::move(option), Kind::kText, std::move(value_name),
              std::move(help),   nullptr,     &value};
  text.empty_allowed = empty_allowed;
  options_.push_back(std::move(text));
  return *this;
}

ProgramCommandLine& ProgramCommandLine::Number(std::string option, std::string value_name,
                                               std::int32_t low, std::int32_t high,
                                               std::int32_t& value, std::string help) {
  options_.push_back({std::move(option), Kind::kNumber, std::move(value_name), std::move(help),
                      nullptr, nullptr, &value, low, high});
  return *this;
}

std::string ProgramCommandLine::HelpText() const {
  // The options' own and the two every tool has, their help in one column.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Option& option : options_)
    rows.emplace_back(option.name + (option.value_name.empty() ? "" : " " + option.value_name),
                      option.help);
  rows.emplace_back("-h, --help", "print this help and exit");
  rows.emplace_back("--version", "print the version and exit");
  std::size_t column = 0;
  for (const auto& row : rows) column = std::max(column, row.first.size());
  // When "-h, --help" (10 characters) is the longest entry, help text starts at column 14, which
  // counts the two leading blanks.
  column += 4;  // two blanks before the option, two after the longest
  std::string text = usage_ + "\n" + description_ + "\nOptions:\n";
  for (const auto& [option, help] : rows) {
    std::string line = "  " + option;
    std::size_t from = 0;
    while (true) {
      const std::size_t end = help.find('\n', from);
      // A continuation line starts out empty, so each later line of a multi-line help is padded to
      // the same column as the first.
      line.append(column - std::min(column, line.size()), ' ');
      line += help.substr(from, end == std::string::npos ? std::string::npos : end - from);
      text += line + "\n";
      if (end == std::string::npos) break;
      line.clear();
      from = end + 1;
    }
  }
  return text + "\n" + exit_statuses_;
}

ProgramCommandLine& ProgramCommandLine::Operands(int at_least, int at_most, bool empty_allowed) {
  at_least_ = at_least;
  at_most_ = at_most;
  empty_operands_allowed_ = empty_allowed;
  return *this;
}

const ProgramCommandLine::Option* ProgramCommandLine::Find(const std::string& name) const {
  for (const Option& option : options_)
    if (option.name == name) return &option;
  return nullptr;
}

bool ProgramCommandLine::Given(const std::string& option) const {
  return std::find(given_.begin(), given_.end(), option) != given_.end();
}

bool ProgramCommandLine::Take(const Option& option, const std::string& value) {
  if (option.kind == Kind::kText) {
    *option.text = value;
    return true;
  }
  const std::optional<std::int32_t> number = ParseInt32(value);
  // A value that does not parse, or falls outside low..high inclusive, is refused with both bounds
  // and the given value quoted.
  if (!number || *number < option.low || *number > option.high) {
    error_ = "option " + QuotedArgument(option.name) + " needs a whole number from " +
             std::to_string(option.low) + " to " + std::to_string(option.high) + ", not " +
             QuotedArgument(value);
    return false;
  }
  *option.number = *number;
  return true;
}

ProgramCommandLine::Outcome ProgramCommandLine::Parse(const std::vector<std::string>& args) {
  operands_.clear();
  given_.clear();
  error_.clear();
  // --help and --version answer whatever else is there, up to the end of
  // the options.
  for (const std::string& arg : args) {
    // With "prog -- --help", --help is an operand and is not answered; "--name --help" is still
    // answered as help here, even though --help would have been the value of --name.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return Outcome::kHelp;
    if (arg == "--version") return Outcome::kVersion;
  }
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-", an empty string and every argument after "--" are all operands.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      operands_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // The name is the text before the first "=": "--pixels=17" looks up "--pixels" with the value
    // "17", and without "=" the whole argument is the name.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const Option* option = Find(name);
    if (option == nullptr) {
      error_ = "unknown option " + QuotedArgument(name);
      return Outcome::kRefused;
    }
    // Repeats are matched by name, so "--pixels 1 --pixels=2" is refused even though the two forms
    // differ.
    if (Given(name)) {
      error_ = "option " + QuotedArgument(name) + " given twice";
      return Outcome::kRefused;
    }
    given_.push_back(name);
    if (option->kind == Kind::kFlag) {
      if (equals != std::string::npos) {
        error_ = "option " + QuotedArgument(name) + " takes no value";
        return Outcome::kRefused;
      }
      *option->flag = true;
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument becomes the value even when it starts with "-", so "--name -x" sets the
      // bound text to "-x".
      value = args[++i];
    } else {
      error_ = "option " + QuotedArgument(name) + " needs a value";
      return Outcome::kRefused;
    }
    // Only text options refuse an empty value here; an empty value for a number option goes on to
    // Take like any other value.
    if (value.empty() && option->kind == Kind::kText && !option->empty_allowed) {
      error_ = "option " + QuotedArgument(name) + " needs a value";
      return Outcome::kRefused;
    }
    if (!Take(*option, value)) return Outcome::kRefused;
  }
  // Operand counts are checked only after all options are parsed, so an option error is reported
  // ahead of a count error.
  const int count = static_cast<int>(operands_.size());
  if (count < at_least_) {
    error_ = count == 0 ? "missing arguments" : "too few arguments";
    return Outcome::kRefused;
  }
  // A negative at_most_ means no upper limit; with at_most_ 2 and three operands the message reads
  // "too many arguments: 2 arguments at most, not 3".
  if (at_most_ >= 0 && count > at_most_) {
    error_ =
        "too many arguments: " + (at_most_ == 0 ? std::string("none") : OperandCount(at_most_)) +
        " at most, not " + std::to_string(count);
    return Outcome::kRefused;
  }
  for (const std::string& operand : operands_) {
    if (operand.empty() && !empty_operands_allowed_) {
      error_ = "an empty argument";
      return Outcome::kRefused;
    }
  }
  return Outcome::kRun;
}

std::optional<int> ProgramCommandLine::Parse(int argc, char** argv, std::ostream& out,
                                             std::ostream& err) {
  // std::min(argc, 1) skips the program name when there is one, and gives an empty vector when
  // argc is 0.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  switch (Parse(args)) {
    case Outcome::kRun:
      return std::nullopt;
    case Outcome::kHelp:
      out << HelpText();
      out.flush();
      // If writing to out fails, help and version end with exit status 1 instead of 0.
      return out ? 0 : 1;
    case Outcome::kVersion:
      out << VersionText();
      out.flush();
      return out ? 0 : 1;
    case Outcome::kRefused:
      break;
  }
  return Refuse(error_, err);
}

int ProgramCommandLine::Refuse(const std::string& why, std::ostream& err) const {
  Say(why, err);
  err << usage_ << "Try '" << name_ << " --help' for more information.\n";
  err.flush();
  return kExitUsage;
}

void ProgramCommandLine::Say(const std::string& text, std::ostream& err) const {
  err << name_ << ": " << OneLine(text) << '\n';
}

std::string ProgramCommandLine::VersionText() const { return name_ + " " + KVPLAY_VERSION + "\n"; }

}  // namespace kv
