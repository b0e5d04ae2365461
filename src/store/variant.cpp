#include "store/variant.h"

#include <charconv>

namespace kv {

namespace {

// The decimal value of a text that is exactly one decimal 32-bit integer, else 0.
std::int32_t ParseWholeInt(const std::string& text) {
  std::int32_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return 0;
  return value;
}

}  // namespace

std::int32_t Variant::AsInt() const {
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i;
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  if (const auto* s = std::get_if<std::string>(&value_)) return ParseWholeInt(*s);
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
