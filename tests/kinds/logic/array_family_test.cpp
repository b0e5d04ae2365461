// The array family object read from a packed file: the order in which its
// indices are visited, the grid offsets of its elements' items, the grid
// test over array parents, and the page-sequence queries the sequence
// actions rest on.
#include "kinds/logic/array_family.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/page_sequence.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"

namespace kv::test {
namespace {

class ArrayFamilyTest : public ::testing::Test {
 protected:
  // Family 1 with the given index values (IDs 1, 2, ... in list order),
  // array 1 on the grid (UseGrid 1) with one element per index, and the
  // family's own columns.
  std::unique_ptr<TxArrayFamily> Family(const std::vector<std::int32_t>& values,
                                        NamedRow columns = {},
                                        std::vector<NamedRow> more_arrays = {}) {
    ProjectBuilder b;
    columns["ID"] = 1;
    columns["PageID"] = 1;
    if (!columns.count("DefaultIndexID")) columns["DefaultIndexID"] = 1;
    AddKindRows(b, kind_->Helper(), {columns});
    std::vector<NamedRow> arrays{{{"ID", 1}, {"OwnerID", 1}, {"ItemType", 2}, {"UseGrid", 1}}};
    for (NamedRow& a : more_arrays) arrays.push_back(std::move(a));
    std::vector<NamedRow> indices, elements;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto id = static_cast<std::int32_t>(i + 1);
      indices.push_back({{"ID", id}, {"OwnerID", 1}, {"Index", values[i]}});
      elements.push_back(
          {{"ID", id}, {"OwnerID", 1}, {"ArrayID", 1}, {"IndexID", id}, {"ItemID", 100 + id}});
    }
    AddRows(b, TxArrayFamily::kArrayTable, kind_->Helper().ArrayFields(), arrays);
    AddRows(b, TxArrayFamily::kIndexTable, kind_->Helper().IndexFields(), indices);
    AddRows(b, TxArrayFamily::kElementTable, kind_->Helper().ElementFields(), elements);
    EXPECT_TRUE(OpenBuilt(db_, b));
    std::unique_ptr<TxEntity> made = TxArrayFamily::CreateByID(nullptr, 1);
    return std::unique_ptr<TxArrayFamily>(static_cast<TxArrayFamily*>(made.release()));
  }
  // The index values a reset and the following steps visit.
  static std::vector<std::int32_t> Visited(TxArrayFamily& family) {
    std::vector<std::int32_t> seen;
    family.ResetIndex();
    do {
      seen.push_back(family.IndexValue());
    } while (family.NextIndex() && seen.size() < 10);
    return seen;
  }

