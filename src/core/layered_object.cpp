#include "core/layered_object.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/item.h"
#include "core/layer_chain.h"
#include "core/live_page.h"
#include "core/row_query.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "store/utils.h"

namespace kv {
namespace {

// The largest transition picture made; a window is never near this size,
// and stored window sizes are not trusted beyond it.
constexpr int kMaxPictureSide = 8192;

std::uint8_t KindByte(const Variant& v) { return static_cast<std::uint8_t>(v.AsInt()); }

// The instance of (code, id) on a page, for the prototype's neighbours.
std::int32_t InstanceOnPage(KindCode code, std::int32_t id, std::int32_t page_id) {
  static const TxItemHelper items;
  return items.ResolveOnPage(code, id, page_id);
}

// The page of group copy copy_id and the object's instance there (0 when
// there is none); nothing when the copy lies on no page or the object
// itself lies there.
struct CopyPage {
  std::int32_t page = 0;
  std::int32_t instance = 0;
};

std::optional<CopyPage> InstanceBeside(const TxLayeredObject& object, std::int32_t copy_id) {
  const std::int32_t page = TxItemHelper::PageOfRow(kKindGroup, copy_id);
  if (page <= 0) return std::nullopt;
  const std::int32_t instance = InstanceOnPage(object.Kind(), object.ID(), page);
  if (instance == object.ID()) return std::nullopt;
  return CopyPage{page, instance};
}

// The array family whose chain may hold the object (through its element).
std::int32_t FamilyOf(const TxLayeredObject& object) {
  return TxObject::FamilyOfElement(object.GetArrayElementID());
}

// One group's copies being walked while an object changes group: refused,
// with an error line, for a group already being walked (groups derived
// from themselves) and beyond the chain depth.
class GroupCopyWalk {
 public:
  GroupCopyWalk(std::vector<std::int32_t>& walking, std::int32_t group_id,
                const TxLayeredObject& object)
      : walking_(walking) {
    const bool again = std::find(walking.begin(), walking.end(), group_id) != walking.end();
    if (again || static_cast<int>(walking.size()) >= TxItemHelper::kMaxChainDepth) {
      LogError("Group derivation loop moving type " + std::to_string(object.Kind()) +
               ", ID = " + std::to_string(object.ID()));
      return;
    }
    walking.push_back(group_id);
    entered_ = true;
  }
  ~GroupCopyWalk() {
    if (entered_) walking_.pop_back();
  }
  GroupCopyWalk(const GroupCopyWalk&) = delete;
  GroupCopyWalk& operator=(const GroupCopyWalk&) = delete;
  bool Entered() const { return entered_; }

