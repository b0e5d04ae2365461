/*
 * Gives page-resident objects their load, ownership and lookup rules, and carries out the
 * authoring edits on them. TxObject turns old-form array-element rows into the current form on
 * load and borrows other objects through its host or as temporaries. TxObjectHelper puts new
 * objects at the top of their page, group or family layer chain, copies them to derived pages
 * recursively, deletes them with their instances and detaches inheritors. Where the current window
 * shows the page, the edits go through its live page container.
 */
#include "core/page_object.h"

#include <string>

#include "core/event.h"
#include "core/layer_chain.h"
#include "core/layered_object.h"
#include "core/live_page.h"
#include "core/member_chain.h"
#include "core/row_query.h"
#include "core/stored_row.h"
#include "store/utils.h"

namespace kv {
namespace {

constexpr char kFamilyTable[] = "data05";

bool CheckPageKind(KindCode code, const char* operation) {
  if (kind::IsPage(code)) return true;
  LogError(std::string("Using TxObject.") + operation + " for non-object");
  return false;
}

TxObjectHelper::ItemTabRemover& TabRemover() {
  // One remover for the whole process, empty until SetItemTabRemover sets it.
  static TxObjectHelper::ItemTabRemover remover;
  return remover;
}

// The current window's form and its live page container, when there are.
struct CurrentView {
  TxDispatchForm* form = nullptr;
  TxActive* active = nullptr;
  bool Shows(std::int32_t page_id) const {
    // False with no form or a page ID of 0 or below, so a page ID of -1 from a failed lookup is
    // never shown.
    return form != nullptr && page_id > 0 && form->PageID() == page_id;
  }
};

CurrentView Current() {
  CurrentView view;
  view.form = TxEvent().CurrentDispatchForm();
  if (view.form != nullptr) view.active = view.form->Active();
  return view;
}

std::string DerivationLoopLine(KindCode code, std::int32_t page_id) {
  return "Page derivation loop adding type " + std::to_string(code) + " to page " +
         std::to_string(page_id);
}

// A negative PageID is the old form of an array-element object.
bool InOldElementForm(std::int32_t page_id) { return page_id < 0; }

}  // namespace

std::int32_t TxObject::GetPageID() const { return GetValue(PageIDField()).AsInt(); }

void TxObject::AttachOwner(TxEntityOwner* owner) {
  // Both are cleared first, so a rejected owner leaves no pointer from an earlier attach.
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
  // Without a host, each call builds a new temporary that the returned handle frees.
  if (host_ != nullptr) return host_->GetItem(code, id);
  return LendTemporary(code, id);
}

void TxObject::LoadRecord(const LxFieldRecord& fields, int parent_index) {
  TxItem::LoadRecord(fields, parent_index);
  const std::int32_t page = GetPageID();
  if (!InOldElementForm(page)) return;
  // The old form of an array-element object: the element in PageID. Keep
  // the element and put the family's page in its place.
  const std::int32_t element = page == INT32_MIN ? 0 : -page;
  SetArrayElementID(element);
  SetValue(PageIDField(), Variant(element > 0 ? FamilyPageOfElement(element) : 0));
  Save();
}

bool TxObject::LoadsAsStored(const StoredRow& row) const {
  return TxItem::LoadsAsStored(row) && !InOldElementForm(row.Value(PageIDField()).AsInt());
}

// Table store only; a packed project is never written.
void TxObject::CreateRecordOnPage(const std::string& name, std::int32_t page_id,
                                  const LxFieldRecord& fields, std::int32_t parent_id) {
  AppendRow(fields, [&](int, const RxFieldRecord& f) {
    if (f.Name == "Name") return Variant(name);
    if (f.Name == "PageID") return Variant(page_id);
    if (f.Name == "ParentID") return Variant(parent_id);
    // With parent 5 an inheritable column is left empty; with parent 0, or for a column that is
    // not inheritable, it takes its default.
    return f.Inheritable && parent_id > 0 ? Variant() : f.Default;
  });
}

std::unique_ptr<TxObject> TxObject::CreateNewScoped(const std::string& name) {
  LogError("Trying to make new object, name " + name + ", with Scope rather than PageID");
  return nullptr;
}

std::int32_t TxObject::FindPageID(KindCode code, std::int32_t id) {
  if (!CheckPageKind(code, "FindPageID")) return -1;
  // -1 for a kind that is not page-resident or for a missing row.
  return ReadStoredInt(TableTagOfKind(code), id, "PageID", -1);
}

void TxObject::FillOnPage(KindCode code, std::int32_t page_id, LxList& result, NameList* names) {
  if (!CheckPageKind(code, "FillOnPage")) return;
  // Only rows with ArrayElementID 0, so array-element objects on the page are not listed.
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

std::int32_t TxObject::FamilyOfElement(std::int32_t element_id) {
  if (element_id <= 0) return 0;
  return ReadStoredInt(kElementTable, element_id, "OwnerID", 0);
}

std::int32_t TxObject::FamilyPageOfElement(std::int32_t element_id) {
  const std::int32_t family = FamilyOfElement(element_id);
  // Two reads: the element's family, then that family's PageID; 0 when either is missing.
  return family > 0 ? ReadStoredInt(kFamilyTable, family, "PageID", 0) : 0;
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

void TxObjectHelper::SetItemTabRemover(ItemTabRemover remover) {
  TabRemover() = std::move(remover);
}

// The authoring side's page and object maintenance: rows are added, linked
// and deleted in the table store, through objects of the current window's
// live page container where the page is shown. A packed project never
// changes, so these do nothing while packed.
std::int32_t TxObjectHelper::AddObject(std::int32_t page_id, std::int32_t parent_id,
                                       std::int32_t array_element_id, bool to_derived_pages,
                                       bool own_values, std::int32_t family_id,
                                       std::int32_t group_id, KindCode code,
                                       const std::string& name) {
  return AddObjectAt(page_id, parent_id, array_element_id, to_derived_pages, own_values, family_id,
                     group_id, code, name, 0);
}

std::int32_t TxObjectHelper::AddObjectAt(std::int32_t page_id, std::int32_t parent_id,
                                         std::int32_t array_element_id, bool to_derived_pages,
                                         bool own_values, std::int32_t family_id,
                                         std::int32_t group_id, KindCode code,
                                         const std::string& name, int depth) {
  if (StoreIsPacked()) return 0;
  // Each derived page level adds 1, so a cycle of pages derived from each other stops here with
  // one error line and no object.
  if (depth > kMaxChainDepth) {
    LogError(DerivationLoopLine(code, page_id));
    return 0;
  }
  const CurrentView view = Current();
  std::unique_ptr<TxObject> made =
      TxObject::CreateNewOfKind(view.active, code, name, parent_id, page_id);
  if (made == nullptr || made->ID() <= 0) return 0;
  const std::int32_t id = made->ID();
  if (array_element_id > 0) made->SetArrayElementID(array_element_id);
  // An array member lives on its family's page: page_id now names that page for the shown test,
  // the layer chain and the derived pages; it is -1 when the family row is missing, which no view
  // shows.
  if (family_id > 0) page_id = TxObject::FindPageID(kKindArrayFamily, family_id);
  // A container whose Building() is true is not handed new objects.
  const bool shown = view.Shows(page_id) && view.active != nullptr && !view.active->Building();
  // Stays usable after made moves into the container, which then owns the object.
  TxObject* object = made.get();
  // The live page container owns what it shows; made keeps the others.
  auto enter = [&] {
    // made is empty after the first hand-over, so a second call does nothing.
    if (shown && made != nullptr) view.active->AddLiveObject(code, id, std::move(made));
  };
  // A text box enters the container before the layer chain is touched; other kinds enter only
  // after their links are set.
  if (code == kKindTextBox) enter();

  if (auto* layered = dynamic_cast<TxLayeredObject*>(object);
      layered != nullptr && kind::IsLayered(code)) {
    KindCode container = 0;
    std::int32_t container_id = page_id;
    // A group is the container only on a shown page and outside a family, and a family always is;
    // otherwise the page head is used, so group 3 on a page that is not shown falls back to the
    // page.
    if (group_id > 0 && family_id == 0 && shown) {
      container = kKindGroup;
      container_id = group_id;
    } else if (family_id > 0) {
      container = kKindArrayFamily;
      container_id = family_id;
    }
    // The container's head names its top object: the new object goes above it.
    RxLayerLinks links;
    if (container == 0) {
      // Container 0 means the page: its first-layer pair is edited, and container_id still holds
      // page_id.
      EditFirstLayer(container_id, [&](RxLayerLinks& head) {
        links.NextLayerType = head.NextLayerType;
        links.NextLayerID = head.NextLayerID;
        head.NextLayerType = code;
        head.NextLayerID = id;
      });
    } else {
      EditMemberLinks(view.active, container, container_id, [&](RxMemberLinks& head) {
        links.NextLayerType = head.NextMemberType;
        links.NextLayerID = head.NextMemberID;
        head.NextMemberType = code;
        head.NextMemberID = id;
        if (head.LastMemberID == 0) {  // the container was empty
          head.LastMemberType = code;
          head.LastMemberID = id;
        }
      });
    }
    // The new top object's Last pair ends the chain as (container kind, 0), which for a page is
    // (0, 0).
    links.LastLayerType = container;
    links.LastLayerID = 0;
    layered->SetLayers(links);
    enter();
    // For example, page head (5, 40) and new object 50 of kind 7 give the new object Next (5, 40)
    // and Last (0, 0), the head (7, 50), and object 40 Last (7, 50).
    if (links.NextLayerID > 0)
      EditLayerLinks(view.active, links.NextLayerType, links.NextLayerID, [&](RxLayerLinks& below) {
        below.LastLayerType = code;
        below.LastLayerID = id;
      });
  }
  // The parent link is cut only when the page is shown.
  if (own_values && shown) object->SetParentID(0);
  if (shown && kind::IsLayered(code))
    if (auto* layered = dynamic_cast<TxLayeredObject*>(object)) layered->SetGroupID(group_id);
  object->Save();
  made.reset();  // an object the page does not show goes

  // The new ID becomes the ParentID of each derived instance, one level deeper.
  if (to_derived_pages) AddToDerivedPages(page_id, id, own_values, group_id, code, name, depth + 1);
  return id;
}

// Every page derived from page_id receives an instance of id, and so,
// recursively, do the pages derived from those. Where the object's joining
// its group made the instance already (the group has a copy on that page),
// that instance stands and the walk goes on below it.
void TxObjectHelper::AddToDerivedPages(std::int32_t page_id, std::int32_t id, bool own_values,
                                       std::int32_t group_id, KindCode code,
                                       const std::string& name, int depth) {
  TxDb* db = Db();
  if (db == nullptr) return;
  const std::string tag = TxEntity::TableTagOfKind(code);
  LxList derived;
  TxItem::FillByParent(kKindPage, page_id, derived, nullptr);
  for (const std::unique_ptr<RxRecord>& page : derived) {
    // An instance of id already on this page, found by its ParentID; 0 or below when there is
    // none.
    const std::int32_t made = db->FindIDWhere2(tag, "PageID", page->ID, "ParentID", id).AsInt();
    if (made <= 0) {
      // A new instance, in no family and no array element; AddObjectAt checks the depth and, with
      // to_derived_pages set, goes on to the pages derived from this one.
      AddObjectAt(page->ID, id, 0, true, own_values, 0, group_id, code, name, depth);
    } else if (depth > kMaxChainDepth) {
      LogError(DerivationLoopLine(code, page->ID));
    } else {
      AddToDerivedPages(page->ID, made, own_values, group_id, code, name, depth + 1);
    }
  }
}

void TxObjectHelper::DeleteObject(std::int32_t id, std::int32_t family_id, KindCode code) {
  DeleteObjectAt(id, family_id, code, 0);
}

void TxObjectHelper::DeleteObjectAt(std::int32_t id, std::int32_t family_id, KindCode code,
                                    int depth) {
  if (StoreIsPacked()) return;
  if (depth > kMaxChainDepth) {
    LogError("Prototype loop deleting type " + std::to_string(code) +
             ", ID = " + std::to_string(id));
    return;
  }
  // Only objects outside a family take their instances with them: rows whose ParentID is id are
  // deleted from last to first, skipping the object's own row, each with its own instances one
  // level deeper.
  if (family_id == 0) {
    // The instances on derived pages go with their prototype.
    LxList instances;
    TxItem::FillByParent(code, id, instances, nullptr);
    for (int i = instances.Count() - 1; i >= 0; --i)
      if (instances.Get(i).ID != id) DeleteObjectAt(instances.Get(i).ID, 0, code, depth + 1);
  }
  const CurrentView view = Current();
  BorrowedItem item = BorrowStoredRow(view.active, code, id);
  auto* object = dynamic_cast<TxObject*>(item.get());
  if (object == nullptr) return;
  const std::int32_t page_id = object->GetPageID();
  // Only a live object on the shown page is taken out of the container; a temporary was never in
  // it.
  const bool shown = view.Shows(page_id) && view.active != nullptr && !item.IsTemporary();

  // Close the gap: the objects below and above (or the container's head)
  // are linked to each other.
  if (auto* layered = dynamic_cast<TxLayeredObject*>(object))
    UnlinkFromChain(view.active, *layered, family_id);
  if (view.form != nullptr) view.form->ForgetHotObject(*object);
  // Taken before Delete for the container's removal; an object that is not visible gives an empty
  // rectangle.
  const gfx::Rect rect = [&] {
    auto* visible = dynamic_cast<TxVisibleObject*>(object);
    return visible != nullptr ? visible->GetRect() : gfx::Rect{};
  }();
  object->Delete();
  if (TabRemover()) TabRemover()(code, id);
  item = BorrowedItem();  // a temporary goes here
  if (shown) view.active->RemoveLiveObject(code, id, rect);
}

void TxObjectHelper::DeletePageObjects(std::int32_t page_id) {
  if (StoreIsPacked()) return;
  const CurrentView view = Current();
  for (int c = 1; c <= 28; ++c) {
    const auto code = static_cast<KindCode>(c);
    if (!kind::IsPage(code)) continue;
    LxList objects;
    TxObject::FillOnPage(code, page_id, objects, nullptr);
    // Each object's inheritors on the page are detached before it is deleted.
    for (const std::unique_ptr<RxRecord>& row : objects) {
      DetachInheritors(code, page_id, row->ID);
      if (std::unique_ptr<TxEntity> object = TxEntity::CreateByKind(view.active, code, row->ID))
        object->Delete();
    }
  }
}

void TxObjectHelper::DetachInheritors(KindCode code, std::int32_t page_id, std::int32_t id) {
  if (StoreIsPacked() || code == kKindTabItem) return;
  const CurrentView view = Current();
  LxList inheritors;
  // Rows on the same page that name id as their parent; the row with ID id itself is skipped.
  TxEntity::FillWhere2(code, "PageID", page_id, "ParentID", id, inheritors, nullptr);
  for (const std::unique_ptr<RxRecord>& row : inheritors) {
    if (row->ID == id) continue;
    BorrowedItem item = BorrowStoredRow(view.active, code, row->ID);
    if (auto* inheritor = dynamic_cast<TxItem*>(item.get())) {
      // Each inheritor is cut loose and saved at once, whether borrowed live or as a temporary.
      inheritor->SetParentID(0);
      inheritor->Save();
    }
  }
}

}  // namespace kv
