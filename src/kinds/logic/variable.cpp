#include "kinds/logic/variable.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "core/row_query.h"
#include "store/utils.h"

namespace kv {

namespace {

char g_decimal_separator = '.';

}  // namespace

// ---- TxVariable ----

std::unique_ptr<TxEntity> TxVariable::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  std::unique_ptr<TxEntity> entity = CreateEntityByID<TxVariable>(owner, id);
  auto& variable = static_cast<TxVariable&>(*entity);
  variable.AssignValue(variable.GetValue());
  return entity;
}

void TxVariable::SetUpKind() {
  SetKind(kKind, kTable);
  default_text_.clear();
  default_text_id_ = 0;
  dropped_texts_.ClearAll();
  AllocRecords();
}

std::int32_t TxVariable::DefaultColumn() const {
  const auto* helper = dynamic_cast<const TxVariableHelper*>(TxHelper::HelperOfKind(kKind));
  return helper != nullptr ? GetValue(helper->DefaultIndex()).AsInt() : 0;
}

void TxVariable::SetDefaultColumn(std::int32_t value) {
  const auto* helper = dynamic_cast<const TxVariableHelper*>(TxHelper::HelperOfKind(kKind));
  if (helper != nullptr) TxEntity::SetValue(helper->DefaultIndex(), Variant(value));
}

Variant TxVariable::GetValue() {
  const std::int32_t stored = DefaultColumn();
  switch (TypeCode()) {
    case kValueBoolean:
      return Variant(stored == 1);
    case kValueInteger:
    case kValueFraction:
      return Variant(stored);
    case kValueString:
      default_text_id_ = stored;
      LoadStringValue();
      return Variant(default_text_);
    case kValueReal: {
      default_text_id_ = stored;
      LoadStringValue();
      double real = 0.0;
      if (!TxVariableHelper::ReadReal(default_text_, real)) real = 0.0;
      return Variant(TxVariableHelper::RealText(real));
    }
    default:
      return Variant(std::int32_t{0});
  }
}

void TxVariable::SetValue(const Variant& v) {
  switch (TypeCode()) {
    case kValueBoolean:
      SetDefaultColumn(TxEvent::ValueAsBoolean(v) ? 1 : 0);
      break;
    case kValueInteger:
    case kValueFraction:
      SetDefaultColumn(TxEvent::ValueAsInteger(v));
      break;
    case kValueString:
      SetDefaultColumn(default_text_id_);
      default_text_ = TxEvent::ValueAsString(v);
      break;
    case kValueReal: {
      SetDefaultColumn(default_text_id_);
      double real = 0.0;
      if (!TxVariableHelper::ReadReal(TxEvent::ValueAsString(v), real)) real = 0.0;
      default_text_ = TxVariableHelper::RealText(real);
      break;
    }
    default:
      break;  // no type: nothing stored
  }
  AssignValue(v);
}

void TxVariable::AssignValue(const Variant& v) {
  real_ = 0.0;
  switch (TypeCode()) {
    case kValueBoolean:
      value_ = Variant(TxEvent::ValueAsBoolean(v));
      return;
    case kValueInteger:
    case kValueFraction:
      value_ = Variant(TxEvent::ValueAsInteger(v));
      return;
    case kValueString:
      value_ = Variant(TxEvent::ValueAsString(v));
      return;
    case kValueReal:
      if (!TxVariableHelper::ReadReal(TxEvent::ValueAsString(v), real_)) real_ = 0.0;
      value_ = Variant(TxVariableHelper::RealText(real_));
      return;
    default:
      value_ = Variant(std::int32_t{0});
      return;
  }
}

void TxVariable::LoadStringValue() {
  const std::int32_t type = TypeCode();
  if (type != kValueString && type != kValueReal) {
    default_text_.clear();
    return;
  }
  const Variant text = ReadStoredField(kTextTable, default_text_id_, "Value");
  if (text.IsNull()) {
    default_text_.clear();
    // The packed file leaves out empty texts; only the table store reports.
    if (!StoreIsPacked())
      LogError("Missing default value for string/real variable ID=" + std::to_string(ID()));
    return;
  }
  default_text_ = text.AsString();
}

void TxVariable::MarkValueModified(bool inherit) {
  const auto* helper = dynamic_cast<const TxVariableHelper*>(TxHelper::HelperOfKind(kKind));
  if (helper == nullptr) return;
  const int index = helper->DefaultIndex();
  const std::int32_t old_default = GetValue(index).AsInt();
  const bool was_inherited = IsInherited(index);
  SetInherited(index, inherit);
  const std::int32_t type = TypeCode();
  if (type != kValueString && type != kValueReal) return;
  if (inherit && !was_inherited && old_default > 0) {
    dropped_texts_.Add(RxRecord{"", old_default});
  } else if (!inherit && was_inherited) {
    // The next save appends a text row of the variable's own instead of
    // changing the parent's.
    default_text_id_ = 0;
  }
}

// ---- TxVariableHelper ----

TxVariableHelper::TxVariableHelper() : TxStateHelper(TxVariable::kKind, TxVariable::kTable) {
  DefineColumns();
  const Variant zero(std::int32_t{0});
  default_index_ = AddField(MakeFieldDef("Default", kFieldInteger, 0, false, zero, true));
  text_fields_.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  text_fields_.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, false));
  text_fields_.Add(MakeFieldDef("Name", kFieldString, 50, false, Variant("Default string"), false));
  text_fields_.Add(MakeFieldDef("Value", kFieldMemo, 0, false, Variant(std::string()), true));
}

void TxVariableHelper::ListTables(NameList& control, LxList& pairs) {
  for (const auto& [title, tag] :
       {std::pair<const char*, const char*>{"Variables", TxVariable::kTable},
        {"Variables: string values", TxVariable::kTextTable}}) {
    int at = control.Add(title);
    if (at < 0 || at > pairs.Count()) at = pairs.Count();
    pairs.Insert(at, RxRecord{tag, 0});
  }
}

void TxVariableHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "variables");
}

std::int32_t TxVariableHelper::ValueTypeOf(std::int32_t id) {
  return ReadStoredInt(TxVariable::kTable, id, "Type", kValueInteger);
}

bool TxVariableHelper::ReadReal(const std::string& text, double& value) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string plain;
  bool digits = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c == g_decimal_separator) {
      plain += '.';
    } else if (c == '.' || c == ',' || c == '_') {
      return false;  // another separator: not the user's format
    } else {
      if (std::isdigit(static_cast<unsigned char>(c))) digits = true;
      plain += c;
    }
  }
  if (!digits) return false;
  const char* first = plain.data();
  const char* last = first + plain.size();
  if (first != last && *first == '+') ++first;
  double parsed = 0.0;
  const auto [at, error] = std::from_chars(first, last, parsed, std::chars_format::general);
  if (error != std::errc() || at != last) return false;
  value = parsed;
  return true;
}

std::string TxVariableHelper::RealText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text(buffer);
  if (g_decimal_separator != '.')
    for (char& c : text)
      if (c == '.') c = g_decimal_separator;
  return text;
}

char TxVariableHelper::DecimalSeparator() { return g_decimal_separator; }
void TxVariableHelper::SetDecimalSeparator(char separator) { g_decimal_separator = separator; }

std::unique_ptr<VariableKind> RegisterVariableKind() { return std::make_unique<VariableKind>(); }

}  // namespace kv
