// The user's number format, as the environment's locale gives it.
#pragma once

namespace kv::os {

// The decimal separator of the LC_NUMERIC category of the environment's
// locale (LC_ALL, LC_NUMERIC, LANG); '.' when that locale cannot be had or
// its separator is not a single byte. The program's own locale is left as
// it was.
char UserDecimalSeparator();

}  // namespace kv::os
