#include "core/helper.h"

#include <utility>

#include "core/entity.h"

namespace kv {

TxHelper::TxHelper() = default;

TxHelper::TxHelper(KindCode kind, std::string table_tag)
    : table_tag_(std::move(table_tag)), kind_(kind) {}

TxHelper::~TxHelper() = default;

int TxHelper::FieldIndex(const std::string& name) const {
  for (int i = 0; i < fields_.Count(); ++i)
    if (fields_.Get(i).Name == name) return i;
  return -1;
}

int TxHelper::AddField(RxFieldRecord definition) {
  return fields_.Add(std::make_unique<RxFieldRecord>(std::move(definition)));
}

void TxHelper::AddNumberFields(std::initializer_list<std::pair<const char*, FieldType>> columns) {
  const Variant zero(std::int32_t{0});
  for (const auto& [name, type] : columns) AddField(MakeFieldDef(name, type, 0, false, zero, true));
}

RxFieldRecord TxHelper::IDFieldDef() {
  return MakeFieldDef("ID", kFieldAutoInc, 0, true, Variant(std::int32_t{0}), false);
}

RxFieldRecord TxHelper::NameFieldDef() {
  return MakeFieldDef("Name", kFieldString, 50, true, Variant(std::string("Default item")), false);
}

void TxHelper::AddFields() {
  AddField(IDFieldDef());
  AddField(NameFieldDef());
}

// Tables are made, upgraded and compiled from the table store, which a
// packed project never opens.
void TxHelper::EnsureTable() {}
void TxHelper::ListTables(NameList&, LxList&) {}

void TxHelper::AddTableEntry(NameList& control, LxList& pairs, const std::string& title,
                             const std::string& tag) {
  int at = control.Add(title);
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{tag, 0});
}
void TxHelper::Compile(CompileProgress&) {}
std::int32_t TxHelper::CompileTableData(CompileProgress&, const std::string&) { return 0; }

std::unique_ptr<TxEntity> TxHelper::CreateObject(TxEntityOwner* owner, const std::string& name,
                                                 std::int32_t parent_id, std::int32_t page_id) {
  const KindCode k = kind_;
  // Only these kinds are made on a page through their loader.
  const bool creatable = kind::IsPage(k) && k != kKindTabItem;
  if (!creatable) return nullptr;
  const KindClass* cls = KindRegistry::Instance().ClassOf(k);
  if (cls == nullptr || cls->create_new == nullptr) return nullptr;
  if (owner != nullptr && owner->AsLivePageContainer() == nullptr) owner = nullptr;
  return cls->create_new(owner, name, parent_id, page_id);
}

std::unique_ptr<TxEntity> TxHelper::CreateGraphicItem(const std::string&) { return nullptr; }

ActionOutcome TxHelper::RunAction(const RxActionRef&) { return ActionOutcome::kNotHandled; }

TxHelper* TxHelper::HelperOfKind(KindCode code) { return KindRegistry::Instance().HelperOf(code); }

std::string TxHelper::TableTagOfKind(KindCode code) {
  return std::string(kind::HelperTableTag(code));
}

}  // namespace kv
