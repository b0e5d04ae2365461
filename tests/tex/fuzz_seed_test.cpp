// The seed corpus of the typesetter's fuzz target: a width byte, a font
// selection byte, then TeX text written here. This test checks that the
// committed seeds are these; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them
// afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fuzz_seeds.h"

namespace kv {
namespace {

std::vector<std::uint8_t> Seed(std::uint8_t width, std::uint8_t selection,
                               const std::string& text) {
  std::vector<std::uint8_t> bytes{width, selection};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

test::FuzzSeeds Seeds() {
  return {
      {"words.tex", Seed(40, 0, "office -- and --- ``quoted'' x\\\"oy end.\r\rnext\r")},
      {"groups.tex", Seed(25, 0, "{\\bf a} {b} }} \\cal C \\bssf D $x$ italic \\[y\\]z")},
      {"words_system.tex", Seed(60, 1, "\\mbox{abc} \\alpha \\foo \\newline \\newline q")},
      {"images.tex",
       Seed(30, 0, "\\link go \\image{pic} \\image{ std } \\image{none} \\link x \\newline y")},
      {"colours.tex", Seed(50, 0, "\\\x07{5}red \\\x08 \\\x07 9 \\\x08\\\x08 \\\x07{")},
      {"unclosed.tex", Seed(10, 0, "a \\[ b \\\\ c $ d")},
  };
}

TEST(TexFuzzSeeds, CommittedSeedsAreTheTextsWrittenHere) {
  test::ExpectCommittedSeeds("tex_parser", Seeds());
}

}  // namespace
}  // namespace kv
