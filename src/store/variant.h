// The value of one stored column as the readers give it: Null (no table,
// record or column), an integer, a Boolean or a string. Column defaults of
// the column definitions use the same type.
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

  static Variant Null() { return Variant(); }

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsInt() const { return std::holds_alternative<std::int32_t>(value_); }
  bool IsBool() const { return std::holds_alternative<bool>(value_); }
  bool IsString() const { return std::holds_alternative<std::string>(value_); }

  // Conversions for callers that want one type: Null gives 0, false or "";
  // a Boolean gives 0 or 1 ("False"/"True" as text); a string gives its
  // decimal value when the whole text is a decimal integer, else 0 (and
  // true when that value is nonzero); an integer gives its decimal text.
  std::int32_t AsInt() const;
  bool AsBool() const;
  std::string AsString() const;

  bool operator==(const Variant& other) const = default;

 private:
  std::variant<std::monostate, std::int32_t, bool, std::string> value_;
};

}  // namespace kv
