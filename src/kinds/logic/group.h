// Groups (kind 25, table "data30"): a layered object that holds other
// layered objects, its members, as one unit of the page's layers. A group
// has no control and draws nothing of its own: it paints its members,
// passes its visibility on to them (hiding a group hides every member,
// showing it shows them again, with the group's wipes), and reports the
// bounding box of its members as its own rectangle. Groups nest.
//
// The members form a chain through their layer links: the group's
// NextMember pair names the top member, LastMember the bottom one, and the
// members' links end in (25, 0). A group whose NextMemberID is -1 is a copy
// of its prototype (ParentID) on a derived page: it has the instances of
// the prototype's members on its own page. TxGroupHelper holds the walks
// over a member chain, which every container kind can use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/member_chain.h"
#include "core/visible_helper.h"

namespace kv {

class TxGroup : public TxLayeredObject, public TxMemberChain {
 public:
  static constexpr KindCode kKind = kKindGroup;
  static constexpr const char* kTable = "data30";
  // The NextMemberID of a group that has its prototype's members.
  static constexpr std::int32_t kCopyOfPrototype = -1;

  explicit TxGroup(std::int32_t id) : TxLayeredObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; while packed the object loads
  // the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxGroup::CreateByID, &TxGroup::CreateNew}; }
  // Table store only: every member from the top down (each through the
  // object deletion, which closes the chain behind it), then the row.
  void Delete() override;

  // The member links: the four columns, or for a copy the prototype's links
  // with their ends mapped onto this group's page (resolved once).
  const RxMemberLinks& GetMemberLinks() override;
  void SetMemberLinks(const RxMemberLinks& links) override;
  // Shown and inside shown containers.
  bool IsActive() { return OwnState().Shown(); }

  // The state with the members' bounding box as the group's bounds.
  RxObjectState& GetState() override;
  void AllocBuffers() override;
  void CreateControl(TStandardWindow& /*window*/) override { SetupControl(); }
  // No control: the state takes the Visible column and whether the group's
  // own group is active, and is passed on to the members.
  void SetupControl() override;
  void Show(bool immediate = false) override;
  void Hide(bool immediate = false) override;
  void Snapshot(gfx::Canvas& canvas) override;
  void TransitionStep(std::int32_t steps, std::int32_t step, gfx::Canvas& canvas,
                      const LayeredList& objects, bool in, const gfx::Bitmap* background) override;
  void EndTransition(bool in) override;
  void SetContainerVisible(const RxObjectState& container) override;
  // A restored state (a seek that undoes a sync point) reaches the members.
  void RestoreKindStatus(const RxMultimediaStatus& status) override;
  // The members, bottom first; each decides from its own state whether it
  // draws.
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  void Paint(gfx::Canvas& canvas) override;

 protected:
  void SetUpKind() override;

 private:
  const RxMemberLinks& LinksAtDepth(int depth);
  RxObjectState& OwnState() { return TxLayeredObject::GetState(); }
  void PassStateOn();

  RxMemberLinks member_links_;
  RxMemberLinks copy_links_;  // NextMemberID -1 while not resolved
};

class TxGroupHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kNextMemberTypeField = 23;
  static constexpr int kNextMemberIDField = 24;
  static constexpr int kLastMemberTypeField = 25;
  static constexpr int kLastMemberIDField = 26;

  // Members one chain may hold, and how deep groups may lie in groups.
  static constexpr int kMaxMembers = 4096;
  static constexpr int kMaxNesting = 64;

  TxGroupHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

  // The groups derived from group_id (rows whose ParentID is it).
  static void ListChildGroups(std::int32_t group_id, LxList& list);

  // Visits the members of container's chain, borrowed from its container:
  // from the top down the links below, or from the bottom up the links
  // above. The walk ends at the end mark; a member that is not of a
  // layered kind or cannot be had, the container itself, a loop, a chain
  // too long or containers nested in themselves end it too, with an
  // error-list line (once while the list holds it).
  using MemberVisit = std::function<void(TxLayeredObject& member)>;
  static void WalkMembers(TxObject& container, const RxMemberLinks& links, bool bottom_up,
                          const MemberVisit& visit);
  // Each member's ContainerVisible becomes the state's Visible and
  // ContainerVisible (a member container passes it on in turn).
  static void PropagateState(TxObject& container, const RxMemberLinks& links,
                             const RxObjectState& state);
  // The state's bounds become the box of the members whose width and
  // height are above 0 (hidden ones too); all 0 when there is none.
  static void MembersBounds(TxObject& container, const RxMemberLinks& links, RxObjectState& state);
  // True for 0, for a group not on the current window's page, and for a
  // group that is shown and inside shown containers.
  static bool IsGroupActive(std::int32_t group_id);
};

// The kind's loader and data class, registered for as long as the object lives.
class GroupKind {
 public:
  GroupKind() : registration_(helper_, TxGroup::Class()) {}
  TxGroupHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxGroupHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the group kind; the caller keeps it for the run.
std::unique_ptr<GroupKind> RegisterGroupKind();

}  // namespace kv
