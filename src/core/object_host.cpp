/*
 * Builds an ownerless object of a kind and lends it as a temporary, which the returned handle
 * frees.
 */
#include "core/object_host.h"

#include "core/entity.h"

namespace kv {

BorrowedItem LendTemporary(KindCode code, std::int32_t id) {
  std::unique_ptr<TxEntity> made = TxEntity::CreateByKind(nullptr, code, id);
  if (made == nullptr) return BorrowedItem();
  return BorrowedItem::Temporary(std::move(made));
}

}  // namespace kv
