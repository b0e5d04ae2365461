/*
 * Checks ParseCommandLine with tables of arguments. Accepted lists must fill a CommandLine equal,
 * field by field through ==, to the expected one. Refused lists must give ok false and an error
 * containing a given phrase. Help is found anywhere before "--". The last test passes parsed
 * options through ConfigureControl into a TKvlDnld and reads its properties back.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/control.h"

namespace kv {
namespace {

using Args = std::vector<std::string>;

// "--name value" and "--name=value" are both accepted, and the value after "=" may itself hold
// "=". An empty "--starting-page=" gives the same result as leaving it out. Both ends of the
// 32-bit range are accepted. After "--", the next word is the file even if it starts with dashes.
// A lone "-" is also a file.
TEST(CommandLine, AcceptedArgumentsFillTheirFields) {
  const struct {
    Args args;
    CommandLine want;
  } cases[] = {
      {{"p.kvq"}, {.file = "p.kvq"}},
      {{"--href", "http://h/d/page.html", "p.kvq"},
       {.file = "p.kvq", .href = "http://h/d/page.html"}},
      {{"--href=http://h/a=b", "p.kvq"}, {.file = "p.kvq", .href = "http://h/a=b"}},
      {{"p.kvq", "--starting-page", "Intro page"},
       {.file = "p.kvq", .starting_page = "Intro page"}},
      {{"--starting-page=", "p.kvq"}, {.file = "p.kvq"}},
      {{"--starting-value", "-2147483648", "--kvq-version=2147483647", "p.kvq"},
       {.file = "p.kvq", .starting_value = INT32_MIN, .kvq_version = INT32_MAX}},
      {{"--headless", "--script", "s.txt", "--snapshots=out", "--trace", "p.kvq"},
       {.file = "p.kvq", .headless = true, .script = "s.txt", .snapshots = "out", .trace = true}},
      {{"--headless", "--", "--odd-name.kvq"}, {.file = "--odd-name.kvq", .headless = true}},
      {{"-"}, {.file = "-"}},
  };
  for (const auto& c : cases) {
    const CommandLineParse parse = ParseCommandLine(c.args);
    // ASSERT ends the whole test at the first refused case, printing its first argument and the
    // error.
    ASSERT_TRUE(parse.ok) << c.args[0] << ": " << parse.error;
    EXPECT_TRUE(parse.options == c.want) << c.args[0];
  }
}

// Errors are matched by a part, so the words around it may change. 2147483648 is one past
// INT32_MAX, and a leading "+" or a fraction is refused. --script, --trace and --snapshots each
// need --headless. An option given twice is refused, even when once spaced and once with "=".
TEST(CommandLine, RefusedArgumentsSayWhy) {
  const struct {
    Args args;
    const char* error_part;
  } cases[] = {
      {{}, "no project FILE"},
      {{"a.kvq", "b.kvq"}, "only one project FILE"},
      {{""}, "FILE name is empty"},
      {{"--bogus", "p.kvq"}, "unknown option '--bogus'"},
      {{"-x", "p.kvq"}, "unknown option '-x'"},
      {{"p.kvq", "--href"}, "'--href' needs a value"},
      {{"--starting-value", "12x", "p.kvq"}, "not '12x'"},
      {{"--starting-value", "", "p.kvq"}, "'--starting-value' needs a whole number"},
      {{"--kvq-version", "2147483648", "p.kvq"}, "not '2147483648'"},
      {{"--kvq-version", "+3", "p.kvq"}, "not '+3'"},
      {{"--starting-value", "1.5", "p.kvq"}, "not '1.5'"},
      {{"--trace=yes", "--headless", "p.kvq"}, "'--trace' takes no value"},
      {{"--headless", "--headless", "p.kvq"}, "'--headless' given twice"},
      {{"--href", "a", "--href=b", "p.kvq"}, "'--href' given twice"},
      {{"--script", "s.txt", "p.kvq"}, "'--script' needs --headless"},
      {{"--trace", "p.kvq"}, "'--trace' needs --headless"},
      {{"--snapshots", "d", "p.kvq"}, "'--snapshots' needs --headless"},
      {{"--headless", "--script=", "p.kvq"}, "'--script' needs a value"},
  };
  for (const auto& c : cases) {
    const CommandLineParse parse = ParseCommandLine(c.args);
    EXPECT_FALSE(parse.ok) << c.error_part;
    EXPECT_NE(parse.error.find(c.error_part), std::string::npos)
        << "got: " << parse.error << " want: " << c.error_part;
  }
}

// Help is answered even beside an unknown option or two files. After "--", "--help" is only a file
// name.
TEST(CommandLine, HelpWinsOverEverythingBeforeTheEndOfOptions) {
  for (const Args& args : {Args{"--help"}, Args{"--bogus", "-h"}, Args{"a", "b", "--help"}}) {
    const CommandLineParse parse = ParseCommandLine(args);
    EXPECT_TRUE(parse.ok);
    EXPECT_TRUE(parse.options.help);
  }
  const CommandLineParse after_end = ParseCommandLine({"--", "--help"});
  ASSERT_TRUE(after_end.ok);
  EXPECT_FALSE(after_end.options.help);
  EXPECT_EQ(after_end.options.file, "--help");
}

TEST(CommandLine, OptionsBecomeTheControlsProperties) {
  const CommandLineParse parse =
      ParseCommandLine({"--href", "http://h/my%20dir/page.html", "--starting-page", "Quiz",
                        "--starting-value", "7", "--kvq-version", "3", "p.kvq"});
  ASSERT_TRUE(parse.ok);
  TKvlDnld control;
  ConfigureControl(parse.options, control);
  // The href stays percent-encoded, while its label shows %20 decoded to a space. Configuring
  // alone does not start the control.
  EXPECT_EQ(control.GetKvqFileName(), "p.kvq");
  EXPECT_EQ(control.GetLocationHref(), "http://h/my%20dir/page.html");
  EXPECT_EQ(control.HrefLabelText(), "http://h/my dir/page.html");
  EXPECT_EQ(control.GetStartingPage(), "Quiz");
  EXPECT_EQ(control.GetStartingValue(), 7);
  EXPECT_EQ(control.GetKvqVersion(), 3);
  EXPECT_FALSE(control.GetStarted());
}

}  // namespace
}  // namespace kv
