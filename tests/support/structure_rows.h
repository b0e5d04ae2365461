// Rows of the page-structure tables for fixtures, by column name: multiple
// actions and their items.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/action_ref.h"
#include "store/variant.h"

namespace kv::test {

// A multiple action on page whose chain starts at item first.
inline std::map<std::string, Variant> MultipleActionRow(std::int32_t id, std::int32_t page,
                                                        std::int32_t first,
                                                        std::int32_t parent = 0) {
  return {{"ID", id},
          {"Name", "m" + std::to_string(id)},
          {"PageID", page},
          {"ParentID", parent},
          {"FirstItemID", first}};
}

// An item of the chain of multiple action owner.
inline std::map<std::string, Variant> MultipleItemRow(std::int32_t id, std::int32_t owner,
                                                      std::int32_t next,
                                                      const RxActionRef& action) {
  return {{"ID", id},
          {"OwnerID", owner},
          {"NextID", next},
          {"ActionType", action.Action},
          {"ActionID", action.ID},
          {"ActionModifier", action.Modifier},
          {"ActionDetail", action.Detail}};
}

}  // namespace kv::test
