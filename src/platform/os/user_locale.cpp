#include "platform/os/user_locale.h"

#include <clocale>
#include <string>

namespace kv::os {

char UserDecimalSeparator() {
  // Asked of the C library by switching the category to the user's locale
  // and back: only its separator is wanted, nothing else may change.
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const std::lconv* conv = std::localeconv();
    const char* point = conv != nullptr ? conv->decimal_point : nullptr;
    if (point != nullptr && point[0] != '\0' && point[1] == '\0') separator = point[0];
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  return separator;
}

}  // namespace kv::os
