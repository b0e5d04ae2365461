#include "host/terminal_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kv {
namespace {

// The line stays within the terminal, its last column free: the text gives
// way in its middle, the tail only when it cannot fit by itself; a
// character of UTF-8 is one column and is never split. Without a width the
// text is shown whole.
TEST(TerminalLine, ALineTooWideForTheTerminalIsShortenedInTheMiddleOfItsText) {
  const struct {
    const char* text;
    const char* tail;
    int columns;
    const char* shown;
  } cases[] = {
      {"kvplay: http://h/a/long/address.kvq", ": 1 out of 9 bytes", 0,
       "kvplay: http://h/a/long/address.kvq: 1 out of 9 bytes"},
      {"abcdefghij", ": 12", 15, "abcdefghij: 12"},  // 14 columns: fits
      {"abcdefghij", ": 12", 14, "abc...hij: 12"},   // 13 columns
      {"abcdefghij", ": 12", 10, "a...j: 12"},       // the least the text keeps
      {"abcdefghij", ": 12345", 10, "abcdefghi"},    // the tail cannot fit: cut at the end
      {"abcdefghij", "", 1, ""},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "!", 7, "\xC3\xA9...\xC3\xA9!"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", "", 4, "\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.columns));
    EXPECT_EQ(TerminalLine::Fitted(c.text, c.tail, c.columns), c.shown);
  }
}

// The width is asked for at each update, so a terminal made narrower or
// wider is followed; each update goes over the one before.
TEST(TerminalLine, EachUpdateTakesTheTerminalsWidthAsItIsThen) {
  std::ostringstream out;
  int columns = 10;
  {
    TerminalLine line(out, [&] { return columns; });
    line.Show("abcdefghijkl", "!");
    columns = 0;
    line.Show("abcdefghijkl", "!");
  }
  EXPECT_EQ(out.str(), "\rabc...kl!\x1b[K\rabcdefghijkl!\x1b[K\n");
}

}  // namespace
}  // namespace kv
