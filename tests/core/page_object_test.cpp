/*
 * Tests the TxObject class operations against a packed project built in SetUp. Caption rows of
 * stub kind 1 are joined by a data05 table holding family 3 on page 12 and a data05c table linking
 * element 7 to owner 3, so element 7 resolves to page 12 through family 3. Objects are created
 * through the kind registry and downcast, and the error list from the model base records misuse.
 * Each test checks either the values read or that a call changed nothing.
 */
#include "core/page_object.h"

#include <gtest/gtest.h>

#include <string>

#include "model_test_base.h"

namespace kv {
namespace {

using test::Column;
using test::MakeColumns;
using test::NamedRow;

// Captions 1 and 3 on page 12, 2 on page 12 held by element 7, 4 on page 13,
// 5 in the old array-element form (PageID -7), 6 naming an element that does
// not exist; element 7 belongs to family 3 on page 12.
class PageObjectTest : public test::ModelTest {
 protected:
  void SetUp() override {
    test::ProjectBuilder b;
    test::AddKindRows(b, loader,
                      {NamedRow{{"ID", 1}, {"PageID", 12}},
                       NamedRow{{"ID", 2}, {"PageID", 12}, {"ArrayElementID", 7}},
                       NamedRow{{"ID", 3}, {"PageID", 12}}, NamedRow{{"ID", 4}, {"PageID", 13}},
                       NamedRow{{"ID", 5}, {"PageID", -7}}, NamedRow{{"ID", 6}, {"PageID", -8}}});
    // Family 3 uses the same columns as the captions; its PageID 12 is what FamilyPageOfElement(7)
    // reaches via OwnerID 3.
    test::AddRows(b, "data05", loader.Fields(), {NamedRow{{"ID", 3}, {"PageID", 12}}});
    test::AddRows(b, "data05c",
                  MakeColumns({Column("ID", kFieldAutoInc), Column("OwnerID", kFieldInteger)}),
                  {NamedRow{{"ID", 7}, {"OwnerID", 3}}});
    ASSERT_TRUE(Open(b));
  }

  // The cast assumes kind 1 always builds a TxObject; release moves ownership so the object is
  // freed once.
  static std::unique_ptr<TxObject> Build(TxEntityOwner* owner, std::int32_t id) {
    std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(owner, 1, id);
    return std::unique_ptr<TxObject>(static_cast<TxObject*>(e.release()));
  }
};

TEST_F(PageObjectTest, OldArrayElementFormIsConvertedOnLoad) {
  auto o = Build(nullptr, 5);
  // Row 5 has PageID -7, read as element 7; its family 3 is on page 12, so the page is 12.
  EXPECT_EQ(o->GetArrayElementID(), 7);
  EXPECT_EQ(o->GetPageID(), 12);
  auto orphan = Build(nullptr, 6);  // element 8 does not exist
  EXPECT_EQ(orphan->GetArrayElementID(), 8);
  // Element 8 is in no table, so the element is kept but the page is 0.
  EXPECT_EQ(orphan->GetPageID(), 0);
  auto plain = Build(nullptr, 1);
  EXPECT_EQ(plain->GetArrayElementID(), 0);
  EXPECT_EQ(plain->GetPageID(), 12);
}

TEST_F(PageObjectTest, OnlyALivePageContainerCanOwnAnObject) {
  auto none = Build(nullptr, 1);
  EXPECT_EQ(none->Owner(), nullptr);
  EXPECT_EQ(ErrorCount(), 0);
  TxEntityOwner project;  // not a live page container
  auto other = Build(&project, 3);
  EXPECT_EQ(other->Owner(), nullptr);
  // A rejected owner is reported but still lets the row load.
  EXPECT_EQ(other->GetPageID(), 12);  // still built and loaded
  EXPECT_TRUE(HasError("Invalid owner creating type 1, ID = 3"));
}

TEST_F(PageObjectTest, FillOnPageLeavesOutObjectsHeldByElements) {
  LxList listed;
  // Captions 1, 2 and 3 are on page 12, but 2 is held by element 7, leaving 1 and 3.
  TxObject::FillOnPage(1, 12, listed, nullptr);
  ASSERT_EQ(listed.Count(), 2);
  EXPECT_EQ(listed.Get(0).ID, 1);
  EXPECT_EQ(listed.Get(1).ID, 3);
}

TEST_F(PageObjectTest, ClassOperationsOnNonObjectsReportMisuse) {
  EXPECT_EQ(TxObject::FindPageID(15, 3), -1);
  EXPECT_TRUE(HasError("Using TxObject.FindPageID for non-object"));
  LxList listed;
  TxObject::FillOnPage(33, 12, listed, nullptr);
  EXPECT_EQ(listed.Count(), 0);
  EXPECT_TRUE(HasError("Using TxObject.FillOnPage for non-object"));
  EXPECT_EQ(TxObject::CreateNewScoped("Box"), nullptr);
  EXPECT_TRUE(HasError("Trying to make new object, name Box, with Scope rather than PageID"));
}

TEST_F(PageObjectTest, FindPageIDOfObjects) {
  EXPECT_EQ(TxObject::FindPageID(1, 4), 13);
  EXPECT_EQ(TxObject::FindPageID(1, 99), -1);
  EXPECT_EQ(TxObject::FindPageID(24, 1), -1);  // a page kind without a table here
  EXPECT_EQ(ErrorCount(), 0);
  EXPECT_EQ(TxObject::FamilyPageOfElement(7), 12);
  EXPECT_EQ(TxObject::FamilyPageOfElement(8), 0);
}

TEST_F(PageObjectTest, MaintenanceDoesNothingWhilePacked) {
  TxObjectHelper objects;
  // While packed, AddObject answers 0 and the deletes leave row 1 so that its page is still found.
  EXPECT_EQ(objects.AddObject(12, 0, 0, true, false, 0, 0, 1, "New"), 0);
  objects.DeleteObject(1, 0, 1);
  objects.DeletePageObjects(12);
  EXPECT_EQ(TxObject::FindPageID(1, 1), 12);
  EXPECT_EQ(TxObject::CreateNewOfKind(nullptr, 1, "New", 0, 12), nullptr);
}

}  // namespace
}  // namespace kv
