#include "store/table_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/os/file_system.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/error_lines.h"
#include "support/file_listing.h"
#include "support/pack_builder.h"
#include "support/paradox_builder.h"
#include "support/project_builder.h"
#include "support/stored_ids.h"

namespace kv {
namespace {

using db::ColumnType;
using test::HasErrorLine;
using test::ScratchFolder;
using test::WriteParadoxTable;

std::vector<db::Column> ItemColumns() {
  return {{"ID", ColumnType::kAutoInc, 0},      {"Name", ColumnType::kString, 50},
          {"PageID", ColumnType::kInteger, 0},  {"Layer", ColumnType::kSmallInt, 0},
          {"Visible", ColumnType::kBoolean, 0}, {"Text", ColumnType::kMemo, 4}};
}

using test::IDsOf;
using test::StoredIDs;

LxFieldRecord Definitions(std::vector<RxFieldRecord> records) {
  LxFieldRecord list;
  for (RxFieldRecord& r : records) list.Add(std::move(r));
  return list;
}

class TableStore : public testing::Test {
 protected:
  void SetUp() override {
    WriteParadoxTable(dir_.Path(), "data10", ItemColumns(),
                      {{2, std::string("Start"), 5, -3, true, std::string("Hello\nworld")},
                       {4, std::string("Other"), 6, 1, false, db::Value{}},
                       {7, std::string("Beta"), 5, 2, true, std::string(300, 'x')}});
    db_.SetPacked(false);
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
  }

  ScratchFolder dir_;
  TUtils utils_;
  TxDb db_;
};

// Columns mapped once read what the look-up by name reads (any letter
// case, absent ones Null), and are found again once the file is another.
TEST_F(TableStore, ColumnsMappedOnceReadAsByNameUntilTheTableIsReadAgain) {
  const LxFieldRecord fields =
      Definitions({test::Column("text", kFieldMemo), test::Column("Absent", kFieldInteger),
                   test::Column("LAYER", kFieldSmallInt), test::Column("ID", kFieldAutoInc)});
  StoredColumnMap map;
  std::unique_ptr<TxTable> t = db_.OpenTable("data10");
  ASSERT_TRUE(t);
  for (t->First(); !t->Eof(); t->Next()) {
    t->MapColumns(fields, map);
    ASSERT_EQ(map.at.size(), 4u);
    for (int i = 0; i < fields.Count(); ++i)
      EXPECT_EQ(t->FieldAt(map.at[static_cast<std::size_t>(i)]), t->FieldByName(fields.Get(i).Name))
          << fields.Get(i).Name;
  }
  EXPECT_EQ(map.at[1], -1);
  const auto first = map.columns;
  WriteParadoxTable(dir_.Path(), "data10",
                    {{"ID", ColumnType::kAutoInc, 0}, {"Layer", ColumnType::kSmallInt, 0}},
                    {{3, 9}});
  t = db_.OpenRecord("data10", 3);
  ASSERT_TRUE(t);
  t->First();
  t->MapColumns(fields, map);
  EXPECT_NE(map.columns, first);
  EXPECT_EQ(t->FieldAt(map.at[2]), Variant(9));
  EXPECT_EQ(map.at[0], -1);
}

TEST_F(TableStore, AnOpenTableWalksItsRowsAndReadsFieldsByName) {
  std::unique_ptr<TxTable> t = db_.OpenTable("data10");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->RecordCount(), 3);
  EXPECT_EQ(t->FieldNames(),
            (std::vector<std::string>{"ID", "Name", "PageID", "Layer", "Visible", "Text"}));
  std::vector<std::string> names;
  for (t->First(); !t->Eof(); t->Next()) names.push_back(t->FieldByName("name").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"Start", "Other", "Beta"}));
  EXPECT_TRUE(t->FieldByName("Name").IsNull());  // at the end
  t->First();
  EXPECT_EQ(db_.GetField(*t, "Layer"), Variant(-3));
  EXPECT_EQ(db_.GetField(*t, "Visible"), Variant(true));
  EXPECT_EQ(db_.GetField(*t, "Text"), Variant("Hello\nworld"));
  EXPECT_TRUE(db_.GetField(*t, "Missing").IsNull());
  db_.CloseTable(t);
  EXPECT_FALSE(t);

  t = db_.OpenFiltered2("data10", "PageID", 5, "Visible", 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(db_.OpenRecord("data10", 7)->FieldByName("Text"), Variant(std::string(300, 'x')));
  EXPECT_EQ(db_.OpenRecord("data10", 3)->RecordCount(), 0);
  EXPECT_EQ(db_.OpenFiltered3("data10", "PageID", 5, "Layer", 2, "ID", 7)->RecordCount(), 1);
  // A filter on a column the table lacks, or on a text column, is an error.
  EXPECT_FALSE(db_.OpenFiltered1("data10", "OwnerID", 1));
  EXPECT_FALSE(db_.OpenFiltered1("data10", "Name", 0));
  EXPECT_TRUE(HasErrorLine(utils_, "no integer column OwnerID"));
}

