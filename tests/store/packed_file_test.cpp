#include "store/packed_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/error_lines.h"
#include "support/packed_bytes.h"
#include "support/project_builder.h"
#include "support/stored_ids.h"

namespace kv {
namespace {

using test::Column;
using test::ProjectBuilder;
using test::Row;

const char* const kNoTableList = "Corrupt .kvq file - can't find table list";
const char* const kNoTableHeader = "Corrupt .kvq file - can't find table header";

// A small project: "data10" with every column type, rows with IDs 2, 4, 7.
ProjectBuilder SmallProject() {
  ProjectBuilder b;
  b.AddTable("data10",
             {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
              Column("PageID", kFieldInteger), Column("Layer", kFieldSmallInt),
              Column("Visible", kFieldBoolean), Column("Text", kFieldMemo)},
             {Row{2, "Start", 5, -3, true, "Hello\nworld"}, Row{4, "Other", 6, 32767, false, ""},
              Row{7, "Last", 5, -32767, true, std::string(300, 'x')}});
  b.AddTable("empty", {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 10)}, {});
  b.AddTable("Data10", {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 4)},
             {Row{99, "n"}});
  return b;
}

using test::IDsOf;
using test::NamesOf;
using test::Patched;
using test::PatchedInt32;
const auto& Int32At = test::Int32In;

class PackedFile : public testing::Test {
 protected:
  void Load(std::vector<std::uint8_t> bytes) {
    ASSERT_EQ(db.LoadPackedBytes(std::move(bytes), "p.kvq"), "");
  }

  TUtils utils;
  test::BoxRecorder boxes{utils};
  TxDb db;
};

TEST_F(PackedFile, RoundTripReadsBackEveryValueOfEveryType) {
  Load(SmallProject().Build());
  const struct {
    std::int32_t id;
    const char* column;
    Variant value;
  } cases[] = {
      {2, "ID", 2},
      {2, "Name", std::string("Start") + std::string(45, ' ')},
      {2, "PageID", 5},
      {2, "Layer", -3},
      {2, "Visible", true},
      {2, "Text", "Hello\nworld"},
      {4, "Layer", 32767},
      {4, "Visible", false},
      {4, "Text", ""},
      {7, "Layer", -32767},
      {7, "Text", std::string(300, 'x')},
      {7, "Missing", Variant()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.ReadField("data10", c.id, c.column), c.value) << c.id << " " << c.column;
  EXPECT_TRUE(utils.ErrorList().Empty());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PackedFile, IntegerExtremesAndNegativesSurviveTheRoundTrip) {
  ProjectBuilder b;
  b.AddTable(
      "t", {Column("ID", kFieldAutoInc), Column("V", kFieldInteger)},
      {Row{-2147483647 - 1, -1}, Row{-1, -2147483647 - 1}, Row{0, 0}, Row{2147483647, 2147483647}});
  Load(b.Build());
  for (std::int32_t id : {-2147483647 - 1, -1, 0, 2147483647})
    EXPECT_EQ(db.ReadField("t", id, "ID"), Variant(id));
  EXPECT_EQ(db.ReadField("t", -1, "V"), Variant(-2147483647 - 1));
}

TEST_F(PackedFile, SelectionFindsOnlyStoredIDsWithoutASearchOutsideTheRange) {
  ProjectBuilder b;
  std::vector<Row> rows;
  for (std::int32_t id = 10; id <= 200; id += 10) rows.push_back(Row{id});
  b.AddTable("t", {Column("ID", kFieldAutoInc)}, rows);
  Load(b.Build());
  db.SelectTable("t");
  for (std::int32_t id = 0; id <= 210; ++id) {
    const bool stored = id >= 10 && id <= 200 && id % 10 == 0;
    EXPECT_EQ(db.SelectRecord(id), !stored) << id;
    EXPECT_EQ(db.ReadPackedField("ID"), stored ? Variant(id) : Variant()) << id;
  }
}

TEST_F(PackedFile, SelectRecordReportsNotFoundWhenTheSearchEndsWithoutAMatch) {
  ProjectBuilder b;
  b.AddTable("t", {Column("ID", kFieldAutoInc)}, {Row{1}, Row{3}, Row{5}, Row{8}});
  Load(b.Build());
  db.SelectTable("t");
  for (std::int32_t gap : {2, 4, 6, 7}) {
    EXPECT_TRUE(db.SelectRecord(gap)) << gap;
    EXPECT_EQ(db.SelectedRecord(), 0) << gap;
  }
}

TEST_F(PackedFile, TableNamesCompareExactlyAndAMissingTableReadsNullAndListsNothing) {
  Load(SmallProject().Build());
  EXPECT_EQ(db.ReadField("Data10", 99, "ID"), Variant(99));
  EXPECT_EQ(db.ReadField("data10", 99, "ID"), Variant());
  EXPECT_EQ(db.ReadField("DATA10", 2, "ID"), Variant());
  LxList found;
  db.ListAll("nosuch", found);
  db.ListAll("empty", found);
  EXPECT_TRUE(found.Empty());
  db.SelectTable("empty");
  EXPECT_TRUE(db.SelectRecord(1));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PackedFile, ListingsFilterOnIntegerColumnsAndIgnoreAbsentColumns) {
  Load(SmallProject().Build());
  const struct {
    const char *c1, *c2, *c3;
    std::int32_t v1, v2, v3;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"", "", "", 0, 0, 0, {2, 4, 7}},
      {"PageID", "", "", 5, 0, 0, {2, 7}},
      {"PageID", "Visible", "", 5, 1, 0, {2, 7}},
      {"PageID", "Visible", "Layer", 5, 1, -3, {2}},
      {"NoColumn", "", "", 5, 0, 0, {2, 4, 7}},  // an absent condition column lists every row
      {"Name", "", "", 0, 0, 0, {2, 4, 7}},      // a string column compares as 0
      {"Name", "", "", 1, 0, 0, {}},
      {"Text", "", "", 0, 0, 0, {2, 4, 7}},
      {"Visible", "", "", 0, 0, 0, {4}},
      {"pageid", "", "", 5, 0, 0, {2, 4, 7}},  // column names are case-sensitive
  };
  for (const auto& c : cases) {
    LxList found;
    db.ListWhere3("data10", c.c1, c.v1, c.c2, c.v2, c.c3, c.v3, found);
    EXPECT_EQ(IDsOf(found), c.ids) << c.c1 << "=" << c.v1 << " " << c.c2 << " " << c.c3;
  }
  LxList one;
  db.ListWhere1("data10", "PageID", 6, one);
  EXPECT_EQ(IDsOf(one), (std::vector<std::int32_t>{4}));
  EXPECT_EQ(db.FindIDWhere2("data10", "PageID", 5, "Visible", 1), Variant(2));
  EXPECT_EQ(db.FindIDWhere2("data10", "PageID", 9, "Visible", 1), Variant(0));
  EXPECT_EQ(db.FindIDWhere2("nosuch", "PageID", 9, "Visible", 1), Variant(0));
}

