/*
 * Checks LxList, a list that owns its records, and the TUtils helpers around it: clearing, index
 * bounds, inserting by ID, sorted name lists and freeing lists of lists. It also checks the stack
 * of current TUtils instances that Utils() and LogError use, and where errors, messages and boxes
 * go.
 */
#include "store/record_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/stored_ids.h"

namespace kv {
namespace {

using test::NamesOf;

TEST(RecordList, ClearAllFreesRecordsAndLeavesListUsable) {
  LxList list;
  list.ClearAll();  // empty: nothing to do
  EXPECT_EQ(list.Count(), 0);
  list.Add(RxRecord{std::string(100, 'a'), 1});  // heap-held names: ASan sees a leak if not freed
  list.Add(RxRecord{std::string(100, 'b'), 2});
  list.ClearAll();
  EXPECT_EQ(list.Count(), 0);
  // After ClearAll, new records start again at index 0.
  EXPECT_EQ(list.Add(RxRecord{"again", 3}), 0);
  EXPECT_EQ(list.Get(0).Name, "again");
}

TEST(RecordList, IndexOutsideTheListThrowsForGetDeleteAndInsert) {
  LxList list;
  list.Add(RxRecord{"a", 1});
  EXPECT_THROW(list.Get(1), std::out_of_range);
  EXPECT_THROW(list.Get(-1), std::out_of_range);
  EXPECT_THROW(list.Delete(1), std::out_of_range);
  // Insert accepts 0 to Count, one more index than Get and Delete accept.
  EXPECT_THROW(list.Insert(2, RxRecord{"x", 0}), std::out_of_range);
  list.Insert(1, RxRecord{"end", 2});  // index == count appends
  list.Insert(0, RxRecord{"front", 0});
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"front", "a", "end"}));
  // Delete hands the removed record to the caller as a unique_ptr.
  std::unique_ptr<RxRecord> taken = list.Delete(1);
  EXPECT_EQ(taken->Name, "a");
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"front", "end"}));
}

TEST(RecordList, InsertByIDKeepsAscendingOrderWithEqualIDsInArrivalOrder) {
  LxList list;
  for (auto [id, name] : {std::pair{5, "first5"}, {2, "two"}, {9, "nine"}, {5, "second5"}})
    TUtils::InsertByID(list, std::make_unique<RxRecord>(RxRecord{name, id}));
  // InsertByID places a record behind any with an equal ID, so second5 follows first5.
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"two", "first5", "second5", "nine"}));
  EXPECT_EQ(TUtils::IndexOfID(list, 5), 1);  // the first of two
  EXPECT_EQ(TUtils::IndexOfID(list, 7), -1);
  EXPECT_EQ(TUtils::IndexOfID(LxList(), 0), -1);
}

TEST(RecordList, SortedNameListAnswersTheIndexThatKeepsRecordsInNameOrder) {
  // A sorted list answers the index where the name landed: "b" before "m" at 0, "z" at 2, and a
  // second "m" behind the first at 2.
  NameList sorted(true);
  EXPECT_EQ(sorted.Add("m"), 0);
  EXPECT_EQ(sorted.Add("b"), 0);
  EXPECT_EQ(sorted.Add("z"), 2);
  EXPECT_EQ(sorted.Add("m"), 2);  // behind the equal name
  NameList plain;
  // A plain list appends, so indexes follow arrival order.
  EXPECT_EQ(plain.Add("m"), 0);
  EXPECT_EQ(plain.Add("b"), 1);
}

struct ListRow {
  LxList values;
};

TEST(RecordList, FreeListOfListsEmptiesTheOuterListAndFreesEveryRow) {
  TxCustomList<ListRow> rows;
  for (int i = 0; i < 3; ++i) {
    auto row = std::make_unique<ListRow>();
    row->values.Add(RxRecord{std::string(64, 'v'), i});
    rows.Add(std::move(row));
  }
  // Each row owns its inner list, so rows left unfreed would be reported as leaks.
  TUtils::FreeListOfLists(rows);
  EXPECT_EQ(rows.Count(), 0);
}

TEST(Utils, NewestInstanceIsCurrentAndThePreviousComesBack) {
  // Utils() answers the newest live TUtils, or nullptr when none exists.
  EXPECT_EQ(Utils(), nullptr);
  {
    TUtils outer;
    EXPECT_EQ(Utils(), &outer);
    {
      auto inner = std::make_unique<TUtils>();
      EXPECT_EQ(Utils(), inner.get());
      // LogError reaches only the current instance, so outer's list stays empty after inner is
      // gone.
      LogError("to inner");
      EXPECT_EQ(inner->ErrorList().Count(), 1);
    }
    EXPECT_EQ(Utils(), &outer);
    EXPECT_EQ(outer.ErrorList().Count(), 0);
  }
  EXPECT_EQ(Utils(), nullptr);
  LogError("nobody listens");  // no instance: nothing happens
}

TEST(Utils, InstancesDestroyedOutOfOrderLeaveNoDanglingCurrent) {
  auto a = std::make_unique<TUtils>();
  auto b = std::make_unique<TUtils>();
  // Destroying the older instance first still leaves b current.
  a.reset();
  EXPECT_EQ(Utils(), b.get());
  b.reset();
  EXPECT_EQ(Utils(), nullptr);
}

TEST(Utils, ErrorLinesReachTheListAndTheObserverInOrderAndClearErrorsEmpties) {
  TUtils u;
  std::vector<std::string> seen;
  u.SetErrorObserver([&](const std::string& line) { seen.push_back(line); });
  u.AddError("one");
  u.AddError("two");
  // Messages go to their own list and not to the observer, and ClearErrors leaves them in place.
  u.AddMessage("traced");
  EXPECT_EQ(NamesOf(u.ErrorList()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(NamesOf(u.MessageList()), (std::vector<std::string>{"traced"}));
  u.ClearErrors();
  EXPECT_EQ(u.ErrorList().Count(), 0);
  EXPECT_EQ(u.MessageList().Count(), 1);
}

TEST(Utils, BoxesGoToThePresenterAndWithoutOneToStandardError) {
  TUtils u;
  {
    test::BoxRecorder boxes(u);
    u.ErrorBox("", "text with\nbreak");
    u.NoticeBox("Caption", "notice");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0], (std::pair<std::string, std::string>{"", "text with\nbreak"}));
    EXPECT_EQ(boxes.boxes[1].first, "Caption");
  }
  // Once the recorder is gone, boxes go to standard error as "box" with the quoted caption and
  // text; ShowErrorBox prints the same way while u exists.
  testing::internal::CaptureStderr();
  u.ErrorBox("File error", "lost?");
  ShowErrorBox("No", "utils here");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "box \"File error\" \"lost?\"\nbox \"No\" \"utils here\"\n");
}

}  // namespace
}  // namespace kv
