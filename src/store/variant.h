// A value: Null (no table, record or column), an integer, a Boolean, a
// string or a real. The readers give the first four for stored columns and
// column defaults use them; reals are values of the running project (a
// variable of the real type holds one).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace kv {

class Variant {
 public:
  Variant() = default;  // Null
  Variant(std::int32_t value) : value_(value) {}
  Variant(bool value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(double value) : value_(value) {}

  static Variant Null() { return Variant(); }

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsInt() const { return std::holds_alternative<std::int32_t>(value_); }
  bool IsBool() const { return std::holds_alternative<bool>(value_); }
  bool IsString() const { return std::holds_alternative<std::string>(value_); }
  bool IsReal() const { return std::holds_alternative<double>(value_); }

  // Conversions for callers that want one type: Null gives 0, false, "" or
  // 0.0; a Boolean gives 0 or 1 ("False"/"True" as text); a string gives its
  // decimal value when the whole text is a decimal integer, else 0 (and
  // true when that value is nonzero); an integer gives its decimal text; a
  // real gives the nearest integer (a half to the even one; 0 when it does
  // not fit), true when not 0, and its text in general format.
  std::int32_t AsInt() const {
    if (const auto* i = std::get_if<std::int32_t>(&value_)) return *i;
    return OtherAsInt();
  }
  bool AsBool() const {
    if (const auto* b = std::get_if<bool>(&value_)) return *b;
    return OtherAsBool();
  }
  std::string AsString() const;
  double AsReal() const;
  // The text of a string value, without a copy; null for any other value.
  const std::string* StringIf() const { return std::get_if<std::string>(&value_); }

  bool operator==(const Variant& other) const = default;

 private:
  // AsInt and AsBool of the values that are not already of their type
  // (out of line: the common case above is read for every stored field).
  std::int32_t OtherAsInt() const;
  bool OtherAsBool() const;

  std::variant<std::monostate, std::int32_t, bool, std::string, double> value_;
};

}  // namespace kv
