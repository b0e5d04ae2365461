#include "core/page_object.h"

#include "core/row_query.h"
#include "store/utils.h"

namespace kv {
namespace {

constexpr char kFamilyTable[] = "data05";
constexpr char kElementTable[] = "data05c";

bool CheckPageKind(KindCode code, const char* operation) {
  if (kind::IsPage(code)) return true;
  LogError(std::string("Using TxObject.") + operation + " for non-object");
  return false;
}

}  // namespace

std::int32_t TxObject::GetPageID() const { return GetValue(PageIDField()).AsInt(); }

void TxObject::AttachOwner(TxEntityOwner* owner) {
  owner_ = nullptr;
  host_ = nullptr;
  if (owner == nullptr) return;
  owner_ = owner->AsLivePageContainer();
  if (owner_ == nullptr) {
    LogError("Invalid owner creating type " + std::to_string(Kind()) +
             ", ID = " + std::to_string(ID()));
    return;
  }
  host_ = owner->AsObjectHost();
}

BorrowedItem TxObject::Borrow(KindCode code, std::int32_t id) const {
  if (host_ != nullptr) return host_->GetItem(code, id);
  return LendTemporary(code, id);
}

void TxObject::LoadRecord(const LxFieldRecord& fields, int parent_index) {
  TxItem::LoadRecord(fields, parent_index);
  const std::int32_t page = GetPageID();
  if (page >= 0) return;
  // The old form of an array-element object: the element in PageID. Keep
  // the element and put the family's page in its place.
  const std::int32_t element = page == INT32_MIN ? 0 : -page;
  SetArrayElementID(element);
  SetValue(PageIDField(), Variant(element > 0 ? FamilyPageOfElement(element) : 0));
  Save();
}

// Table store only; a packed project is never written.
void TxObject::CreateRecordOnPage(const std::string&, std::int32_t, const LxFieldRecord&,
                                  std::int32_t) {}

std::unique_ptr<TxObject> TxObject::CreateNewScoped(const std::string& name) {
  LogError("Trying to make new object, name " + name + ", with Scope rather than PageID");
  return nullptr;
}

std::int32_t TxObject::FindPageID(KindCode code, std::int32_t id) {
  if (!CheckPageKind(code, "FindPageID")) return -1;
  return ReadStoredInt(TableTagOfKind(code), id, "PageID", -1);
}

void TxObject::FillOnPage(KindCode code, std::int32_t page_id, LxList& result, NameList* names) {
  if (!CheckPageKind(code, "FillOnPage")) return;
  FillWhere2(code, "PageID", page_id, "ArrayElementID", 0, result, names);
}

std::unique_ptr<TxObject> TxObject::CreateNewOfKind(TxEntityOwner* owner, KindCode code,
                                                    const std::string& name, std::int32_t parent_id,
                                                    std::int32_t page_id) {
  const KindClass* cls = ClassOfKind(code);
  if (cls == nullptr || cls->create_new == nullptr) return nullptr;
  std::unique_ptr<TxEntity> made = cls->create_new(owner, name, parent_id, page_id);
  if (dynamic_cast<TxObject*>(made.get()) == nullptr) return nullptr;
  return std::unique_ptr<TxObject>(static_cast<TxObject*>(made.release()));
}

std::int32_t TxObject::FamilyPageOfElement(std::int32_t element_id) {
  const Variant family = ReadStoredField(kElementTable, element_id, "OwnerID");
  if (family.IsNull()) return 0;
  return ReadStoredInt(kFamilyTable, family.AsInt(), "PageID", 0);
}

RxFieldRecord TxObjectHelper::PageIDFieldDef() {
  return MakeFieldDef("PageID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false);
}

void TxObjectHelper::AddFields() {
  TxItemHelper::AddFields();
  AddField(PageIDFieldDef());
}

void TxObjectHelper::ListKinds(NameList& control, std::vector<KindCode>& kinds) {
  FillKindList(control, kinds, kind::IsPage);
}

// The authoring side's page and object maintenance needs the table store,
// the live page container and the layered objects; a packed project never
// changes, so these do nothing while packed.
std::int32_t TxObjectHelper::AddObject(std::int32_t, std::int32_t, std::int32_t, bool, bool,
                                       std::int32_t, std::int32_t, KindCode, const std::string&) {
  return 0;
}
void TxObjectHelper::DeleteObject(std::int32_t, std::int32_t, KindCode) {}
void TxObjectHelper::DeletePageObjects(std::int32_t) {}
void TxObjectHelper::DetachInheritors(KindCode, std::int32_t, std::int32_t) {}

}  // namespace kv
