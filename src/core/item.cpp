#include "core/item.h"

#include <set>

#include "core/event.h"
#include "core/live_page.h"
#include "core/page_object.h"
#include "core/row_query.h"
#include "store/utils.h"

namespace kv {
namespace {

constexpr char kArrayTable[] = "data05a";

bool CheckItemKind(KindCode code, const char* operation) {
  if (kind::IsItem(code)) return true;
  LogError(std::string("Using TxItem.") + operation + " for non-item");
  return false;
}

}  // namespace

std::int32_t TxItem::GetParentID() const { return GetValue(ParentIDField()).AsInt(); }

std::int32_t TxItem::GetArrayElementID() const { return GetValue(ArrayElementIDField()).AsInt(); }

void TxItem::SetArrayElementID(std::int32_t id) { SetValue(ArrayElementIDField(), Variant(id)); }

void TxItem::SetParentID(std::int32_t parent_id) {
  SetValue(ParentIDField(), Variant(parent_id));
  if (parent_id <= 0) {
    OwnAllValues();
  } else {
    Save();
    Reload();
  }
}

void TxItem::CreateControl(TStandardWindow&) {}

// Table store only (a packed project is never written): the row gets Name
// and ParentID, and its inheritable columns are left empty under a parent so
// that they follow it.
void TxItem::CreateRecordWithParent(const std::string& name, std::int32_t parent_id,
                                    const LxFieldRecord& fields) {
  AppendRow(fields, [&](int, const RxFieldRecord& f) {
    if (f.Name == "Name") return Variant(name);
    if (f.Name == "ParentID") return Variant(parent_id);
    return f.Inheritable && parent_id > 0 ? Variant() : f.Default;
  });
}

// Table store only: an inherited column is written empty under a parent.
void TxItem::SaveRecord(const LxFieldRecord& fields) {
  const bool derived = GetParentID() > 0;
  EditRow(fields, [&](int i, const RxFieldRecord&) {
    return derived && IsInherited(i) ? Variant() : GetValue(i);
  });
}

std::string TxItem::FindName(KindCode code, std::int32_t id) {
  if (!CheckItemKind(code, "FindName")) return std::string();
  if (id < 0) {
    // An array reference: the array's name.
    if (id == INT32_MIN) return std::string();
    const Variant name = ReadStoredField(kArrayTable, -id, "Name");
    return name.IsNull() ? std::string() : name.AsString();
  }
  const std::int32_t element = FindArrayElementID(code, id);
  if (element == -1) return std::string();
  if (element <= 0) return TxEntity::FindName(code, id);
  // Held by an array element: the name of the element's array.
  const std::int32_t array = ReadStoredInt(kElementTable, element, "ArrayID", 0);
  const Variant name = ReadStoredField(kArrayTable, array, "Name");
  return name.IsNull() ? std::string() : name.AsString();
}

std::int32_t TxItem::FindParentID(KindCode code, std::int32_t id) {
  if (!CheckItemKind(code, "FindParentID")) return -1;
  return ReadStoredInt(TableTagOfKind(code), id, "ParentID", -1);
}

std::int32_t TxItem::FindArrayElementID(KindCode code, std::int32_t id) {
  if (!CheckItemKind(code, "FindArrayElementID")) return -1;
  return ReadStoredInt(TableTagOfKind(code), id, "ArrayElementID", -1);
}

void TxItem::FillByParent(KindCode code, std::int32_t parent_id, LxList& result, NameList* names) {
  if (!CheckItemKind(code, "FillByParent")) return;
  FillWhere(code, "ParentID", parent_id, result, names);
}

RxFieldRecord TxItemHelper::ParentIDFieldDef() {
  return MakeFieldDef("ParentID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false);
}

RxFieldRecord TxItemHelper::ArrayElementIDFieldDef() {
  return MakeFieldDef("ArrayElementID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false);
}

void TxItemHelper::AddFields() {
  TxHelper::AddFields();
  AddField(ParentIDFieldDef());
  AddField(ArrayElementIDFieldDef());
}

void TxItemHelper::ListKinds(NameList& control, std::vector<KindCode>& kinds) {
  FillKindList(control, kinds, kind::IsItem);
}

void TxItemHelper::FillKindList(NameList& control, std::vector<KindCode>& kinds,
                                bool (*in_set)(KindCode)) {
  for (int c = 1; c <= 28; ++c) {
    const auto code = static_cast<KindCode>(c);
    if (!in_set(code)) continue;
    int at = control.Add(TxEntity::KindName(code));
    if (at < 0 || at > static_cast<int>(kinds.size())) at = static_cast<int>(kinds.size());
    kinds.insert(kinds.begin() + at, code);
  }
}

std::unique_ptr<TxItem> TxItemHelper::NewItem(TxEntityOwner* owner, const std::string& name,
                                              std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxEntity> made = CreateObject(owner, name, parent_id, page_id);
  if (dynamic_cast<TxItem*>(made.get()) == nullptr) return nullptr;
  return std::unique_ptr<TxItem>(static_cast<TxItem*>(made.release()));
}

std::unique_ptr<TxItem> TxItemHelper::NewItem2(TxEntityOwner* owner, const std::string& name,
                                               std::int32_t parent_id, std::int32_t page_id) {
  return NewItem(owner, name, parent_id, page_id);
}

std::int32_t TxItemHelper::PageOfRow(KindCode code, std::int32_t id) {
  const std::string tag = TxEntity::TableTagOfKind(code);
  if (tag.empty()) return -1;
  // Read the column itself rather than through FindPageID, whose -1 for a
  // missing row would be taken for a reference to element 1.
  const Variant owner = ReadStoredField(tag, id, kind::IsPage(code) ? "PageID" : "OwnerID");
  if (owner.IsNull()) return -1;
  const std::int32_t f = owner.AsInt();
  if (f >= 0) return f;
  if (f == INT32_MIN) return 0;  // names no element
  return TxObject::FamilyPageOfElement(-f);
}

std::int32_t TxItemHelper::ParentPageOf(std::int32_t page_id) {
  const std::int32_t parent = TxItem::FindParentID(kKindPage, page_id);
  if (parent != -1) return parent;
  return ReadStoredInt(kPageTable, page_id, "ParentPageID", 0);
}

std::int32_t TxItemHelper::ResolveOnPage(KindCode code, std::int32_t id,
                                         std::int32_t page_id) const {
  if (id < 0) {
    if (id == INT32_MIN) return 0;
    if (array_finder_) return array_finder_(code, -id);
    return TxEvent().CurrentArrayElement(-id);
  }
  const std::int32_t own_page = PageOfRow(code, id);
  if (own_page == -1) return 0;

  // Climb from the page to the row's own page: chain[0] is the page asked
  // about, chain.back() the row's page.
  std::vector<std::int32_t> chain{page_id};
  std::set<std::int32_t> seen{page_id};
  while (chain.back() != own_page) {
    const std::int32_t parent = ParentPageOf(chain.back());
    if (parent <= 0) return 0;  // the page derives from no page that holds the row
    if (!seen.insert(parent).second || static_cast<int>(chain.size()) >= kMaxChainDepth) {
      LogError("Page derivation loop resolving type " + std::to_string(code) +
               ", ID = " + std::to_string(id) + " on page " + std::to_string(page_id));
      return 0;
    }
    chain.push_back(parent);
  }

  // Descend instance by instance: on each derived page, the row whose
  // ParentID is the instance found on the page above it.
  const std::string tag = TxEntity::TableTagOfKind(code);
  const char* owner_column = kind::IsPage(code) ? "PageID" : "OwnerID";
  TxDb* db = Db();
  std::int32_t instance = id;
  for (auto page = chain.rbegin() + 1; page != chain.rend(); ++page) {
    if (db == nullptr) return 0;
    instance = db->FindIDWhere2(tag, owner_column, *page, "ParentID", instance).AsInt();
    if (instance <= 0) return 0;
  }
  return instance;
}

bool TxItemHelper::IsOwnedByAncestor(std::int32_t item_id, std::int32_t row_id,
                                     const std::string& sub_table, const std::string& list_column,
                                     const std::string& kind_table) const {
  const Variant owner = ReadStoredField(sub_table, row_id, "OwnerID");
  const Variant first_parent = ReadStoredField(kind_table, item_id, "ParentID");
  if (owner.IsNull() || first_parent.IsNull()) return false;
  const std::int32_t o = owner.AsInt();
  std::int32_t current = item_id;
  std::int32_t parent = first_parent.AsInt();
  std::set<std::int32_t> seen{current};
  while (true) {
    if (o == current) return true;
    if (parent == 0) return false;
    if (!ReadStoredField(kind_table, current, list_column).IsNull()) return false;
    if (!seen.insert(parent).second || static_cast<int>(seen.size()) > kMaxChainDepth) {
      LogError("Prototype loop in " + kind_table + " at ID = " + std::to_string(parent));
      return false;
    }
    current = parent;
    parent = ReadStoredInt(kind_table, current, "ParentID", 0);
  }
}

BorrowedItem TxItemHelper::GetItemOnCurrentPage(KindCode code, std::int32_t id) {
  // The dispatcher's look-up is the one that acts on the current window.
  return TxEvent().FindPageObject(code, id);
}

void TxItemHelper::EnsureAllTables() {
  if (StoreIsPacked()) return;
  for (int c = kKindCaption; c <= kKindRepeatedAction; ++c) {
    const auto code = static_cast<KindCode>(c);
    if (!kind::IsItem(code) && code != kKindTexFont) continue;
    if (TxHelper* helper = HelperOfKind(code)) helper->EnsureTable();
  }
}

// Table store only: a packed project never changes its pages' parents. The
// objects of the page whose prototype lies on another page become objects
// of their own (borrowed from the current window's live page container).
void TxItemHelper::DetachPageInheritors(std::int32_t page_id) {
  if (StoreIsPacked()) return;
  TxDispatchForm* form = TxEvent().CurrentDispatchForm();
  TxActive* active = form != nullptr ? form->Active() : nullptr;
  for (int c = kKindCaption; c <= kKindRepeatedAction; ++c) {
    const auto code = static_cast<KindCode>(c);
    if (!kind::IsPage(code)) continue;
    LxList objects;
    TxEntity::FillWhere(code, "PageID", page_id, objects, nullptr);
    for (const std::unique_ptr<RxRecord>& row : objects) {
      BorrowedItem item =
          active != nullptr ? active->GetItem(code, row->ID) : LendTemporary(code, row->ID);
      auto* object = dynamic_cast<TxItem*>(item.get());
      if (object == nullptr) continue;
      const std::int32_t parent = object->GetParentID();
      if (parent == 0 || TxObject::FindPageID(code, parent) == page_id) continue;
      object->SetParentID(0);
      object->Save();
    }
  }
}

}  // namespace kv