  TUtils utils_;
  TxDb db_;
  std::unique_ptr<ArrayFamilyKind> kind_ = RegisterArrayFamilyKind();
};

TEST_F(ArrayFamilyTest, IndicesAreVisitedInAscendingValueOrderEachValueOnce) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const struct {
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> visited;
    std::int32_t first_id;  // the index current after the reset
  } cases[] = {
      {{3, 1, 2}, {1, 2, 3}, 2},
      {{2, 1, 2}, {1, 2}, 2},
      {{5, 5}, {5}, 1},
      // The largest and smallest values are visited like any other.
      {{kMax, 0}, {0, kMax}, 2},
      {{kMax}, {kMax}, 1},
      {{kMin, kMax, -1}, {kMin, -1, kMax}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    std::unique_ptr<TxArrayFamily> family = Family(c.values);
    EXPECT_EQ(Visited(*family), c.visited);
    family->ResetIndex();
    EXPECT_EQ(family->CurrentIndexID(), c.first_id);
  }
}

TEST_F(ArrayFamilyTest, IndexValuesElementsAndAFamilyWithoutIndices) {
  std::unique_ptr<TxArrayFamily> family = Family({7, 9});
  EXPECT_EQ(family->CurrentIndexID(), 0);
  EXPECT_EQ(family->CurrentElementItem(1), 101);  // index 0 reads as the default
  family->SetIndexValue(9);
  EXPECT_EQ(family->CurrentElementItem(1), 102);
  family->SetIndexValue(8);  // no such value: the index stays
  EXPECT_EQ(family->IndexValue(), 9);
  EXPECT_EQ(family->ElementItem(2, 1), 0);
  EXPECT_TRUE(family->SelectElement(1));
  EXPECT_EQ(family->IndexValue(), 7);
  EXPECT_FALSE(family->SelectElement(5));

  std::unique_ptr<TxArrayFamily> empty = Family({});
  empty->SetCurrentIndexID(4);
  empty->ResetIndex();
  EXPECT_EQ(empty->CurrentIndexID(), 4);
  EXPECT_FALSE(empty->NextIndex());
}

// Default index value 0 and the family at (10, 20) with cells 50 by 30.
TEST_F(ArrayFamilyTest, GridOffsetsFollowTheIndexValueDirectionAndLimit) {
  constexpr std::int32_t kLimit = gfx::kCoordinateLimit;
  const struct {
    std::int32_t value;
    bool rows_first;
    std::int32_t limit;
    gfx::Point offset;
  } cases[] = {
      {4, false, 3, {60, 50}},    {4, true, 3, {60, 50}},
      {5, false, 3, {60, 80}},    {5, true, 3, {110, 50}},
      {-1, false, 3, {10, -10}},  {-1, true, 3, {-40, 20}},
      {2, false, 257, {110, 20}}, {4, false, 259, {60, 50}},
      {2, false, 0, {110, 20}},  // a limit of 0 acts as 1
      {2, true, 256, {10, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.rows_first ? " rows first, limit " : ", limit ") +
                 std::to_string(c.limit));
    std::unique_ptr<TxArrayFamily> family = Family({0, c.value}, {{"Left", 10},
                                                                  {"Top", 20},
                                                                  {"Width", 50},
                                                                  {"Height", 30},
                                                                  {"GridDirection", c.rows_first},
                                                                  {"GridLimit", c.limit}});
    gfx::Point offset;
    ASSERT_TRUE(family->GridOffsetOf(2, offset));
    EXPECT_EQ(offset.x, c.offset.x);
    EXPECT_EQ(offset.y, c.offset.y);
  }
  // Products beyond 32 bits are clamped to the coordinate limit.
  std::unique_ptr<TxArrayFamily> wide =
      Family({0, 2000000000},
             {{"Left", 2147483647}, {"Top", 0}, {"Width", 2147483647}, {"Height", -2147483647}});
  gfx::Point offset;
  ASSERT_TRUE(wide->GridOffsetOf(2, offset));
  EXPECT_EQ(offset.x, kLimit);
  EXPECT_EQ(offset.y, 0);
  EXPECT_FALSE(wide->GridOffsetOf(9, offset));
}

TEST_F(ArrayFamilyTest, AnArrayUsesTheGridAsItsParentsSay) {
  Family({0}, {},
         {{{"ID", 2}, {"UseGrid", 2}},
          {{"ID", 3}, {"UseGrid", 2}, {"ParentID", 1}},
          {{"ID", 4}, {"UseGrid", 0}},
          {{"ID", 5}, {"UseGrid", 2}, {"ParentID", 6}},
          {{"ID", 6}, {"UseGrid", 2}, {"ParentID", 5}}});
  EXPECT_TRUE(TxArrayFamily::ArrayUsesGrid(1));
  EXPECT_FALSE(TxArrayFamily::ArrayUsesGrid(2));  // UseGrid 2 and no parent
  EXPECT_TRUE(TxArrayFamily::ArrayUsesGrid(3));
  EXPECT_FALSE(TxArrayFamily::ArrayUsesGrid(4));
  EXPECT_FALSE(TxArrayFamily::ArrayUsesGrid(99));  // missing: as no parent
  EXPECT_TRUE(utils_.ErrorList().Empty());
  EXPECT_FALSE(TxArrayFamily::ArrayUsesGrid(5));  // parents that lead back
  EXPECT_EQ(utils_.ErrorList().Count(), 1);
}

// ---- Page sequences ----

class PageSequenceTest : public ::testing::Test {
 protected:
  // Sequences 1 (pages 11, 12, 11, 13), 2 (empty) and 3 (items that lead back).
  PageSequenceTest() {
    ProjectBuilder b;
    AddRows(b, TxPageSequence::kTable, TxPageSequenceHelper::SequenceFields(),
            {{{"ID", 1}, {"Name", "one"}, {"WindowID", 1}, {"FirstItemID", 1}},
             {{"ID", 2}, {"Name", "two"}, {"WindowID", 1}, {"FirstItemID", 0}},
             {{"ID", 3}, {"Name", "three"}, {"WindowID", 2}, {"FirstItemID", 5}}});
    AddRows(b, TxPageSequence::kItemTable, TxPageSequenceHelper::ItemFields(),
            {{{"ID", 1}, {"OwnerID", 1}, {"PageID", 11}, {"NextID", 2}},
             {{"ID", 2}, {"OwnerID", 1}, {"PageID", 12}, {"NextID", 3}},
             {{"ID", 3}, {"OwnerID", 1}, {"PageID", 11}, {"NextID", 4}},
             {{"ID", 4}, {"OwnerID", 1}, {"PageID", 13}, {"NextID", 0}},
             {{"ID", 5}, {"OwnerID", 3}, {"PageID", 21}, {"NextID", 6}},
             {{"ID", 6}, {"OwnerID", 3}, {"PageID", 22}, {"NextID", 5}}});
    EXPECT_TRUE(OpenBuilt(db_, b));
  }
  TUtils utils_;
  TxDb db_;
};

TEST_F(PageSequenceTest, QueriesTakeTheFirstOccurrenceAndAnswerZeroOutside) {
  using H = TxPageSequenceHelper;
  EXPECT_EQ(H::PageCount(1), 4);
  EXPECT_EQ(H::FirstPage(1), 11);
  EXPECT_EQ(H::LastPage(1), 13);
  EXPECT_EQ(H::NextPage(1, 11), 12);  // from the first 11
  EXPECT_EQ(H::PreviousPage(1, 12), 11);
  EXPECT_EQ(H::PreviousPage(1, 11), 0);
  EXPECT_EQ(H::NextPage(1, 13), 0);
  EXPECT_EQ(H::NextPage(1, 99), 0);
  EXPECT_EQ(H::PageAt(1, 3), 11);
  EXPECT_EQ(H::PageAt(1, 0), 0);
  EXPECT_EQ(H::PageAt(1, 5), 0);
  EXPECT_EQ(H::Name(1), "one");
  // Empty and missing sequences have no page.
  for (const std::int32_t id : {2, 9}) {
    EXPECT_EQ(H::PageCount(id), 0);
    EXPECT_EQ(H::FirstPage(id), 0);
    EXPECT_EQ(H::LastPage(id), 0);
  }
  EXPECT_TRUE(H::Exists(2));
  EXPECT_FALSE(H::Exists(9));
  // A chain that leads back ends where it does.
  EXPECT_EQ(H::PageCount(3), 2);
  EXPECT_EQ(H::LastPage(3), 22);
  LxList windows;
  H::ListForWindow(windows, 1);
  ASSERT_EQ(windows.Count(), 2);
  EXPECT_EQ(windows.Get(1).ID, 2);
}

}  // namespace
}  // namespace kv::test
