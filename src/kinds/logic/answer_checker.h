// The answer checker: compares two algebraic answers written as text (what
// a learner typed against the expected answer) and says whether they are
// the same sum in another order, or the same product of bracketed factors
// in another order, a factor perhaps replaced by its negative when the
// signs still agree. It works on the text alone: nothing is evaluated,
// expanded or simplified. The function types 55 (sums) and 56 (products)
// call it.
//
// A term is a piece of a sum from its start up to the next "+" or "-" (its
// own first character may be a sign); the first term of a text gets a "+"
// when it has none. Terms compare as exact texts: case, blanks and every
// other character count. A factor that begins with "(" runs to the first
// ")" after it, one that begins with "[" to the first "]" (brackets do not
// nest), with a "^" and the digits right after the closing bracket as its
// exponent; a factor that begins with anything else runs to the end of the
// text. A closed bracketed factor compares by the sum inside its brackets
// and its exponent; any other factor compares as exact text.
//
// The class has no state; the player shell keeps one instance with the
// other singletons. Positions are 1-based.
#pragma once

#include <string>
#include <string_view>

namespace kv {

class TxMaths {
 public:
  // a and b are the same multiset of signed terms.
  static bool SumsEquivalent(std::string_view a, std::string_view b);
  // a and b are the same multiset of factors, up to negated factors whose
  // sign changes (counting those with an even exponent as none) are even.
  static bool ProductsEquivalent(std::string_view a, std::string_view b);

  // The term that begins at position p (empty beyond the end).
  static std::string SplitTerm(std::string_view s, std::size_t p);
  // The factor that begins at position p (empty beyond the end).
  static std::string SplitFactor(std::string_view s, std::size_t p);
  static bool FactorsEqual(std::string_view e, std::string_view g);
  // The factor with every sign inside it inverted; a factor longer than two
  // characters whose second character is no sign gets a "+" there first, so
  // (a-b) becomes (-a+b).
  static std::string NegateFactor(std::string_view f);
  // Splits (...)^digits into (...) and the digits; a factor without a
  // closing bracket followed by "^" stays whole and the exponent empty.
  static void SplitExponent(std::string& f, std::string& e);
  // The sign after matching factor e negated: kept when e's exponent is
  // even, inverted otherwise (no exponent counts as odd).
  static bool ExponentKeepsSign(std::string_view e, bool sign);
};

}  // namespace kv
