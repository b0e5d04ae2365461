// Edits of the stored layer chains, table store only: the links of one
// layered object, the member links of a container (a group or an array
// family), a page's first layer, and taking an object out of its chain.
// Each edit borrows its row, changes it, saves it and hands it back within
// the one call, so no edit saves through an object already handed back.
// Rows are borrowed through a host (a live page container lends its live
// objects); with none, temporaries are made.
#pragma once

#include <cstdint>
#include <functional>

#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/member_chain.h"
#include "core/object_host.h"

namespace kv {

// The row (code, id) as an object borrowed through host (a temporary
// without one); empty when the row does not exist.
BorrowedItem BorrowStoredRow(ObjectHost* host, KindCode code, std::int32_t id);

// Writes what change does to the links of layered object (type, id) and
// saves it; nothing when it cannot be had.
void EditLayerLinks(ObjectHost* host, std::int32_t type, std::int32_t id,
                    const std::function<void(RxLayerLinks&)>& change);
// Writes what change does to the member links of container (type, id) and
// saves it; nothing when it cannot be had.
void EditMemberLinks(ObjectHost* host, KindCode type, std::int32_t id,
                     const std::function<void(RxMemberLinks&)>& change);
// Writes what change does to a page's first layer and saves the page,
// borrowed from the project (the window showing it) or loaded.
void EditFirstLayer(std::int32_t page_id, const std::function<void(RxLayerLinks&)>& change);

// Closes the gap that object leaves in its chain: the object below and the
// object above (or the container's head, or the page's first layer) are
// linked to each other and saved. A (25, -1) link has no neighbour to
// update. family_id is the array family whose chain may end at the object
// (0: none); the group is the object's own.
void UnlinkFromChain(ObjectHost* host, TxLayeredObject& object, std::int32_t family_id);

}  // namespace kv
