/*
 * Implements groups as layered page objects whose members form a chain. The chain's first and last
 * member kind and id are stored in four columns, and each member links on through its own layer
 * links. Every use of the members (bounds, painting, state passing and deletion) goes through
 * WalkMembers. That walk stops on chains that loop, nest too deep, hold the container itself or
 * name a kind that is not layered, and reports each fault once. A copy of a prototype stores a
 * marker id, which LinksAtDepth resolves through the prototype chain and caches until the links
 * are set.
 */
#include "kinds/logic/group.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/item.h"
#include "core/page_object.h"
#include "core/row_query.h"
#include "core/transition.h"
#include "platform/gfx/canvas.h"
#include "store/utils.h"

namespace kv {
namespace {

using Key = std::pair<int, std::int32_t>;

// Members that one outermost walk may meet, over every nested container: a
// damaged file whose containers share members cannot make a walk explode.
constexpr std::int64_t kMaxMemberVisits = std::int64_t{1} << 16;

// Walks over stored chains run again at every repaint: a fault is reported
// while the error list does not hold its line yet.
void ReportOnce(const std::string& line) {
  // Without utils there is no error list to check, so nothing is logged.
  const TUtils* utils = Utils();
  if (utils == nullptr) return;
  // The search compares the exact line text, so lines that differ only in an ID are each logged
  // once.
  for (const std::unique_ptr<RxRecord>& error : utils->ErrorList())
    if (error->Name == line) return;
  LogError(line);
}

// The containers being walked now, outermost first (one thread runs all).
struct OpenWalks {
  std::vector<Key> open;
  std::int64_t visits = 0;
};
OpenWalks& Walks() {
  // One static stack is shared by all walks, so nested walks push onto the same list.
  static OpenWalks walks;
  return walks;
}

// One container's walk: refused for a container already being walked (it
// lies inside itself) and beyond the nesting limit.
class WalkScope {
 public:
  WalkScope(const TxObject& container, const std::string& who) {
    OpenWalks& walks = Walks();
    // Visits count over the whole outermost walk, so the count restarts only when no walk is open.
    if (walks.open.empty()) walks.visits = 0;
    const Key key{container.Kind(), container.ID()};
    // A key that is already open means the container was reached from inside itself, as when group
    // 5 holds group 7, which holds group 5.
    if (std::find(walks.open.begin(), walks.open.end(), key) != walks.open.end()) {
      ReportOnce(who + " lie inside the " + std::string(kind::Name(container.Kind())) + " itself");
      return;
    }
    // A refused scope leaves entered_ false, so its destructor pops nothing.
    if (static_cast<int>(walks.open.size()) >= TxGroupHelper::kMaxNesting) {
      ReportOnce(who + " lie deeper than " + std::to_string(TxGroupHelper::kMaxNesting) +
                 " containers");
      return;
    }
    walks.open.push_back(key);
    entered_ = true;
  }
  ~WalkScope() {
    // Scopes are stack objects, so each pops its own push in reverse order of opening.
    if (entered_) Walks().open.pop_back();
  }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool entered_ = false;
};

}  // namespace

// ---- TxGroup ----

std::unique_ptr<TxEntity> TxGroup::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxGroup>(owner, id);
}

std::unique_ptr<TxEntity> TxGroup::CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id) {
  // The id is 0 until the record is created on the page; Reload then loads it.
  std::unique_ptr<TxGroup> group(new TxGroup(0));
  group->SetUpKind();
  group->AttachOwner(owner);
  group->CreateRecordOnPage(name, page_id, group->LoaderFields(), parent_id);
  group->Reload();
  return group;
}

void TxGroup::Delete() {
  if (StoreIsPacked()) return;
  // The chain is read whole first: each deletion relinks what it leaves.
  std::vector<std::pair<KindCode, std::int32_t>> members;
  TxGroupHelper::WalkMembers(*this, GetMemberLinks(), false, [&](TxLayeredObject& member) {
    members.emplace_back(member.Kind(), member.ID());
  });
  TxObjectHelper objects;
  // Deletion runs by the kind and id collected above, after the walk has closed, so no walk is
  // open while the chain is relinked.
  for (const auto& [kind, id] : members) objects.DeleteObject(id, 0, kind);
  // The group itself goes last, after its members.
  TxLayeredObject::Delete();
}

void TxGroup::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxGroup::AllocBuffers() {
  member_links_ = RxMemberLinks{};
  // copy_links_ starts at the marker id, so the first LinksAtDepth call of a copy resolves it.
  copy_links_ = RxMemberLinks{kKind, kCopyOfPrototype, kKind, 0};
  TxLayeredObject::AllocBuffers();
}

