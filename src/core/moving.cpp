/*
 * Marks the drop site an object leaves as free, through a loan from its host, then clears the
 * object's seat even when no host or site can be told.
 */
#include "core/moving.h"

#include "core/kind_registry.h"
#include "core/object_host.h"
#include "core/visible_object.h"

namespace kv {

void LeaveDropSite(ObjectHost* host, RxObjectState& state) {
  if (state.DropSiteID <= 0) return;
  if (host != nullptr) {
    BorrowedItem site = host->GetItem(kKindDropSite, state.DropSiteID);
    if (auto* occupied = dynamic_cast<TxOccupiedSite*>(site.get())) occupied->SetOccupied(false);
  }
  state.DropSiteID = 0;
}

}  // namespace kv
