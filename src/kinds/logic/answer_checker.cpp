/*
 * Compares algebraic expressions held as text. Two sums match when they hold the same terms in any
 * order, and two products when they hold the same factors up to sign. Bracketed factors are
 * compared by the sums inside them, and a sign change is cancelled by an even exponent. Split
 * positions p are 1-based.
 */
#include "kinds/logic/answer_checker.h"

#include <string>
#include <vector>

namespace kv {
namespace {

bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char ClosingOf(char opening) {
  if (opening == '(') return ')';
  if (opening == '[') return ']';
  return '\0';
}

// The pieces of a text, in order: each starts where the one before ended;
// the walk stops at the end or at an empty piece.
std::vector<std::string> Pieces(std::string_view s,
                                std::string (*split)(std::string_view, std::size_t)) {
  std::vector<std::string> pieces;
  for (std::size_t p = 1; p <= s.size();) {
    std::string piece = split(s, p);
    if (piece.empty()) break;
    p += piece.size();
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The terms of a sum; the first one signed.
std::vector<std::string> Terms(std::string_view s) {
  std::vector<std::string> terms = Pieces(s, &TxMaths::SplitTerm);
  // "a-b+c" gives "a", "-b" and "+c", since SplitTerm scans from the character after the start.
  // The unsigned first term becomes "+a".
  if (!terms.empty() && !IsSign(terms.front()[0])) terms.front().insert(0, 1, '+');
  return terms;
}

std::vector<std::string> Factors(std::string_view s) { return Pieces(s, &TxMaths::SplitFactor); }

// A factor of the form (...) or [...] once its exponent is split off.
bool IsClosedBracketed(const std::string& f) {
  // The factor must start with ( or [ and end with the matching bracket.
  return f.size() >= 2 && ClosingOf(f.front()) != '\0' && f.back() == ClosingOf(f.front());
}

}  // namespace

std::string TxMaths::SplitTerm(std::string_view s, std::size_t p) {
  // An out-of-range p returns an empty piece, which ends the walk in Pieces.
  if (p < 1 || p > s.size()) return {};
  std::size_t end = p;  // 0-based index of the character after the term
  while (end < s.size() && !IsSign(s[end])) ++end;
  return std::string(s.substr(p - 1, end - (p - 1)));
}

bool TxMaths::SumsEquivalent(std::string_view a, std::string_view b) {
  // Matches the two lists of terms as multisets. "+a-b" equals "-b+a", but "a+a" against "a"
  // leaves one term over and fails.
  std::vector<std::string> left = Terms(a);
  for (const std::string& term : Terms(b)) {
    bool found = false;
    for (auto it = left.begin(); it != left.end(); ++it) {
      if (*it == term) {
        left.erase(it);
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return left.empty();
}

std::string TxMaths::SplitFactor(std::string_view s, std::size_t p) {
  if (p < 1 || p > s.size()) return {};
  const std::size_t start = p - 1;
  const char closing = ClosingOf(s[start]);
  // A factor not starting with a bracket takes the rest of the text: "x(a)" is one factor.
  if (closing == '\0') return std::string(s.substr(start));
  std::size_t end = start + 1;
  while (end < s.size() && s[end] != closing) ++end;
  if (end == s.size()) return std::string(s.substr(start));  // never closed
  ++end;                                                     // past the closing bracket
  // "(a+b)^2(c)" yields "(a+b)^2" and then "(c)"; exponent digits after ^ stay with the bracket.
  if (end < s.size() && s[end] == '^') {
    ++end;
    while (end < s.size() && IsDigit(s[end])) ++end;
  }
  return std::string(s.substr(start, end - start));
}

std::string TxMaths::NegateFactor(std::string_view f) {
  std::string out(f);
  // A '+' is inserted before an unsigned first term, then every sign is swapped: "(b-a)" becomes
  // "(+b-a)" and then "(-b+a)".
  if (out.size() > 2 && !IsSign(out[1])) out.insert(out.begin() + 1, '+');
  for (char& c : out) {
    if (c == '+') {
      c = '-';
    } else if (c == '-') {
      c = '+';
    }
  }
  return out;
}

void TxMaths::SplitExponent(std::string& f, std::string& e) {
  if (f.empty()) return;
  const char closing = ClosingOf(f.front());
  if (closing == '\0') return;
  const std::size_t q = f.find(closing, 1);
  // Splits only when ^ directly follows the first closing bracket: "(a+b)^12" becomes "(a+b)" and
  // "12". Otherwise f and e are left unchanged.
  if (q == std::string::npos || q + 1 >= f.size() || f[q + 1] != '^') return;
  e = f.substr(q + 2);
  f.resize(q + 1);
}

bool TxMaths::FactorsEqual(std::string_view e, std::string_view g) {
  if (e.size() <= 2 || g.size() <= 2) return e == g;
  std::string ef(e), gf(g), ee, ge;
  SplitExponent(ef, ee);
  SplitExponent(gf, ge);
  // Only a closed bracketed factor is compared by the sum inside it.
  if (!IsClosedBracketed(ef) || !IsClosedBracketed(gf)) return e == g;
  const std::string_view inner_e = std::string_view(ef).substr(1, ef.size() - 2);
  const std::string_view inner_g = std::string_view(gf).substr(1, gf.size() - 2);
  return ee == ge && SumsEquivalent(inner_e, inner_g);
}

bool TxMaths::ExponentKeepsSign(std::string_view e, bool sign) {
  std::string factor(e), exponent;
  SplitExponent(factor, exponent);
  std::string digits;
  for (std::size_t i = 0; i < exponent.size(); ++i)
    if (IsDigit(exponent[i]) || (i == 0 && IsSign(exponent[i]))) digits += exponent[i];
  const bool even =
      !digits.empty() && (digits.back() == '0' || digits.back() == '2' || digits.back() == '4' ||
                          digits.back() == '6' || digits.back() == '8');
  // An exponent ending in an even digit keeps the sign. An odd or missing exponent flips it, as
  // for a bare "(a-b)".
  return even ? sign : !sign;
}

bool TxMaths::ProductsEquivalent(std::string_view a, std::string_view b) {
  bool sign = true;
  std::vector<std::string> left = Factors(a);
  for (const std::string& g : Factors(b)) {
    const std::string negated = NegateFactor(g);
    bool found = false;
    for (auto it = left.begin(); it != left.end(); ++it) {
      // A factor matched only through its negation toggles sign via ExponentKeepsSign. "(a-b)(c)"
      // against "(b-a)(c)" ends with sign false and fails, while "(a-b)(c-d)" against "(b-a)(d-c)"
      // flips twice and passes.
      if (FactorsEqual(*it, g)) {
        found = true;
      } else if (FactorsEqual(*it, negated)) {
        sign = ExponentKeepsSign(*it, sign);
        found = true;
      }
      if (found) {
        left.erase(it);
        break;
      }
    }
    if (!found) return false;
  }
  return left.empty() && sign;
}

}  // namespace kv