 private:
  std::vector<std::int32_t>& walking_;
  bool entered_ = false;
};

// Visits each copy of group_id (a group row whose ParentID it is) with the
// object's instance on the copy's page, within one step of the walk.
void ForEachGroupCopy(const TxLayeredObject& object, std::int32_t group_id,
                      std::vector<std::int32_t>& walking,
                      const std::function<void(std::int32_t, const CopyPage&)>& visit) {
  const GroupCopyWalk walk(walking, group_id, object);
  if (!walk.Entered()) return;
  LxList copies;
  TxItem::FillByParent(kKindGroup, group_id, copies, nullptr);
  for (const std::unique_ptr<RxRecord>& copy : copies)
    if (const std::optional<CopyPage> beside = InstanceBeside(object, copy->ID))
      visit(copy->ID, *beside);
}

// Paints with the state shown for the painting only.
void PaintShown(TxLayeredObject& object, gfx::Canvas& canvas) {
  RxObjectState& state = object.GetState();
  const bool visible = state.Visible;
  const bool container_visible = state.ContainerVisible;
  state.Visible = true;
  state.ContainerVisible = true;
  object.Paint(canvas);
  state.Visible = visible;
  state.ContainerVisible = container_visible;
}

gfx::Rect Union(const gfx::Rect& a, const gfx::Rect& b) {
  return gfx::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

}  // namespace

TxLayeredObject::TxLayeredObject(std::int32_t id) : TxVisibleObject(id) {
  inherited_links_.NextLayerID = kLinksFromPrototype;
}

// The timer goes before the picture that its ticks paint from.
TxLayeredObject::~TxLayeredObject() { transition_timer_.reset(); }

void TxLayeredObject::ReadLinkColumns() {
  links_.NextLayerType = KindByte(GetValue(TxLayeredObjectHelper::kNextLayerTypeField));
  links_.NextLayerID = GetValue(TxLayeredObjectHelper::kNextLayerIDField).AsInt();
  links_.LastLayerType = KindByte(GetValue(TxLayeredObjectHelper::kLastLayerTypeField));
  links_.LastLayerID = GetValue(TxLayeredObjectHelper::kLastLayerIDField).AsInt();
}

const RxLayerLinks& TxLayeredObject::GetLayers() { return LayersAtDepth(0); }

const RxLayerLinks& TxLayeredObject::LayersAtDepth(int depth) {
  ReadLinkColumns();
  if (links_.NextLayerID != kLinksFromPrototype) return links_;
  if (inherited_links_.NextLayerID != kLinksFromPrototype) return inherited_links_;
  if (depth >= TxItemHelper::kMaxChainDepth) {
    LogError("Layer links loop at type " + std::to_string(Kind()) +
             ", ID = " + std::to_string(ID()));
    return links_;
  }
  RxLayerLinks inherited;
  {
    BorrowedItem prototype = Borrow(Kind(), GetParentID());
    auto* layered = dynamic_cast<TxLayeredObject*>(prototype.get());
    if (layered == nullptr) return links_;  // a kind without a class
    inherited = layered->LayersAtDepth(depth + 1);
  }
  if (inherited.NextLayerID == kLinksFromPrototype) return links_;  // the walk gave up
  const std::int32_t page = GetPageID();
  if (inherited.NextLayerID > 0)
    inherited.NextLayerID = InstanceOnPage(inherited.NextLayerType, inherited.NextLayerID, page);
  if (inherited.LastLayerID > 0)
    inherited.LastLayerID = InstanceOnPage(inherited.LastLayerType, inherited.LastLayerID, page);
  inherited_links_ = inherited;
  return inherited_links_;
}

void TxLayeredObject::SetLayers(const RxLayerLinks& links) {
  SetValue(TxLayeredObjectHelper::kNextLayerTypeField, Variant(std::int32_t{links.NextLayerType}));
  SetValue(TxLayeredObjectHelper::kNextLayerIDField, Variant(links.NextLayerID));
  SetValue(TxLayeredObjectHelper::kLastLayerTypeField, Variant(std::int32_t{links.LastLayerType}));
  SetValue(TxLayeredObjectHelper::kLastLayerIDField, Variant(links.LastLayerID));
  links_ = links;
  inherited_links_ = RxLayerLinks{};
  inherited_links_.NextLayerID = kLinksFromPrototype;
}

std::int32_t TxLayeredObject::GetGroupID() const {
  return GetValue(TxLayeredObjectHelper::kGroupIDField).AsInt();
}

void TxLayeredObject::SetGroupID(std::int32_t group_id) {
  std::vector<std::int32_t> walking;
  SetGroupWalk(group_id, walking);
}

void TxLayeredObject::SetGroupWalk(std::int32_t group_id, std::vector<std::int32_t>& walking) {
  const std::int32_t old = GetGroupID();
  SetValue(TxLayeredObjectHelper::kGroupIDField, Variant(group_id));
  if (group_id == old || StoreIsPacked()) return;
  if (old > 0) LeaveGroupCopies(old, walking);
  if (group_id > 0) JoinGroupCopies(group_id, walking);
}

// On each page that has a copy of the old group, the object's instance goes
// to just below the copy, in the copy's container, and takes the copy's
// own group.
void TxLayeredObject::LeaveGroupCopies(std::int32_t group_id, std::vector<std::int32_t>& walking) {
  ForEachGroupCopy(*this, group_id, walking, [&](std::int32_t copy_id, const CopyPage& beside) {
    const std::int32_t instance = beside.instance;
    if (instance <= 0) return;
    BorrowedItem item = BorrowStoredRow(Host(), Kind(), instance);
    auto* moved = dynamic_cast<TxLayeredObject*>(item.get());
    if (moved == nullptr) return;
    // An instance with links of its own leaves its place first; one that
    // takes its place from its prototype has none to leave.
    if (moved->GetInt(TxLayeredObjectHelper::kNextLayerIDField) != kLinksFromPrototype)
      UnlinkFromChain(Host(), *moved, FamilyOf(*moved));
    // The copy is borrowed after that, so the links read are the saved ones.
    BorrowedItem group_item = BorrowStoredRow(Host(), kKindGroup, copy_id);
    auto* group = dynamic_cast<TxLayeredObject*>(group_item.get());
    if (group == nullptr) return;
    RxLayerLinks group_links = group->GetLayers();
    RxLayerLinks links = group_links;
    links.LastLayerType = kKindGroup;
    links.LastLayerID = copy_id;
    moved->SetLayers(links);
    moved->Save();
    // What lay below the copy has the instance above it; a page's bottom
    // has nothing below, a container's bottom its head.
    const KindCode kind = Kind();
    if (group_links.NextLayerID > 0) {
      EditLayerLinks(Host(), group_links.NextLayerType, group_links.NextLayerID,
                     [&](RxLayerLinks& below) {
                       below.LastLayerType = kind;
                       below.LastLayerID = instance;
                     });
    } else if (group_links.NextLayerID == 0 && (group_links.NextLayerType == kKindGroup ||
                                                group_links.NextLayerType == kKindArrayFamily)) {
      const bool family = group_links.NextLayerType == kKindArrayFamily;
      EditMemberLinks(Host(), family ? kKindArrayFamily : kKindGroup,
                      family ? FamilyOf(*group) : group->GetGroupID(), [&](RxMemberLinks& head) {
                        head.LastMemberType = kind;
                        head.LastMemberID = instance;
                      });
    }
    group_links.NextLayerType = kind;
    group_links.NextLayerID = instance;
    group->SetLayers(group_links);
    group->Save();
    const std::int32_t outer_group = group->GetGroupID();
    group_item = BorrowedItem();
    moved->SetGroupWalk(outer_group, walking);
    moved->Save();
  });
}

// On each page that has a copy of the new group, the object's instance
// (made when the page has none) leaves its place and joins the copy, taking
// its place from the object.
void TxLayeredObject::JoinGroupCopies(std::int32_t group_id, std::vector<std::int32_t>& walking) {
  ForEachGroupCopy(*this, group_id, walking, [&](std::int32_t copy_id, const CopyPage& beside) {
    BorrowedItem item;
    std::unique_ptr<TxItem> made;
    TxLayeredObject* joined = nullptr;
    if (beside.instance > 0) {
      item = BorrowStoredRow(Host(), Kind(), beside.instance);
      joined = dynamic_cast<TxLayeredObject*>(item.get());
      if (joined != nullptr) UnlinkFromChain(Host(), *joined, FamilyOf(*joined));
    } else if (auto* loader =
                   dynamic_cast<TxItemHelper*>(KindRegistry::Instance().HelperOf(Kind()))) {
      made = loader->NewItem2(Owner(), GetName(), ID(), beside.page);
      joined = dynamic_cast<TxLayeredObject*>(made.get());
    }
    if (joined == nullptr || joined->ID() <= 0) return;
    joined->SetLayers(
        RxLayerLinks{kKindGroup, kLinksFromPrototype, kKindGroup, kLinksFromPrototype});
    joined->SetGroupWalk(copy_id, walking);
    joined->Save();
  });
}

const RxTransitions& TxLayeredObject::GetTransitions() {
  transitions_.InType = KindByte(GetValue(TxLayeredObjectHelper::kInTypeField));
  transitions_.InDuration = GetValue(TxLayeredObjectHelper::kInDurationField).AsInt();
  transitions_.OutType = KindByte(GetValue(TxLayeredObjectHelper::kOutTypeField));
  transitions_.OutDuration = GetValue(TxLayeredObjectHelper::kOutDurationField).AsInt();
  return transitions_;
}

void TxLayeredObject::SetTransitionsInherited(bool flag) {
  for (int f = TxLayeredObjectHelper::kInTypeField; f <= TxLayeredObjectHelper::kOutDurationField;
       ++f)
    SetInherited(f, flag);
}

void TxLayeredObject::OwnAllValues() {
  TxVisibleObject::OwnAllValues();
  SetTransitionsInherited(false);
}

void TxLayeredObject::DestroyControl() {
  transition_timer_.reset();
  in_transition_ = false;
  TxVisibleObject::DestroyControl();
}

void TxLayeredObject::AllocBuffers() {
  links_ = RxLayerLinks{};
  transitions_ = RxTransitions{};
  inherited_links_ = RxLayerLinks{};
  inherited_links_.NextLayerID = kLinksFromPrototype;
  transition_picture_ = gfx::Bitmap();
  TxVisibleObject::AllocBuffers();
}

gfx::Rect TxLayeredObject::PaintRect() const { return GetRect().grown(1, 1); }

void TxLayeredObject::Relocate(std::int32_t left, std::int32_t top, std::int32_t width,
                               std::int32_t height) {
  const gfx::Rect old = PaintRect();
  TxVisibleObject::SetBounds(left, top, width, height);
  if (Host() == nullptr) return;
  Host()->Invalidate(PaintRect());
  Host()->Invalidate(old);
}

void TxLayeredObject::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                std::int32_t height) {
  Relocate(left, top, width, height);
}

void TxLayeredObject::MoveTo(std::int32_t x, std::int32_t y) {
  if (Control() == nullptr) return;
  Relocate(x, y, GetState().Width, GetState().Height);
}

void TxLayeredObject::MoveToOnCanvas(std::int32_t x, std::int32_t y, const LayeredList& objects,
                                     gfx::Canvas& canvas) {
  if (Control() == nullptr) return;
  const gfx::Rect old = PaintRect();
  TxVisibleObject::SetBounds(x, y, GetState().Width, GetState().Height);
  if (Host() != nullptr) Host()->RepaintOnCanvas(Union(old, PaintRect()), objects, canvas);
}

void TxLayeredObject::SetContainerVisible(const RxObjectState& container) {
  RxObjectState& state = GetState();
  state.ContainerVisible = container.Visible && container.ContainerVisible;
  if (Control() != nullptr) Control()->setVisible(state.Shown());
}

void TxLayeredObject::Show(bool immediate) {
  const RxTransitions& t = GetTransitions();
  // Without a window there is no form to run a transition: show at once.
  if (t.InType == kTransitionNone || t.InDuration <= 0 || immediate || Host() == nullptr) {
    TxVisibleObject::Show();
    if (Control() != nullptr) Control()->setVisible(GetState().ContainerVisible);
    return;
  }
  if (!in_transition_) StartTransition(true);
}

void TxLayeredObject::Hide(bool immediate) {
  const RxTransitions& t = GetTransitions();
  if (t.OutType == kTransitionNone || t.OutDuration <= 0 || immediate || !GetState().Shown() ||
      Host() == nullptr) {
    TxVisibleObject::Hide();
    return;
  }
  if (!in_transition_) StartTransition(false);
}

void TxLayeredObject::StartTransition(bool in) {
  ObjectHost* host = Host();
  if (host == nullptr) return;
  ui::Form* form = host->CurrentForm();
  transition_timer_ =
      std::make_unique<ui::Timer>(form, "Lot" + std::to_string(ID()), kEffectStepMs);
  transition_timer_->setEnabled(false);
  in_transition_ = true;
  const RxTransitions& t = GetTransitions();
  const int type = in ? t.InType : t.OutType;
  const std::int32_t duration = in ? t.InDuration : t.OutDuration;
  if (!in && Control() != nullptr) Control()->setVisible(GetState().ContainerVisible);
  transition_picture_.resize(std::clamp(host->WindowWidth(), 0, kMaxPictureSide),
                             std::clamp(host->WindowHeight(), 0, kMaxPictureSide));
  host->QueueTransition(*this, duration, type, in, *transition_timer_);
  gfx::Canvas canvas(transition_picture_);
  PaintShown(*this, canvas);
}

void TxLayeredObject::Snapshot(gfx::Canvas& canvas) {
  const gfx::Rect r = GetRect();
  gfx::Canvas picture(transition_picture_);
  picture.copyRect(r, canvas, r);
  PaintShown(*this, picture);
}

void TxLayeredObject::TransitionStep(std::int32_t steps, std::int32_t step, gfx::Canvas& canvas,
                                     const LayeredList& objects, bool in, const gfx::Bitmap*) {
  const RxTransitions& t = GetTransitions();
  const int type = in ? t.InType : t.OutType;
  if (!in && Control() != nullptr) {
    Control()->setVisible(false);
    GetState().Visible = false;
  }
  const gfx::Rect part = TransitionRect(type, in, steps, step, GetRect());
  if (!part.empty()) canvas.copyRect(part, transition_picture_, part);
  if (Host() != nullptr) Host()->RepaintOnCanvas(PaintRect(), objects, canvas);
}

void TxLayeredObject::EndTransition(bool in) {
  if (in) {
    // A show ends with the object shown, with a control or without one.
    TxVisibleObject::Show();
    if (Control() != nullptr) Control()->setVisible(GetState().ContainerVisible);
  }
  transition_timer_.reset();
  in_transition_ = false;
}

}  // namespace kv