const RxMemberLinks& TxGroup::GetMemberLinks() { return LinksAtDepth(0); }

const RxMemberLinks& TxGroup::LinksAtDepth(int depth) {
  // Member types are cut to their low byte.
  member_links_ = RxMemberLinks{LowByte(GetInt(TxGroupHelper::kNextMemberTypeField)),
                                GetInt(TxGroupHelper::kNextMemberIDField),
                                LowByte(GetInt(TxGroupHelper::kLastMemberTypeField)),
                                GetInt(TxGroupHelper::kLastMemberIDField)};
  // A stored chain is returned as is; only the marker id goes on to the prototype.
  if (member_links_.NextMemberID != kCopyOfPrototype) return member_links_;
  // A cached result with a non-negative first id is returned without resolving again.
  if (copy_links_.NextMemberID >= 0) return copy_links_;
  // Unresolved: resolved once, to no member when the prototype cannot
  // give its members.
  const RxMemberLinks none{kKind, 0, kKind, 0};
  // Depth counts the prototypes followed. At the limit, the copy gets no members and the result is
  // cached, so the report is not repeated.
  if (depth >= TxItemHelper::kMaxChainDepth) {
    ReportOnce("Copy group ID=" + std::to_string(ID()) + ": its prototypes do not end");
    copy_links_ = none;
    return copy_links_;
  }
  RxMemberLinks links = none;
  {
    const std::int32_t parent = GetParentID();
    // The prototype's borrow ends at the closing brace, before the ids are resolved on this page.
    BorrowedItem prototype;
    if (parent > 0 && TxEntity::Exists(kKind, parent)) prototype = Borrow(kKind, parent);
    auto* group = dynamic_cast<TxGroup*>(prototype.get());
    // A group that names itself as prototype is not followed.
    if (group != nullptr && group != this) links = group->LinksAtDepth(depth + 1);
  }
  // A negative first id from the prototype is taken as no members.
  if (links.NextMemberID < 0) links = none;
  const TxItemHelper items;
  // Each prototype member id is passed through ResolveOnPage with this group's page; ids of 0 are
  // left alone.
  if (links.NextMemberID > 0)
    links.NextMemberID = items.ResolveOnPage(links.NextMemberType, links.NextMemberID, GetPageID());
  if (links.LastMemberID > 0)
    links.LastMemberID = items.ResolveOnPage(links.LastMemberType, links.LastMemberID, GetPageID());
  copy_links_ = links;
  return copy_links_;
}

void TxGroup::SetMemberLinks(const RxMemberLinks& links) {
  // Writing links also resets the cached copy resolution, so the next read resolves afresh.
  SetValue(TxGroupHelper::kNextMemberTypeField, Variant(std::int32_t{links.NextMemberType}));
  SetValue(TxGroupHelper::kNextMemberIDField, Variant(links.NextMemberID));
  SetValue(TxGroupHelper::kLastMemberTypeField, Variant(std::int32_t{links.LastMemberType}));
  SetValue(TxGroupHelper::kLastMemberIDField, Variant(links.LastMemberID));
  member_links_ = links;
  copy_links_ = RxMemberLinks{kKind, kCopyOfPrototype, kKind, 0};
}

RxObjectState& TxGroup::GetState() {
  RxObjectState& state = OwnState();
  // The bounds are recomputed from the members on every call.
  TxGroupHelper::MembersBounds(*this, GetMemberLinks(), state);
  return state;
}

void TxGroup::PassStateOn() { TxGroupHelper::PropagateState(*this, GetMemberLinks(), OwnState()); }

void TxGroup::SetupControl() {
  RxObjectState& state = OwnState();
  // A visibility that was set explicitly is kept over the stored one.
  if (!VisibilitySet()) state.Visible = GetVisible();
  // ContainerVisible comes from the group this one sits in; an id of 0 counts as active.
  state.ContainerVisible = TxGroupHelper::IsGroupActive(GetGroupID());
  GetState();
  // The members, set up before the layer walk leaves the group, take its
  // state at once: those of a hidden group take no input.
  PassStateOn();
}

void TxGroup::Show(bool immediate) {
  GetState();  // the box a wipe covers
  TxLayeredObject::Show(immediate);
  const RxTransitions& t = GetTransitions();
  const bool wipes =
      t.InType != kTransitionNone && t.InDuration > 0 && !immediate && Host() != nullptr;
  // With a wipe the members appear when it ends.
  if (!wipes) PassStateOn();
}

