// The seed corpus of the typesetter's fuzz target: a width byte, a font
// selection byte, then TeX text written here; and its dictionary, every
// control word of the typesetter's table and every formula construct. This
// test checks that the committed seeds and dictionary are these; with
// KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fuzz_seeds.h"
#include "tex/control_words.h"

namespace kv {
namespace {

// Seed(40, 0, "ab") gives {40, 0, 'a', 'b'}.
std::vector<std::uint8_t> Seed(std::uint8_t width, std::uint8_t selection,
                               const std::string& text) {
  std::vector<std::uint8_t> bytes{width, selection};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// Each entry pairs a seed file name with its bytes; the last test hands these to
// ExpectCommittedSeeds under the name "tex_parser".
test::FuzzSeeds TexSeeds() {
  return {
      {"words.tex", Seed(40, 0, "office -- and --- ``quoted'' x\\\"oy end.\r\rnext\r")},
      {"groups.tex", Seed(25, 0, "{\\bf a} {b} }} \\cal C \\bssf D $x$ italic \\[y\\]z")},
      {"words_system.tex", Seed(60, 1, "\\mbox{abc} \\alpha \\foo \\newline \\newline q")},
      {"images.tex",
       Seed(30, 0, "\\link go \\image{pic} \\image{ std } \\image{none} \\link x \\newline y")},
      {"colours.tex", Seed(50, 0, "\\\x07{5}red \\\x08 \\\x07 9 \\\x08\\\x08 \\\x07{")},
      {"unclosed.tex", Seed(10, 0, "a \\[ b \\\\ c $ d")},
      {"scripts.tex",
       Seed(60, 0, "$x^2_i x^{a+b}_{j^k} \\null^2 f' x^2^3 y^{\\alpha} z_\\ x^{2$ $-a (-b) a,-b$")},
      {"symbols.tex", Seed(70, 0,
                           "$\\alpha\\leq\\beta \\not=\\not\\in \\sum_{i=1}^n \\sqrt{a^2+b^2} "
                           "\\{\\} \\bf a{\\rm b}\\cal C \\bssf D \\space\\foo.;?$")},
      {"delimiters.tex", Seed(80, 0,
                              "$\\left(x^2\\right) \\left (\\left|y\\right|\\right) \\right) "
                              "\\overline{ab} \\overline{} \\mbox{word} \\mbox x$")},
      {"arrays.tex",
       Seed(90, 0,
            "\\[M=\\left(\\begin{array}[cc]a & b \\\\ c & d\\end{array}\\right)\\] "
            "\\[\\begin{array}a\\\\\\\\b\\end{array}\\] \\[\\begin{array}[]a&b\\end{array}\\] "
            "\\[\\begin{array}[ccc]a&\\begin{array}[cc]x&y\\end{array}&c\\]")},
      {"formula_system.tex",
       Seed(50, 1, "$x^2 \\left(a\\right) \\mbox{m}$ \\[\\begin{array}[cc]p&q\\end{array}\\]")},
  };
}

// The dictionary: one quoted token a line, in libFuzzer's format.
std::string Dictionary() {
  // Escapes quote and backslash with a backslash, and writes bytes outside 32..126 as uppercase
  // \xHH. For example, the token "\r\r" becomes "\x0D\x0D" inside quotes.
  const auto quoted = [](std::string_view token) {
    std::string line = "\"";
    for (const char c : token) {
      // The unsigned copy makes bytes of 128 and above compare as large instead of negative.
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        line += '\\';
        line += c;
      } else if (u < 32 || u > 126) {
        // Holds a backslash, an x, two hex digits and the terminator.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", u);
        line += hex;
      } else {
        line += c;
      }
    }
    return line + "\"\n";
  };
  // libFuzzer skips lines starting with #.
  std::string text = "# The TeX typesetter's control words and formula constructs.\n";
  // Control words come first, in table order, each with its backslash, so any change to the table
  // changes the text and fails the comparison until it is refreshed.
  for (const TexControlWord& row : TexControlWords()) text += quoted("\\" + std::string(row.Name));
  for (const char* token : {"$",
                            "\\[",
                            "\\]",
                            "^",
                            "_",
                            "{",
                            "}",
                            "^{",
                            "_{",
                            "'",
                            "&",
                            "\\\\",
                            "\\begin{array}",
                            "\\end{array}",
                            "[cc]",
                            "[ccc]",
                            "\\left(",
                            "\\right)",
                            "\\mbox{",
                            "\\overline{",
                            "\\sqrt{",
                            "\\image{pic}",
                            "\\image{ std }",
                            "\\\x07{5}",
                            "\\\x08",
                            "\r\r"})
    text += quoted(token);
  return text;
}

TEST(TexFuzzSeeds, TheDictionaryHoldsEveryControlWordAndFormulaConstruct) {
  const std::filesystem::path file =
      std::filesystem::path(KVPLAY_SOURCE_DIR) / "fuzz" / "tex_parser.dict";
  const std::string text = Dictionary();
  // The temporary stream is closed at the end of this statement, so the file is flushed before it
  // is read back. After a refresh the comparison below passes.
  if (std::getenv("KVPLAY_WRITE_FUZZ_SEEDS") != nullptr) std::ofstream(file) << text;
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  // Reads the whole file byte for byte; the extra parentheses keep this from parsing as a function
  // declaration.
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored, text) << "run with KVPLAY_WRITE_FUZZ_SEEDS=1 to refresh";
}

TEST(TexFuzzSeeds, CommittedSeedsAreTheTextsWrittenHere) {
  test::ExpectCommittedSeeds("tex_parser", TexSeeds());
}

}  // namespace
}  // namespace kv
