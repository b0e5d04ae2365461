/*
 * Builds and keeps the objects of one shown page, lends them by kind and ID, and repaints window
 * rectangles from them. LoadPage drives the build. It drops the old page's assignments and
 * objects, loads the array families as temporaries, and moves page-scoped functions and variables
 * to the new page. It then builds kinds 1..28 in order, appending to live_ so that each kind fills
 * one run sorted by ID, tracked by first_of_kind_ and last_of_kind_. IndexOf relies on that
 * layout, and AddLiveObject and RemoveLiveObject shift later kinds' ranges to keep it.
 * BuildLayerOrder then walks the stored layer links into paint_order_, which the drawing methods
 * paint over the background set by PrepareBackground.
 */
#include "core/live_page.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/helper.h"
#include "core/layered_object.h"
#include "core/member_chain.h"
#include "core/page.h"
#include "core/page_object.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "core/tex_links.h"
#include "core/visible_object.h"
#include "core/window_input.h"
#include "platform/gfx/canvas.h"
#include "platform/os/native_path.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// The cursor shown while a page is built or its layer order is walked.
constexpr int kHourglassCursor = -11;
// The Scope value of page-scoped states, also the scope handed to the project's Remove calls.
constexpr std::int32_t kPageScope = 0;

// Kinds whose controls are created while their objects are built; the
// layered kinds get theirs in paint order.
bool CreatesControlWhenBuilt(KindCode kind) {
  // Kinds not listed get a control only when the layer walk reaches them or, for a TeX object
  // hosted by a scroll box, after every kind is built.
  switch (kind) {
    case kKindMultimedia:
    case kKindTextBox:
    case kKindInputBox:
    case kKindMove:
    case kKindVideoScreen:
    case kKindListBox:
    case kKindScrollBox:
      return true;
    default:
      return false;
  }
}

// The owner type under which the assignment registry files an object's
// assignments; 0 for kinds that own none.
std::int32_t AssignmentOwnerType(KindCode kind) {
  // A 0 result makes DropOwnedAssignments and BuildKind skip the kind.
  switch (kind) {
    case kKindCaption:
      return 1;
    case kKindArrayFamily:
      return 2;
    case kKindTex:
      return 3;
    default:
      return 0;
  }
}

// Page-scoped states (kind 15 or 17) of a page, not inside an array element.
void ListPageStates(KindCode kind, std::int32_t page_id, LxList& result) {
  TxDb* db = Db();
  const std::string tag(kind::EntityTableTag(kind));
  // With no database or no table tag for the kind, result is left untouched.
  if (db == nullptr || tag.empty()) return;
  // Element states are left out here; EnterPageScope adds them through AddElementsOfKind.
  db->ListWhere3(tag, "Scope", kPageScope, "OwnerID", page_id, "ArrayElementID", 0, result);
}

// The scroll box that hosts a TeX object (its Target column); 0 when the
// window itself does.
std::int32_t TexTarget(const TxEntity& object) {
  const TxHelper* loader = KindRegistry::Instance().HelperOf(kKindTex);
  const int index = loader != nullptr ? loader->FieldIndex("Target") : -1;
  // A missing helper or Target column reads as 0, so the object counts as hosted by the window.
  return index < 0 ? 0 : object.GetValue(index).AsInt();
}

// Lets timers and input run between kinds while a page is built.
void ProcessPendingEvents() {
  // Does nothing when there is no application instance.
  if (ui::Application* app = ui::Application::instance()) app->processPendingEvents();
}

}  // namespace

// Every kind starts with no range, -1 at both ends.
TxActive::TxActive(TxActiveView& view) : view_(view) { ResetKindRanges(); }

TxActive::~TxActive() {
  // The view may be going too: free the objects without calling back into it.
  paint_order_.clear();
  // Unlike Clear, this calls no DestroyControl and no ReleaseScrollTex; paint_order_ is emptied
  // first so no pointer outlives its entry.
  live_.ClearAll();
}

TxResource* TxActive::Resources() const {
  // A resource set through SetResources comes first; otherwise the project's, or null without a
  // project.
  if (resources_ != nullptr) return resources_;
  TxProject* project = Project();
  return project != nullptr ? project->Resources() : nullptr;
}

