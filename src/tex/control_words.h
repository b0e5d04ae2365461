// The typesetter's table of control words: 100 rows of a name (without the
// backslash), a symbol code, whether it takes an argument and an action.
// A row with a symbol code above 0 is a symbol: formulae add its glyph,
// text drops it. Look-up is linear and exact (case-sensitive, whole name);
// the first match wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

// The letters that make up a control word's name (ASCII only).
inline bool IsTexLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What a control word does (the row's action).
enum class TexAction : std::uint8_t {
  kNone = 0,
  kPrefix = 1,  // not, left, right: the name goes on collecting in formulae
  kImage = 2,
  kLink = 3,
  kNull = 4,
  kSpace = 5,
  kBold = 6,
  kCalligraphic = 7,
  kBoldSansSerif = 8,
  kOverline = 9,
  kBegin = 10,
  kEnd = 11,
  kMbox = 12,
  kRoman = 13,
  kRadical = 14,
  kColourPush = 15,
  kColourPop = 16,
  kNewline = 17,
};

struct TexControlWord {
  std::string_view Name;
  std::uint8_t SymbolCode = 0;
  bool TakesArgument = false;
  TexAction Action = TexAction::kNone;
};

// The 100 rows in table order.
std::span<const TexControlWord> TexControlWords();
// The first row named exactly name; a name that matches none gives the
// empty row (symbol 0, no argument, no action).
const TexControlWord& FindControlWord(std::string_view name);

// The argument of a control word whose name ended at text[start] (0-based):
// the text between a "{" there and the next "}" (no nesting), or after
// blanks the first character that is not a blank; otherwise empty.
struct TexArgument {
  std::string Text;
  bool Found = false;
  // Text mode: where reading goes on (past the "}" or the single
  // character; start itself when nothing was taken, a "{" without "}"
  // included).
  std::size_t After = 0;
  // Formulae: the last character of the argument, which is read again
  // (start when nothing was taken).
  std::size_t Last = 0;
};
TexArgument ScanArgument(std::string_view text, std::size_t start);

// The number of ASCII letters in text from position on, or 0 when those
// letters are the name of a row of the table.
int UnknownControlWordLength(std::string_view text, std::size_t position);

}  // namespace kv