TEST_F(TableStore, TheModeNeutralReadsServeTheTables) {
  NameList sorted(true);
  LxList list;
  db_.ListAll("data10", list, &sorted);
  EXPECT_EQ(IDsOf(list), (std::vector<std::int32_t>{7, 4, 2}));  // Beta, Other, Start
  list.ClearAll();
  db_.ListWhere1("data10", "PageID", 5, list);
  EXPECT_EQ(IDsOf(list), (std::vector<std::int32_t>{2, 7}));
  list.ClearAll();
  // As in the packed file, a listing ignores a column the table lacks.
  db_.ListWhere2("data10", "PageID", 6, "OwnerID", 9, list);
  EXPECT_EQ(IDsOf(list), (std::vector<std::int32_t>{4}));
  list.ClearAll();
  db_.ListWhere3("data10", "PageID", 5, "Layer", 2, "Visible", 1, list);
  EXPECT_EQ(IDsOf(list), (std::vector<std::int32_t>{7}));
  EXPECT_EQ(db_.ReadField("data10", 4, "Name"), Variant("Other"));
  EXPECT_TRUE(db_.ReadField("data10", 4, "Text").IsNull());
  EXPECT_TRUE(db_.ReadField("data10", 5, "Name").IsNull());
  EXPECT_EQ(db_.FindIDWhere2("data10", "PageID", 5, "Layer", 2), Variant(7));
  EXPECT_TRUE(db_.FindIDWhere2("data10", "PageID", 5, "Layer", 9).IsNull());
  list.ClearAll();
  db_.ListNonEmpty("data10", list, "Text");
  EXPECT_EQ(IDsOf(list), (std::vector<std::int32_t>{2, 7}));
  EXPECT_EQ(list.Get(0).Name, "Hello\nworld");
  // A missing table lists nothing and reads Null, without a line.
  list.ClearAll();
  db_.ListAll("data99", list);
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(db_.ReadField("data99", 1, "Name").IsNull());
  EXPECT_TRUE(utils_.ErrorList().Empty());
  // Opening it directly says so.
  EXPECT_FALSE(db_.OpenTable("data99"));
  EXPECT_TRUE(HasErrorLine(utils_, "Table not found: data99"));
}

// A table's rows by ID, whether its order is learnt by a scan of every row
// or by the first look-up: rows in ID order, and rows out of it with an ID
// twice (both rows, in file order).
TEST_F(TableStore, RowsAreFoundByIdInAnyOrderWhateverIsReadFirst) {
  const std::vector<db::Column> columns = {{"ID", ColumnType::kAutoInc, 0},
                                           {"PageID", ColumnType::kInteger, 0}};
  struct Case {
    const char* what;
    std::vector<db::Row> rows;
  };
  const std::vector<Case> cases = {
      {"ascending", {{1, 10}, {3, 30}, {8, 80}, {9, 90}}},
      {"out of order", {{9, 90}, {3, 30}, {8, 80}, {3, 31}, {1, 10}}},
  };
  for (const Case& c : cases) {
    for (const bool scan_first : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (scan_first ? ", scanned first" : ", looked up first"));
      TxDb db;
      db.SetPacked(false);
      WriteParadoxTable(dir_.Path(), "data30", columns, c.rows);
      ASSERT_TRUE(db.OpenSession(dir_.Path()));
      if (scan_first) {
        LxList listed;
        db.ListWhere1("data30", "PageID", 80, listed);
        EXPECT_EQ(IDsOf(listed), (std::vector<std::int32_t>{8}));
      }
      const auto pages_of = [&](std::int32_t id) {
        std::vector<std::int32_t> pages;
        std::unique_ptr<TxTable> t = db.OpenRecord("data30", id);
        if (t)
          for (t->First(); !t->Eof(); t->Next()) pages.push_back(t->FieldByName("PageID").AsInt());
        return pages;
      };
      const auto stored_pages_of = [&](std::int32_t id) {
        std::vector<std::int32_t> expected;
        for (const db::Row& row : c.rows)
          if (row[0] == db::Value(id)) expected.push_back(std::get<std::int32_t>(row[1]));
        return expected;
      };
      for (const db::Row& row : c.rows) {
        const std::int32_t id = std::get<std::int32_t>(row[0]);
        EXPECT_EQ(pages_of(id), stored_pages_of(id)) << id;
      }
      // In ID order, again, backwards, missing, past the last row and
      // before the first, and then from the start again.
      for (const std::int32_t id : {1, 3, 8, 9, 9, 10, 8, 3, 2, 3, 0, 1, 3}) {
        const std::vector<std::int32_t> expected = stored_pages_of(id);
        EXPECT_EQ(pages_of(id), expected) << id;
        const TxTable* read = db.ReadRecord("data30", id);
        ASSERT_EQ(read != nullptr, !expected.empty()) << id;
        if (read != nullptr) {
          EXPECT_EQ(read->FieldByName("PageID"), Variant(expected[0])) << id;
        }
      }
      EXPECT_EQ(db.OpenRecord("data30", 2)->RecordCount(), 0);
      EXPECT_EQ(db.OpenRecord("data30", 10)->RecordCount(), 0);
    }
  }
}

