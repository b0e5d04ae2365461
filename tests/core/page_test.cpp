/*
 * Tests the page loader's columns and the TxPage getters and class lookups against a packed
 * project. The first test checks the 28 declared columns and the single table pair the loader
 * lists. PageTest's SetUp builds five page rows across two windows, and each test loads a page by
 * ID through the kind registry or calls a static lookup. Lookups answer 0 or -1 when nothing
 * matches, and create, delete and set calls leave the packed data unchanged.
 */
#include "core/page.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "visible_test_base.h"

namespace kv {
namespace {

using test::NamedRow;

// Creates through the registry with no owner; the cast assumes kKindPage always builds a TxPage.
std::unique_ptr<TxPage> LoadPage(std::int32_t id) {
  std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(nullptr, kKindPage, id);
  return std::unique_ptr<TxPage>(static_cast<TxPage*>(e.release()));
}

TEST(PageColumns, LoaderDeclaresTheItemColumnsThenThePageColumnsInOrder) {
  TxPageHelper pages;
  struct Col {
    const char* name;
    std::uint8_t type;
    Variant def;
    bool inheritable;
  } cols[] = {{"ID", kFieldAutoInc, Variant(std::int32_t{0}), false},
              {"Name", kFieldString, Variant("Default item"), false},
              {"ParentID", kFieldInteger, Variant(std::int32_t{0}), false},
              {"ArrayElementID", kFieldInteger, Variant(std::int32_t{0}), false},
              {"WindowID", kFieldInteger, Variant(std::int32_t{0}), false},
              {"PageSeqID", kFieldInteger, Variant(std::int32_t{0}), false},
              {"Colour", kFieldInteger, Variant(std::int32_t{0xC0C0C0}), true},
              {"PictureID", kFieldInteger, Variant(std::int32_t{0}), true},
              {"FirstLayerType", kFieldSmallInt, Variant(std::int32_t{0}), false},
              {"FirstLayerID", kFieldInteger, Variant(std::int32_t{0}), false},
              {"StartAction", kFieldSmallInt, Variant(std::int32_t{0}), true},
              {"StartID", kFieldInteger, Variant(std::int32_t{0}), true},
              {"StartModifier", kFieldSmallInt, Variant(std::int32_t{0}), true},
              {"StartDetail", kFieldInteger, Variant(std::int32_t{0}), true},
              {"ClickAction", kFieldSmallInt, Variant(std::int32_t{0}), true},
              {"ClickID", kFieldInteger, Variant(std::int32_t{0}), true},
              {"ClickModifier", kFieldSmallInt, Variant(std::int32_t{0}), true},
              {"ClickDetail", kFieldInteger, Variant(std::int32_t{0}), true},
              {"ReturnAction", kFieldSmallInt, Variant(std::int32_t{0}), true},
              {"ReturnID", kFieldInteger, Variant(std::int32_t{0}), true},
              {"ReturnModifier", kFieldSmallInt, Variant(std::int32_t{0}), true},
              {"ReturnDetail", kFieldInteger, Variant(std::int32_t{0}), true},
              {"DefaultTitle", kFieldBoolean, Variant(true), true},
              {"Title", kFieldString, Variant("Default page"), true},
              {"History", kFieldBoolean, Variant(true), true},
              {"FirstTab", kFieldInteger, Variant(std::int32_t{0}), false},
              {"UseParentTabs", kFieldBoolean, Variant(true), false},
              {"ParentPageID", kFieldInteger, Variant(std::int32_t{0}), false}};
  // Asserted so that cols is never indexed past its end.
  ASSERT_EQ(pages.Fields().Count(), static_cast<int>(std::size(cols)));
  for (int i = 0; i < pages.Fields().Count(); ++i) {
    const RxFieldRecord& f = pages.Fields().Get(i);
    EXPECT_EQ(f.Name, cols[i].name) << i;
    EXPECT_EQ(f.FieldType, cols[i].type) << f.Name;
    EXPECT_EQ(f.Default, cols[i].def) << f.Name;
    EXPECT_EQ(f.Inheritable, cols[i].inheritable) << f.Name;
    // Only ID and Name, the first two columns, are required.
    EXPECT_EQ(f.Required, i < 2) << f.Name;
  }
  // Title is the one page string column with a size checked here: 50 characters.
  EXPECT_EQ(pages.Fields().Get(TxPageHelper::kTitleField).Size, 50);
  EXPECT_EQ(pages.TableTag(), "data02");
  NameList names;
  LxList pairs;
  pages.ListTables(names, pairs);
  // Pages use one table, listed with the display name Pages and tag data02.
  ASSERT_EQ(pairs.Count(), 1);
  EXPECT_EQ(names.Get(0), "Pages");
  EXPECT_EQ(pairs.Get(0).Name, "data02");
}

// Window 1 has pages 10 ("Intro"), 11 (" intro  ", a second page of that
// name), 12 (out of the history, in the old form with ParentPageID 10) and
// 14; window 2 has page 13 ("Map").
class PageTest : public test::VisibleTest {
 protected:
  void SetUp() override {
    test::ProjectBuilder b;
    test::AddKindRows(b, pages,
                      {NamedRow{{"ID", 10},
                                {"Name", "Intro"},
                                {"WindowID", 1},
                                {"Colour", 0x123456},
                                {"PictureID", 4},
                                {"FirstLayerType", 1},
                                {"FirstLayerID", 7},
                                {"StartAction", 20},
                                {"StartID", 11},
                                {"StartModifier", 3},
                                {"StartDetail", 250},
                                {"ReturnAction", 5},
                                {"FirstTab", 9},
                                {"UseParentTabs", false},
                                {"PageSeqID", 2}},
                       NamedRow{{"ID", 11}, {"Name", " intro  "}, {"WindowID", 1}},
                       NamedRow{{"ID", 12},
                                {"Name", "Old"},
                                {"WindowID", 1},
                                {"History", false},
                                {"ParentPageID", 10}},
                       NamedRow{{"ID", 13}, {"Name", "Map"}, {"WindowID", 2}},
                       NamedRow{{"ID", 14}, {"Name", "Map"}, {"WindowID", 1}}});
    ASSERT_TRUE(Open(b));
  }
};

TEST_F(PageTest, GettersReadThePageRow) {
  auto p = LoadPage(10);
  EXPECT_EQ(p->GetWindowID(), 1);
  EXPECT_EQ(p->GetPageSeqID(), 2);
  EXPECT_EQ(p->GetBackground().Colour, 0x123456);
  EXPECT_EQ(p->GetBackground().PictureID, 4);
  EXPECT_EQ(p->GetFirstLayer().NextLayerType, 1);
  EXPECT_EQ(p->GetFirstLayer().NextLayerID, 7);
  // Stored as Action, ID, Modifier, Detail.
  const RxActionRef& start = p->GetStartAction();
  EXPECT_EQ(start.Action, 20);
  EXPECT_EQ(start.ID, 11);
  EXPECT_EQ(start.Detail, 250);
  EXPECT_EQ(start.Modifier, 3);
  EXPECT_EQ(p->GetReturnAction().Action, 5);
  EXPECT_EQ(p->GetClickAction().Action, 0);
  EXPECT_TRUE(p->GetHistory());
  EXPECT_EQ(p->GetTabs().FirstTab, 9);
  EXPECT_FALSE(p->GetTabs().UseParentTabs);
  // The setter changes the value the getter reads back on the same object.
  p->SetFirstLayer(RxLayerLinks{2, 8, 0, 0});
  EXPECT_EQ(p->GetFirstLayer().NextLayerID, 8);

  auto plain = LoadPage(11);
  const RxActionRef& none = plain->GetStartAction();
  // Comparing the four fields as arrays reports them all in one failure message.
  EXPECT_EQ((std::array{none.Action, none.ID, none.Detail, none.Modifier}),
            (std::array{0, 0, 0, 0}));
  // Row 11 sets no Colour, so it takes the declared default and UseParentTabs stays true.
  EXPECT_EQ(plain->GetBackground().Colour, 0xC0C0C0);
  EXPECT_TRUE(plain->GetTabs().UseParentTabs);
}

// The packed file is not written: the load after the conversion reads the
// old-form row as it is stored.
TEST_F(PageTest, AnOldFormRowOfThePackedFileReadsAsStored) {
  auto p = LoadPage(12);
  // ParentID stays 0 while the stored ParentPageID column keeps 10.
  EXPECT_EQ(p->GetParentID(), 0);
  EXPECT_EQ(p->GetValue(TxPageHelper::kParentPageIDField).AsInt(), 10);
}

TEST_F(PageTest, FindByNameIgnoresCaseAndBlanksWithinTheWindow) {
  struct Case {
    const char* name;
    std::int32_t window;
    std::int32_t page;
  } cases[] = {{"intro", 1, 10},
               {"  INTRO ", 1, 10},
               {"map", 1, 14},
               {"Map", 2, 13},
               {"Intro", 2, 0},
               {"Nowhere", 1, 0},
               {"", 1, 0},
               // Only blanks are trimmed: a tab or a line break stays part of the name.
               {"Intro\t", 1, 0},
               {"\nintro", 1, 0},
               {"intro\r\n", 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(TxPage::FindByName(c.name, c.window), c.page) << c.name;
}

TEST_F(PageTest, FindOperationsAnswerMinusOneForAMissingPage) {
  EXPECT_EQ(TxPage::FindWindowID(13), 2);
  EXPECT_EQ(TxPage::FindParentPageID(12), 10);
  EXPECT_EQ(TxPage::FindFirstTab(10), 9);
  EXPECT_EQ(TxPage::FindWindowID(99), -1);
  EXPECT_EQ(TxPage::FindParentPageID(99), -1);
  EXPECT_EQ(TxPage::FindFirstTab(99), -1);
}

TEST_F(PageTest, HistoryListLeavesOutPagesWithoutHistory) {
  LxList listed;
  TxPage::FillByWindowHistory(1, listed, nullptr);
  // Page 12 has History false and page 13 is in window 2, leaving 10, 11 and 14 in ID order.
  ASSERT_EQ(listed.Count(), 3);
  EXPECT_EQ(listed.Get(0).ID, 10);
  EXPECT_EQ(listed.Get(1).ID, 11);
  EXPECT_EQ(listed.Get(2).ID, 14);
}

TEST_F(PageTest, NothingIsCreatedOrDeletedWhilePacked) {
  // While packed no page is created; Delete and SetParentID change neither the stored window nor
  // the parent read back.
  EXPECT_EQ(pages.CreateDefaultPage(1), nullptr);
  auto p = LoadPage(13);
  p->Delete();
  p->SetParentID(0);
  EXPECT_EQ(TxPage::FindWindowID(13), 2);
  EXPECT_EQ(p->GetParentID(), 0);
}

}  // namespace
}  // namespace kv