TEST_F(PackedFile, ListingNamesKeepTheirBlanksAndASortedNameListOrdersTheResults) {
  Load(SmallProject().Build());
  LxList found;
  NameList names(true);
  db.ListAll("data10", found, &names);
  EXPECT_EQ(IDsOf(found), (std::vector<std::int32_t>{7, 4, 2}));  // Last, Other, Start
  EXPECT_EQ(found.Get(2).Name, std::string("Start") + std::string(45, ' '));
  EXPECT_EQ(names.Names(), NamesOf(found));

  NameList prefilled(true);
  prefilled.Add("A");
  prefilled.Add("B");
  LxList out_of_step;
  db.ListAll("data10", out_of_step, &prefilled);  // indexes beyond the result list append
  EXPECT_EQ(out_of_step.Count(), 3);

  ProjectBuilder memo_names;
  memo_names.AddTable("t", {Column("ID", kFieldAutoInc), Column("Name", kFieldMemo)},
                      {Row{1, "memo name"}});
  memo_names.AddTable("u", {Column("ID", kFieldAutoInc), Column("Name", kFieldInteger)},
                      {Row{1, 5}});
  Load(memo_names.Build());
  LxList memo, number;
  db.ListAll("t", memo);
  db.ListAll("u", number);
  EXPECT_EQ(NamesOf(memo), (std::vector<std::string>{"memo name"}));
  EXPECT_EQ(NamesOf(number), (std::vector<std::string>{""}));
}

TEST_F(PackedFile, FindColumnTellsTheIDColumnAtOffsetZeroFromAnAbsentColumn) {
  Load(SmallProject().Build());
  db.SelectTable("data10");
  PackedColumn c;
  c.type = 77;
  EXPECT_TRUE(db.FindColumn("ID", c));
  EXPECT_EQ(c.type, kFieldAutoInc);
  EXPECT_EQ(c.offset, 0);
  c.type = 77;
  c.offset = 12;
  EXPECT_FALSE(db.FindColumn("Absent", c));
  EXPECT_EQ(c.type, 77);  // left unchanged
  EXPECT_EQ(c.offset, 0);
  EXPECT_FALSE(db.FindColumn("", c));
  EXPECT_TRUE(db.FindColumn("Layer", c));
  EXPECT_EQ(c.type, kFieldSmallInt);
  EXPECT_EQ(c.offset, 4 + 50 + 4);
}

// Columns found once by position read what the look-up by name reads, in
// every table the map is used for and after the file is loaded again.
TEST_F(PackedFile, ColumnsMappedOnceReadAsByNameAndAreFoundAgainForAnotherTableOrFile) {
  const LxFieldRecord fields = test::MakeColumns(
      {Column("ID", kFieldAutoInc), Column("Text", kFieldMemo), Column("Absent", kFieldInteger),
       Column("Layer", kFieldSmallInt), Column("Name", kFieldString, 50)});
  PackedColumnMap map;
  const auto reads_as_by_name = [&](const char* table, std::int32_t id) {
    db.SelectTable(table);
    db.SelectRecord(id);
    db.MapColumns(fields, map);
    ASSERT_EQ(map.columns.size(), 5u);
    for (int i = 0; i < fields.Count(); ++i)
      EXPECT_EQ(db.ReadPackedColumn(map.columns[static_cast<std::size_t>(i)]),
                db.ReadPackedField(fields.Get(i).Name))
          << table << " " << id << " " << fields.Get(i).Name;
  };
  Load(SmallProject().Build());
  reads_as_by_name("data10", 7);
  EXPECT_EQ(map.columns[2].type, 0);  // absent: Null
  EXPECT_EQ(db.ReadPackedColumn(map.columns[1]), Variant(std::string(300, 'x')));
  reads_as_by_name("data10", 2);
  reads_as_by_name("Data10", 99);  // another table: found again
  EXPECT_EQ(map.columns[1].type, 0);
  Load(SmallProject().Build());
  reads_as_by_name("data10", 4);
  EXPECT_EQ(db.ReadPackedColumn(map.columns[3]), Variant(32767));
  db.SelectRecord(5);  // no such record: Null
  EXPECT_EQ(db.ReadPackedColumn(map.columns[0]), Variant());
}

