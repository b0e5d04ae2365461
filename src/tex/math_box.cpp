// Formulae: the math typesetter's entry from the text parser.
#include "tex/typeset.h"

namespace kv {

// The source of one inline or display formula becomes one glued item of
// the items list, built by the math typesetter from the control-word table
// (tex/control_words.h, with ScanArgument's formula positions), the style
// and colour stacks, the overline flags and the fonts of the formula
// styles. That typesetter is not part of the player yet: until it is, a
// formula adds no item and its source is dropped.
void TxTexTypeset::AddMathItem(const std::string& source) { (void)source; }

}  // namespace kv
