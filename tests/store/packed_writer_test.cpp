/*
 * Checks the packed-file writer of TxDb and the test ProjectBuilder that drives it: field widths
 * per type, the byte layout of record blocks, memo texts and table headers, how Null or missing
 * values are filled, which values are refused, and the file header with its table list. The
 * low-level tests call BeginPackedFile before WriteTable or WriteRecord, then read Output back at
 * offsets counted from TxDb::kHeaderSize. The refusal and limit tests go through ProjectBuilder
 * and make a TUtils first, so that errors logged during the write have a list to reach.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "store/packed_file.h"
#include "store/utils.h"
#include "support/byte_list.h"
#include "support/project_builder.h"

namespace kv {
namespace {

using test::Column;
using test::Row;

// Copies count bytes from offset at; no bounds are checked, so the caller keeps at + count inside
// the stream.
std::vector<std::uint8_t> Slice(const MemoryStream& s, std::int64_t at, std::int64_t count) {
  return std::vector<std::uint8_t>(s.Bytes().begin() + at, s.Bytes().begin() + at + count);
}

// Only the string type takes its width from size; the other sizes are 0 and ignored.
TEST(PackedWriter, FieldWidthsFollowTheTypes) {
  const struct {
    std::uint8_t type;
    std::int32_t size, width;
  } cases[] = {{kFieldString, 50, 50},
               {kFieldSmallInt, 0, 2},
               {kFieldInteger, 0, 4},
               {kFieldAutoInc, 0, 4},
               {kFieldMemo, 0, 4},
               {kFieldBoolean, 0, 1},
               {7, 9, 0},
               {0x80 | kFieldSmallInt, 0, 2}};
  // Type 7 gives width 0, and setting the high bit 0x80 on the small integer type leaves its width
  // at 2.
  for (const auto& c : cases) EXPECT_EQ(TxDb::FieldWidth(c.type, c.size), c.width) << int(c.type);
}

TEST(PackedWriter, TableWithoutRowsHasAnEmptyRecordBlockAndCountZero) {
  TUtils u;
  TxDb db;
  LxList tables;
  db.BeginPackedFile();
  const std::int32_t header =
      db.WriteTable("t", test::MakeColumns({Column("ID", kFieldAutoInc)}), {}, tables);
  EXPECT_EQ(header, TxDb::kHeaderSize);  // no records and no memo texts before it
  MemoryStream out(std::vector<std::uint8_t>(db.Output().Bytes()));
  // The table header opens with the letters TH, then an int32 equal to kHeaderSize, where the
  // empty record block would start, then the record count 0.
  EXPECT_EQ(Slice(out, header, 2), test::BytesOfText("TH"));
  EXPECT_EQ(TUtils::ReadInt32(out, header + 2), TxDb::kHeaderSize);
  EXPECT_EQ(TUtils::ReadInt32(out, header + 6), 0);
  // A 16-bit 4, matching the width of the lone AutoInc column, then the column count 1; the first
  // column name is read at +20.
  EXPECT_EQ(TUtils::ReadInt16(out, header + 10), 4);
  EXPECT_EQ(TUtils::ReadInt16(out, header + 12), 1);
  EXPECT_EQ(TUtils::ReadVarString(out, header + 20), "ID");
  ASSERT_EQ(tables.Count(), 1);
  EXPECT_EQ(tables.Get(0).Name, "t");
  // The table's ID in the list is the offset of its header, the same value WriteTable returned.
  EXPECT_EQ(tables.Get(0).ID, header);
}

TEST(PackedWriter, MemoTextsFollowTheRecordsInRowThenColumnOrder) {
  TUtils u;
  TxDb db;
  LxList tables;
  db.BeginPackedFile();
  const auto columns = test::MakeColumns(
      {Column("ID", kFieldAutoInc), Column("A", kFieldMemo), Column("B", kFieldMemo)});
  db.WriteTable("t", columns, {Row{1, "a1", "b1"}, Row{2, "a2", Variant()}}, tables);
  const MemoryStream& out = db.Output();
  // Each record is 4 (AutoInc) + 4 + 4 (two memos) = 12 bytes, so the memo texts start 24 bytes
  // after the records.
  const std::int64_t records = TxDb::kHeaderSize, memos = records + 2 * 12;
  // Each text is a 16-bit length, high byte first, then its bytes; the Null in row 2 column B
  // still gets an empty text 0,0.
  const std::vector<std::uint8_t> expected = {0, 2, 'a', '1', 0, 2, 'b', '1', 0, 2, 'a', '2', 0, 0};
  EXPECT_EQ(Slice(out, memos, static_cast<std::int64_t>(expected.size())), expected);
  MemoryStream copy(std::vector<std::uint8_t>(out.Bytes()));
  // Record 1 column A sits 4 bytes into the record, just after the ID.
  EXPECT_EQ(TUtils::ReadVarString(copy, records + 4), "a1");
  EXPECT_EQ(TUtils::ReadVarString(copy, records + 12 + 8), "");
  // Record 2 column B holds an int32 offset equal to memos + 12, past the three 4-byte texts a1,
  // b1 and a2.
  EXPECT_EQ(TUtils::ReadInt32(copy, records + 12 + 8),
            memos + 12);  // the empty memo of the Null value
}

TEST(PackedWriter, NullAndMissingValuesTakeTheEmptyValueOfTheirType) {
  TUtils u;
  TxDb db;
  db.BeginPackedFile();
  const auto columns =
      test::MakeColumns({Column("S", kFieldString, 50), Column("N", kFieldSmallInt),
                         Column("I", kFieldInteger), Column("B", kFieldBoolean)});
  db.WriteRecord(Row{Variant(), Variant()}, columns);  // two Nulls, two values missing
  // The 50-wide string is filled with spaces; small integer 2, integer 4 and boolean 1 add 7 zero
  // bytes, 57 in all.
  std::vector<std::uint8_t> expected(50, ' ');
  expected.insert(expected.end(), 7, 0);
  EXPECT_EQ(Slice(db.Output(), TxDb::kHeaderSize, 57), expected);
  // The stream ends right after the record, so nothing beyond the 57 bytes was written.
  EXPECT_EQ(db.StreamPosition(), TxDb::kHeaderSize + 57);
}

// A refused value is named by its table, its record's ID and its column,
// with what the field holds.
TEST(PackedWriter, ValuesTheirFieldCannotHoldAreRefusedAndNoFileIsWritten) {
  const std::string small = "the value 32768 does not fit a small integer field (-32768 to 32767)";
  const struct {
    const char* what;
    RxFieldRecord column;
    Variant value;
    std::string line;  // the first error line
  } cases[] = {
      {"small integer above", Column("N", kFieldSmallInt), 32768,
       "table t, record 7, column N: " + small},
      {"small integer below", Column("N", kFieldSmallInt), -32769,
       "table t, record 7, column N: the value -32769 does not fit a small integer field (-32768 "
       "to 32767)"},
      {"small integer far above", Column("N", kFieldSmallInt), 40000,
       "table t, record 7, column N: the value 40000 does not fit a small integer field (-32768 "
       "to 32767)"},
      {"memo too long", Column("M", kFieldMemo), std::string(32768, 'm'),
       "table t, record 7, column M: a text of 32768 characters; a packed text holds at most "
       "32767"},
      {"record too long", Column("S", kFieldString, 32766), "x",
       "a record of 32770 bytes is longer than 32767"},  // 4 + 32766 bytes
      {"string width beyond the header", Column("S", kFieldString, 40000), "x",
       "the column S does not fit a table header"},
  };
  for (const auto& c : cases) {
    TUtils u;
    test::ProjectBuilder b;
    // Each case writes a single row with ID 7, which is why every expected line names record 7.
    b.AddTable("t", test::MakeColumns({Column("ID", kFieldAutoInc), c.column}), {Row{7, c.value}});
    // Each case gets its own file name from its index, and a file left by an earlier run is
    // removed first so the exists check tests this write alone.
    const std::string name = std::string("refused_") + std::to_string(&c - cases) + ".kvq";
    std::filesystem::remove(std::filesystem::path(test::TestFolder()) / name);
    // A refused write is expected to answer an empty string and leave no file behind.
    EXPECT_EQ(b.WriteFile(name), "") << c.what;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(test::TestFolder()) / name))
        << c.what;
    ASSERT_GE(u.ErrorList().Count(), 1) << c.what;
    // Only the first error line is compared; each carries the prefix "Packed file writer: ".
    EXPECT_EQ(u.ErrorList().Get(0).Name, "Packed file writer: " + c.line) << c.what;
  }
}

TEST(PackedWriter, ValuesAtTheLimitsAreKept) {
  TUtils u;
  test::ProjectBuilder b;
  // The string width 32767 - 4 - 2 - 4 = 32757 plus ID 4, N 2 and M 4 makes a record of exactly
  // 32767 bytes, the limit.
  b.AddTable(
      "t",
      test::MakeColumns({Column("ID", kFieldAutoInc), Column("N", kFieldSmallInt),
                         Column("M", kFieldMemo), Column("S", kFieldString, 32767 - 4 - 2 - 4)}),
      {Row{1, -32768, std::string(32767, 'm'), "s"}, Row{2, 32767, "", ""}});
  TxDb db;
  // The built bytes are read back through LoadPackedBytes, so the limit values are checked as a
  // reader sees them.
  ASSERT_EQ(db.LoadPackedBytes(b.Build(), "limits"), "");
  EXPECT_EQ(db.ReadField("t", 1, "N"), Variant(-32768));
  EXPECT_EQ(db.ReadField("t", 2, "N"), Variant(32767));
  EXPECT_EQ(db.ReadField("t", 1, "M").AsString().size(), 32767u);
  EXPECT_TRUE(u.ErrorList().Empty());
}

TEST(PackedWriter, FileHeaderHoldsSignatureSizeVersionAndTableList) {
  TUtils u;
  test::ProjectBuilder b;
  b.ContentVersion(-7)
      .AddTable("one", {Column("ID", kFieldAutoInc)}, {Row{1}})
      .AddTable("two", {Column("ID", kFieldAutoInc)}, {});
  MemoryStream f(b.Build());
  // Signature at 0, the int32 total size at 7, sixteen zero bytes at 11, the content version at 27
  // and the table list offset at 31.
  EXPECT_EQ(TUtils::ReadFixedString(f, 0, 7), "Korvane");
  EXPECT_EQ(TUtils::ReadInt32(f, 7), f.Size());
  EXPECT_EQ(Slice(f, 11, 16), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(TUtils::ReadInt32(f, 27), -7);
  const std::int64_t list = TUtils::ReadInt32(f, 31);
  // The list opens with TL and a 16-bit count; the table without rows is still listed.
  EXPECT_EQ(TUtils::ReadFixedString(f, list, 2), "TL");
  EXPECT_EQ(TUtils::ReadInt16(f, list + 2), 2);
  EXPECT_EQ(TUtils::ReadVarString(f, list + 8), "one");
  EXPECT_EQ(TUtils::ReadVarString(f, list + 16), "two");
  // The int32 at list + 12 leads to the first table's header, which opens with TH.
  EXPECT_EQ(TUtils::ReadFixedString(f, TUtils::ReadInt32(f, list + 12), 2), "TH");
  EXPECT_TRUE(u.ErrorList().Empty());
}

TEST(PackedWriter, RowByNameFillsUnnamedColumnsWithTheirDefaults) {
  const auto columns =
      test::MakeColumns({Column("ID", kFieldAutoInc), Column("Name", kFieldString, 10, "New item"),
                         Column("X", kFieldInteger, 0, 9)});
  // Named values land in column order; Name takes its default "New item", while X's default 9
  // gives way to the given 4.
  EXPECT_EQ(test::RowByName(columns, {{"ID", 3}, {"X", 4}}), (Row{3, "New item", 4}));
}

}  // namespace
}  // namespace kv
