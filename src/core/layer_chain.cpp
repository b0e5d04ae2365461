/*
 * Edits the stored layer chains one row at a time: each edit borrows a row through the host (or as
 * a temporary), lets a callback change its links, and saves it before the borrowed item is
 * dropped. UnlinkFromChain builds on these edits. It reads the object's links and points the
 * neighbour below at whatever was above it, and the neighbour above at whatever was below it. A
 * neighbour may be a layered row, a group's or array family's member head, or the page's first
 * layer.
 */
#include "core/layer_chain.h"

#include <memory>

#include "core/entity.h"
#include "core/page.h"
#include "core/project.h"

namespace kv {
namespace {

// The end marks of a container's chain: (25, 0) in a group, (12, 0) in a
// family, (0, 0) on a page.
bool IsContainerKind(std::int32_t type) { return type == kKindGroup || type == kKindArrayFamily; }

// A link that names no neighbour to update: (25, negative).
bool FromPrototype(std::int32_t type, std::int32_t id) { return type == kKindGroup && id < 0; }

}  // namespace

BorrowedItem BorrowStoredRow(ObjectHost* host, KindCode code, std::int32_t id) {
  // IDs of zero or below are end marks or prototype marks, not rows, so they give an empty item;
  // the edits below then find no object and change nothing.
  if (id <= 0 || !TxEntity::Exists(code, id)) return {};
  if (host != nullptr) return host->GetItem(code, id);
  return LendTemporary(code, id);
}

void EditLayerLinks(ObjectHost* host, std::int32_t type, std::int32_t id,
                    const std::function<void(RxLayerLinks&)>& change) {
  BorrowedItem item = BorrowStoredRow(host, static_cast<KindCode>(type), id);
  auto* layered = dynamic_cast<TxLayeredObject*>(item.get());
  // A row whose object is not layered is left as it is.
  if (layered == nullptr) return;
  RxLayerLinks links = layered->GetLayers();
  change(links);
  layered->SetLayers(links);
  layered->Save();
}

void EditMemberLinks(ObjectHost* host, KindCode type, std::int32_t id,
                     const std::function<void(RxMemberLinks&)>& change) {
  BorrowedItem item = BorrowStoredRow(host, type, id);
  auto* chain = dynamic_cast<TxMemberChain*>(item.get());
  if (chain == nullptr) return;
  RxMemberLinks links = chain->GetMemberLinks();
  change(links);
  chain->SetMemberLinks(links);
  item->Save();
}

void EditFirstLayer(std::int32_t page_id, const std::function<void(RxLayerLinks&)>& change) {
  TxProject* project = Project();
  TxPageHandle page;
  std::unique_ptr<TxEntity> loaded;
  TxPage* target = nullptr;
  // The project's page is used first, so that a page shown in a window is edited live; otherwise a
  // stored page is loaded as a temporary that goes when the call ends.
  if (project != nullptr) page = project->AcquirePage(page_id);
  if (page) {
    target = page.get();
  } else if (TxEntity::Exists(kKindPage, page_id)) {
    loaded = TxPage::CreateByID(nullptr, page_id);
    target = static_cast<TxPage*>(loaded.get());
  }
  if (target == nullptr) return;
  RxLayerLinks links = target->GetFirstLayer();
  change(links);
  target->SetFirstLayer(links);
  target->Save();
  // Hands back the handle acquired above, whether or not it held a page.
  if (project != nullptr) project->ReleasePage(page);
}

void UnlinkFromChain(ObjectHost* host, TxLayeredObject& object, std::int32_t family_id) {
  const RxLayerLinks links = object.GetLayers();
  const std::int32_t group = object.GetGroupID();
  // A chain end of type 12 belongs to the given array family; any other end belongs to the
  // object's own group.
  auto head_of = [&](std::int32_t type) {
    const bool family = type == kKindArrayFamily;
    return std::pair<KindCode, std::int32_t>{family ? kKindArrayFamily : kKindGroup,
                                             family ? family_id : group};
  };
  // Below: unless it is the bottom of a page.
  if (links.NextLayerType != 0 && !FromPrototype(links.NextLayerType, links.NextLayerID)) {
    // A positive ID is a real neighbour. Otherwise the object was the bottom of a container, so
    // the container's head takes the object above as its last member. For example, Next (12, 0)
    // with Last (5, 7) gives the family's head LastMember (5, 7).
    if (links.NextLayerID > 0) {
      EditLayerLinks(host, links.NextLayerType, links.NextLayerID, [&](RxLayerLinks& below) {
        below.LastLayerType = links.LastLayerType;
        below.LastLayerID = links.LastLayerID;
      });
    } else {
      const auto [type, id] = head_of(links.NextLayerType);
      EditMemberLinks(host, type, id, [&](RxMemberLinks& head) {
        head.LastMemberType = links.LastLayerType;
        head.LastMemberID = links.LastLayerID;
      });
    }
  }
  if (FromPrototype(links.LastLayerType, links.LastLayerID)) return;
  // Above: the top of a page has the page's first layer over it.
  if (links.LastLayerType == 0) {
    // The object was the top of its page, so the page's first layer now points down at what lay
    // below it.
    EditFirstLayer(object.GetPageID(), [&](RxLayerLinks& head) {
      head.NextLayerType = links.NextLayerType;
      head.NextLayerID = links.NextLayerID;
    });
  } else if (links.LastLayerID > 0) {
    EditLayerLinks(host, links.LastLayerType, links.LastLayerID, [&](RxLayerLinks& above) {
      above.NextLayerType = links.NextLayerType;
      above.NextLayerID = links.NextLayerID;
    });
  } else if (IsContainerKind(links.LastLayerType)) {
    const auto [type, id] = head_of(links.LastLayerType);
    EditMemberLinks(host, type, id, [&](RxMemberLinks& head) {
      head.NextMemberType = links.NextLayerType;
      head.NextMemberID = links.NextLayerID;
    });
  }
}

}  // namespace kv
