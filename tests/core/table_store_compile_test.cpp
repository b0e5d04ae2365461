// Compiling table-store tables into a packed file: a kind's rows loaded
// through its data class (inheritance through parent rows, defaults) and
// sub-tables as stored, both in ascending ID whatever the file's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/item.h"
#include "core/visible_helper.h"
#include "model_test_base.h"
#include "store/compile_progress.h"
#include "store/text.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

using test::NamedRow;

class RecordedProgress : public CompileProgress {
 public:
  int AddLine(const std::string& text) override {
    lines.push_back(text);
    return static_cast<int>(lines.size()) - 1;
  }
  void SetLine(int index, const std::string& text) override {
    lines.at(static_cast<std::size_t>(index)) = text;
  }
  void SetCounter(const std::string& text) override { counters.push_back(text); }

  std::vector<std::string> lines;
  std::vector<std::string> counters;
};

class TableStoreCompile : public test::ModelTest {
 protected:
  // Writes the builder's tables as table files and opens them as the store.
  void OpenFolder(const test::ProjectBuilder& b) {
    ASSERT_FALSE(b.WriteFolder(folder.Path()).empty());
    // SetPacked(false) makes the session read the loose table files just written, not a packed
    // file.
    db.SetPacked(false);
    ASSERT_TRUE(db.OpenSession(folder.Path()));
  }
  // The output read back as the packed store (current until the test ends).
  void OpenCompiled(const CompileProgress& progress) {
    // The tables the compile reported through progress are closed into the output, which is then
    // taken as bytes and loaded into a separate store, so db stays as it was.
    db.FinishPackedFile(progress.Tables(), 1);
    std::vector<std::uint8_t> bytes = db.TakeOutput();
    ASSERT_FALSE(bytes.empty());
    compiled = std::make_unique<TxDb>();
    ASSERT_EQ(compiled->LoadPackedBytes(std::move(bytes), "compiled.kvq"), "");
  }
  // Width has no store argument: CreateByKind with no owner loads from the current store, which
  // after OpenCompiled is the compiled one.
  std::int32_t Width(std::int32_t id) {
    std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(nullptr, 1, id);
    return e->GetInt(TxVisibleObjectHelper::kWidthField);
  }

  test::ScratchFolder folder;
  std::unique_ptr<TxDb> compiled;
};

// Checks inheritance twice: live on the loose tables, then again after compiling, to show that the
// compiled rows hold the resolved values.
TEST_F(TableStoreCompile, RowsTakeInheritedColumnsFromTheirParentsElseTheDefault) {
  test::ProjectBuilder b;
  // Out of ID order in the file; 2 inherits from 1 and 4 from 2; 3 has no parent.
  test::AddRows(
      b, "data10", loader.Fields(),
      {NamedRow{{"ID", std::int32_t{3}}, {"Width", Variant()}},
       NamedRow{{"ID", std::int32_t{1}}, {"Width", std::int32_t{250}}},
       NamedRow{{"ID", std::int32_t{2}}, {"ParentID", std::int32_t{1}}, {"Width", Variant()}},
       NamedRow{
           {"ID", std::int32_t{4}}, {"ParentID", std::int32_t{2}}, {"Width", std::int32_t{120}}}});
  OpenFolder(b);
  {
    // Row 2 stores no Width, so it takes 250 from its parent row 1 and is flagged as inherited.
    std::unique_ptr<TxEntity> derived = TxEntity::CreateByKind(nullptr, 1, 2);
    EXPECT_EQ(derived->GetInt(TxVisibleObjectHelper::kWidthField), 250);
    EXPECT_TRUE(derived->IsInherited(TxVisibleObjectHelper::kWidthField));
    // Row 4 stores 120 itself, so the value is its own, yet GetInheritedValue still reports 250,
    // the value reached through 2 and then 1.
    std::unique_ptr<TxEntity> own = TxEntity::CreateByKind(nullptr, 1, 4);
    EXPECT_EQ(own->GetInt(TxVisibleObjectHelper::kWidthField), 120);
    EXPECT_FALSE(own->IsInherited(TxVisibleObjectHelper::kWidthField));
    EXPECT_EQ(own->GetInheritedValue(TxVisibleObjectHelper::kWidthField),
              Variant(std::int32_t{250}));
  }

  // BeginPackedFile has to come before the compile so that the compiled tables are collected for
  // FinishPackedFile.
  db.BeginPackedFile();
  RecordedProgress progress;
  loader.CompileTableData(progress, "captions");
  EXPECT_EQ(progress.lines, std::vector<std::string>{"captions data compiled"});
  // One counter per row, numbered in ID order over the 4 rows, then an empty string once the table
  // is done.
  EXPECT_EQ(progress.counters,
            (std::vector<std::string>{"1 out of 4", "2 out of 4", "3 out of 4", "4 out of 4", ""}));
  OpenCompiled(progress);
  EXPECT_EQ(Width(1), 250);
  EXPECT_EQ(Width(2), 250);
  // Row 3 stores no Width and has no parent, so the column default 400 is compiled into it.
  EXPECT_EQ(Width(3), 400);
  EXPECT_EQ(Width(4), 120);
}

