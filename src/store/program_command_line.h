// The command line of a program (kvplay and every tool): the options it
// declares, bound to its own variables, and its operands. Every program
// answers the same way:
//   --help      its usage and what it does, on standard output; exit 0
//   --version   "<program> <version>" on standard output; exit 0
// and refuses an unknown option, an option given twice, a missing or
// malformed value and a wrong number of operands with the reason and its
// usage on standard error; exit 2. Options take their value as the next
// argument or after "=" ("--pixels=17"); "--" ends the options.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// The exit status of a refused command line.
inline constexpr int kExitUsage = 2;

class ProgramCommandLine {
 public:
  // The --help text is the usage (the synopsis lines, "usage: kvpack
  // [--verbose] FOLDER OUT.kvq"), what the tool does, its options with
  // their help (and --help and --version) and its exit statuses.
  ProgramCommandLine(std::string name, std::string usage, std::string description,
                     std::string exit_statuses);

  // Each option with the help --help shows for it ("\n" starts another
  // line of it); value names what it takes ("N", "DIR").
  ProgramCommandLine& Flag(std::string option, bool& value, std::string help);
  // A text; an empty one is refused unless empty_allowed.
  ProgramCommandLine& Text(std::string option, std::string value_name, std::string& value,
                           std::string help, bool empty_allowed = false);
  // A whole number from low to high.
  ProgramCommandLine& Number(std::string option, std::string value_name, std::int32_t low,
                             std::int32_t high, std::int32_t& value, std::string help);
  // How many operands the program takes (at most: -1 for no limit); an
  // empty one is refused unless empty_allowed (the program then says why).
  ProgramCommandLine& Operands(int at_least, int at_most, bool empty_allowed = false);

  // Parses the arguments after the program name into the bound variables.
  // Answers nothing when the tool goes on, or the exit status it ends with
  // at once (after --help, --version or a refusal, said on out or err).
  std::optional<int> Parse(int argc, char** argv, std::ostream& out, std::ostream& err);
  // The same for an argument vector; the reason of a refusal is in Error().
  enum class Outcome { kRun, kHelp, kVersion, kRefused };
  Outcome Parse(const std::vector<std::string>& args);

  const std::vector<std::string>& Arguments() const { return operands_; }
  const std::string& Error() const { return error_; }
  bool Given(const std::string& option) const;
  // The options given, in the order they came.
  const std::vector<std::string>& GivenOptions() const { return given_; }

  // Refuses the command line for a reason found after parsing: the reason
  // and the usage on err. Answers kExitUsage.
  int Refuse(const std::string& why, std::ostream& err) const;
  // "<program>: <text>" on err, one line (line breaks become blanks).
  void Say(const std::string& text, std::ostream& err) const;

  std::string HelpText() const;
  std::string VersionText() const;
  const std::string& Name() const { return name_; }

 private:
  enum class Kind { kFlag, kText, kNumber };
  struct Option {
    std::string name;
    Kind kind;
    std::string value_name;
    std::string help;
    bool* flag = nullptr;
    std::string* text = nullptr;
    std::int32_t* number = nullptr;
    std::int32_t low = 0;
    std::int32_t high = 0;
    bool empty_allowed = false;
  };
  const Option* Find(const std::string& name) const;
  bool Take(const Option& option, const std::string& value);

  std::string name_;
  std::string usage_;
  std::string description_;
  std::string exit_statuses_;
  std::vector<Option> options_;
  int at_least_ = 0;
  int at_most_ = -1;
  bool empty_operands_allowed_ = false;
  std::vector<std::string> operands_;
  std::vector<std::string> given_;
  std::string error_;
};

}  // namespace kv