TEST_F(TableStore, AppendEditPostAndDelete) {
  std::unique_ptr<TxTable> t = db_.AppendRecord("data10");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->Editing());
  EXPECT_EQ(t->FieldByName("ID"), Variant(8));
  EXPECT_EQ(db_.PostRecord(t), 8);
  EXPECT_FALSE(t);
  EXPECT_EQ(db_.ReadField("data10", 8, "Name"), Variant("New item"));

  t = db_.EditRecord("data10", 8);
  ASSERT_TRUE(t);
  db_.SetField(*t, "Name", Variant("Renamed"));
  db_.SetField(*t, "PAGEID", Variant(6));
  db_.SetField(*t, "Text", Variant());  // a Null memo
  db_.SetField(*t, "Layer", Variant(40000));
  db_.SetField(*t, "ID", Variant(99));
  EXPECT_TRUE(HasErrorLine(utils_, "does not fit the small integer column Layer"));
  EXPECT_TRUE(HasErrorLine(utils_, "the column ID is given by its counter"));
  EXPECT_EQ(db_.PostRecord(t), 8);
  EXPECT_EQ(db_.ReadField("data10", 8, "Name"), Variant("Renamed"));
  EXPECT_TRUE(db_.ReadField("data10", 8, "Text").IsNull());
  EXPECT_TRUE(db_.ReadField("data10", 8, "Layer").IsNull());
  // The Null memo is stored as the one NUL character.
  {
    db::Table raw;
    std::string error;
    ASSERT_TRUE(raw.load(dir_.Path() + "data10.db", error)) << error;
    EXPECT_EQ(raw.rows().back()[5], db::Value(std::string(1, '\0')));
  }
  // A table dropped in edit mode changes nothing.
  t = db_.EditRecord("data10", 8);
  db_.SetField(*t, "Name", Variant("Dropped"));
  db_.CloseTable(t);
  EXPECT_EQ(db_.ReadField("data10", 8, "Name"), Variant("Renamed"));
  EXPECT_FALSE(db_.EditRecord("data10", 3));

  db_.DeleteRecord("data10", 4);
  db_.DeleteRecord("data10", 5);
  EXPECT_EQ(StoredIDs(db_, "data10"), (std::vector<std::int32_t>{2, 7, 8}));
  db_.SqlDelete2("data10", "PageID", 5, "Layer", 2);
  EXPECT_EQ(StoredIDs(db_, "data10"), (std::vector<std::int32_t>{2, 8}));
  db_.SqlDelete("data10", "OwnerID", 6);  // no such column: nothing goes
  EXPECT_EQ(StoredIDs(db_, "data10"), (std::vector<std::int32_t>{2, 8}));
  db_.SqlDelete("data10", "PageID", 6);
  EXPECT_EQ(StoredIDs(db_, "data10"), (std::vector<std::int32_t>{2}));
  // The counter goes on from where it was, not from the highest ID left.
  t = db_.AppendRecord("data10");
  EXPECT_EQ(db_.PostRecord(t), 9);
}

TEST_F(TableStore, NewItemOnlyWhereTheTableHasANameColumn) {
  WriteParadoxTable(dir_.Path(), "data81",
                    {{"ID", ColumnType::kAutoInc, 0},
                     {"OwnerID", ColumnType::kInteger, 0},
                     {"Title", ColumnType::kString, 20}},
                    {});
  std::unique_ptr<TxTable> t = db_.AppendRecord("data81");
  ASSERT_TRUE(t);
  EXPECT_EQ(db_.PostRecord(t), 1);
  EXPECT_TRUE(db_.ReadField("data81", 1, "Title").IsNull());
  EXPECT_TRUE(utils_.ErrorList().Empty());
}

TEST_F(TableStore, AppendWithIdNeverLoopsOnAnIdItCannotGive) {
  std::unique_ptr<TxTable> t = db_.AppendWithID("data10", 12);
  ASSERT_TRUE(t);
  EXPECT_EQ(db_.PostRecord(t), 12);
  for (const std::int32_t id : {12, 7, 3, 0, -4}) {
    EXPECT_FALSE(db_.AppendWithID("data10", id)) << id;
  }
  EXPECT_TRUE(HasErrorLine(utils_, "ID 7 cannot be given again: the counter is at 12"));
  EXPECT_EQ(StoredIDs(db_, "data10"), (std::vector<std::int32_t>{2, 4, 7, 12}));
  t = db_.AppendWithID("data10", 2147483647);
  EXPECT_EQ(db_.PostRecord(t), 2147483647);
  EXPECT_FALSE(db_.AppendRecord("data10"));
  EXPECT_TRUE(HasErrorLine(utils_, "the ID counter is at its end"));
}

// The loop's pump during an upgrade: what the table's columns were each
// time the loop ran.
class RecordingPump : public LoopPump {
 public:
  RecordingPump(TxDb& db, std::string tag) : db_(db), tag_(std::move(tag)) {}
  void Pump() override {
    std::unique_ptr<TxTable> t = db_.OpenTable(tag_);
    columns.push_back(t ? t->FieldNames() : std::vector<std::string>{});
  }
  std::vector<std::vector<std::string>> columns;

 private:
  TxDb& db_;
  std::string tag_;
};