TEST_F(PackedFile, LoadFailuresGiveTheirTextsAndLeaveNoFileLoaded) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  const struct {
    std::vector<std::uint8_t> bytes;
    std::string failure;
  } cases[] = {
      {Patched(good, 0, {'k'}), "p.kvq\n\ris not a valid .kvq file"},
      {std::vector<std::uint8_t>(good.begin(), good.begin() + 6),
       "p.kvq\n\ris not a valid .kvq file"},
      {longer, "p.kvq\n\rincorrect size, should be " + std::to_string(good.size()) + " bytes"},
      {std::vector<std::uint8_t>(good.begin(), good.begin() + 9),
       "p.kvq\n\rincorrect size, should be 0 bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db.LoadPackedBytes(c.bytes, "p.kvq"), c.failure);
    EXPECT_FALSE(db.Loaded());
    EXPECT_EQ(db.ReadField("data10", 2, "ID"), Variant());
  }
  EXPECT_EQ(db.LoadPackedFile("/nonexistent/x.kvq"), "Unable to load file\n\r/nonexistent/x.kvq");
  const std::string folder = test::TestFolder();
  EXPECT_EQ(db.LoadPackedFile(folder), "Unable to load file\n\r" + folder);
  EXPECT_TRUE(boxes.boxes.empty());  // loading itself shows nothing
}

// The file is read whole when it loads: what happens to the file then (it
// is written again at the same path, cut short, emptied) does not reach
// the loaded project, whose reads answer as before; an empty file is
// refused.
TEST_F(PackedFile, LoadedFileKeepsItsBytesWhenTheFileChanges) {
  const std::string path = SmallProject().WriteFile("changing.kvq");
  ASSERT_EQ(db.LoadPackedFile(path), "");
  EXPECT_TRUE(db.File().ShowsFile());
  EXPECT_EQ(db.ReadField("data10", 7, "Text"), Variant(std::string(300, 'x')));

  TUtils::WriteInt32(db.File(), 0);  // a write makes the bytes the stream's own
  EXPECT_FALSE(db.File().ShowsFile());
  ASSERT_EQ(db.LoadPackedFile(path), "");
  ProjectBuilder shorter;
  shorter.AddTable("data10", {Column("ID", kFieldAutoInc), Column("Name", kFieldMemo)},
                   {Row{1, "a"}});
  ASSERT_EQ(shorter.WriteFile("changing.kvq"), path);
  EXPECT_EQ(db.ReadField("data10", 4, "PageID"), Variant(6));
  ASSERT_EQ(db.LoadPackedFile(path), "");  // into the memory of the file before
  EXPECT_EQ(db.ReadField("data10", 1, "ID"), Variant(1));
  EXPECT_EQ(db.ReadField("data10", 4, "PageID"), Variant());

  ASSERT_EQ(SmallProject().WriteFile("changing.kvq"), path);
  ASSERT_EQ(db.LoadPackedFile(path), "");
  for (const std::uintmax_t size : {std::uintmax_t{40}, std::uintmax_t{0}}) {
    std::filesystem::resize_file(path, size);
    EXPECT_EQ(db.ReadField("data10", 4, "PageID"), Variant(6)) << size;
    EXPECT_EQ(db.ReadField("data10", 7, "Text"), Variant(std::string(300, 'x'))) << size;
  }
  EXPECT_TRUE(utils.ErrorList().Empty());

  EXPECT_EQ(db.LoadPackedFile(path), path + "\n\ris not a valid .kvq file");
  EXPECT_FALSE(db.Loaded());
}

TEST_F(PackedFile, OpenPackedPrefersTheSavedCopyAndFallsBackToThePath) {
  const std::string path = SmallProject().WriteFile("open_fallback.kvq");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(db.OpenPacked(path, "/nonexistent/preferred.kvq"));
  EXPECT_EQ(db.ReadField("data10", 4, "PageID"), Variant(6));
  EXPECT_TRUE(boxes.boxes.empty());

  EXPECT_FALSE(db.OpenPacked("/nonexistent/a.kvq", "/nonexistent/b.kvq"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0], (std::pair<std::string, std::string>{
                                "File error", "Unable to load file\n\r/nonexistent/a.kvq"}));
  EXPECT_FALSE(db.Loaded());
}

TEST_F(PackedFile, BrokenTableListShowsItsBoxOncePerOpenedFile) {
  std::vector<std::uint8_t> bytes = Patched(SmallProject().Build(), 31, {0, 0, 0, 40});
  Load(bytes);
  for (int i = 0; i < 50; ++i) {
    LxList found;
    db.ListAll("data10", found);
    EXPECT_TRUE(found.Empty());
    EXPECT_EQ(db.ReadField("data10", 2, "ID"), Variant());
  }
  EXPECT_EQ(boxes.boxes,
            (std::vector<std::pair<std::string, std::string>>{{"File error", kNoTableList}}));
  Load(bytes);  // a newly opened file reports again
  db.SelectTable("data10");
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

// The table list is read as far as it lies inside the file: the box is
// only for an offset that does not lead to "TL". A count past the entries
// reads the entries that are there, a negative count lists no table, a
// name in the file header is read where it stands; each is said once.
TEST_F(PackedFile, TableListIsReadAsFarAsItLiesInsideTheFile) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t list = test::TableListAt(good);
  const std::int64_t there = (static_cast<std::int64_t>(good.size()) - list - 4) / 8;
  ASSERT_GE(there, 3);
  // The first entry's name moved into the bytes 11 to 26 of the file
  // header, which the player does not read.
  std::vector<std::uint8_t> name_in_header = PatchedInt32(good, list + 8, 11);
  name_in_header = Patched(name_in_header, 11, {0, 6, 'd', 'a', 't', 'a', '1', '0'});
  // The entries read past the three stored ones take the bytes behind the
  // list as they stand: their names lie outside the file.
  std::vector<std::string> past_entries{
      "Corrupt .kvq file - the table list's 32767 entries run past the end of the file; the "
      "first " +
      std::to_string(there) + " are read"};
  for (std::int64_t i = 4; i <= there; ++i)
    past_entries.push_back("Corrupt .kvq file - the name of table " + std::to_string(i) +
                           " of the table list lies outside the file");
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> lines;
    bool tables_read;
  } cases[] = {
      {"a count past the entries", Patched(good, list + 2, {0x7F, 0xFF}), past_entries, true},
      {"a negative count",
       Patched(good, list + 2, {0x80, 0x05}),
       {"Corrupt .kvq file - the table list's count -6 is negative"},
       false},
      {"a table name in the file header",
       name_in_header,
       {"Corrupt .kvq file - the name of table 1 of the table list lies in the file header"},
       true},
  };
  for (const auto& c : cases) {
    utils.ClearErrors();
    Load(c.bytes);
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(db.ReadField("data10", 4, "PageID"), c.tables_read ? Variant(6) : Variant())
          << c.what;
      EXPECT_EQ(db.ReadField("Data10", 99, "ID"), c.tables_read ? Variant(99) : Variant())
          << c.what;
    }
    EXPECT_EQ(test::ErrorLines(utils), c.lines) << c.what;
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
  }
}

