#include "store/variant.h"

#include <charconv>

#include "store/text.h"

namespace kv {

std::int32_t Variant::AsInt() const {
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i;
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  if (const auto* s = std::get_if<std::string>(&value_)) return ParseInt32(*s).value_or(0);
  return 0;
}

bool Variant::AsBool() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b;
  return AsInt() != 0;
}

std::string Variant::AsString() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? "True" : "False";
  return std::string();
}

}  // namespace kv