TEST_F(TableStore, UpgradeThatFindsEveryColumnDoesNothingButSetThePresentFlags) {
  LxFieldRecord defs = Definitions({{"id", kFieldAutoInc, 0, true, false, Variant(), false},
                                    {"Name", kFieldString, 50, true, false, Variant(), false},
                                    {"PageID", kFieldInteger, 0, false, false, Variant(), false}});
  const auto before = os::ReadWholeFile(dir_.Path() + "data10.db");
  RecordingPump pump(db_, "data10");
  db_.SetLoopPump(&pump);
  db_.UpgradeTable("data10", defs);
  db_.SetLoopPump(nullptr);
  for (const auto& d : defs) EXPECT_TRUE(d->Present) << d->Name;
  EXPECT_EQ(os::ReadWholeFile(dir_.Path() + "data10.db"), before);
  EXPECT_TRUE(pump.columns.empty());  // no rebuild, no pause for the loop
}

LxFieldRecord UpgradedItems() {
  return Definitions({{"ID", kFieldAutoInc, 0, true, false, Variant(), false},
                      {"Name", kFieldString, 50, true, false, Variant("Default item"), false},
                      {"PageID", kFieldInteger, 0, false, false, Variant(0), false},
                      {"Text", kFieldMemo, 0, false, false, Variant(), false},
                      {"Width", kFieldInteger, 0, false, false, Variant(400), true}});
}

TEST_F(TableStore, UpgradeWithANewColumnKeepsIdsValuesAndGivesTheDefault) {
  WriteParadoxTable(dir_.Path(), "data20",
                    {{"ID", ColumnType::kAutoInc, 0},
                     {"Name", ColumnType::kString, 50},
                     {"PageID", ColumnType::kInteger, 0},
                     {"Text", ColumnType::kMemo, 4}},
                    {{1, std::string("One"), 3, std::string("a long first memo")},
                     {2, std::string("Two"), 3, db::Value{}},
                     {5, std::string("Five"), 4, std::string(1, '\0')}});
  LxFieldRecord defs = UpgradedItems();
  // The loop runs before the rebuild, on the old table, and after it, on
  // the new one.
  RecordingPump pump(db_, "data20");
  db_.SetLoopPump(&pump);
  db_.UpgradeTable("data20", defs);
  db_.SetLoopPump(nullptr);
  EXPECT_EQ(pump.columns,
            (std::vector<std::vector<std::string>>{{"ID", "Name", "PageID", "Text"},
                                                   {"ID", "Name", "PageID", "Text", "Width"}}));
  EXPECT_FALSE(defs.Get(4).Present);
  EXPECT_EQ(StoredIDs(db_, "data20"), (std::vector<std::int32_t>{1, 2, 5}));
  const std::vector<std::pair<std::int32_t, std::vector<Variant>>> expected = {
      {1, {Variant("One"), Variant(3), Variant("a long first memo"), Variant(400)}},
      {2, {Variant("Two"), Variant(3), Variant(), Variant(400)}},
      {5, {Variant("Five"), Variant(4), Variant(), Variant(400)}},
  };
  for (const auto& [id, values] : expected) {
    std::unique_ptr<TxTable> t = db_.OpenRecord("data20", id);
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName("Name"), values[0]) << id;
    EXPECT_EQ(t->FieldByName("PageID"), values[1]) << id;
    EXPECT_EQ(t->FieldByName("Text"), values[2]) << id;
    EXPECT_EQ(t->FieldByName("Width"), values[3]) << id;
  }
  EXPECT_FALSE(os::FileExists(dir_.Path() + "Temp.db"));
  EXPECT_FALSE(os::FileExists(dir_.Path() + "data20_backup.db"));
  // The counter follows the last ID, as it did before.
  std::unique_ptr<TxTable> t = db_.AppendRecord("data20");
  EXPECT_EQ(db_.PostRecord(t), 6);
}