// Offsets inside the header of table "data10" (the first table in the list).
std::int64_t FirstTableHeader(const std::vector<std::uint8_t>& bytes) {
  return test::TableHeaderAt(bytes, 0);
}

// A header without "TH", or one whose records or fields run past the end of
// the file, makes a corrupt table: nothing of it is read, the box comes at
// every selection and scan, and the error list says once which table and
// why.
TEST_F(PackedFile, HeadersWithoutTHOrReachingOutsideTheFileAreCorruptSaidOnceAndNeverRead) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t list = Int32At(good, 31);
  const auto h = static_cast<std::size_t>(FirstTableHeader(good));
  // Field j's entry: type, size, offset in the record, name reference. The
  // record: ID 0..3, Name 4..53, PageID 54..57, Layer, Visible, Text.
  const auto field = [&](int j) { return h + 14 + 10 * static_cast<std::size_t>(j); };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"no TH", Patched(good, h, {'X'}), "its header does not begin with TH"},
      {"a header inside the file header, without TH", PatchedInt32(good, list + 4, 20),
       "its header does not begin with TH"},
      {"a header beyond the file", PatchedInt32(good, list + 4, 0x7F000000),
       "its header at 2130706432 lies outside the file's tables"},
      {"a record count beyond the file", Patched(good, h + 6, {0x00, 0x10, 0x00, 0x00}),
       "its 1048576 records of 65 bytes run past the end of the file"},
      {"a records offset beyond the file", Patched(good, h + 2, {0x7F, 0x00, 0x00, 0x00}),
       "its records offset 2130706432 lies outside the file's tables"},
      {"a negative records offset", Patched(good, h + 2, {0x80, 0x00, 0x00, 0x05}),
       "its records offset -6 lies outside the file's tables"},
      {"a record size beyond the file", Patched(good, h + 10, {0x7F, 0xFF}),
       "its 3 records of 32767 bytes run past the end of the file"},
      {"field entries beyond the file", Patched(good, h + 12, {0x7F, 0xFF}),
       "its field entries run past the end of the file"},
      {"a field name beyond the file", Patched(good, field(1) + 6, {0x7F, 0x00, 0x00, 0x00}),
       "the name of its field 2 lies outside the file"},
      {"a field name reaching past the end", PatchedInt32(good, field(1) + 6, 3),
       "the name of its field 2 lies outside the file"},
  };
  for (const auto& c : cases) {
    boxes.boxes.clear();
    utils.ClearErrors();
    Load(c.bytes);
    EXPECT_EQ(db.ReadField("data10", 2, "ID"), Variant()) << c.what;
    LxList found;
    db.ListAll("data10", found);
    EXPECT_TRUE(found.Empty()) << c.what;
    EXPECT_EQ(db.ReadField("data10", 7, "Name"), Variant()) << c.what;
    EXPECT_EQ(boxes.boxes.size(), 3u) << c.what;  // two record selections and the scan
    if (!boxes.boxes.empty()) {
      EXPECT_EQ(boxes.boxes[0].second, kNoTableHeader) << c.what;
    }
    EXPECT_EQ(test::ErrorLines(utils),
              std::vector<std::string>{std::string("Corrupt .kvq file - table data10: ") + c.why})
        << c.what;
    // The other tables read on.
    EXPECT_EQ(db.ReadField("Data10", 99, "ID"), Variant(99)) << c.what;
  }
}

