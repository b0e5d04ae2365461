/*
 * Tests LoadThroughParents, which fills an LxItemData for one row and fills empty columns from the
 * row's ancestors along the parent column. Instead of a store, the fixture passes a callback that
 * looks up a column of a row in the in-memory `rows` map, returning Null for an absent row or
 * column. Tests check each column's own value, its inherited value and its inherited flag. They
 * also check the error line written to TUtils's error list on a stored parent loop, and that loads
 * made one after another into fresh LxItemData objects do not leak into each other.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/entity.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace kv {
namespace {

// Rows of a table-store table by ID: absent columns are empty (Null).
using Rows = std::map<std::int32_t, std::map<std::string, Variant>>;

class InheritedLoad : public ::testing::Test {
 protected:
  // Loads into the shared `values`. A parent_index below zero stops the walk at the row itself.
  void Load(std::int32_t id, int parent_index = 2) { LoadInto(values, id, parent_index); }
  void LoadInto(LxItemData& into, std::int32_t id, int parent_index = 2) {
    LoadThroughParents(
        loader.Fields(), parent_index, id,
        [&](std::int32_t row, int, const std::string& column) {
          auto r = rows.find(row);
          if (r == rows.end()) return Variant();
          auto c = r->second.find(column);
          return c == r->second.end() ? Variant() : c->second;
        },
        "data10", into);
  }
  static constexpr int kWidth = TxVisibleObjectHelper::kWidthField;

  // The tests read loop errors back from this object's ErrorList.
  TUtils utils;
  test::StubLayeredHelper loader{1, "data10"};
  LxItemData values;
  // 1 <- 2 <- 3 (1 has its own Width 120), 4 with nothing anywhere,
  // 5 <-> 6 a stored loop.
  Rows rows = {
      {1, {{"ID", 1}, {"ParentID", 2}, {"Width", 120}}},
      {2, {{"ID", 2}, {"ParentID", 3}, {"Width", 250}}},
      {3, {{"ID", 3}, {"Width", 300}, {"Height", 60}}},
      {4, {{"ID", 4}, {"ParentID", 0}}},
      {5, {{"ID", 5}, {"ParentID", 6}}},
      {6, {{"ID", 6}, {"ParentID", 5}, {"Width", 77}}},
      {7, {{"ID", 7}, {"ParentID", 2}}},
  };
};

TEST_F(InheritedLoad, EmptyColumnTakesTheNearestAncestorsValue) {
  Load(7);
  // Row 7 has no Width, so it takes 250 from its parent 2 and not 300 from the grandparent 3.
  EXPECT_EQ(values.Value(kWidth), Variant(250));
  EXPECT_TRUE(values.IsInherited(kWidth));
  EXPECT_EQ(values.InheritedValue(kWidth), Variant(250));
  constexpr int kHeight = TxVisibleObjectHelper::kHeightField;
  EXPECT_EQ(values.Value(kHeight), Variant(60));  // from the grandparent
  EXPECT_TRUE(values.IsInherited(kHeight));
}

TEST_F(InheritedLoad, OwnValueWinsButTheAncestorsValueIsKept) {
  Load(1);
  // Row 1's own 120 is used, but the parent's 250 is still recorded as the inherited value.
  EXPECT_EQ(values.Value(kWidth), Variant(120));
  EXPECT_FALSE(values.IsInherited(kWidth));
  EXPECT_EQ(values.InheritedValue(kWidth), Variant(250));
}

TEST_F(InheritedLoad, ParentIndexBelowZeroReadsTheRowAlone) {
  Load(7, -1);
  // With no walk, Width stays Null, while the row's own ParentID column is still read.
  EXPECT_TRUE(values.Value(kWidth).IsNull());  // left for the defaults
  EXPECT_TRUE(values.InheritedValue(kWidth).IsNull());
  EXPECT_EQ(values.Value(TxItemHelper::kParentIDField), Variant(2));
}

TEST_F(InheritedLoad, NoValueAnywhereStaysNullForTheDefault) {
  Load(4);
  // Row 4's ParentID is 0, so nothing is found, yet the column is still flagged as inherited and
  // no error is written.
  EXPECT_TRUE(values.Value(kWidth).IsNull());
  EXPECT_TRUE(values.IsInherited(kWidth));
  EXPECT_EQ(utils.ErrorList().Count(), 0);
}

TEST_F(InheritedLoad, StoredParentLoopEndsWithAnErrorLine) {
  Load(5);
  // Row 5 has no Width, so it takes 77 from row 6 before the walk meets row 5 again. One error
  // line then names the table and the starting ID.
  EXPECT_EQ(values.Value(kWidth), Variant(77));
  ASSERT_EQ(utils.ErrorList().Count(), 1);
  EXPECT_EQ(utils.ErrorList().Get(0).Name, "Parent loop in data10 at ID = 5");
}

TEST_F(InheritedLoad, MissingRowLeavesEveryColumnEmpty) {
  Load(99);
  // An absent row still yields one Null entry per loader field.
  ASSERT_EQ(values.Count(), loader.Fields().Count());
  for (int i = 0; i < values.Count(); ++i) EXPECT_TRUE(values.Value(i).IsNull()) << i;
}

// Rows loaded one after another, each into values that go before the next
// load (the room of those that went is used again): every load holds its
// own row alone, and a copy keeps its values when the loaded ones go.
TEST_F(InheritedLoad, RowsLoadedOneAfterAnotherHoldOnlyTheirOwnValues) {
  LxItemData kept;
  for (const std::int32_t id : {1, 4, 7, 99, 1}) {
    SCOPED_TRACE(id);
    // Each load gets a fresh object, which is destroyed at the end of its iteration.
    auto row = std::make_unique<LxItemData>();
    LoadInto(*row, id);
    ASSERT_EQ(row->Count(), loader.Fields().Count());
    const bool own_width = id == 1;
    // Only row 1 has its own Width, row 7 inherits 250 from 2, and rows 4 and 99 have none.
    EXPECT_EQ(row->Value(kWidth), id == 1 ? Variant(120) : id == 7 ? Variant(250) : Variant());
    EXPECT_EQ(row->IsInherited(kWidth), !own_width);
    EXPECT_EQ(row->InheritedValue(kWidth), id == 1 || id == 7 ? Variant(250) : Variant());
    EXPECT_EQ(row->Value(loader.FieldIndex("ID")), id == 99 ? Variant() : Variant(id));
    // The copy of row 7 is taken before its source is destroyed; after the loop it must still hold
    // row 7's values.
    if (id == 7) kept = *row;
  }
  ASSERT_EQ(kept.Count(), loader.Fields().Count());
  EXPECT_EQ(kept.Value(loader.FieldIndex("ID")), Variant(7));
  EXPECT_EQ(kept.Value(kWidth), Variant(250));
  EXPECT_TRUE(kept.IsInherited(kWidth));
}

}  // namespace
}  // namespace kv