// Every table the store writes is keyed on its ID, with a primary index
// that matches the rows as written: a table written unkeyed, or keyed with
// an index of other rows beside it, is keyed with its own index after any
// write. A rebuild leaves no validity checks of the old columns behind.
TEST_F(TableStore, EveryWriteKeysTheTableOnItsIdWithItsOwnIndex) {
  const struct {
    const char* what;
    std::function<void(TxDb&)> write;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"an appended row",
       [](TxDb& db) {
         std::unique_ptr<TxTable> t = db.AppendRecord("data10");
         db.PostRecord(t);
       },
       {2, 4, 7, 8}},
      {"an edited row",
       [](TxDb& db) {
         std::unique_ptr<TxTable> t = db.EditRecord("data10", 4);
         db.SetField(*t, "Name", Variant("Edited"));
         db.PostRecord(t);
       },
       {2, 4, 7}},
      {"a deleted row", [](TxDb& db) { db.DeleteRecord("data10", 4); }, {2, 7}},
      {"a rebuild",
       [](TxDb& db) {
         LxFieldRecord defs = UpgradedItems();
         db.UpgradeTable("data10", defs);
       },
       {2, 4, 7}},
  };
  const std::string db_path = dir_.Path() + "data10.db";
  const std::string px_path = dir_.Path() + "data10.px";
  for (const bool stale_index : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stale_index ? ", a stale index beside" : ""));
      WriteParadoxTable(dir_.Path(), "data10", ItemColumns(),
                        {{2, std::string("Start"), 5, -3, true, db::Value{}},
                         {4, std::string("Other"), 6, 1, false, db::Value{}},
                         {7, std::string("Beta"), 5, 2, true, db::Value{}}});
      if (stale_index) {
        // The index of a table that held only row 9.
        db::Table other({{"ID", ColumnType::kAutoInc, 0}});
        other.rows().push_back({9});
        other.setKeyed(true);
        std::string error;
        ASSERT_TRUE(other.save(dir_.Path() + "other.db", error)) << error;
        ASSERT_TRUE(os::CopyFileReplacing(dir_.Path() + "other.px", px_path));
        ASSERT_TRUE(os::ReplaceFile(dir_.Path() + "data10.val", "checks", 6));
      }
      c.write(db_);
      EXPECT_EQ(StoredIDs(db_, "data10"), c.ids);
      const std::vector<std::uint8_t> table =
          os::ReadWholeFile(db_path).value_or(std::vector<std::uint8_t>(0x78, 0));
      const std::vector<std::uint8_t> index =
          os::ReadWholeFile(px_path).value_or(std::vector<std::uint8_t>(0x58, 0));
      EXPECT_EQ(table[4], 0);  // keyed
      EXPECT_EQ(index[4], 1);  // its primary index
      const std::vector<test::FileBlock> blocks = test::BlocksOf(index);
      ASSERT_EQ(blocks.size(), 1u);
      EXPECT_EQ(test::IndexEntriesOf(index, blocks[0]), test::ExpectedIndexOf(table));
      EXPECT_EQ(test::ExpectedIndexOf(table),
                (std::vector<test::IndexEntry>{{2, 1, static_cast<std::int32_t>(c.ids.size())}}));
      if (stale_index) {
        EXPECT_EQ(os::FileExists(dir_.Path() + "data10.val"), std::string(c.what) != "a rebuild");
      }
      db::DeleteTableFiles(db_path);
    }
  }
  // A new table is keyed from the start.
  ASSERT_TRUE(db_.CreateTableFromList("data30", UpgradedItems()));
  const std::vector<std::uint8_t> created =
      os::ReadWholeFile(dir_.Path() + "data30.db").value_or(std::vector<std::uint8_t>(0x78, 0));
  EXPECT_EQ(created[4], 0);
  EXPECT_TRUE(os::FileExists(dir_.Path() + "data30.px"));
  EXPECT_TRUE(utils_.ErrorList().Empty());
}

// Rows whose IDs are not unique and ascending cannot be keyed: the table is
// written all the same, without its key and without an index, and the
// error list says why.
TEST_F(TableStore, RowsThatCannotBeKeyedAreWrittenWithoutTheKey) {
  WriteParadoxTable(dir_.Path(), "data40", ItemColumns(),
                    {{5, std::string("Five"), 1, 1, true, db::Value{}},
                     {3, std::string("Three"), 1, 1, true, db::Value{}}});
  ASSERT_TRUE(os::ReplaceFile(dir_.Path() + "data40.px", "stale", 5));
  std::unique_ptr<TxTable> t = db_.AppendRecord("data40");
  EXPECT_EQ(db_.PostRecord(t), 6);
  EXPECT_EQ(StoredIDs(db_, "data40"), (std::vector<std::int32_t>{5, 3, 6}));
  EXPECT_EQ(os::ReadWholeFile(dir_.Path() + "data40.db").value_or(std::vector<std::uint8_t>(8))[4],
            2);
  EXPECT_FALSE(os::FileExists(dir_.Path() + "data40.px"));
  EXPECT_TRUE(HasErrorLine(utils_, "Table data40 is written without its key"));
}