// A header that only contradicts the layout the writer makes, every read
// still inside the file, is read as it stands: no box, the error list says
// once which table and why, and the records list by the IDs in their first
// four bytes. A table without fields has no column to read; columns over
// each other read the same bytes; a read past the record gives the neutral
// value (a record too small for an ID has ID 0); a field without a name,
// or with the name of a field before it, is not found by that name.
TEST_F(PackedFile, HeadersAgainstTheLayoutAreReadAsTheyStandAndSaidOnce) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t list = Int32At(good, 31);
  const std::int64_t h = FirstTableHeader(good);
  const std::int64_t records = Int32At(good, h + 2);
  const auto field = [&](int j) { return test::FieldEntryAt(h, j); };
  // A header in the bytes 11 to 26 of the file header that the player does
  // not read: "TH", the records of data10, 3 of 65 bytes, no fields.
  std::vector<std::uint8_t> in_file_header = PatchedInt32(good, list + 4, 11);
  in_file_header = Patched(in_file_header, 11, {'T', 'H'});
  in_file_header = PatchedInt32(in_file_header, 13, records);
  in_file_header = PatchedInt32(in_file_header, 17, 3);
  in_file_header = Patched(in_file_header, 21, {0x00, 65, 0x00, 0x00});
  // The name of field 2 moved into those bytes: "Name" there.
  std::vector<std::uint8_t> name_in_header = PatchedInt32(good, field(1) + 6, 11);
  name_in_header = Patched(name_in_header, 11, {0, 4, 'N', 'a', 'm', 'e'});
  // The IDs that three records of size bytes at `at` hold.
  const auto ids_at = [&](const std::vector<std::uint8_t>& bytes, std::int64_t at,
                          std::int64_t size = 65) {
    std::vector<std::int32_t> ids;
    for (int k = 0; k < 3; ++k)
      ids.push_back(static_cast<std::int32_t>(Int32At(bytes, at + size * k)));
    return ids;
  };
  // Where the name record of field j lies.
  const auto name_of = [&](int j) { return Int32At(good, field(j) + 6); };
  const std::vector<std::uint8_t> records_at_0 = PatchedInt32(good, h + 2, 0);
  const std::vector<std::uint8_t> records_over_header = PatchedInt32(good, h + 2, h - 10);
  const std::vector<std::uint8_t> columns_over = Patched(good, field(2) + 4, {0x00, 0x0A});
  const std::vector<std::uint8_t> short_records = Patched(good, h + 10, {0x00, 0x10});
  const std::vector<std::int32_t> stored{2, 4, 7};
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> why;
    std::vector<std::int32_t> ids;
    bool names;     // the Name column is read
    Variant id_of;  // what the column ID of the second record reads
  } cases[] = {
      {"a header inside the file header, without fields",
       in_file_header,
       {"its header at 11 lies outside the file's tables", "its field count 0 is not above 0"},
       stored,
       false,
       Variant()},
      {"a field count of 0",
       Patched(good, h + 12, {0x00, 0x00}),
       {"its field count 0 is not above 0"},
       stored,
       false,
       Variant()},
      {"a negative field count",
       Patched(good, h + 12, {0x80, 0x05}),
       {"its field count -6 is not above 0"},
       stored,
       false,
       Variant()},
      {"one field left",
       Patched(good, h + 12, {0x00, 0x01}),
       {"its header has one field only"},
       stored,
       false,
       Variant(4)},
      {"records at offset 0, in the file header",
       records_at_0,
       {"its records offset 0 lies outside the file's tables"},
       ids_at(records_at_0, 0),
       true,
       Variant(ids_at(records_at_0, 0)[1])},
      {"records over the table header",
       records_over_header,
       {"its records overlap its header"},
       ids_at(records_over_header, h - 10),
       true,
       Variant(ids_at(records_over_header, h - 10)[1])},
      {"columns over each other",
       columns_over,
       {"its columns Name and PageID overlap"},
       stored,
       true,
       Variant(4)},
      {"a field name inside the file header",
       name_in_header,
       {"the name of its field 2 lies in the file header"},
       stored,
       true,
       Variant(4)},
      {"a field name beginning with NUL",
       Patched(good, name_of(1) + 2, {0x00}),
       {"its field 2 has no name"},
       stored,
       false,
       Variant(4)},
      {"the ID field's name emptied",
       Patched(good, name_of(0), {0x00, 0x00}),
       {"its field 1 has no name"},
       stored,
       true,
       Variant()},
      {"two fields named ID",
       PatchedInt32(good, field(1) + 6, name_of(0)),
       {"its field 2 has the name ID of its field 1"},
       stored,
       false,
       Variant(4)},
      {"a string column of size 0",
       Patched(good, field(1) + 2, {0x00, 0x00}),
       {"its column Name has size 0"},
       stored,
       false,
       Variant(4)},
      {"a field reaching past its record",
       Patched(good, field(5) + 4, {0x7F, 0x00}),
       {"its column Text reaches past its record of 65 bytes"},
       stored,
       true,
       Variant(4)},
      {"a record smaller than its columns",
       short_records,
       {"its columns Name, PageID, Layer, Visible, Text reach past its record of 16 bytes"},
       ids_at(short_records, records, 16),
       false,
       Variant(ids_at(short_records, records, 16)[1])},
      {"a record smaller than an ID",
       Patched(good, h + 10, {0x00, 0x02}),
       {"its record size 2 cannot hold an ID",
        "its columns ID, Name, PageID, Layer, Visible, Text reach past its record of 2 bytes"},
       {0, 0, 0},
       false,
       Variant(0)},
  };
  for (const auto& c : cases) {
    boxes.boxes.clear();
    utils.ClearErrors();
    Load(c.bytes);
    for (int pass = 0; pass < 2; ++pass) {
      LxList found;
      db.ListAll("data10", found);
      EXPECT_EQ(IDsOf(found), c.ids) << c.what;
      ASSERT_EQ(found.Count(), 3) << c.what;
      EXPECT_EQ(found.Get(0).Name.empty(), !c.names) << c.what;
      // The search runs on the IDs as they stand: only IDs in order are
      // found by it.
      if (std::is_sorted(c.ids.begin(), c.ids.end())) {
        EXPECT_EQ(db.ReadField("data10", c.ids[1], "ID"), c.id_of) << c.what;
      }
    }
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    std::vector<std::string> lines;
    for (const std::string& why : c.why)
      lines.push_back("Corrupt .kvq file - table data10: " + why);
    EXPECT_EQ(test::ErrorLines(utils), lines) << c.what;
  }
  // PageID moved to offset 10 reads the bytes 10 to 13 of the record, inside
  // its Name; Name reads as before.
  Load(columns_over);
  EXPECT_EQ(db.ReadField("data10", 4, "PageID"),
            Variant(static_cast<std::int32_t>(Int32At(columns_over, records + 65 + 10))));
  EXPECT_EQ(db.ReadField("data10", 4, "Name"), Variant("Other" + std::string(45, ' ')));
}