void TxGroup::Hide(bool immediate) {
  GetState();
  TxLayeredObject::Hide(immediate);
  const RxTransitions& t = GetTransitions();
  const bool wipes = t.OutType != kTransitionNone && t.OutDuration > 0 && !immediate &&
                     Host() != nullptr && OwnState().Shown();
  // With a wipe the members go at its first step.
  if (!wipes) PassStateOn();
}

void TxGroup::Snapshot(gfx::Canvas& canvas) {
  GetState();
  const gfx::Rect rect = PaintRect();
  // The page pixels under the group are copied first, and the members are painted over them with
  // the group forced visible. Visibility is then restored and passed on again, so the members end
  // as they began.
  gfx::Canvas picture(MutableTransitionPicture());
  picture.copyRect(rect, canvas, rect);
  RxObjectState& state = OwnState();
  const bool visible = state.Visible;
  state.Visible = true;
  PassStateOn();
  Paint(picture);
  state.Visible = visible;
  PassStateOn();
}

void TxGroup::TransitionStep(std::int32_t steps, std::int32_t step, gfx::Canvas& canvas,
                             const LayeredList& objects, bool in, const gfx::Bitmap* background) {
  RxObjectState& state = OwnState();
  // Only the first outgoing step finds Visible true; later steps skip this pass.
  if (!in && state.Visible) {
    // The members disappear while the wipe draws the group's picture.
    state.Visible = false;
    PassStateOn();
  }
  GetState();
  TxLayeredObject::TransitionStep(steps, step, canvas, objects, in, background);
}

void TxGroup::EndTransition(bool in) {
  if (in) {
    OwnState().Visible = true;
    PassStateOn();
  }
  TxLayeredObject::EndTransition(in);
}

void TxGroup::SetContainerVisible(const RxObjectState& container) {
  // A member is visible only when its container is visible and that container's own container is
  // too, so hiding an outer group hides every level below it.
  OwnState().ContainerVisible = container.Visible && container.ContainerVisible;
  PassStateOn();
}

void TxGroup::RestoreKindStatus(const RxMultimediaStatus& /*status*/) { PassStateOn(); }

void TxGroup::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  // State is passed first so that members paint with the current container visibility.
  PassStateOn();
  TxGroupHelper::WalkMembers(*this, GetMemberLinks(), true,
                             [&](TxLayeredObject& member) { member.PaintClipped(canvas, rect); });
}

void TxGroup::Paint(gfx::Canvas& canvas) {
  // Paint and PaintClipped walk from the last member along the last-layer links; bounds, state
  // passing and deletion walk from the next member.
  TxGroupHelper::WalkMembers(*this, GetMemberLinks(), true,
                             [&](TxLayeredObject& member) { member.Paint(canvas); });
}

// ---- TxGroupHelper ----

TxGroupHelper::TxGroupHelper() : TxLayeredObjectHelper(TxGroup::kKind, TxGroup::kTable) {
  TxLayeredObjectHelper::AddFields();
  // The type columns default to the group kind and the ids to 0, so a new group has an empty
  // chain.
  const Variant group(std::int32_t{TxGroup::kKind});
  const Variant zero(std::int32_t{0});
  AddField(MakeFieldDef("NextMemberType", kFieldSmallInt, 0, false, group, false));
  AddField(MakeFieldDef("NextMemberID", kFieldInteger, 0, false, zero, false));
  AddField(MakeFieldDef("LastMemberType", kFieldSmallInt, 0, false, group, false));
  AddField(MakeFieldDef("LastMemberID", kFieldInteger, 0, false, zero, false));
}

void TxGroupHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Groups", TxGroup::kTable);
}

void TxGroupHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "groups"); }

void TxGroupHelper::ListChildGroups(std::int32_t group_id, LxList& list) {
  TxItem::FillByParent(TxGroup::kKind, group_id, list, nullptr);
}

