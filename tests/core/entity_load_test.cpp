/*
 * Checks how a TxEntity of kind 1 is loaded from a project built in memory by the ModelTest
 * fixture, which supplies `loader`, `db`, `Open`, and the kind-1 columns. Each test writes rows
 * with ProjectBuilder, opens the project, and loads through `Load`, then reads values back by
 * field index. The tests cover columns matched by name, defaults for absent rows and columns, and
 * the order of the load phases. They also cover out-of-range value indexes, child rows, queries by
 * kind, and a packed file compiled from a loaded entity that must read back the same values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/entity.h"
#include "model_test_base.h"

namespace kv {
namespace {

using test::ModelTest;
using test::NamedRow;
using test::StubLayeredHelper;
using test::StubObject;

using EntityLoad = ModelTest;

// Creates the entity through the kind registry with a null first argument and hands ownership to a
// StubObject<1> pointer, so tests can read the stub's counters; the static_cast relies on kind 1
// creating a StubObject<1>.
std::unique_ptr<StubObject<1>> Load(std::int32_t id) {
  std::unique_ptr<TxEntity> e = TxEntity::CreateByKind(nullptr, 1, id);
  return std::unique_ptr<StubObject<1>>(static_cast<StubObject<1>*>(e.release()));
}

// Stored strings come back filled with spaces to their column size, e.g. "Cap" at width 50 becomes
// "Cap" and 47 spaces. `s` must not be longer than `width`, because the unsigned subtraction would
// wrap.
std::string Padded(const std::string& s, std::size_t width) {
  return s + std::string(width - s.size(), ' ');
}

TEST_F(EntityLoad, ReadsEveryColumnByNameWhateverTheFilesColumnOrder) {
  // The file holds the columns in reverse order (ID stays first, as every
  // table keeps it); values still land at the loader's indexes.
  LxFieldRecord reversed;
  // Column 0 of the loader's fields is copied first so the reversed record still opens with ID.
  reversed.Add(loader.Fields().Get(0));
  // Counts down from the last index to 1, appending the remaining columns back to front.
  for (int i = loader.Fields().Count() - 1; i > 0; --i) reversed.Add(loader.Fields().Get(i));
  test::ProjectBuilder b;
  test::AddRows(b, "data10", reversed,
                {NamedRow{{"ID", std::int32_t{7}},
                          {"Name", "Cap"},
                          {"PageID", std::int32_t{12}},
                          {"Width", std::int32_t{250}},
                          {"Visible", false},
                          {"ClickAction", std::int32_t{-2}},
                          {"Caption", "Hello"},
                          {"Colour", std::int32_t{-300000}}}});
  ASSERT_TRUE(Open(b));

  auto e = Load(7);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetID(), 7);
  // The Name column holds 50 characters, so the stored "Cap" reads back padded.
  EXPECT_EQ(e->GetName(), Padded("Cap", 50));
  EXPECT_EQ(e->GetPageID(), 12);
  EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kWidthField), Variant(std::int32_t{250}));
  EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kVisibleField), Variant(false));
  EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kClickActionField), Variant(std::int32_t{-2}));
  // Caption is a 30-wide column, so "Hello" gains 25 spaces.
  EXPECT_EQ(e->GetValue(StubLayeredHelper::kCaptionField), Variant(Padded("Hello", 30)));
  EXPECT_EQ(e->GetValue(StubLayeredHelper::kColourField), Variant(std::int32_t{-300000}));
  // Every column came from the row itself, so no value is flagged as inherited.
  for (int i = 0; i < e->Values().Count(); ++i) EXPECT_FALSE(e->IsInherited(i)) << i;
}

TEST_F(EntityLoad, RunsItsPhasesInOrderWithTheKindLoadersColumns) {
  test::ProjectBuilder b;
  test::AddKindRows(b, loader, {NamedRow{{"ID", std::int32_t{3}}}});
  ASSERT_TRUE(Open(b));
  auto e = Load(3);
  // The stub counts its set-up calls; exactly one must run per load.
  EXPECT_EQ(e->setups, 1);
  EXPECT_EQ(e->kind_at_load, 1);  // the set-up ran before the load
  // This is the field count the stub saw during the load, which must already equal the kind
  // loader's 25 columns.
  EXPECT_EQ(e->fields_at_load, 25);
  EXPECT_EQ(e->Values().Count(), 25);
  EXPECT_EQ(e->Kind(), 1);
  EXPECT_EQ(e->TableTag(), "data10");
}

TEST_F(EntityLoad, MissingRowLoadsEveryColumnDefault) {
  test::ProjectBuilder b;
  test::AddKindRows(b, loader,
                    {NamedRow{{"ID", std::int32_t{3}}}, NamedRow{{"ID", std::int32_t{9}}}});
  ASSERT_TRUE(Open(b));
  for (std::int32_t id : {7, 1, 12}) {  // between, below and above the stored IDs
    auto e = Load(id);
    // ID() keeps the requested ID, while GetID() reads the ID column, which falls back to its
    // default of 0 when no row matches.
    EXPECT_EQ(e->ID(), id);
    EXPECT_EQ(e->GetID(), 0);
    EXPECT_EQ(e->GetName(), "Default item");
    EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kWidthField), Variant(std::int32_t{400}));
    EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kVisibleField), Variant(true));
    // Defaults come back as written, unpadded, unlike the stored strings above.
    EXPECT_EQ(e->GetValue(StubLayeredHelper::kCaptionField), Variant("Stub caption"));
  }
  // Loading ID 7 creates no row, so 7 stays absent while the stored 9 is found.
  EXPECT_FALSE(TxEntity::Exists(1, 7));
  EXPECT_TRUE(TxEntity::Exists(1, 9));
}

TEST_F(EntityLoad, ColumnMissingFromTheTableTakesItsDefault) {
  // The table keeps only loader columns 0, 1 and 5; the others, such as Height and Colour, must
  // take their declared defaults.
  LxFieldRecord some =
      test::MakeColumns({loader.Fields().Get(0), loader.Fields().Get(1), loader.Fields().Get(5)});
  test::ProjectBuilder b;
  test::AddRows(b, "data10", some,
                {NamedRow{{"ID", std::int32_t{4}}, {"Width", std::int32_t{120}}}});
  ASSERT_TRUE(Open(b));
  auto e = Load(4);
  EXPECT_EQ(e->GetID(), 4);
  EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kWidthField), Variant(std::int32_t{120}));
  // Height is not in the table, so it reads its default of 100.
  EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kHeightField), Variant(std::int32_t{100}));
  EXPECT_EQ(e->GetValue(StubLayeredHelper::kColourField), Variant(std::int32_t{7}));
}

// With a packed project open, Save and Delete leave the stored row untouched, so Reload reads 250
// again and the row still exists.
TEST_F(EntityLoad, SavingAPackedProjectChangesNothingStored) {
  test::ProjectBuilder b;
  test::AddKindRows(b, loader, {NamedRow{{"ID", std::int32_t{3}}, {"Width", std::int32_t{250}}}});
  ASSERT_TRUE(Open(b));
  auto e = Load(3);
  e->SetValue(TxVisibleObjectHelper::kWidthField, Variant(std::int32_t{1}));
  e->Save();
  e->Delete();
  e->Reload();
  EXPECT_EQ(e->GetValue(TxVisibleObjectHelper::kWidthField), Variant(std::int32_t{250}));
  EXPECT_TRUE(TxEntity::Exists(1, 3));
}

TEST_F(EntityLoad, ValueIndexesOutsideTheRowReadNullAndWriteNothing) {
  test::ProjectBuilder b;
  test::AddKindRows(b, loader, {NamedRow{{"ID", std::int32_t{3}}}});
  ASSERT_TRUE(Open(b));
  auto e = Load(3);
  // The three indexes are one below the first, one past the last of the 25 columns, and far past
  // the end.
  for (int index : {-1, 25, 1000}) {
    e->SetValue(index, Variant(std::int32_t{5}));
    e->SetInherited(index, true);
    EXPECT_TRUE(e->GetValue(index).IsNull()) << index;
    EXPECT_TRUE(e->GetInheritedValue(index).IsNull()) << index;
    EXPECT_FALSE(e->IsInherited(index)) << index;
  }
  // The out-of-range writes did not grow the value list.
  EXPECT_EQ(e->Values().Count(), 25);
}

// No fixture and no opened store; the registration lasts only while `reg` is in scope.
TEST(EntityLoadWithoutStore, EveryColumnTakesItsDefault) {
  StubLayeredHelper loader(1, "data10");
  KindRegistration reg(loader, StubObject<1>::Class());
  // Without a store every column takes its default, so the entity still gets created.
  auto e = TxEntity::CreateByKind(nullptr, 1, 5);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetID(), 0);
  EXPECT_EQ(e->GetName(), "Default item");
  EXPECT_FALSE(TxEntity::Exists(1, 5));
}

TEST_F(EntityLoad, ChildRowsAreTheOwnersRowsInTableOrder) {
  LxFieldRecord sub =
      test::MakeColumns({test::Column("ID", kFieldAutoInc), test::Column("OwnerID", kFieldInteger),
                         test::Column("Label", kFieldString, 4, "none")});
  test::ProjectBuilder b;
  // Rows for owners 5 and 6 are interleaved; only those with OwnerID 5 must come back, in table
  // order, which gives IDs 1 then 3.
  test::AddRows(b, "data20a", sub,
                {NamedRow{{"ID", std::int32_t{1}}, {"OwnerID", std::int32_t{5}}, {"Label", "a"}},
                 NamedRow{{"ID", std::int32_t{2}}, {"OwnerID", std::int32_t{6}}, {"Label", "b"}},
                 NamedRow{{"ID", std::int32_t{3}}, {"OwnerID", std::int32_t{5}}, {"Label", "c"}}});
  ASSERT_TRUE(Open(b));

  // The reader's columns: one the table lacks, which takes its default.
  LxFieldRecord fields = test::CopyColumns(sub);
  // The reader asks for a fourth column the table lacks; it must read back as its default of 42.
  fields.Add(test::Column("Extra", kFieldInteger, 0, std::int32_t{42}));
  LxListRecord rows;
  rows.Add(RxListRecord{});  // replaced, not kept
  TxEntity::LoadChildRows(fields, rows, 5, "data20a");
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(TxEntity::GetRowValue(rows.Get(0).Values, 0), Variant(std::int32_t{1}));
  // "a" fills the 4-wide Label column as "a" plus three spaces.
  EXPECT_EQ(TxEntity::GetRowValue(rows.Get(0).Values, 2), Variant("a   "));
  EXPECT_EQ(TxEntity::GetRowValue(rows.Get(1).Values, 0), Variant(std::int32_t{3}));
  EXPECT_EQ(TxEntity::GetRowValue(rows.Get(1).Values, 3), Variant(std::int32_t{42}));

  // An owner with no rows empties the list, and so does an unknown table name.
  TxEntity::LoadChildRows(fields, rows, 99, "data20a");
  EXPECT_EQ(rows.Count(), 0);
  TxEntity::LoadChildRows(fields, rows, 5, "no such table");
  EXPECT_EQ(rows.Count(), 0);
}

TEST_F(EntityLoad, RowQueriesByKind) {
  test::ProjectBuilder b;
  test::AddKindRows(
      b, loader,
      {NamedRow{{"ID", std::int32_t{2}}, {"Name", "two"}, {"PageID", std::int32_t{12}}},
       NamedRow{{"ID", std::int32_t{4}}, {"Name", "four"}, {"PageID", std::int32_t{13}}},
       NamedRow{{"ID", std::int32_t{6}}, {"Name", "six"}, {"PageID", std::int32_t{12}}}});
  ASSERT_TRUE(Open(b));
  // FindName pads the name like a load does, and an absent ID gives an empty name.
  EXPECT_EQ(TxEntity::FindName(1, 4), Padded("four", 50));
  EXPECT_EQ(TxEntity::FindName(1, 5), "");
  LxList all;
  TxEntity::FillAll(1, all, nullptr);
  EXPECT_EQ(all.Count(), 3);
  LxList on12;
  // Matches PageID 12 only, so ID 4 on page 13 is skipped and the results keep ID order, 2 then 6.
  TxEntity::FillWhere(1, "PageID", 12, on12, nullptr);
  ASSERT_EQ(on12.Count(), 2);
  EXPECT_EQ(on12.Get(0).ID, 2);
  EXPECT_EQ(on12.Get(1).ID, 6);
  LxList both;
  // FillWhere2 requires both conditions, leaving only row 6.
  TxEntity::FillWhere2(1, "PageID", 12, "ID", 6, both, nullptr);
  ASSERT_EQ(both.Count(), 1);
  LxList three;
  TxEntity::FillWhere3(1, "PageID", 12, "ID", 6, "Name", 0, three, nullptr);
  EXPECT_EQ(three.Count(), 1);  // a string column compares as 0
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(EntityLoad, CompiledValuesReadBackAsTheLoadedRow) {
  // The source table lacks Width: the compiled record holds the default.
  LxFieldRecord some = test::MakeColumns({loader.Fields().Get(0), loader.Fields().Get(1),
                                          loader.Fields().Get(4), loader.Fields().Get(23)});
  test::ProjectBuilder b;
  test::AddRows(b, "data10", some,
                {NamedRow{{"ID", std::int32_t{3}},
                          {"Name", "Three"},
                          {"PageID", std::int32_t{-1}},
                          {"Caption", "Cap"}}});
  ASSERT_TRUE(Open(b));
  auto source = Load(3);

  // These steps build a one-table packed file by hand from the loaded entity.
  db.BeginPackedFile();
  // The record width is the sum of each loader field's stored width, which is how many bytes
  // ReserveRecords sets aside for the one record.
  const std::int32_t width = [&] {
    std::int32_t w = 0;
    for (const auto& f : loader.Fields()) w += TxDb::FieldWidth(f->FieldType, f->Size);
    return w;
  }();
  db.ReserveRecords(width);
  // The stream position after the reservation is passed to WriteTableHeader as where data10's
  // records start.
  const auto start = static_cast<std::int32_t>(db.StreamPosition());
  TxEntity::CompileValues(db, *source, loader.Fields());
  LxList tables;
  tables.Add(
      RxRecord{"data10", db.WriteTableHeader(start, 1, loader.Fields(), loader.Fields().Count())});
  db.FinishPackedFile(tables, 1);
  std::vector<std::uint8_t> bytes = db.TakeOutput();
  ASSERT_FALSE(bytes.empty());

  TxDb compiled;  // current until the end of the test
  // Loading the bytes must return an empty message, and the new TxDb then serves the Load that
  // follows.
  ASSERT_EQ(compiled.LoadPackedBytes(std::move(bytes), "compiled.kvq"), "");
  auto copy = Load(3);
  // Each value of the copy must equal the source's at the same index; the field name labels any
  // mismatch.
  ASSERT_EQ(copy->Values().Count(), source->Values().Count());
  for (int i = 0; i < copy->Values().Count(); ++i)
    EXPECT_EQ(copy->GetValue(i), source->GetValue(i)) << loader.Fields().Get(i).Name;
  EXPECT_EQ(copy->GetValue(TxVisibleObjectHelper::kWidthField), Variant(std::int32_t{400}));
}

}  // namespace
}  // namespace kv
