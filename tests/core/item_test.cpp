/*
 * Tests TxItemHelper::ResolveOnPage, the TxItem class lookups, SetParentID, and
 * TxItemHelper::IsOwnedByAncestor against projects built in memory. ItemTest::Build writes a page
 * table, whose layout depends on its flag, along with caption rows for kind 1, an array family
 * (data05, data05a and data05c) and variables in data82, and then opens the project.
 * OwnedByAncestorTest builds an item table and a list table. Every test calls Build before
 * querying, and error lines are checked through the ModelTest helpers ErrorCount and HasError.
 */
#include "core/item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_object.h"
#include "model_test_base.h"

namespace kv {
namespace {

using test::Column;
using test::MakeColumns;
using test::NamedRow;

// ParentID and ParentPageID get the same parent, so the page chain is the same whichever of the
// two columns the page table keeps.
NamedRow PageRow(std::int32_t id, std::int32_t parent) {
  return {{"ID", id}, {"ParentID", parent}, {"ParentPageID", parent}};
}
// An element of 0 means the caption belongs to no array element.
NamedRow CaptionRow(std::int32_t id, std::int32_t page, std::int32_t parent,
                    std::int32_t element = 0) {
  return {{"ID", id}, {"PageID", page}, {"ParentID", parent}, {"ArrayElementID", element}};
}

// Pages 12 <- 15 <- 20 (derived), 40 <-> 41 (a stored loop), 99 missing.
// Caption 40 on page 12, its instance 41 on 15 and 42 on 20; caption 50 on
// 12 without instances; caption 60 in the old array-element form (PageID -7,
// element 7 of family 3 on page 12); caption 61 held by element 7.
class ItemTest : public test::ModelTest {
 protected:
  void Build(bool pages_have_parent_id) {
    LxFieldRecord pages =
        pages_have_parent_id
            ? MakeColumns({Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
                           Column("ParentID", kFieldInteger),
                           Column("ParentPageID", kFieldInteger)})
            : MakeColumns({Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
                           Column("ParentPageID", kFieldInteger)});
    test::ProjectBuilder b;
    test::AddRows(
        b, "data02", pages,
        {PageRow(12, 0), PageRow(15, 12), PageRow(20, 15), PageRow(40, 41), PageRow(41, 40)});
    test::AddKindRows(b, loader,
                      {CaptionRow(40, 12, 0), CaptionRow(41, 15, 40), CaptionRow(42, 20, 41),
                       CaptionRow(50, 12, 0), CaptionRow(60, -7, 0), CaptionRow(61, 12, 0, 7)});
    // Family 3 lies on page 12, which is how caption 60 in the old element form reaches a page.
    test::AddRows(b, "data05", loader.Fields(), {NamedRow{{"ID", 3}, {"PageID", 12}}});
    // Array 2 belongs to family 3 and is named "Arr" in an 8-wide column.
    test::AddRows(b, "data05a",
                  MakeColumns({Column("ID", kFieldAutoInc), Column("OwnerID", kFieldInteger),
                               Column("Name", kFieldString, 8)}),
                  {NamedRow{{"ID", 2}, {"OwnerID", 3}, {"Name", "Arr"}}});
    // Element 7 of family 3 refers to array 2, which ties caption 61 to that array.
    test::AddRows(b, "data05c",
                  MakeColumns({Column("ID", kFieldAutoInc), Column("OwnerID", kFieldInteger),
                               Column("ArrayID", kFieldInteger)}),
                  {NamedRow{{"ID", 7}, {"OwnerID", 3}, {"ArrayID", 2}}});
    // Variables (kind 15) belong to their page through OwnerID.
    test::AddRows(b, "data82",
                  MakeColumns({Column("ID", kFieldAutoInc), Column("ParentID", kFieldInteger),
                               Column("OwnerID", kFieldInteger)}),
                  {NamedRow{{"ID", 5}, {"OwnerID", 12}},
                   NamedRow{{"ID", 6}, {"OwnerID", 15}, {"ParentID", 5}}});
    ASSERT_TRUE(Open(b));
  }

