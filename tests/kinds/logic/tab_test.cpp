#include "kinds/logic/tab.h"

#include <gtest/gtest.h>

#include <vector>

#include "structure_test_base.h"

namespace kv::test {
namespace {

constexpr std::int32_t kTabRed = 0x000000FF;

NamedRow Tab(std::int32_t id, std::int32_t type, std::int32_t item, std::int32_t next) {
  return {{"ID", id},
          {"PageID", std::int32_t{11}},
          {"ItemType", type},
          {"ItemID", item},
          {"NextTab", next}};
}

class TabTest : public StructurePageTest {
 protected:
  // Page 11's chain: shape 2, a stop of type 0 (the page has no parent
  // page), shape 3, a stop naming a shape that is not there, shape 1.
  void SetUp() override {
    StructureRows rows;
    rows.layers = {Block(1, 0, 0, 10, 10, kTabRed), Block(2, 20, 0, 10, 10, kTabRed),
                   Block(3, 40, 0, 10, 10, kTabRed)};
    rows.tabs = {Tab(5, kKindShape, 2, 6), Tab(6, 0, 0, 7), Tab(7, kKindShape, 3, 8),
                 Tab(8, kKindShape, 9, 9), Tab(9, kKindShape, 1, 0)};
    rows.page = {{"FirstTab", 5}};
    Open(rows);
  }
};

TEST_F(TabTest, TheWindowBuildsItsTabListFromTheTabItemsOfThePage) {
  ASSERT_NE(Live<TxTab>(kKindTabItem, 7), nullptr);  // tab items are live, with no window
  EXPECT_EQ(Object<TxTab>(kKindTabItem, 7).GetNextTab(), 8);
  EXPECT_EQ(Object<TxTab>(kKindTabItem, 7).GetPageID(), 11);
  EXPECT_EQ(window->Input()->TabList(),
            (std::vector<RxTabStop>{{2, kKindShape}, {3, kKindShape}, {1, kKindShape}}));
  // Deleting an object unlinks its stop in the table store only: a packed
  // project's chain stays, and the tab list is built again from it.
  TxTabHelper::RemoveItemTab(kKindShape, 3);
  EXPECT_EQ(window->Input()->TabList().size(), 3u);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(TabTest, ATabItemIsNeverMadeThroughThePageObjectConstructors) {
  EXPECT_EQ(TxTab::CreateNew(window->Active(), "T", 0, 11), nullptr);
  EXPECT_EQ(TxTab::CreateNewScoped("U"), nullptr);
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{
                "Trying to make new tab, name T, with Scope and ParentID rather than Item",
                "Trying to make new tab, name U, with Scope, ParentID and Name rather "
                "than Item"}));
}

}  // namespace
}  // namespace kv::test