TEST_F(TableStore, ARebuildStoppedAtAnyStepLosesNoRow) {
  const std::vector<RebuildStep> steps = {
      RebuildStep::kRemoveStaleTemp, RebuildStep::kCreateTemp, RebuildStep::kCopyRows,
      RebuildStep::kBackUpOld,       RebuildStep::kRenameTemp, RebuildStep::kRemoveBackup};
  for (const RebuildStep stop : steps) {
    SCOPED_TRACE(static_cast<int>(stop));
    ScratchFolder dir;
    WriteParadoxTable(dir.Path(), "data20",
                      {{"ID", ColumnType::kAutoInc, 0}, {"Name", ColumnType::kString, 50}},
                      {{1, std::string("One")}, {4, std::string("Four")}});
    // A stale Temp from an earlier run.
    WriteParadoxTable(dir.Path(), "Temp", {{"ID", ColumnType::kAutoInc, 0}}, {{9}});
    {
      TxDb db;
      db.SetPacked(false);
      ASSERT_TRUE(db.OpenSession(dir.Path()));
      db.SetRebuildFault([stop](RebuildStep step) { return step == stop; });
      LxFieldRecord defs = UpgradedItems();
      db.UpgradeTable("data20", defs);
    }
    // The next session finds every row, in the table or taken back from
    // its backup, and a rebuild then completes.
    TxDb db;
    db.SetPacked(false);
    ASSERT_TRUE(db.OpenSession(dir.Path()));
    EXPECT_EQ(StoredIDs(db, "data20"), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(db.ReadField("data20", 4, "Name"), Variant("Four"));
    LxFieldRecord defs = UpgradedItems();
    db.UpgradeTable("data20", defs);
    EXPECT_EQ(StoredIDs(db, "data20"), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(db.ReadField("data20", 4, "Width"), Variant(400));
    EXPECT_FALSE(os::FileExists(dir.Path() + "Temp.db"));
    EXPECT_FALSE(os::FileExists(dir.Path() + "data20_backup.db"));
  }
}

TEST_F(TableStore, ARebuildThatCannotKeepAnIdStopsBeforeTouchingTheTable) {
  // Rows out of ID order: the second ID is one the counter has passed.
  WriteParadoxTable(dir_.Path(), "data20",
                    {{"ID", ColumnType::kAutoInc, 0}, {"Name", ColumnType::kString, 50}},
                    {{5, std::string("Five")}, {3, std::string("Three")}});
  LxFieldRecord defs = UpgradedItems();
  db_.UpgradeTable("data20", defs);
  EXPECT_TRUE(HasErrorLine(utils_, "ID 3 cannot be given again: the counter is at 5"));
  EXPECT_EQ(StoredIDs(db_, "data20"), (std::vector<std::int32_t>{5, 3}));
  EXPECT_TRUE(db_.ReadField("data20", 3, "Width").IsNull());
}

TEST_F(TableStore, CreateRenameAndTheResourceTable) {
  TxResourceHelper resources;
  resources.CheckTable();  // no "data09": created
  ASSERT_TRUE(db_.TableExists("data09"));
  std::unique_ptr<TxTable> t = db_.OpenTable("data09");
  EXPECT_EQ(t->FieldNames(), (std::vector<std::string>{"ID", "Name", "FileType", "Path", "InUse"}));
  t = db_.AppendRecord("data09");
  db_.SetField(*t, "FileType", Variant(8));
  EXPECT_EQ(db_.PostRecord(t), 1);
  resources.CheckTable();  // upgraded: nothing to do
  EXPECT_EQ(db_.ReadField("data09", 1, "FileType"), Variant(8));

  EXPECT_FALSE(db_.CreateTableFromList("data09", resources.Fields()));
  EXPECT_TRUE(HasErrorLine(utils_, "Table data09 exists already"));
  EXPECT_TRUE(db_.RenameTable("data09", "data09x"));
  EXPECT_FALSE(db_.TableExists("data09"));
  EXPECT_EQ(db_.ReadField("data09x", 1, "FileType"), Variant(8));
  EXPECT_FALSE(db_.RenameTable("data09x", "data10"));
  // Tags are single file names.
  for (const char* bad : {"..\\up", "a/b", "", "sp ace"}) {
    EXPECT_FALSE(db_.TableExists(bad)) << bad;
    EXPECT_FALSE(db_.NewTable(bad)) << bad;
  }
  EXPECT_TRUE(HasErrorLine(utils_, "Not a table name: ..\\up"));
}

TEST_F(TableStore, AFilePhaseLooksAtEachFileOnceAndStillSeesTheStoresOwnWrites) {
  const auto rewrite_outside = [&](const std::string& name) {
    WriteParadoxTable(
        dir_.Path(), "data10", ItemColumns(),
        {{2, name, 5, 0, true, db::Value{}}, {3, std::string("x"), 5, 0, true, db::Value{}}});
  };
  // Outside a phase a file changed by another program is read again.
  EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Start"));
  rewrite_outside("Outside");
  EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Outside"));

  {
    const TableFilePhase outer(&db_);
    {
      const TableFilePhase inner(&db_);
      EXPECT_EQ(StoredIDs(db_, "data10"), (std::vector<std::int32_t>{2, 3}));
      EXPECT_FALSE(db_.TableExists("data30"));
      // The store's own writes are seen at once: a row, a table it creates
      // where there was none, a rename.
      std::unique_ptr<TxTable> t = db_.AppendRecord("data10");
      db_.SetField(*t, "Name", Variant("Mine"));
      EXPECT_EQ(db_.PostRecord(t), 4);
      EXPECT_EQ(db_.ReadField("data10", 4, "Name"), Variant("Mine"));
      ASSERT_TRUE(db_.CreateTableFromList("data30", UpgradedItems()));
      EXPECT_TRUE(db_.TableExists("data30"));
      EXPECT_TRUE(db_.RenameTable("data30", "data31"));
      EXPECT_FALSE(db_.TableExists("data30"));
      EXPECT_TRUE(db_.TableExists("data31"));
    }
    // The outer phase still holds: the file was looked at once in it.
    rewrite_outside("Later");
    EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Outside"));
  }
  // Once the phase is over the file is looked at again.
  EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Later"));
  EXPECT_TRUE(db_.ReadField("data10", 4, "Name").IsNull());
}

TEST_F(TableStore, DamagedFilesAreSaidOnceByTheirFileAndListed) {
  const std::string file = dir_.Path() + "data10.db";
  const std::vector<std::uint8_t> good = *os::ReadWholeFile(file);
  std::vector<std::uint8_t> bytes = good;
  bytes[33] = 0;  // no fields
  ASSERT_TRUE(os::ReplaceFile(file, bytes.data(), bytes.size()));
  LxList list;
  db_.ListAll("data10", list);
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(db_.ReadField("data10", 2, "Name").IsNull());
  EXPECT_FALSE(db_.OpenTable("data10"));
  EXPECT_FALSE(db_.AppendRecord("data10"));
  EXPECT_EQ(test::ErrorLines(utils_),
            (std::vector<std::string>{"Table file " + file +
                                      " cannot be read: table field count out of range"}));
  ASSERT_EQ(db_.DamagedTables().size(), 1u);
  EXPECT_EQ(db_.DamagedTables()[0].tag, "data10");
  EXPECT_EQ(db_.DamagedTables()[0].file, file);
  EXPECT_EQ(db_.DamagedTables()[0].reason, "table field count out of range");
  // The memo file gone: the row that needs it cannot be read.
  WriteParadoxTable(dir_.Path(), "data11", ItemColumns(),
                    {{1, std::string("A"), 1, 1, true, std::string(100, 'm')}});
  std::filesystem::remove(dir_.Path() + "data11.mb");
  EXPECT_TRUE(db_.ReadField("data11", 1, "Name").IsNull());
  EXPECT_TRUE(HasErrorLine(utils_, "Table file " + dir_.Path() + "data11.db cannot be read"));
  EXPECT_TRUE(HasErrorLine(utils_, "memo file missing"));
  EXPECT_EQ(db_.DamagedTables().size(), 2u);
  // Mended, the table reads again; a new session starts with no damage known.
  ASSERT_TRUE(os::ReplaceFile(file, good.data(), good.size()));
  EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Start"));
  ASSERT_TRUE(db_.OpenSession(dir_.Path()));
  EXPECT_TRUE(db_.DamagedTables().empty());
}

// The definitions of data10 as the fixture writes it (ID, Name, PageID,
// Layer, Visible, Text), changed by change.
LxFieldRecord ItemDefinitions(
    const std::function<void(std::vector<RxFieldRecord>&)>& change = nullptr) {
  std::vector<RxFieldRecord> columns = {
      test::Column("ID", kFieldAutoInc),      test::Column("Name", kFieldString, 50),
      test::Column("PageID", kFieldInteger),  test::Column("Layer", kFieldSmallInt),
      test::Column("Visible", kFieldBoolean), test::Column("Text", kFieldMemo)};
  if (change) change(columns);
  return Definitions(std::move(columns));
}

// A table file that holds another table (a defined column of another type,
// or defined columns it lacks while it holds one none defines) is said once
// as a damaged table and then reads as none, as a file that cannot be read
// does, until it changes.
TEST_F(TableStore, AFileOfAnotherTableIsSaidOnceAndReadsAsNoneUntilItChanges) {
  const std::string file = dir_.Path() + "data10.db";
  const struct {
    const char* what;
    LxFieldRecord definitions;
    const char* why;
  } cases[] = {
      {"columns it lacks and columns it holds beyond them",
       ItemDefinitions([](auto& c) { c[5] = test::Column("Caption", kFieldMemo); }),
       "it has no column \"Caption\" and holds a column \"Text\" that table data10 does not "
       "have: it is another table"},
      {"a column of another type",
       ItemDefinitions([](auto& c) { c[2] = test::Column("PageID", kFieldString, 9); }),
       "its column \"PageID\" is not of the type table data10 gives it: it is another table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
    EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Start"));
    EXPECT_FALSE(db_.CheckTableColumns("data10", c.definitions));
    EXPECT_TRUE(db_.CheckTableColumns("data10", c.definitions));  // said already
    const std::vector<std::string> lines = test::ErrorLines(utils_);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "Table file " + file + " cannot be read: " + c.why),
        1);
    ASSERT_EQ(db_.DamagedTables().size(), 1u);
    EXPECT_EQ(db_.DamagedTables()[0].reason, c.why);
    EXPECT_TRUE(db_.ReadField("data10", 2, "Name").IsNull());
    EXPECT_FALSE(db_.OpenTable("data10"));
    // Written anew, the file is read again, and checked against the
    // columns the table was last checked with.
    WriteParadoxTable(dir_.Path(), "data10", ItemColumns(),
                      {{2, std::string("Start"), 5, -3, true, db::Value{}}});
    EXPECT_TRUE(db_.ReadField("data10", 2, "Name").IsNull());
    WriteParadoxTable(dir_.Path(), "data10", ItemColumns(),
                      {{2, std::string("Start"), 5, -3, true, std::string("new")}});
    EXPECT_TRUE(db_.CheckTableColumns("data10", ItemDefinitions()));
    EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Start"));
  }
}

// A table file of another form than its definitions is the table's all
// the same: with a column of its own (a newer form's, or one a user added)
// it reads by name as its defined columns say, and an older form, which
// lacks a defined column, reads that column as Null.
TEST_F(TableStore, AFileWithAColumnOfItsOwnOrWithoutOneIsTheTables) {
  const struct {
    const char* what;
    LxFieldRecord definitions;
  } cases[] = {
      {"a column of its own", ItemDefinitions([](auto& c) { c.pop_back(); })},
      {"a defined column it lacks",
       ItemDefinitions([](auto& c) { c.push_back(test::Column("Caption", kFieldMemo)); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
    EXPECT_TRUE(db_.CheckTableColumns("data10", c.definitions));
    EXPECT_TRUE(db_.DamagedTables().empty());
    EXPECT_EQ(db_.ReadField("data10", 7, "Layer"), Variant(2));
    EXPECT_TRUE(db_.ReadField("data10", 7, "Caption").IsNull());
  }
  EXPECT_TRUE(test::ErrorLines(utils_).empty());
}

// A table file swapped for another table's while the session goes on is
// checked when it is read again, as when it was first checked: said once,
// it reads as no table; put back, it reads again.
TEST_F(TableStore, AFileSwappedForAnotherTablesIsSaidWhenItIsReadAgain) {
  const std::string file = dir_.Path() + "data10.db";
  const std::string memo = dir_.Path() + "data10.mb";
  const std::vector<std::uint8_t> own = test::ReadFileBytes(file);
  const std::vector<std::uint8_t> own_memo = test::ReadFileBytes(memo);
  ASSERT_TRUE(db_.CheckTableColumns("data10", ItemDefinitions()));
  EXPECT_EQ(db_.ReadField("data10", 7, "Name"), Variant("Beta"));
  WriteParadoxTable(dir_.Path(), "data10",
                    {{"ID", ColumnType::kAutoInc, 0},
                     {"Name", ColumnType::kString, 50},
                     {"PageID", ColumnType::kInteger, 0},
                     {"Options", ColumnType::kSmallInt, 0}},
                    {{7, std::string("Shape"), 5, 1}});
  EXPECT_TRUE(db_.ReadField("data10", 7, "Name").IsNull());
  EXPECT_FALSE(db_.OpenTable("data10"));
  const std::string why =
      "it has no column \"Layer\" and holds a column \"Options\" that table data10 does not "
      "have: it is another table";
  const std::vector<std::string> lines = test::ErrorLines(utils_);
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), "Table file " + file + " cannot be read: " + why), 1);
  ASSERT_EQ(db_.DamagedTables().size(), 1u);
  EXPECT_EQ(db_.DamagedTables()[0].reason, why);
  ASSERT_TRUE(os::ReplaceFile(memo, own_memo.data(), own_memo.size()));
  ASSERT_TRUE(os::ReplaceFile(file, own.data(), own.size()));
  EXPECT_EQ(db_.ReadField("data10", 7, "Name"), Variant("Beta"));
}

// A file that holds every defined column is still another table's when its
// header names another table of the project and it holds a column none
// defines: said once, it reads as no table. The header naming the table
// itself, nothing, "Temp" (the name of a rebuilt table) or no table of the
// project leaves it the table's, as does another table's name on a file
// with no column of its own.
TEST_F(TableStore, AFileWhoseHeaderNamesAnotherTableOfTheProjectIsThatTable) {
  const std::string file = dir_.Path() + "data10.db";
  const auto columns = [](bool own) {
    std::vector<db::Column> c = ItemColumns();
    if (own) c.push_back({"Style", ColumnType::kSmallInt, 0});
    return c;
  };
  const struct {
    const char* header;  // the table name the header gives
    bool own_column;
    const char* why;  // empty: the table's
  } cases[] = {
      {"data11.db", true,
       "its header names table data11 and it holds a column \"Style\" that table data10 does "
       "not have: it is another table"},
      {"DATA60", true,
       "its header names table DATA60 and it holds a column \"Style\" that table data10 does "
       "not have: it is another table"},
      {"data11.db", false, ""},
      {"data10.db", true, ""},
      {"", true, ""},
      {"Temp.db", true, ""},
      {"notes.db", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.header) + (c.own_column ? " with a column of its own" : ""));
    // Written under a name of its own, given the header's table name, then
    // put in place.
    test::ScratchFolder other;
    WriteParadoxTable(other.Path(), "longername", columns(c.own_column),
                      {{2, std::string("Start"), 5, -3, true, db::Value{}, 4}});
    std::vector<std::uint8_t> bytes = test::ReadFileBytes(other.Path() + "longername.db");
    const std::string stored = "longername.db", header = c.header;
    const auto at = std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end());
    ASSERT_NE(at, bytes.end());
    std::fill_n(at, stored.size(), 0);
    std::copy(header.begin(), header.end(), at);
    ASSERT_TRUE(os::ReplaceFile(file, bytes.data(), bytes.size()));
    std::filesystem::remove(dir_.Path() + "data10.mb");
    ASSERT_TRUE(db_.OpenSession(dir_.Path()));
    db_.NameProjectTables({"data10", "data11", "data60"});
    EXPECT_EQ(db_.CheckTableColumns("data10", ItemDefinitions()), c.why[0] == 0);
    if (c.why[0] == 0) {
      EXPECT_TRUE(db_.DamagedTables().empty());
      EXPECT_EQ(db_.ReadField("data10", 2, "Name"), Variant("Start"));
      continue;
    }
    ASSERT_EQ(db_.DamagedTables().size(), 1u);
    EXPECT_EQ(db_.DamagedTables()[0].reason, c.why);
    EXPECT_TRUE(HasErrorLine(utils_, "Table file " + file + " cannot be read: " + c.why));
    EXPECT_TRUE(db_.ReadField("data10", 2, "Name").IsNull());
  }
}

TEST_F(TableStore, WithoutASessionTheTableStoreAnswersAsAMissingTable) {
  db_.CloseSession();
  LxList list;
  db_.ListAll("data10", list);
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(db_.ReadField("data10", 2, "Name").IsNull());
  EXPECT_FALSE(db_.TableExists("data10"));
  EXPECT_FALSE(db_.OpenSession(dir_.Path() + "missing"));
}

}  // namespace
}  // namespace kv
