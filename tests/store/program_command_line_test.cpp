// The command line every tool shares: options bound to the tool's
// variables, operands, --help and --version, and the refusals that say why.
#include "store/program_command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

using Args = std::vector<std::string>;

// number starts at 7, outside 4 to 60, so reading 60 shows the parser wrote it.
struct Bound {
  bool flag = false;
  std::string text;
  std::int32_t number = 7;
};

// Each call builds a fresh command bound to b, with a number limited to 4 to 60 and exactly two
// operands.
ProgramCommandLine Sample(Bound& b) {
  ProgramCommandLine command("kvsample", "usage: kvsample [--flag] [--text T] [--number N] IN OUT",
                             "Does nothing.\n", "Exit status: 0.\n");
  command.Flag("--flag", b.flag, "a flag")
      .Text("--text", "T", b.text, "a text")
      .Number("--number", "N", 4, 60, b.number, "a number,\non two lines");
  command.Operands(2, 2);
  return command;
}

TEST(ProgramCommandLine, AcceptedArgumentsFillTheToolsVariables) {
  Bound b;
  ProgramCommandLine command = Sample(b);
  // Options and operands may interleave, and a value may follow "=" or come as the next argument.
  ASSERT_EQ(command.Parse(Args{"--number=60", "in", "--flag", "--text", "a b", "out"}),
            ProgramCommandLine::Outcome::kRun)
      << command.Error();
  EXPECT_TRUE(b.flag);
  EXPECT_EQ(b.text, "a b");
  EXPECT_EQ(b.number, 60);
  EXPECT_EQ(command.Arguments(), (Args{"in", "out"}));
  EXPECT_TRUE(command.Given("--flag"));
  // Given reports only options seen by this command's own Parse; a freshly built sample knows
  // none.
  EXPECT_FALSE(Sample(b).Given("--flag"));

  // After "--" everything is an operand; a lone "-" is one too.
  Bound after;
  ProgramCommandLine ended = Sample(after);
  ASSERT_EQ(ended.Parse(Args{"-", "--", "--help"}), ProgramCommandLine::Outcome::kRun);
  EXPECT_EQ(ended.Arguments(), (Args{"-", "--help"}));
}

TEST(ProgramCommandLine, HelpAndVersionAnswerWhateverElseIsThere) {
  // Help wins even beside an unknown option or operands, so it is answered before any refusal.
  for (const Args& args : {Args{"--help"}, Args{"--bogus", "-h"}, Args{"in", "--help"}}) {
    Bound b;
    EXPECT_EQ(Sample(b).Parse(args), ProgramCommandLine::Outcome::kHelp) << args[0];
  }
  Bound b;
  // Version also wins over a number outside its range.
  EXPECT_EQ(Sample(b).Parse(Args{"--number", "0", "--version"}),
            ProgramCommandLine::Outcome::kVersion);
  const std::string version = Sample(b).VersionText();
  // The text starts with the program name and a space, has more after it, and ends in a newline.
  EXPECT_EQ(version.rfind("kvsample ", 0), 0u) << version;
  EXPECT_GT(version.size(), std::string("kvsample \n").size());
  EXPECT_EQ(version.back(), '\n');
}

TEST(ProgramCommandLine, RefusedArgumentsSayWhy) {
  const struct {
    Args args;
    const char* why;
  } cases[] = {
      {{}, "missing arguments"},
      {{"in"}, "too few arguments"},
      {{"a", "b", "c"}, "too many arguments: 2 arguments at most, not 3"},
      {{"in", ""}, "an empty argument"},
      {{"--bogus", "in", "out"}, "unknown option '--bogus'"},
      {{"-v", "in", "out"}, "unknown option '-v'"},
      {{"--flag", "--flag", "in", "out"}, "option '--flag' given twice"},
      {{"--flag=yes", "in", "out"}, "option '--flag' takes no value"},
      {{"in", "out", "--text"}, "option '--text' needs a value"},
      {{"--text=", "in", "out"}, "option '--text' needs a value"},
      {{"--number", "0", "in", "out"},
       "option '--number' needs a whole number from 4 to 60, not '0'"},
      {{"--number", "12x", "in", "out"}, "not '12x'"},
  };
  // Error only has to contain the reason, so the last case checks just the end of its message.
  for (const auto& c : cases) {
    Bound b;
    ProgramCommandLine command = Sample(b);
    EXPECT_EQ(command.Parse(c.args), ProgramCommandLine::Outcome::kRefused) << c.why;
    EXPECT_NE(command.Error().find(c.why), std::string::npos) << command.Error();
  }
}

TEST(ProgramCommandLine, TheProgramsAnswersGoToTheirStreamsWithTheirStatus) {
  const auto run = [](std::vector<std::string> args, std::string& out, std::string& err) {
    Bound b;
    ProgramCommandLine command = Sample(b);
    // argv[0] holds the program name as main would get it; the pointers lead into args, which
    // outlives the Parse call.
    std::vector<char*> argv{const_cast<char*>("kvsample")};
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream o;
    std::ostringstream e;
    // This overload writes to the given streams and returns an exit status, or nothing when the
    // tool should run.
    const std::optional<int> status =
        command.Parse(static_cast<int>(argv.size()), argv.data(), o, e);
    out = o.str();
    err = e.str();
    return status;
  };
  std::string out, err;
  EXPECT_EQ(run({"--help"}, out, err), 0);
  EXPECT_EQ(out,
            "usage: kvsample [--flag] [--text T] [--number N] IN OUT\n"
            "\n"
            "Does nothing.\n"
            "\n"
            "Options:\n"
            "  --flag      a flag\n"
            "  --text T    a text\n"
            "  --number N  a number,\n"
            "              on two lines\n"
            "  -h, --help  print this help and exit\n"
            "  --version   print the version and exit\n"
            "\n"
            "Exit status: 0.\n");
  EXPECT_EQ(err, "");
  // A refusal prints the reason, the usage line and a pointer to --help on the error stream and
  // returns kExitUsage.
  EXPECT_EQ(run({"--number", "99", "a", "b"}, out, err), kExitUsage);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "kvsample: option '--number' needs a whole number from 4 to 60, not '99'\n"
            "usage: kvsample [--flag] [--text T] [--number N] IN OUT\n"
            "Try 'kvsample --help' for more information.\n");
  // Accepted arguments print nothing and leave the status empty.
  EXPECT_EQ(run({"a", "b"}, out, err), std::nullopt);
  EXPECT_EQ(out + err, "");
}

}  // namespace
}  // namespace kv