// A column reaching past its record reads as the neutral value of its type
// wherever it is read: by name, mapped, and as 0 in a condition.
TEST_F(PackedFile, AColumnPastItsRecordReadsItsNeutralValue) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t h = FirstTableHeader(good);
  // Every column but ID moved to the offset 0x7F00 of a record of 65 bytes.
  std::vector<std::uint8_t> bytes = good;
  for (int j = 1; j < 6; ++j) bytes = Patched(bytes, test::FieldEntryAt(h, j) + 4, {0x7F, 0x00});
  Load(bytes);
  const struct {
    const char* column;
    Variant value;
  } cases[] = {{"ID", 4},    {"Name", ""},       {"PageID", 0},
               {"Layer", 0}, {"Visible", false}, {"Text", ""}};
  const LxFieldRecord fields =
      test::MakeColumns({Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
                         Column("PageID", kFieldInteger), Column("Layer", kFieldSmallInt),
                         Column("Visible", kFieldBoolean), Column("Text", kFieldMemo)});
  PackedColumnMap map;
  db.SelectTable("data10");
  ASSERT_FALSE(db.SelectRecord(4));
  db.MapColumns(fields, map);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(db.ReadField("data10", 4, cases[i].column), cases[i].value) << cases[i].column;
    EXPECT_EQ(db.ReadPackedColumn(map.columns[i]), cases[i].value) << cases[i].column;
  }
  LxList zero, five, both;
  db.ListWhere1("data10", "PageID", 0, zero);
  db.ListWhere1("data10", "PageID", 5, five);
  db.ListWhere2("data10", "Visible", 0, "ID", 7, both);
  EXPECT_EQ(IDsOf(zero), (std::vector<std::int32_t>{2, 4, 7}));
  EXPECT_EQ(IDsOf(five), (std::vector<std::int32_t>{}));
  EXPECT_EQ(IDsOf(both), (std::vector<std::int32_t>{7}));
  EXPECT_EQ(utils.ErrorList().Count(), 1);
}

// A listing holds what its records store in the file, up to twice the
// file's size: a table whose records of 4 bytes (an ID each) cover the file
// lists every record, while records that cannot hold their IDs are charged
// as the listed records they make and cut, said once per table.
TEST_F(PackedFile, AListingHoldsWhatItsRecordsStoreAndRecordsBelowAnIdAreCut) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t h = FirstTableHeader(good);
  // 1 MiB of zeros behind the file, and data10's records of size bytes
  // from the end of the file header to the end of the file.
  const auto covering = [&](std::int64_t size) {
    std::vector<std::uint8_t> padded = good;
    padded.resize(padded.size() + (std::size_t{1} << 20), 0);
    const auto padded_size = static_cast<std::int64_t>(padded.size());
    padded = PatchedInt32(padded, 7, padded_size);
    padded = PatchedInt32(padded, h + 2, TxDb::kHeaderSize);
    padded = PatchedInt32(padded, h + 6, (padded_size - TxDb::kHeaderSize) / size);
    return Patched(padded, h + 10, {0x00, static_cast<std::uint8_t>(size)});
  };
  // Records of 0 bytes, as many as the count can say.
  std::vector<std::uint8_t> empty_records = PatchedInt32(good, h + 6, 0x7FFFFFFF);
  empty_records = Patched(empty_records, h + 10, {0x00, 0x00});
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool whole;
  } cases[] = {{"records of 4 bytes over the file", covering(4), true},
               {"records of 2 bytes over the file", covering(2), false},
               {"records of 0 bytes", empty_records, false}};
  for (const auto& c : cases) {
    utils.ClearErrors();
    Load(c.bytes);
    db.SelectTable("data10");
    PackedTableInfo info;
    ASSERT_TRUE(db.DescribeSelectedTable(info)) << c.what;
    for (int pass = 0; pass < 2; ++pass) {
      LxList all;
      NameList names;
      db.ListAll("data10", all, &names);
      EXPECT_GT(all.Count(), 0) << c.what;
      EXPECT_EQ(all.Count() == info.record_count, c.whole) << c.what;
      EXPECT_EQ(names.Count(), all.Count()) << c.what;
      LxList ids;
      db.ListWhere1("data10", "ID", 0, ids);
      const auto zeros =
          std::count_if(all.begin(), all.end(), [](const auto& r) { return r->ID == 0; });
      if (c.whole) {
        EXPECT_EQ(ids.Count(), zeros) << c.what;
      } else {
        EXPECT_LT(ids.Count(), info.record_count) << c.what;
      }
    }
    int cut = 0;
    for (const std::string& line : test::ErrorLines(utils))
      if (line.rfind("Corrupt .kvq file - table data10: its listing is cut after ", 0) == 0) ++cut;
    EXPECT_EQ(cut, c.whole ? 0 : 1) << c.what;
    EXPECT_EQ(db.ReadField("Data10", 99, "ID"), Variant(99)) << c.what;
  }
}

// Within a build bound the listings of an open share one budget in the bytes
// their records store. A file whose tables list no more than its size lists
// whole, twice over, tables that share their records included; one
// whose every table's records cover the file lists far more than it holds:
// its listings are cut, each table said once, and nothing of that is left
// outside the bound. The next bound starts afresh.
TEST_F(PackedFile, WithinABuildBoundListingsShareWhatTheFileHolds) {
  constexpr int kTables = 6;
  ProjectBuilder b;
  const auto columns = {Column("ID", kFieldAutoInc), Column("Name", kFieldString, 50),
                        Column("PageID", kFieldInteger)};
  std::vector<Row> rows;
  for (std::int32_t id = 1; id <= 2000; ++id) rows.push_back(Row{id, "Row", id % 7});
  std::vector<std::string> tables;
  for (int t = 0; t < kTables; ++t) {
    tables.push_back("data" + std::to_string(10 + t));
    b.AddTable(tables.back(), columns, rows);
  }
  const std::vector<std::uint8_t> sound = b.Build();
  // data11 reads data10's records: two tables sharing their bytes.
  const std::vector<std::uint8_t> shared = PatchedInt32(
      sound, test::TableHeaderAt(sound, 1) + 2, Int32At(sound, test::TableHeaderAt(sound, 0) + 2));
  // Every table's records (58 bytes each) from the end of the file header to
  // the end of the file, with 1 MiB of zeros behind it.
  std::vector<std::uint8_t> covering = sound;
  covering.resize(covering.size() + (std::size_t{1} << 20), 0);
  const auto size = static_cast<std::int64_t>(covering.size());
  covering = PatchedInt32(covering, 7, size);
  for (int t = 0; t < kTables; ++t) {
    const std::int64_t at = test::TableHeaderAt(covering, t);
    covering = PatchedInt32(covering, at + 2, TxDb::kHeaderSize);
    covering = PatchedInt32(covering, at + 6, (size - TxDb::kHeaderSize) / 58);
  }
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool whole;
  } cases[] = {{"sound", sound, true}, {"sharing", shared, true}, {"covering", covering, false}};
  for (const auto& c : cases) {
    utils.ClearErrors();
    Load(c.bytes);
    const auto listed = [&](const std::string& table) {
      LxList all;
      db.ListAll(table, all);
      return all.Count();
    };
    const int count = static_cast<int>(Int32At(c.bytes, test::TableHeaderAt(c.bytes, 0) + 6));
    for (int bound = 0; bound < 2; ++bound) {
      const BuildBound on(&db);
      EXPECT_TRUE(db.BuildBoundOn());
      for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& table : tables) {
          const int n = listed(table);
          EXPECT_EQ(n == count, c.whole) << c.what << " " << table;
          // The open's first listing gets part of what the file holds.
          if (!c.whole && pass == 0 && table == tables[0]) {
            EXPECT_GT(n, 0) << c.what;
          }
        }
      }
    }
    EXPECT_FALSE(db.BuildBoundOn());
    for (const std::string& table : tables) EXPECT_EQ(listed(table), count) << c.what;
    std::vector<std::string> said, cut;
    for (const std::string& table : tables)
      cut.push_back("Corrupt .kvq file - table " + table + ": its listing is cut after ");
    for (const std::string& line : test::ErrorLines(utils))
      for (const std::string& prefix : cut)
        if (line.rfind(prefix, 0) == 0) said.push_back(prefix);
    EXPECT_EQ(said, c.whole ? std::vector<std::string>{} : cut) << c.what;
  }
}