  TxItemHelper items;
};

// Kind code, row ID, the page to resolve on, and the ID expected back, where 0 means nothing
// matched.
struct ResolveCase {
  KindCode code;
  std::int32_t id;
  std::int32_t page;
  std::int32_t expected;
};

const std::vector<ResolveCase> kResolveCases = {
    {1, 40, 12, 40},  // the row lies on the page itself
    {1, 40, 15, 41},  // one level down
    {1, 40, 20, 42},  // two levels: through the instance on 15
    {1, 41, 20, 42},  // from an instance
    {1, 50, 15, 0},   // no instance on the derived page
    {1, 40, 99, 0},   // a page that does not exist derives from nothing
    {1, 99, 12, 0},   // a row that does not exist
    {1, 60, 12, 60},  // old array-element form: the family's page
    {15, 5, 15, 6},   // states by their owner column
    {15, 5, 20, 0},
};

TEST_F(ItemTest, ResolveOnPageClimbsTheDerivationChainThenDescends) {
  for (bool with_parent_id : {true, false}) {
    SCOPED_TRACE(with_parent_id ? "pages with ParentID" : "pages with ParentPageID only");
    // The project is rebuilt for each page layout, and every case must give the same answer.
    Build(with_parent_id);
    for (const ResolveCase& c : kResolveCases)
      EXPECT_EQ(items.ResolveOnPage(c.code, c.id, c.page), c.expected)
          << int(c.code) << " " << c.id << " on " << c.page;
    // None of the cases, including those that find nothing, may write an error line.
    EXPECT_EQ(ErrorCount(), 0);
  }
}

TEST_F(ItemTest, ResolveOnPageEndsOnADerivationLoopWithAnErrorLine) {
  Build(true);
  // Page 40 derives from 41, which derives from 40 again, so resolving on page 40 gives 0 and
  // writes the loop line.
  EXPECT_EQ(items.ResolveOnPage(1, 40, 40), 0);
  EXPECT_TRUE(HasError("Page derivation loop resolving type 1, ID = 40 on page 40"));
}

TEST_F(ItemTest, ArrayReferencesGoToTheElementFinder) {
  Build(true);
  // A negative ID is an array reference, here array 2; without a finder it resolves to 0.
  EXPECT_EQ(items.ResolveOnPage(1, -2, 12), 0);  // no live page container yet
  items.SetArrayElementFinder(
      [](KindCode code, std::int32_t array) { return code == 1 && array == 2 ? 61 : 0; });
  // Once a finder is installed, its answer is returned even for page 99, which does not exist.
  EXPECT_EQ(items.ResolveOnPage(1, -2, 99), 61);
  EXPECT_EQ(items.ResolveOnPage(1, INT32_MIN, 12), 0);
}

TEST_F(ItemTest, ClassOperationsOnNonItemsReportMisuse) {
  Build(true);
  // Each class lookup on a non-item kind returns its failure value (-1, an empty name or an empty
  // list) and writes a misuse line.
  EXPECT_EQ(TxItem::FindParentID(35, 3), -1);
  EXPECT_EQ(TxItem::FindArrayElementID(10, 3), -1);
  EXPECT_EQ(TxItem::FindName(32, 3), "");
  LxList listed;
  TxItem::FillByParent(36, 0, listed, nullptr);
  EXPECT_EQ(listed.Count(), 0);
  for (const char* line :
       {"Using TxItem.FindParentID for non-item", "Using TxItem.FindArrayElementID for non-item",
        "Using TxItem.FindName for non-item", "Using TxItem.FillByParent for non-item"})
    EXPECT_TRUE(HasError(line)) << line;
}

TEST_F(ItemTest, FindOperationsOnItems) {
  Build(true);
  EXPECT_EQ(TxItem::FindParentID(1, 41), 40);
  EXPECT_EQ(TxItem::FindParentID(1, 99), -1);
  EXPECT_EQ(TxItem::FindArrayElementID(1, 61), 7);
  // Kind 33 with ID 20 gives 15, which is page 20's stored parent.
  EXPECT_EQ(TxItem::FindParentID(33, 20), 15);
  LxList derived;
  TxItem::FillByParent(1, 40, derived, nullptr);
  ASSERT_EQ(derived.Count(), 1);
  EXPECT_EQ(derived.Get(0).ID, 41);
  EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(ItemTest, FindNameOfAnElementsItemIsItsArraysName) {
  Build(true);
  // Item 61 belongs to element 7, whose array 2 lends its name, padded to the 8-wide column; the
  // array reference -2 gives the same result.
  EXPECT_EQ(TxItem::FindName(1, 61), "Arr     ");
  EXPECT_EQ(TxItem::FindName(1, -2), "Arr     ");
  // Only the first 12 characters are compared, which is the length of the default name.
  EXPECT_EQ(TxItem::FindName(1, 40).substr(0, 12), "Default item");
  EXPECT_EQ(TxItem::FindName(1, 99), "");
  // No array 5 exists, so the name is empty.
  EXPECT_EQ(TxItem::FindName(1, -5), "");
}

TEST_F(ItemTest, SetParentIDToZeroOwnsAllValues) {
  Build(true);
  auto e = TxEntity::CreateByKind(nullptr, 1, 41);
  auto* item = static_cast<TxItem*>(e.get());
  EXPECT_EQ(item->GetParentID(), 40);
  // A parent of 0 is kept in memory, so the item owns all of its values.
  item->SetParentID(0);
  EXPECT_EQ(item->GetParentID(), 0);
  // A parent above 0 saves (nothing, packed) and reloads the stored row.
  item->SetParentID(50);
  EXPECT_EQ(item->GetParentID(), 40);
}

// Panorama-like rows: items 1 <- 2 <- 3 and a loop 8 <-> 9; positions owned
// by 1, 3 and 50.
class OwnedByAncestorTest : public test::ModelTest {
 protected:
  // With the flag set, the item table gains PositionOwnerID. No row fills it, yet its presence
  // stops lists from being inherited.
  void Build(bool item_names_its_list) {
    LxFieldRecord kinds =
        item_names_its_list
            ? MakeColumns({Column("ID", kFieldAutoInc), Column("ParentID", kFieldInteger),
                           Column("PositionOwnerID", kFieldInteger)})
            : MakeColumns({Column("ID", kFieldAutoInc), Column("ParentID", kFieldInteger)});
    test::ProjectBuilder b;
    test::AddRows(b, "data18", kinds,
                  {NamedRow{{"ID", 1}}, NamedRow{{"ID", 2}, {"ParentID", 1}},
                   NamedRow{{"ID", 3}, {"ParentID", 2}}, NamedRow{{"ID", 8}, {"ParentID", 9}},
                   NamedRow{{"ID", 9}, {"ParentID", 8}}});
    test::AddRows(b, "data18a",
                  MakeColumns({Column("ID", kFieldAutoInc), Column("OwnerID", kFieldInteger)}),
                  {NamedRow{{"ID", 100}, {"OwnerID", 1}}, NamedRow{{"ID", 101}, {"OwnerID", 3}},
                   NamedRow{{"ID", 102}, {"OwnerID", 50}}});
    ASSERT_TRUE(Open(b));
  }
  bool Owned(std::int32_t item, std::int32_t row) {
    // Passes the list table, the item column that names a list of the item's own, and the item
    // table to walk through.
    return items.IsOwnedByAncestor(item, row, "data18a", "PositionOwnerID", "data18");
  }
  TxItemHelper items;
};

TEST_F(OwnedByAncestorTest, InheritedListCountsOnlyWhileTheItemNamesNoListOfItsOwn) {
  Build(false);
  EXPECT_TRUE(Owned(3, 101));   // its own
  // Item 3 has no list of its own, so row 100, owned by grandparent 1, counts through 2.
  EXPECT_TRUE(Owned(3, 100));   // the grandparent's, inherited through 2
  EXPECT_FALSE(Owned(2, 101));  // a descendant's
  EXPECT_FALSE(Owned(3, 102));
  EXPECT_FALSE(Owned(3, 999));   // no such row
  EXPECT_FALSE(Owned(77, 100));  // no such item
  EXPECT_EQ(ErrorCount(), 0);
  Build(true);
  EXPECT_TRUE(Owned(3, 101));
  // Once the column exists, only item 3's own row 101 counts.
  EXPECT_FALSE(Owned(3, 100));
}

TEST_F(OwnedByAncestorTest, EndsOnAPrototypeLoopWithAnErrorLine) {
  Build(false);
  // Items 8 and 9 are each other's parents, so the walk stops with false and writes exactly one
  // error line.
  EXPECT_FALSE(Owned(8, 102));
  EXPECT_EQ(ErrorCount(), 1);
}

}  // namespace
}  // namespace kv