TEST_F(TableStoreCompile, SubTablesAreWrittenAsStoredInIdOrder) {
  const LxFieldRecord columns = test::MakeColumns(
      {test::Column("ID", kFieldAutoInc), test::Column("OwnerID", kFieldInteger),
       test::Column("Label", kFieldString, 10), test::Column("Text", kFieldMemo)});
  test::ProjectBuilder b;
  b.AddTable("data10a", columns,
             {test::Row{std::int32_t{9}, std::int32_t{5}, Variant(), "nine"},
              test::Row{std::int32_t{2}, Variant(), "two", Variant()}});
  OpenFolder(b);

  db.BeginPackedFile();
  RecordedProgress progress;
  TxHelper::CompileSubTable(progress, "data10a", columns);
  // A table that does not exist still reports its line and is read back as an empty table.
  TxHelper::CompileSubTable(progress, "data10b", columns);  // no such table: empty
  EXPECT_EQ(progress.lines,
            (std::vector<std::string>{"Auxiliary data compiled", "Auxiliary data compiled"}));
  OpenCompiled(progress);
  // Label is a 10-character column, so "two" comes back padded with seven blanks.
  EXPECT_EQ(compiled->ReadField("data10a", 2, "Label"), Variant(std::string("two       ")));
  // Null columns come back as the type's blank value: 0 for the integer, an empty memo, and ten
  // blanks for the label.
  EXPECT_EQ(compiled->ReadField("data10a", 2, "OwnerID"), Variant(std::int32_t{0}));
  EXPECT_EQ(compiled->ReadField("data10a", 2, "Text"), Variant(std::string()));
  EXPECT_EQ(compiled->ReadField("data10a", 9, "Label"), Variant(std::string(10, ' ')));
  EXPECT_EQ(compiled->ReadField("data10a", 9, "Text"), Variant(std::string("nine")));
  LxList none;
  compiled->ListAll("data10b", none);
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(TableStoreCompile, EnsureTableMakesAMissingTableAndUpgradesAnOldOne) {
  test::ProjectBuilder b;
  // An old table without Width, Height and the columns after them.
  LxFieldRecord old_columns =
      test::MakeColumns({loader.Fields().Get(0), loader.Fields().Get(1), loader.Fields().Get(2)});
  test::AddRows(b, "data10", old_columns, {NamedRow{{"ID", std::int32_t{5}}, {"Name", "Kept"}}});
  OpenFolder(b);
  loader.EnsureTable();
  std::unique_ptr<TxTable> table = db.OpenTable("data10");
  ASSERT_NE(table, nullptr);
  // After the upgrade the table has every loader column, and the existing row 5 is kept.
  EXPECT_EQ(table->FieldNames().size(), static_cast<std::size_t>(loader.Fields().Count()));
  table->First();
  EXPECT_EQ(table->FieldByName("ID"), Variant(std::int32_t{5}));
  // Name is padded like other fixed-width text columns, so it is trimmed before comparing.
  EXPECT_EQ(TrimBlanks(table->FieldByName("Name").AsString()), "Kept");
  // The added Width column is filled with its default, 400, for the old row.
  EXPECT_EQ(table->FieldByName("Width"), Variant(std::int32_t{400}));

  // Named variant for a table that is missing: it is created with the given columns.
  TxHelper::EnsureTableNamed("data10a", loader.Fields());
  EXPECT_TRUE(db.TableExists("data10a"));
}

}  // namespace
}  // namespace kv