// TablesReadable: the table list is there and whole, and every header it
// names can be read; a header that only contradicts the writer's layout
// reads as it stands and counts as readable. It shows no box and keeps the
// selection.
TEST_F(PackedFile, TablesReadableSaysWhetherEveryTableOfTheListCanBeRead) {
  EXPECT_FALSE(db.TablesReadable());  // no file loaded
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t list = test::TableListAt(good);
  const std::int64_t h = FirstTableHeader(good);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool readable;
  } cases[] = {
      {"a whole file", good, true},
      {"columns over each other", Patched(good, test::FieldEntryAt(h, 2) + 4, {0x00, 0x0A}), true},
      {"a header without TH", Patched(good, h, {'X'}), false},
      {"records past the end", Patched(good, h + 6, {0x00, 0x10, 0x00, 0x00}), false},
      {"no table list", PatchedInt32(good, 31, 40), false},
      {"a count past the entries", Patched(good, list + 2, {0x7F, 0xFF}), false},
      {"a negative count", Patched(good, list + 2, {0x80, 0x05}), false},
      {"a table name outside the file", PatchedInt32(good, list + 16, 0x7F000000), false},
  };
  for (const auto& c : cases) {
    Load(c.bytes);
    db.SelectTable("Data10");
    const bool selected = !db.SelectRecord(99);
    EXPECT_EQ(db.TablesReadable(), c.readable) << c.what;
    EXPECT_EQ(db.ReadPackedField("ID"), selected ? Variant(99) : Variant()) << c.what;
    EXPECT_EQ(boxes.boxes.empty(), std::string(c.what) != "no table list") << c.what;
    boxes.boxes.clear();
  }
}

// The signature and the size word are checked on the file's first bytes: a
// file beyond what the size word can state (a sparse one here) is refused
// with the text of those bytes, without being read whole.
TEST_F(PackedFile, AFileBeyondItsSizeWordIsRefusedOnItsFirstBytes) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::uintmax_t huge = std::uintmax_t{3} << 30;
  const struct {
    std::vector<std::uint8_t> bytes;
    std::string failure;
  } cases[] = {
      {good, "\n\rincorrect size, should be " + std::to_string(good.size()) + " bytes"},
      {Patched(good, 0, {'k'}), "\n\ris not a valid .kvq file"},
  };
  for (const auto& c : cases) {
    const std::string path = test::WriteTestFile("beyond_size_word.kvq", c.bytes);
    std::filesystem::resize_file(path, huge);
    EXPECT_EQ(db.LoadPackedFile(path), path + c.failure);
    EXPECT_FALSE(db.Loaded());
    std::filesystem::remove(path);
  }
}

// A table-list entry whose name lies outside the file names no table: said
// once, passed over by every selection, the other tables read on.
TEST_F(PackedFile, ATableNameOutsideTheFileNamesNoTableAndIsSaidOnce) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t list = Int32At(good, 31);
  Load(PatchedInt32(good, list + 8, 0x7F000000));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(db.ReadField("data10", 2, "ID"), Variant());
    EXPECT_EQ(db.ReadField("Data10", 99, "ID"), Variant(99));
  }
  EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"empty", "Data10"}));
  EXPECT_EQ(test::ErrorLines(utils),
            std::vector<std::string>{
                "Corrupt .kvq file - the name of table 1 of the table list lies outside the file"});
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PackedFile, FieldsPointingOutsideTheFileReadNeutralValuesWithErrorLines) {
  std::vector<std::uint8_t> bytes = SmallProject().Build();
  const auto h = static_cast<std::size_t>(FirstTableHeader(bytes));
  // The memo reference of "Text" in the third record (ID 7) points far away:
  // the record is 65 bytes, the reference its last four.
  const auto records = static_cast<std::size_t>(Int32At(bytes, h + 2));
  bytes = Patched(bytes, records + 2 * 65 + 61, {0x7F, 0x00, 0x00, 0x00});
  Load(bytes);
  EXPECT_EQ(db.ReadField("data10", 7, "Text"), Variant(""));
  EXPECT_EQ(utils.ErrorList().Count(), 1);
  EXPECT_EQ(db.ReadField("data10", 7, "PageID"), Variant(5));
}

