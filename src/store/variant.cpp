/*
 * Conversions for the values that are not already of the type asked for. Null matches no get_if
 * and falls through to 0, "" or 0.0.
 */
#include "store/variant.h"

#include "store/number_text.h"
#include "store/text.h"

namespace kv {

std::int32_t Variant::OtherAsInt() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  // "12x", or a number outside the 32-bit range, gives 0.
  if (const auto* s = std::get_if<std::string>(&value_)) return ParseInt32(*s).value_or(0);
  if (const auto* r = std::get_if<double>(&value_)) return RoundToInt32(*r).value_or(0);
  return 0;
}

bool Variant::OtherAsBool() const {
  // A real is tested directly, so 0.4 is true even though it rounds to 0 as an integer.
  if (const auto* r = std::get_if<double>(&value_)) return *r != 0.0;
  return AsInt() != 0;
}

std::string Variant::AsString() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  if (const auto* i = std::get_if<std::int32_t>(&value_)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&value_)) return *b ? "True" : "False";
  if (const auto* r = std::get_if<double>(&value_)) return RealToText(*r);
  return std::string();
}

double Variant::AsReal() const {
  if (const auto* r = std::get_if<double>(&value_)) return *r;
  return static_cast<double>(AsInt());
}

}  // namespace kv
