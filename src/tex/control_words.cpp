/*
 * Holds the typesetter's fixed table of control words, built at compile time from two helpers:
 * symbol rows carry a code and nothing else, action rows carry code 0. Callers list the table,
 * look up a name exactly, measure a run of letters that names no row, and read the argument after
 * a name.
 */
#include "tex/control_words.h"

#include <array>

namespace kv {
namespace {

using A = TexAction;

// Symbol rows carry no action and no argument.
constexpr TexControlWord Symbol(std::string_view name, std::uint8_t code) {
  return TexControlWord{name, code, false, A::kNone};
}
constexpr TexControlWord Word(std::string_view name, bool argument, A action) {
  // Code 0 is what tells action rows from symbols, whose codes in this table are all above 0.
  return TexControlWord{name, 0, argument, action};
}

// Names such as "not=" and "not\in" hold non-letters, so only a caller that appends those
// characters to a prefix name can find them, and UnknownControlWordLength never matches them.
constexpr std::array<TexControlWord, 100> kTable = {{
    // Greek letters: the letters of the symbol fonts that hold them.
    Symbol("alpha", 97),
    Symbol("beta", 98),
    Symbol("gamma", 103),
    Symbol("delta", 100),
    Symbol("epsilon", 101),
    Symbol("zeta", 122),
    Symbol("eta", 104),
    Symbol("theta", 113),
    Symbol("iota", 105),
    Symbol("kappa", 107),
    Symbol("lambda", 108),
    Symbol("mu", 109),
    Symbol("nu", 110),
    Symbol("xi", 120),
    Symbol("omicron", 111),
    Symbol("pi", 112),
    Symbol("rho", 114),
    Symbol("sigma", 115),
    Symbol("tau", 116),
    Symbol("upsilon", 117),
    Symbol("phi", 102),
    Symbol("chi", 99),
    Symbol("psi", 121),
    Symbol("omega", 119),
    Symbol("varepsilon", 101),
    Symbol("Alpha", 65),
    Symbol("Beta", 66),
    Symbol("Gamma", 71),
    Symbol("Delta", 68),
    Symbol("Epsilon", 69),
    Symbol("Zeta", 90),
    Symbol("Eta", 72),
    Symbol("Theta", 81),
    Symbol("Iota", 73),
    Symbol("Kappa", 75),
    Symbol("Lambda", 76),
    Symbol("Mu", 77),
    Symbol("Nu", 78),
    Symbol("Xi", 88),
    Symbol("Omicron", 79),
    Symbol("Pi", 80),
    Symbol("Rho", 82),
    Symbol("Sigma", 83),
    Symbol("Tau", 84),
    Symbol("Upsilon", 85),
    Symbol("Phi", 70),
    Symbol("Chi", 67),
    Symbol("Psi", 89),
    Symbol("Omega", 87),
    // 49 onwards.
    Word("begin", true, A::kBegin),
    Word("end", true, A::kEnd),
    Word("mbox", true, A::kMbox),
    Symbol("colon", 58),
    Symbol("times", 180),
    Symbol("in", 206),
    Symbol("subset", 204),
    Symbol("rightarrow", 174),
    Symbol("leq", 163),
    Symbol("geq", 179),
    Symbol("cap", 199),
    Symbol("cup", 200),
    Symbol("circ", 176),
    Symbol("bullet", 183),
    Symbol("ldots", 188),
    Word("not", false, A::kPrefix),
    Word("left", false, A::kPrefix),
    Word("right", false, A::kPrefix),
    Symbol("not=", 185),
    Symbol("not\\in", 207),
    Symbol("not\\subset", 203),
    Symbol("product", 213),
    Symbol("sum", 229),
    Word("image", true, A::kImage),
    Symbol("langle", 225),
    Symbol("rangle", 241),
    Word("null", false, A::kNull),
    Word("link", false, A::kLink),
    Word("space", false, A::kSpace),
    Word("rm", false, A::kRoman),
    Word("bf", false, A::kBold),
    Word("cal", false, A::kCalligraphic),
    Word("bssf", false, A::kBoldSansSerif),
    Word("overline", false, A::kOverline),
    Word("sqrt", false, A::kRadical),
    Symbol("cong", 64),
    Symbol("oplus", 197),
    Symbol("forall", 34),
    Symbol("exists", 36),
    Symbol("mapsto", 129),
    Symbol("infty", 165),
    Symbol("pm", 177),
    // The delimiter markers of formulae.
    Symbol("left(", 3),
    Symbol("right)", 4),
    Symbol("left|", 5),
    Symbol("right|", 6),
    Symbol("nsubgp", 130),
    Symbol("sdprod", 131),
    Word("newline", false, A::kNewline),
    // The colour words of expanded macros: one control character each.
    Word(std::string_view("\x07", 1), true, A::kColourPush),
    Word(std::string_view("\x08", 1), false, A::kColourPop),
}};

// The row answered for an unknown name; it lives for the whole program, so the returned reference
// stays valid.
constexpr TexControlWord kNoWord{};

}  // namespace

std::span<const TexControlWord> TexControlWords() { return kTable; }

const TexControlWord& FindControlWord(std::string_view name) {
  // Exact, case-sensitive comparison over the rows in order, so "Alpha" and "alpha" are separate
  // rows.
  for (const TexControlWord& row : kTable)
    if (row.Name == name) return row;
  return kNoWord;
}

TexArgument ScanArgument(std::string_view text, std::size_t start) {
  TexArgument arg;
  arg.After = start;
  arg.Last = start;
  // At or past the end nothing is taken: Found stays false, and After and Last stay at start.
  if (start >= text.size()) return arg;
  if (text[start] == '{') {
    const std::size_t close = text.find('}', start + 1);
    if (close == std::string_view::npos) return arg;
    // No nesting: "{a{b}c}" from 0 gives Text "a{b", After 5 and Last 4.
    arg.Text = std::string(text.substr(start + 1, close - start - 1));
    arg.Found = true;
    arg.After = close + 1;
    arg.Last = close;
    return arg;
  }
  // Only a blank opens a one-character argument; a letter or any other character right after the
  // name is not taken.
  if (text[start] != ' ') return arg;
  const std::size_t at = text.find_first_not_of(' ', start);
  // Blanks running to the end take nothing; "  q" from 0 gives Text "q", After 3 and Last 2.
  if (at == std::string_view::npos) return arg;
  arg.Text = std::string(1, text[at]);
  arg.Found = true;
  arg.After = at + 1;
  arg.Last = at;
  return arg;
}

int UnknownControlWordLength(std::string_view text, std::size_t position) {
  std::size_t end = position;
  while (end < text.size() && IsTexLetter(text[end])) ++end;
  // A position at a non-letter or at the end counts no letters and answers 0.
  if (end <= position) return 0;
  const std::string_view word = text.substr(position, end - position);
  for (const TexControlWord& row : kTable)
    if (row.Name == word) return 0;
  return static_cast<int>(end - position);
}

}  // namespace kv