void TxActive::ResetKindRanges() {
  // -1 marks a kind with no entries; every query tests it before indexing live_.
  std::fill(std::begin(first_of_kind_), std::end(first_of_kind_), -1);
  std::fill(std::begin(last_of_kind_), std::end(last_of_kind_), -1);
}

// ---- Queries ----

int TxActive::IndexOf(int kind, std::int32_t id) const {
  if (!InRange(kind)) return -1;
  int low = first_of_kind_[kind];
  int high = last_of_kind_[kind];
  // Both ends are -1 together when the kind has no entries.
  if (low < 0 || high < 0) return -1;
  // IDs outside the run's first and last ID are refused without a search; this and the binary
  // search rely on the kind's run ascending by ID.
  if (id < live_.Get(low).ID || id > live_.Get(high).ID) return -1;
  while (low <= high) {
    // Written as low plus half the span so the sum cannot overflow. Example: run at 4..7 with IDs
    // 10, 20, 30, 40, seeking 30: mid 5 reads 20, low becomes 6, mid 6 reads 30 and 6 is returned.
    const int mid = low + (high - low) / 2;
    const std::int32_t at = live_.Get(mid).ID;
    if (at == id) return mid;
    if (at < id) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

std::int32_t TxActive::IDAt(int index) const {
  // -1 for any index outside live_, whatever the kind.
  if (index < 0 || index >= live_.Count()) return -1;
  return live_.Get(index).ID;
}

RxLiveItem* TxActive::FindEntry(int kind, std::int32_t id) const {
  const int index = IndexOf(kind, id);
  return index < 0 ? nullptr : &live_.Get(index);
}

TxEntity* TxActive::FindItem(int kind, std::int32_t id) const {
  RxLiveItem* entry = FindEntry(kind, id);
  return entry != nullptr ? entry->Item.get() : nullptr;
}

BorrowedItem TxActive::GetItem(KindCode kind, std::int32_t id) {
  // A live entry is lent without ownership; dropping the loan leaves it in live_.
  if (TxEntity* live = FindItem(kind, id)) return BorrowedItem::Live(live);
  // Not on the shown page (or not built yet): a temporary that the loan owns.
  std::unique_ptr<TxEntity> made = TxEntity::CreateByKind(this, kind, id);
  // An empty loan only when CreateByKind makes nothing for the kind.
  if (made == nullptr) return BorrowedItem();
  return BorrowedItem::Temporary(std::move(made));
}

gfx::Point TxActive::ElementGridOffset(std::int32_t element_id) {
  // A non-positive ID names no element: a zero offset.
  if (element_id <= 0) return {};
  gfx::Point offset;
  const int first = first_of_kind_[kKindArrayFamily];
  // The first >= 0 test stops the loop at once when the kind has no range.
  for (int i = first; first >= 0 && i <= last_of_kind_[kKindArrayFamily]; ++i) {
    auto* family = dynamic_cast<TxElementFamily*>(live_.Get(i).Item.get());
    if (family != nullptr && family->GridOffsetOf(element_id, offset)) return offset;
  }
  // During a build the live families may not exist yet, so the temporaries from LoadArrayFamilies
  // answer; outside a build this pointer is null.
  if (temporary_families_ != nullptr) {
    for (const TemporaryFamily& family : *temporary_families_)
      if (family.elements->GridOffsetOf(element_id, offset)) return offset;
  }
  // A zero offset when no family claims the element.
  return {};
}

// ---- Building ----

bool TxActive::LoadPage(std::int32_t page_id) {
  if (building_) {
    // Events pumped during a build may ask for another page: the form
    // holds such requests until the build returns; one that gets here is
    // refused rather than freeing the objects the build is working on.
    LogError("[Active] Page ID=" + std::to_string(page_id) +
             " requested while page ID=" + std::to_string(page_id_) + " is being built");
    return false;
  }
  // Ends the build however it ends.
  struct BuildScope {
    TxActive& active;
    // Runs on every exit, an exception included, so building_ never stays set and
    // temporary_families_ never points at the destroyed local list.
    ~BuildScope() {
      active.building_ = false;
      active.temporary_families_ = nullptr;
    }
  } scope{*this};
  building_ = true;
  // The bottom is kept by kind and ID: events run between kinds may add or
  // remove entries.
  std::pair<KindCode, std::int32_t> bottom{0, 0};
  {
    // Lasts for this block only; BuildLayerOrder shows its own.
    ui::ScreenCursorOverride hourglass(kHourglassCursor);
    // Must precede Clear: it reads the kinds and IDs of the old page's entries.
    DropOwnedAssignments();
    const std::int32_t old_page = page_id_;
    // Set before Clear so every build step reads the new page; old_page lets EnterPageScope remove
    // the old page's states.
    page_id_ = page_id;
    Clear();
    FamilyList families;
    // Published so ElementGridOffset reaches the temporaries while kinds are built.
    temporary_families_ = &families;
    LoadArrayFamilies(families);
    EnterPageScope(old_page, page_id, families);
    deferred_.clear();
    for (int k = kFirstLiveKind; k <= kLastLiveKind; ++k) {
      BuildKind(static_cast<KindCode>(k), families, bottom);
      // Pumped after each kind; meanwhile LoadPage refuses reentry and AddLiveObject refuses
      // insertions, both through building_.
      ProcessPendingEvents();
    }
    // The temporaries go before the deferred controls are made; from here grid offsets come from
    // live families only.
    temporary_families_ = nullptr;
    families.clear();
    // TeX objects hosted by scroll boxes, now that the scroll boxes exist.
    for (const auto& [kind, id] : deferred_) {
      // Looked up again, since events pumped during the build may have removed the entry.
      if (TxEntity* object = FindItem(kind, id)) CreateControlOf(*object);
    }
    deferred_.clear();
  }
  // A bottom of kind 0 means no unhosted layered object had NextLayerType 0: the paint order stays
  // empty and only the background is prepared.
  BuildLayerOrder(bottom.first != 0 ? FindEntry(bottom.first, bottom.second) : nullptr);
  // Cleared before painting; BuildScope clears it again on exit.
  building_ = false;
  view_.PaintPage();
  return true;
}

void TxActive::DropOwnedAssignments() {
  TxProject* project = Project();
  if (project == nullptr) return;
  for (const std::unique_ptr<RxLiveItem>& entry : live_) {
    const std::int32_t type = AssignmentOwnerType(entry->Kind);
    // Owner types come from AssignmentOwnerType; kinds owning none are skipped.
    if (type != 0) project->RemoveAssignments(type, entry->ID);
  }
}

void TxActive::Clear() {
  // The view drops what refers to the objects before any is freed.
  view_.PageClearing();
  // Emptied first: its pointers lead into the entries about to be deleted.
  paint_order_.clear();
  // Last to first; each object takes its control and its effect timers
  // with it, so no tick can reach a freed object.
  while (!live_.Empty()) {
    // Before a scroll box's entry goes, TeX objects forget the link labels among its children.
    if (live_.Get(live_.Count() - 1).Kind == kKindScrollBox) {
      auto* box = dynamic_cast<TxVisibleObject*>(live_.Get(live_.Count() - 1).Item.get());
      if (box != nullptr && box->Control() != nullptr) ReleaseScrollTex(*box->Control());
    }
    std::unique_ptr<RxLiveItem> entry = live_.Delete(live_.Count() - 1);
    // An object that is not a TxItem is freed without a DestroyControl call.
    if (auto* item = dynamic_cast<TxItem*>(entry->Item.get())) item->DestroyControl();
  }
  // The array tables and kind ranges describe the old page; LoadArrayFamilies and BuildKind refill
  // them.
  array_owners_.ClearAll();
  array_links_.ClearAll();
  ResetKindRanges();
}

void TxActive::ReleaseScrollTex(const ui::Control& scroll_box) {
  // Names first: forgetting a label frees it, which changes the children.
  std::vector<std::string> labels;
  for (const ui::Control* child : scroll_box.children())
    if (child->name().compare(0, 3, "Tic") == 0) labels.push_back(child->name());
  for (const std::string& name : labels) {
    // When the TeX object is not live, the loan holds a temporary, freed at the end of each
    // iteration.
    BorrowedItem tex = GetItem(kKindTex, ControlObjectID(name));
    if (auto* links = dynamic_cast<TxTexLinks*>(tex.get()))
      links->ForgetLinkLabel(ControlSubIndex(name));
  }
}

void TxActive::LoadArrayFamilies(FamilyList& families) {
  LxList rows;
  // Array family rows of the current page, built as temporaries rather than live entries.
  TxObject::FillOnPage(kKindArrayFamily, page_id_, rows, nullptr);
  for (const std::unique_ptr<RxRecord>& r : rows) {
    std::unique_ptr<TxEntity> family = TxEntity::CreateByKind(this, kKindArrayFamily, r->ID);
    auto* elements = dynamic_cast<TxElementFamily*>(family.get());
    // A row whose object is not a TxElementFamily is skipped, and its object freed.
    if (elements == nullptr) continue;
    // ListArrays appends, so the entries from first on are exactly this family's arrays; each gets
    // its FamilyID and its ancestor links.
    const int first = array_owners_.Count();
    elements->ListArrays(array_owners_);
    for (int i = first; i < array_owners_.Count(); ++i) {
      RxArrayOwner& owner = array_owners_.Get(i);
      owner.FamilyID = r->ID;
      AddElementLinks(owner.ArrayID, *elements);
    }
    // Owned by the list until LoadPage clears it after every kind is built.
    families.push_back(TemporaryFamily{std::move(family), elements});
  }
}

void TxActive::AddElementLinks(std::int32_t array_id, TxElementFamily& family) {
  // Each array links to itself first, so FindArrayElementObject matches an array by its own ID as
  // well as by an ancestor's.
  array_links_.Add(RxArrayLink{array_id, array_id});
  std::unordered_set<std::int32_t> seen{array_id};
  for (std::int32_t p = family.ParentArrayOf(array_id); p > 0; p = family.ParentArrayOf(p)) {
    // Stops at a repeated ID or once the chain outgrows kMaxChainDepth, without linking the
    // offending parent. Example: array 5 with parent 3 and grandparent 1 gives links (5,5), (5,3)
    // and (5,1).
    if (!seen.insert(p).second || static_cast<int>(seen.size()) > TxItemHelper::kMaxChainDepth) {
      LogError("[Active] Parent chain of array ID=" + std::to_string(array_id) + " does not end");
      break;
    }
    array_links_.Add(RxArrayLink{array_id, p});
  }
}

void TxActive::AddElementsOfKind(KindCode kind, FamilyList& families,
                                 std::vector<std::int32_t>& ids) {
  std::vector<std::int32_t> items;
  for (const std::unique_ptr<RxArrayOwner>& owner : array_owners_) {
    // Only arrays whose element items are of the asked kind.
    if (owner->ItemKind != kind) continue;
    for (const TemporaryFamily& family : families) {
      // The owner's family is found among the temporaries by ID; the break ends the search at the
      // first match.
      if (family.object->GetID() != owner->FamilyID) continue;
      items.clear();
      family.elements->ListElementItems(owner->ArrayID, items);
      for (const std::int32_t item : items)
        if (item > 0) ids.push_back(item);
      break;
    }
  }
}

void TxActive::EnterPageScope(std::int32_t old_page, std::int32_t new_page, FamilyList& families) {
  TxProject* project = Project();
  // Without a project, the old page's states stay and the new page's are not added.
  if (project == nullptr) return;
  // Keyed by the old page ID, so the old states go even though page_id_ already names the new
  // page.
  project->RemoveFunctions(kPageScope, old_page);
  project->RemoveVariables(kPageScope, old_page);
  // Functions before variables, each with the states of the page's elements.
  for (const KindCode kind : {kKindFunction, kKindVariable}) {
    LxList states;
    ListPageStates(kind, new_page, states);
    std::vector<std::int32_t> items;
    AddElementsOfKind(kind, families, items);
    // Element items join the listing as records made from an empty string and the item ID.
    for (const std::int32_t item : items) states.Add(RxRecord{"", item});
    if (kind == kKindFunction) {
      project->AddFunctions(states);
    } else {
      project->AddVariables(states);
    }
  }
}

std::int32_t TxActive::FindArrayElementObject(std::int32_t array_id) const {
  if (array_id <= 0) return 0;
  for (const std::unique_ptr<RxArrayLink>& link : array_links_) {
    // The first link whose ancestor is array_id decides the result; later links are not looked at.
    if (link->AncestorID != array_id) continue;
    if (link->ArrayID <= 0) return 0;
    for (const std::unique_ptr<RxArrayOwner>& owner : array_owners_) {
      if (owner->ArrayID != link->ArrayID) continue;
      // A family that is not live yet, or not a TxElementFamily, gives 0.
      auto* family = dynamic_cast<TxElementFamily*>(FindItem(kKindArrayFamily, owner->FamilyID));
      return family != nullptr ? family->CurrentElementItem(link->ArrayID) : 0;
    }
    // An array with no owner entry gives 0 at once.
    return 0;
  }
  return 0;
}

void TxActive::SelectArrayElement(std::int32_t element_id) {
  if (element_id <= 0) return;
  const int first = first_of_kind_[kKindArrayFamily];
  for (int i = first; first >= 0 && i <= last_of_kind_[kKindArrayFamily]; ++i) {
    auto* family = dynamic_cast<TxElementFamily*>(live_.Get(i).Item.get());
    // The first family that accepts the element ends the search.
    if (family != nullptr && family->SelectElement(element_id)) return;
  }
}

void TxActive::BuildKind(KindCode kind, FamilyList& families,
                         std::pair<KindCode, std::int32_t>& bottom) {
  // Reset for every kind, so one that is not a page kind keeps no range.
  first_of_kind_[kind] = -1;
  last_of_kind_[kind] = -1;
  if (!kind::IsPage(kind)) return;

  LxList rows;
  TxObject::FillOnPage(kind, page_id_, rows, nullptr);
  std::vector<std::int32_t> ids;
  ids.reserve(static_cast<std::size_t>(rows.Count()));
  for (const std::unique_ptr<RxRecord>& r : rows) ids.push_back(r->ID);
  rows.ClearAll();
  // Element items of this kind join the page's own rows.
  AddElementsOfKind(kind, families, ids);
  // Ascending and unique, whatever order the listing gave.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

  TxProject* project = Project();
  const bool layered = kind::IsLayered(kind);
  for (const std::int32_t id : ids) {
    std::unique_ptr<TxEntity> object = TxEntity::CreateByKind(this, kind, id);
    if (object == nullptr) continue;  // a kind without a registered class
    TxEntity* raw = object.get();
    // Kinds are built in ascending order and IDs ascend within a kind, so appending keeps each
    // kind one sorted run that IndexOf can search.
    const int index = live_.Add(RxLiveItem{id, kind, std::move(object)});
    if (first_of_kind_[kind] < 0) first_of_kind_[kind] = index;
    last_of_kind_[kind] = index;
    // A TeX object with a positive Target waits in deferred_ for its scroll box and cannot be the
    // bottom.
    const bool hosted_tex = kind == kKindTex && TexTarget(*raw) > 0;
    if (layered && !hosted_tex) {
      auto* as_layered = dynamic_cast<TxLayeredObject*>(raw);
      // The object with NextLayerType 0 is taken as the bottom; when several match, the last one
      // built wins.
      if (as_layered != nullptr && as_layered->GetLayers().NextLayerType == 0) bottom = {kind, id};
    }
    if (CreatesControlWhenBuilt(kind)) CreateControlOf(*raw);
    if (hosted_tex) deferred_.emplace_back(kind, id);
    // The view is told after the control, if any, exists.
    view_.ObjectBuilt(kind, *raw);
    const std::int32_t owner_type = AssignmentOwnerType(kind);
    // Loaded for owner kinds; DropOwnedAssignments removes them at the next LoadPage.
    if (project != nullptr && owner_type != 0) project->LoadAssignments(owner_type, id);
  }
}

void TxActive::CreateControlOf(TxEntity& object) {
  if (auto* visible = dynamic_cast<TxVisibleObject*>(&object)) {
    // A visible object sets up its own control; the TxItem path is not tried for it.
    visible->SetupControl();
    return;
  }
  // Objects without a control of their own (a move's step timer) need the
  // runtime form that drives them.
  auto* item = dynamic_cast<TxItem*>(&object);
  TStandardWindow* window = TStandardWindow::OfForm(view_.Form());
  // Without a TStandardWindow for the view's form, nothing is created.
  if (item != nullptr && window != nullptr) item->CreateControl(*window);
}

void TxActive::AddLiveObject(KindCode kind, std::int32_t id, std::unique_ptr<TxEntity> object) {
  // Kinds outside 1..28 and null objects are dropped without an error line.
  if (!InRange(kind) || object == nullptr) return;
  if (building_) {
    // The build appends kind by kind: an entry slipped in now would fall
    // outside its kind's range.
    LogError("[Active] Object " + KindIDText(kind, id) + " added while a page is being built");
    return;
  }
  int at = 0;
  // A kind with no range starts right after the nearest earlier kind that has one, or at 0.
  // Example: kind 5 empty, kind 3 ending at 9: the entry goes to 10 and kind 5 becomes 10..10.
  if (first_of_kind_[kind] < 0) {
    for (int k = kind - 1; k >= kFirstLiveKind; --k) {
      if (last_of_kind_[k] >= 0) {
        at = last_of_kind_[k] + 1;
        break;
      }
    }
    first_of_kind_[kind] = at;
    last_of_kind_[kind] = at;
  } else {
    // Otherwise it goes before the first entry with a larger ID, keeping the run sorted, or after
    // the run's end when none is larger; an ID already present is placed after it, not replaced.
    at = last_of_kind_[kind] + 1;
    for (int i = first_of_kind_[kind]; i <= last_of_kind_[kind]; ++i) {
      if (live_.Get(i).ID > id) {
        at = i;
        break;
      }
    }
    ++last_of_kind_[kind];
  }
  // Each later kind's range moves up by one, as its entries slide up in live_.
  for (int k = kind + 1; k <= kLastLiveKind; ++k) {
    if (first_of_kind_[k] < 0) continue;
    ++first_of_kind_[k];
    ++last_of_kind_[k];
  }
  TxEntity* raw = object.get();
  live_.Insert(at, std::make_unique<RxLiveItem>(RxLiveItem{id, kind, std::move(object)}));
  // The paint order holds only objects that can paint.
  if (kind::IsLayered(kind) && dynamic_cast<TxLayeredObject*>(raw) != nullptr) {
    // Appended at the top of the paint order, above everything there.
    paint_order_.push_back(&live_.Get(at));
  }
  // The control is made here for every kind, unlike during a build.
  CreateControlOf(*raw);
}

std::unique_ptr<TxEntity> TxActive::RemoveLiveObject(KindCode kind, std::int32_t id,
                                                     const gfx::Rect& rect) {
  std::unique_ptr<TxEntity> object;
  const int index = IndexOf(kind, id);
  if (index >= 0) {
    RxLiveItem* entry = &live_.Get(index);
    // A container stands twice in the paint order: no pointer may stay.
    paint_order_.erase(std::remove(paint_order_.begin(), paint_order_.end(), entry),
                       paint_order_.end());
    // The object is moved out before the entry is deleted, so the caller owns it.
    object = std::move(live_.Delete(index)->Item);
    // A one-entry range becomes empty; otherwise it shrinks at its end, since the entries after
    // the removed one slide down.
    if (first_of_kind_[kind] == last_of_kind_[kind]) {
      first_of_kind_[kind] = -1;
      last_of_kind_[kind] = -1;
    } else {
      --last_of_kind_[kind];
    }
    // Later kinds slide down by one.
    for (int k = kind + 1; k <= kLastLiveKind; ++k) {
      if (first_of_kind_[k] < 0) continue;
      --first_of_kind_[k];
      --last_of_kind_[k];
    }
  }
  // Repainted even when no entry matched.
  Invalidate(rect);
  return object;
}

void TxActive::BuildLayerOrder(RxLiveItem* bottom) {
  ui::ScreenCursorOverride hourglass(kHourglassCursor);
  paint_order_.clear();
  // The background is prepared on every call, with or without a bottom.
  PrepareBackground();
  if (bottom == nullptr) return;

  const std::string page = " on page ID=" + std::to_string(page_id_);
  int kind = bottom->Kind;
  std::int32_t id = bottom->ID;
  // Stack of entered group IDs; families cannot nest, so one ID is enough for them.
  std::vector<std::int32_t> groups;
  std::int32_t family = 0;  // the family being walked, 0 for none
  // A container may be met twice (entering and leaving), anything else
  // once: one visit more is a cycle in the stored links.
  std::unordered_map<const RxLiveItem*, int> visits;

  while (kind != 0) {
    RxLiveItem* entry = nullptr;
    bool leaving = false;
    // A group-kind link with ID 0 ends the innermost entered group, which is then visited a second
    // time as it is left.
    if (kind == kKindGroup && id == 0) {
      if (groups.empty()) {
        LogError("[Active] Layer chain leaves a group it never entered" + page);
        break;
      }
      entry = FindEntry(kKindGroup, groups.back());
      groups.pop_back();
      leaving = true;
    } else if (kind == kKindArrayFamily && id == 0) {
      if (family == 0) {
        LogError("[Active] Layer chain leaves an array family it never entered" + page);
        break;
      }
      entry = FindEntry(kKindArrayFamily, family);
      family = 0;
      leaving = true;
    } else {
      entry = FindEntry(kind, id);
    }
    if (entry == nullptr) {
      LogError("[Active] Layer chain names " + KindIDText(kind, id) + ", not on the page" + page);
      break;
    }
    const bool container =
        (entry->Kind == kKindGroup || entry->Kind == kKindArrayFamily) && entry->ID > 0;
    // Entering and leaving bring a container to 2 visits; a third, or a second for any other
    // entry, ends the walk.
    if (++visits[entry] > (container ? 2 : 1)) {
      LogError("[Active] Layer chain loops at " + KindIDText(entry->Kind, entry->ID) + page);
      break;
    }
    // Only what can paint enters the paint order.
    auto* layered = dynamic_cast<TxLayeredObject*>(entry->Item.get());
    if (layered == nullptr) {
      LogError("[Active] Layer chain names " + KindIDText(entry->Kind, entry->ID) +
               ", which is not layered" + page);
      break;
    }
    // Layered kinds get their controls here, in paint order, as the walk reaches them.
    CreateControlOf(*entry->Item);

    bool entered = false;
    if (container && !leaving) {
      if (auto* chain = dynamic_cast<TxMemberChain*>(entry->Item.get())) {
        const RxMemberLinks& members = chain->GetMemberLinks();
        // Empty when no last member is named, or when the container's own kind with ID 0, its end
        // marker, is named.
        const bool empty = members.LastMemberType == 0 ||
                           (members.LastMemberType == entry->Kind && members.LastMemberID == 0);
        if (!empty && entry->Kind == kKindGroup) {
          groups.push_back(entry->ID);
          entered = true;
        } else if (!empty && family == 0) {
          family = entry->ID;
          entered = true;
        } else if (!empty) {
          LogError("[Active] Array family " + KindIDText(entry->Kind, entry->ID) +
                   " lies inside another family" + page);
        }
        // Entering continues the walk at the last member instead of the layer link; the layer link
        // is taken when the container is left.
        if (entered) {
          kind = members.LastMemberType;
          id = members.LastMemberID;
        }
      }
    }
    if (!entered) {
      const RxLayerLinks& links = layered->GetLayers();
      // Kind 0 ends the loop.
      kind = links.LastLayerType;
      id = links.LastLayerID;
    }
    // Appended after the next step is chosen; a container is appended both entering and leaving.
    paint_order_.push_back(entry);
  }
  // Reported only; the order collected so far is kept.
  if (!groups.empty() || family != 0) {
    LogError("[Active] Layer chain ends inside a group or array family" + page);
  }
}

// ---- Drawing ----

void TxActive::InvalidateAll() { Invalidate(ClientRect()); }

void TxActive::Invalidate(const gfx::Rect& rect) {
  // Background first, then each paint-order entry bottom first, all clipped to rect, then rect
  // goes to the screen.
  gfx::Canvas canvas(view_.BackBuffer());
  canvas.setClipRect(rect);
  DrawBackground(canvas, rect);
  for (RxLiveItem* entry : paint_order_) {
    // Every entry of the paint order is layered (BuildLayerOrder checks it).
    static_cast<TxLayeredObject*>(entry->Item.get())->PaintClipped(canvas, rect);
  }
  view_.BlitRect(rect);
}

void TxActive::RepaintOnCanvas(const gfx::Rect& rect, const LayeredList& objects,
                               gfx::Canvas& canvas) {
  gfx::Canvas back(view_.BackBuffer());
  back.setClipRect(rect);
  // The bitmap of canvas supplies what lies under rect, as CollectOverlapping prepared it; only
  // objects are painted over it.
  back.copyRect(rect, canvas.bitmap(), rect);
  for (TxLayeredObject* object : objects) object->PaintClipped(back, rect);
  view_.BlitRect(rect);
}

void TxActive::CollectOverlapping(LayeredList& list, const gfx::Rect& rect, const TxEntity* object,
                                  gfx::Bitmap& bitmap) {
  gfx::Canvas below(bitmap);
  bool upper = false;
  for (RxLiveItem* entry : paint_order_) {
    // upper turns on at object itself, so object and everything above it go to list.
    if (entry->Item.get() == object) upper = true;
    // Group entries are passed over, whether below or above.
    if (entry->Kind == kKindGroup) continue;
    auto* layered = static_cast<TxLayeredObject*>(entry->Item.get());
    // Hidden objects and those whose paint rectangle misses rect are left out on both sides.
    if (!layered->GetState().Shown()) continue;
    if (!layered->PaintRect().intersects(rect)) continue;
    if (upper) {
      list.push_back(layered);
    } else {
      // Objects below are painted whole, not clipped, onto bitmap.
      layered->Paint(below);
    }
  }
}

void TxActive::CopyBackground(gfx::Bitmap& bitmap, const gfx::Rect& rect) {
  const gfx::Bitmap& back = view_.BackBuffer();
  // Resized to the back buffer's size before only rect of it is drawn.
  if (bitmap.width() != back.width() || bitmap.height() != back.height()) {
    bitmap.resize(back.width(), back.height());
  }
  gfx::Canvas canvas(bitmap);
  DrawBackground(canvas, rect);
}

void TxActive::PrepareBackground() {
  // Reset on each call; a colour page keeps background_picture_ as it was.
  picture_page_ = false;
  page_colour_ = kDefaultPageColour;

  RxBackground background;
  // A temporary page object, freed once its background is read; a missing page leaves the
  // defaults.
  std::unique_ptr<TxEntity> made = TxEntity::CreateByKind(nullptr, kKindPage, page_id_);
  if (auto* page = dynamic_cast<TxPage*>(made.get())) background = page->GetBackground();
  made.reset();

  // A non-zero colour wins over any picture.
  if (background.Colour != 0) {
    page_colour_ = static_cast<gfx::Colour>(background.Colour);
  } else if (background.PictureID > 0) {
    TxResource* resources = Resources();
    // Without resources the path is empty and the page stays a colour page.
    const std::string path =
        resources != nullptr
            ? std::string(TrimSpace(resources->ResolvePath(background.PictureID, false)))
            : "";
    if (!path.empty()) {
      // A picture that does not load leaves the one held before (kept from
      // the last picture page), and the page is drawn with that.
      picture_page_ = true;
      gfx::Picture loaded;
      bool ok = false;
      try {
        ok = resources->LoadBitmap(loaded, path);
      } catch (const std::exception&) {
        ok = false;
      }
      if (ok && !loaded.empty()) {
        background_picture_ = std::move(loaded);
      } else if (ok) {
        // Left out by the picture budget (the error line says so): the page
        // is shown in its default colour, and the picture held goes too.
        picture_page_ = false;
        background_picture_.clear();
      } else {
        ShowErrorBox(kPictureErrorCaption, os::NativePath(path));
      }
    }
  }

  if (picture_page_) {
    // Sized to the client area with the picture at its top left; DrawBackground copies from this
    // bitmap.
    background_bitmap_.resize(view_.ClientWidth(), view_.ClientHeight());
    gfx::Canvas canvas(background_bitmap_);
    background_picture_.draw(canvas, 0, 0);
    view_.SetBackgroundImage(&background_picture_);
  } else {
    // A colour page releases the bitmap.
    background_bitmap_ = gfx::Bitmap();
    view_.SetBackgroundImage(nullptr);
  }
  // The whole client area of the back buffer gets the new background.
  DrawBackground(ClientRect());
}

void TxActive::DrawBackground(const gfx::Rect& rect) {
  gfx::Canvas canvas(view_.BackBuffer());
  DrawBackground(canvas, rect);
}

void TxActive::DrawBackground(gfx::Canvas& canvas, const gfx::Rect& rect) {
  if (picture_page_) {
    canvas.copyRect(rect, background_bitmap_, rect);
  } else {
    canvas.fillRect(rect, page_colour_);
  }
}

}  // namespace kv