TEST_F(PackedFile, AColumnOfAnUnknownTypeReadsAsNullMatchesOnlyZeroAndIsSaidOnce) {
  std::vector<std::uint8_t> bytes = SmallProject().Build();
  const auto h = static_cast<std::size_t>(FirstTableHeader(bytes));
  // Field 3 ("Layer") gets the type 9, which no column has.
  bytes = Patched(bytes, h + 14 + 10 * 3, {0x00, 0x09});
  Load(bytes);
  EXPECT_EQ(db.ReadField("data10", 2, "Layer"), Variant());
  EXPECT_EQ(db.ReadField("data10", 4, "Layer"), Variant());
  // In a condition the column reads as 0, whatever its bytes hold.
  LxList none, all;
  db.ListWhere1("data10", "Layer", 123, none);
  db.ListWhere1("data10", "Layer", 0, all);
  EXPECT_EQ(IDsOf(none), (std::vector<std::int32_t>{}));
  EXPECT_EQ(IDsOf(all), (std::vector<std::int32_t>{2, 4, 7}));
  ASSERT_EQ(utils.ErrorList().Count(), 1);
  EXPECT_EQ(utils.ErrorList().Get(0).Name,
            "[Db] Column Layer of table data10 has the unknown type 9 and reads as null, 0 in "
            "conditions");
  EXPECT_EQ(db.ReadField("data10", 7, "PageID"), Variant(5));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PackedFile, SelectRecordAtWalksRecordsInFileOrder) {
  Load(SmallProject().Build());
  db.SelectTable("data10");
  PackedTableInfo info;
  ASSERT_TRUE(db.DescribeSelectedTable(info));
  EXPECT_EQ(info.record_count, 3);
  EXPECT_EQ(info.record_size, 4 + 50 + 4 + 2 + 1 + 4);
  EXPECT_EQ(info.column_names,
            (std::vector<std::string>{"ID", "Name", "PageID", "Layer", "Visible", "Text"}));
  std::vector<Variant> ids;
  for (std::int32_t k = 0; db.SelectRecordAt(k); ++k) ids.push_back(db.ReadPackedField("ID"));
  EXPECT_EQ(ids, (std::vector<Variant>{2, 4, 7}));
  EXPECT_FALSE(db.SelectRecordAt(-1));
  EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"data10", "empty", "Data10"}));
}

// Without the packed mode the table store answers; with no session open it
// answers as for a missing table (its FindIDWhere2 gives Null, not 0).
TEST_F(PackedFile, WithoutThePackedModeListingsAreEmptyAndReadsNull) {
  Load(SmallProject().Build());
  db.SetPacked(false);
  LxList found;
  db.ListAll("data10", found);
  EXPECT_TRUE(found.Empty());
  EXPECT_EQ(db.ReadField("data10", 2, "ID"), Variant());
  EXPECT_EQ(db.FindIDWhere2("data10", "PageID", 5, "", 0), Variant());
}

TEST_F(PackedFile, NewestTableStoreIsCurrent) {
  EXPECT_EQ(Db(), &db);
  {
    TxDb other;
    EXPECT_EQ(Db(), &other);
  }
  EXPECT_EQ(Db(), &db);
}

// The whole-file check: every table the list names has a header that a
// read of the table accepts (one read as it stands counts), and the list
// names at least one table. It shows no box and leaves nothing selected,
// so the tables read on as before.
TEST_F(PackedFile, TablesReadableAsksEveryHeaderTheListNamesWithoutABox) {
  const std::vector<std::uint8_t> good = SmallProject().Build();
  const std::int64_t list = Int32At(good, 31);
  const auto header = [&](int i) {
    return static_cast<std::size_t>(Int32At(good, list + 4 + 8 * i));
  };
  // The third entry takes the first one's name and a header one byte into
  // the first one's ("H" and on): reads find the first entry, the check
  // asks both.
  std::vector<std::uint8_t> duplicate = PatchedInt32(good, list + 8 + 16, Int32At(good, list + 8));
  duplicate = PatchedInt32(duplicate, list + 4 + 16, static_cast<std::int64_t>(header(0)) + 1);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool readable;
  } cases[] = {
      {"a whole project", good, true},
      {"a field count of 0, read as it stands", Patched(good, header(0) + 12, {0x00, 0x00}), true},
      {"the last table without TH", Patched(good, header(2), {'X'}), false},
      {"the first name listed again, with a header without TH", duplicate, false},
      {"a name outside the file", PatchedInt32(good, list + 8 + 8, 0x7F000000), false},
      {"every name outside the file, so every entry passed over",
       [&] {
         std::vector<std::uint8_t> bytes = good;
         const int count = (good.at(static_cast<std::size_t>(list + 2)) << 8) |
                           good.at(static_cast<std::size_t>(list + 3));
         for (int i = 0; i < count; ++i)
           bytes = PatchedInt32(std::move(bytes), list + 8 + 8 * i, 0x7F000000);
         return bytes;
       }(),
       false},
      {"an empty table list", Patched(good, static_cast<std::size_t>(list + 2), {0x00, 0x00}),
       false},
      {"a header offset of 0", PatchedInt32(good, list + 4 + 8, 0), false},
      {"a header beyond the file", PatchedInt32(good, list + 4, 0x7F000000), false},
      {"records past the end of the file", PatchedInt32(good, header(0) + 6, 0x100000), false},
      {"no table list", Patched(good, static_cast<std::size_t>(list), {'X'}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.boxes.clear();
    Load(c.bytes);
    EXPECT_EQ(db.TablesReadable(), c.readable);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(db.SelectedTable(), 0);
    EXPECT_EQ(db.SelectedRecord(), 0);
  }
  Load(good);
  db.SelectTable("data10");
  ASSERT_FALSE(db.SelectRecord(4));
  EXPECT_TRUE(db.TablesReadable());
  EXPECT_EQ(db.ReadField("Data10", 99, "ID"), Variant(99));
  db.ClosePacked();
  EXPECT_FALSE(db.TablesReadable());
}

}  // namespace
}  // namespace kv
