#include "platform/os/user_locale.h"

#include <langinfo.h>
#include <locale.h>

namespace kv::os {

char UserDecimalSeparator() {
  // A locale object of its own, so that nothing the process or its other
  // threads use changes, not even for a moment.
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return '.';
  char separator = '.';
  const char* point = nl_langinfo_l(RADIXCHAR, user);
  if (point != nullptr && point[0] != '\0' && point[1] == '\0') separator = point[0];
  freelocale(user);
  return separator;
}

}  // namespace kv::os
