// The tab-stop kind as the runtime window's tab list reads it: the "data03"
// columns, a row maker, and a loader and data class that stand in for the
// real kind.
#pragma once

#include <cstdint>
#include <memory>

#include "core/item.h"
#include "core/kind_registry.h"
#include "core/window_input.h"
#include "support/loader_fixture.h"

namespace kv::test {

inline LxFieldRecord TabColumns() {
  // StubTab reads columns 5, 6 and 7 by position, so this order must change together with its
  // getters.
  return MakeColumns({Column("ID", kFieldInteger), Column("Name", kFieldString, 30),
                      Column("ParentID", kFieldInteger), Column("ArrayElementID", kFieldInteger),
                      Column("PageID", kFieldInteger), Column("ItemType", kFieldSmallInt),
                      Column("ItemID", kFieldInteger), Column("NextTab", kFieldInteger)});
}

inline Row Tab(std::int32_t id, std::int32_t page, std::int32_t type, std::int32_t item,
               std::int32_t next) {
  // Values follow TabColumns order: every row is named "tab", and ParentID and ArrayElementID are
  // 0.
  return Row{Variant(id),
             Variant("tab"),
             Variant(std::int32_t{0}),
             Variant(std::int32_t{0}),
             Variant(page),
             Variant(type),
             Variant(item),
             Variant(next)};
}

class StubTabHelper : public TxItemHelper {
 public:
  StubTabHelper() : TxItemHelper(kKindTabItem, "data03") {
    // The loader's fields come from TabColumns, so its field list matches the rows that Tab
    // builds.
    for (const auto& column : TabColumns()) AddField(*column);
  }
};

class StubTab : public TxItem, public TxTabLink {
 public:
  explicit StubTab(std::int32_t id) : TxItem(id) {}
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id) {
    return CreateEntityByID<StubTab>(owner, id);
  }
  static KindClass Class() { return KindClass{&StubTab::CreateByID, nullptr}; }
  // Positions 5, 6 and 7 are ItemType, ItemID and NextTab in TabColumns.
  std::int32_t GetItemType() const override { return GetInt(5); }
  std::int32_t GetItemID() const override { return GetInt(6); }
  std::int32_t GetNextTab() const override { return GetInt(7); }

 protected:
  // The same kind and table as StubTabHelper, so the entity and its loader agree on the "data03"
  // rows.
  void SetUpKind() override { SetKind(kKindTabItem, "data03"); }
};

}  // namespace kv::test