void TxGroupHelper::WalkMembers(TxObject& container, const RxMemberLinks& links, bool bottom_up,
                                const MemberVisit& visit) {
  const std::string who = "Members of " + std::string(kind::Name(container.Kind())) +
                          " ID=" + std::to_string(container.ID());
  const WalkScope scope(container, who);
  // A refused scope means the container is already open or too deep, and the fault has been
  // reported.
  if (!scope.Entered()) return;
  int kind = bottom_up ? links.LastMemberType : links.NextMemberType;
  std::int32_t id = bottom_up ? links.LastMemberID : links.NextMemberID;
  std::vector<Key> seen;
  // An id of 0 or below ends the chain.
  while (id > 0) {
    // The counter is shared across nested walks, so once 65536 members have been met in one
    // outermost walk, every walk still open stops at its next step.
    if (++Walks().visits > kMaxMemberVisits) {
      ReportOnce(who + ": more members met than one walk may meet");
      return;
    }
    if (!kind::IsLayered(static_cast<KindCode>(kind))) {
      ReportOnce(who + ": " + KindIDText(kind, id) + " is not of a layered kind");
      return;
    }
    if (kind == container.Kind() && id == container.ID()) {
      ReportOnce(who + ": the chain holds the " + std::string(kind::Name(container.Kind())) +
                 " itself");
      return;
    }
    const Key key{kind, id};
    // seen belongs to this walk and is searched linearly; kMaxMembers also caps a long chain of
    // distinct members.
    if (std::find(seen.begin(), seen.end(), key) != seen.end() ||
        static_cast<int>(seen.size()) >= kMaxMembers) {
      ReportOnce(who + ": the chain loops at " + KindIDText(kind, id));
      return;
    }
    seen.push_back(key);
    BorrowedItem member = container.Borrow(static_cast<KindCode>(kind), id);
    // A temporary borrow of a row that no longer exists counts as missing.
    if (member.IsTemporary() && !TxEntity::Exists(static_cast<KindCode>(kind), id))
      member = BorrowedItem();
    auto* layered = dynamic_cast<TxLayeredObject*>(member.get());
    if (layered == nullptr) {
      ReportOnce(who + ": " + KindIDText(kind, id) + " cannot be had");
      return;
    }
    // The next link is read before visit, so a visit that changes this member's layers does not
    // redirect the walk.
    const RxLayerLinks& next = layered->GetLayers();
    kind = bottom_up ? next.LastLayerType : next.NextLayerType;
    const std::int32_t next_id = bottom_up ? next.LastLayerID : next.NextLayerID;
    visit(*layered);
    id = next_id;
  }
}

void TxGroupHelper::PropagateState(TxObject& container, const RxMemberLinks& links,
                                   const RxObjectState& state) {
  const RxObjectState passed = state;  // a member's walk may refill the container's state
  WalkMembers(container, links, false,
              [&passed](TxLayeredObject& member) { member.SetContainerVisible(passed); });
}

void TxGroupHelper::MembersBounds(TxObject& container, const RxMemberLinks& links,
                                  RxObjectState& state) {
  // The bounds start inverted and grow with 64-bit sums, so Left + Width cannot overflow. Members
  // with no area are skipped. For example, boxes (10,20,30x40) and (50,0,10x10) give Left 10, Top
  // 0, Width 50 and Height 60.
  std::int64_t left = std::numeric_limits<std::int32_t>::max();
  std::int64_t top = std::numeric_limits<std::int32_t>::max();
  std::int64_t right = -std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t bottom = right;
  WalkMembers(container, links, false, [&](TxLayeredObject& member) {
    const RxObjectState& s = member.GetState();
    if (s.Width <= 0 || s.Height <= 0) return;
    left = std::min<std::int64_t>(left, s.Left);
    top = std::min<std::int64_t>(top, s.Top);
    right = std::max(right, std::int64_t{s.Left} + s.Width);
    bottom = std::max(bottom, std::int64_t{s.Top} + s.Height);
  });
  // left < right fails only when no member had area, which gives a zero box.
  if (left < right) {
    state.Left = gfx::clampCoordinate(left);
    state.Top = gfx::clampCoordinate(top);
    state.Width = gfx::clampCoordinate(right - left);
    state.Height = gfx::clampCoordinate(bottom - top);
  } else {
    state.Left = state.Top = state.Width = state.Height = 0;
  }
}

bool TxGroupHelper::IsGroupActive(std::int32_t group_id) {
  // Group 0 means no enclosing group.
  if (group_id == 0) return true;
  BorrowedItem object = TxItemHelper::GetItemOnCurrentPage(TxGroup::kKind, group_id);
  auto* group = dynamic_cast<TxGroup*>(object.get());
  // A missing or deleted enclosing group does not hide its members.
  if (group == nullptr) return true;
  if (object.IsTemporary() && !TxEntity::Exists(TxGroup::kKind, group->ID())) return true;
  return group->IsActive();
}

std::unique_ptr<GroupKind> RegisterGroupKind() { return std::make_unique<GroupKind>(); }

}  // namespace kv
