#include "platform/db/paradox_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/little_endian.h"
#include "platform/db/memo_file.h"
#include "platform/os/file_system.h"
#include "support/pack_builder.h"
#include "support/paradox_builder.h"

namespace kv::db {
namespace {

using test::BlocksOf;
using test::ExpectedIndexOf;
using test::FileBlock;
using test::IndexEntriesOf;
using test::IndexEntry;
using test::ScratchFolder;

std::vector<Column> AllTypes() {
  return {{"ID", ColumnType::kAutoInc, 0},    {"Name", ColumnType::kString, 50},
          {"Kind", ColumnType::kSmallInt, 0}, {"Count", ColumnType::kInteger, 0},
          {"Shown", ColumnType::kBoolean, 0}, {"Text", ColumnType::kMemo, 8}};
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
  return os::ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
}

TEST(ParadoxTable, EveryColumnTypeRoundTripsWithNullsAndTheCounter) {
  ScratchFolder dir;
  const std::string path = dir.Path() + "t.db";
  const std::string long_text(10000, 'x');
  Table t(AllTypes());
  t.rows().push_back({1, std::string("first"), -32767, -5, true, std::string("short")});
  t.rows().push_back({2, std::string("second"), 0, 0, false, long_text});
  t.rows().push_back({5, Value{}, Value{}, Value{}, Value{}, Value{}});
  t.rows().push_back({6, std::string(60, 'n'), 32767, 2147483647, true, std::string(1, '\0')});
  t.setAutoIncrement(9);
  std::string error;
  ASSERT_TRUE(t.save(path, error)) << error;
  EXPECT_TRUE(os::FileExists(dir.Path() + "t.mb"));

  Table back;
  ASSERT_TRUE(back.load(path, error)) << error;
  ASSERT_EQ(back.columns().size(), 6u);
  EXPECT_EQ(back.columns()[1].size, 50);
  EXPECT_EQ(back.columns()[5].type, ColumnType::kMemo);
  EXPECT_EQ(back.columns()[5].size, 8);
  EXPECT_EQ(back.autoIncrement(), 9);
  ASSERT_EQ(back.rows().size(), 4u);
  EXPECT_EQ(back.rows()[0], (Row{1, std::string("first"), -32767, -5, true, std::string("short")}));
  EXPECT_EQ(back.rows()[1], (Row{2, std::string("second"), 0, 0, false, long_text}));
  EXPECT_EQ(back.rows()[2], (Row{5, Value{}, Value{}, Value{}, Value{}, Value{}}));
  // A string longer than its column is cut; a memo of one NUL stays one NUL.
  EXPECT_EQ(back.rows()[3],
            (Row{6, std::string(50, 'n'), 32767, 2147483647, true, std::string(1, '\0')}));

  // Without long memos the memo file goes.
  back.rows().erase(back.rows().begin() + 1);
  ASSERT_TRUE(back.save(path, error)) << error;
  EXPECT_FALSE(os::FileExists(dir.Path() + "t.mb"));
  ASSERT_TRUE(back.load(path, error)) << error;
  EXPECT_EQ(back.rows().size(), 3u);
}

// A loaded table reads its fields where they are stored; its rows are
// decoded for a change, in that table alone (a copy keeps what was read).
// Columns of the file format's other types (numbers, dates, times, BCD,
// blobs...) load as unread columns: their fields read as Null, the header
// gives their type and the table's name, and a save after a change writes
// them as they were stored, a blob's data with the memo texts.
TEST(ParadoxTable, ColumnsOfOtherTypesAreKeptUnreadThroughASave) {
  ScratchFolder dir;
  const std::string path = dir.Path() + "kept.db";
  const std::string blob(500, 'b');
  const struct {
    const char* name;
    int type, width;
    std::string value;
  } others[] = {
      {"Amount", kStoredNumber, 8, std::string("\xC0\x45\x00\x00\x00\x00\x00\x00", 8)},
      {"Day", kStoredDate, 4, std::string("\x80\x0B\x2D\x11", 4)},
      {"At", kStoredTime, 4, std::string("\x80\x36\xEE\x80", 4)},
      {"Price", kStoredBcd, 17, std::string("\xC2") + std::string(15, '\0') + "\x12"},
      {"Data", kStoredBlob, 20, blob},
      {"Picture", kStoredGraphic, 10, std::string("\x02\x00\x00\x00pic", 7)},
  };
  std::vector<Column> columns = {{"ID", ColumnType::kAutoInc, 0},
                                 {"Name", ColumnType::kString, 20}};
  Row row = {1, std::string("one")};
  for (const auto& o : others) {
    columns.push_back({o.name, ColumnType::kUnread, o.width, o.type, o.type == kStoredBcd ? 2 : 0});
    row.push_back(o.value);
  }
  Table t(columns);
  t.rows().push_back(row);
  t.rows().push_back({2, std::string("two")});
  t.setAutoIncrement(2);
  std::string error;
  ASSERT_TRUE(t.save(path, error)) << error;

  Table back;
  ASSERT_TRUE(back.load(path, error)) << error;
  EXPECT_EQ(back.headerName(), "kept.db");
  ASSERT_EQ(back.columns().size(), columns.size());
  for (std::size_t c = 2; c < columns.size(); ++c) {
    SCOPED_TRACE(columns[c].name);
    EXPECT_EQ(back.columns()[c].type, ColumnType::kUnread);
    EXPECT_EQ(back.columns()[c].stored_type, columns[c].stored_type);
    EXPECT_EQ(back.columns()[c].size, columns[c].size);
    EXPECT_EQ(back.fieldView(0, c).kind, FieldView::Kind::kNull);
  }
  EXPECT_EQ(back.columns()[5].stored_decimals, 2);
  EXPECT_EQ(back.field(0, 1), Value(std::string("one")));
  // A change writes the other columns as they were.
  back.rows()[1][1] = std::string("changed");
  ASSERT_TRUE(back.save(path, error)) << error;
  Table again;
  ASSERT_TRUE(again.load(path, error)) << error;
  EXPECT_EQ(again.field(1, 1), Value(std::string("changed")));
  EXPECT_EQ(again.row(0), row);
  EXPECT_EQ(again.row(1),
            (Row{2, std::string("changed"), Value{}, Value{}, Value{}, Value{}, Value{}, Value{}}));
  EXPECT_EQ(StoredTypeName(kStoredBcd), "BCD");
  EXPECT_EQ(StoredTypeName(kStoredNumber), "number");
}

TEST(ParadoxTable, FieldsAreReadInPlaceAndRowsDecodedOnlyForAChange) {
  ScratchFolder dir;
  const std::string path = dir.Path() + "t.db";
  Table t(AllTypes());
  const std::vector<std::int32_t> numbers = {-2147483647, -40000, -1, 0, 1, 65536, 2147483647};
  const std::vector<std::int32_t> smalls = {-32767, -300, -1, 0, 1, 255, 32767};
  for (std::size_t i = 0; i < numbers.size(); ++i)
    t.rows().push_back({static_cast<std::int32_t>(i + 1), std::string("n") + std::to_string(i),
                        smalls[i], numbers[i], i % 2 == 0, Value{}});
  t.rows().push_back({20, Value{}, Value{}, Value{}, Value{}, std::string(100, 'm')});
  std::string error;
  ASSERT_TRUE(t.save(path, error)) << error;

  Table back;
  ASSERT_TRUE(back.load(path, error)) << error;
  ASSERT_EQ(back.rowCount(), numbers.size() + 1);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(back.row(i), t.rows()[i]) << i;
    std::int32_t n = 0;
    ASSERT_TRUE(back.numberAt(i, 3, n));
    EXPECT_EQ(n, numbers[i]);
    ASSERT_TRUE(back.numberAt(i, 2, n));
    EXPECT_EQ(n, smalls[i]);
    ASSERT_TRUE(back.numberAt(i, 4, n));
    EXPECT_EQ(n, i % 2 == 0 ? 1 : 0);
  }
  std::int32_t n = 7;
  EXPECT_FALSE(back.numberAt(numbers.size(), 3, n));  // Null
  EXPECT_FALSE(back.numberAt(0, 1, n));               // a text
  EXPECT_FALSE(back.numberAt(99, 0, n));              // no such row
  EXPECT_EQ(n, 7);
  EXPECT_EQ(back.field(numbers.size(), 5), Value(std::string(100, 'm')));
  EXPECT_EQ(back.fieldView(0, 1).text, "n0");
  EXPECT_EQ(back.field(0, 9), Value{});

  Table changed = back;
  changed.rows()[0][1] = std::string("changed");
  changed.rows().pop_back();
  EXPECT_EQ(back.field(0, 1), Value(std::string("n0")));
  EXPECT_EQ(back.rowCount(), numbers.size() + 1);
  EXPECT_EQ(changed.field(0, 1), Value(std::string("changed")));
  ASSERT_TRUE(changed.save(path, error)) << error;
  ASSERT_TRUE(back.load(path, error)) << error;
  EXPECT_EQ(back.rowCount(), numbers.size());
  EXPECT_EQ(back.field(0, 1), Value(std::string("changed")));
}

// A loaded table keeps the files as they were read: emptying or cutting
// short the table file and its memo file while the table is kept changes
// none of its fields (and never faults a read).
TEST(ParadoxTable, ALoadedTableKeepsItsFieldsWhenItsFilesAreCutShort) {
  ScratchFolder dir;
  const std::string path = dir.Path() + "cut.db";
  Table t({{"ID", ColumnType::kAutoInc, 0},
           {"Name", ColumnType::kString, 50},
           {"Text", ColumnType::kMemo, 1}});
  for (int i = 1; i <= 3000; ++i)
    t.rows().push_back({i, "row " + std::to_string(i), std::string(100 + i % 50, 'm')});
  std::string error;
  ASSERT_TRUE(t.save(path, error)) << error;
  const std::string memo = MemoPathOf(path);
  for (const std::uintmax_t size : {std::uintmax_t{0}, std::uintmax_t{100}}) {
    Table back;
    ASSERT_TRUE(back.load(path, error)) << error;
    std::filesystem::resize_file(path, size);
    std::filesystem::resize_file(memo, size);
    ASSERT_EQ(back.rowCount(), 3000u) << size;
    for (std::size_t r = 0; r < back.rowCount(); r += 7) EXPECT_EQ(back.row(r), t.rows()[r]) << r;
    EXPECT_EQ(back.row(2999), t.rows()[2999]) << size;
    ASSERT_TRUE(t.save(path, error)) << error;
  }
}

TEST(ParadoxTable, ManyRowsSpanBlocks) {
  ScratchFolder dir;
  Table t({{"ID", ColumnType::kAutoInc, 0}, {"Name", ColumnType::kString, 50}});
  for (int i = 1; i <= 3000; ++i) t.rows().push_back({i, "row " + std::to_string(i)});
  std::string error;
  ASSERT_TRUE(t.save(dir.Path() + "many.db", error)) << error;
  Table back;
  ASSERT_TRUE(back.load(dir.Path() + "many.db", error)) << error;
  ASSERT_EQ(back.rows().size(), 3000u);
  EXPECT_EQ(back.rows()[2999][1], Value(std::string("row 3000")));
}

// A keyed table says so in its header and has a primary index beside it
// with one entry per data block: the block's first ID, its number and its
// count of records, in the order of the chain. Its entries fill one index
// block, or several under a second level whose entries name each index
// block with its first ID and the records it covers. An unkeyed save of the
// same table takes the index away.
TEST(ParadoxTable, AKeyedTableIsWrittenWithItsPrimaryIndex) {
  const struct {
    const char* what;
    int rows, name_size;
    int levels;
  } cases[] = {
      {"no rows", 0, 20, 0},
      {"one block", 5, 20, 1},
      {"three blocks", 1000, 20, 1},
      {"index entries beyond one block", 14000, 250, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string path = dir.Path() + "keyed.db";
    Table t({{"ID", ColumnType::kAutoInc, 0}, {"Name", ColumnType::kString, c.name_size}});
    // IDs with gaps, as deletions leave them.
    for (int i = 1; i <= c.rows; ++i) t.rows().push_back({3 * i, "row " + std::to_string(i)});
    t.setAutoIncrement(3 * c.rows);
    t.setKeyed(true);
    std::string error;
    ASSERT_TRUE(t.save(path, error)) << error;

    const std::vector<std::uint8_t> db = Bytes(path);
    const std::vector<std::uint8_t> px = Bytes(dir.Path() + "keyed.px");
    ASSERT_GE(db.size(), 0x78u);
    ASSERT_GE(px.size(), 0x60u);
    EXPECT_EQ(db[4], 0);                   // a keyed table
    EXPECT_EQ(Get16(db.data() + 35), 1u);  // its first column the key
    EXPECT_EQ(px[4], 1);                   // a primary index
    EXPECT_EQ(Get16(px.data() + 33), 1u);
    EXPECT_EQ(px[0x58], db[0x78]);  // of the key's type and width
    EXPECT_EQ(px[0x59], db[0x79]);
    EXPECT_EQ(px[32], c.levels);

    const std::vector<FileBlock> index = BlocksOf(px);
    ASSERT_EQ(index.empty(), c.rows == 0);
    std::vector<IndexEntry> first_level;
    for (std::size_t i = c.levels == 2 ? 1 : 0; i < index.size(); ++i)
      for (const IndexEntry& e : IndexEntriesOf(px, index[i])) first_level.push_back(e);
    EXPECT_EQ(first_level, ExpectedIndexOf(db));
    if (c.levels == 2) {
      std::vector<IndexEntry> second_level;
      for (std::size_t i = 1; i < index.size(); ++i) {
        const std::vector<IndexEntry> entries = IndexEntriesOf(px, index[i]);
        std::int32_t covered = 0;
        for (const IndexEntry& e : entries) covered += e.count;
        second_level.push_back(
            {entries[0].key, static_cast<std::int32_t>(index[i].number), covered});
      }
      EXPECT_EQ(IndexEntriesOf(px, index[0]), second_level);
    }
    // The same table gives the same bytes.
    ASSERT_TRUE(t.save(path, error)) << error;
    EXPECT_EQ(Bytes(path), db);
    EXPECT_EQ(Bytes(dir.Path() + "keyed.px"), px);
    Table back;
    ASSERT_TRUE(back.load(path, error)) << error;
    EXPECT_EQ(back.rowCount(), static_cast<std::size_t>(c.rows));

    back.setKeyed(false);
    ASSERT_TRUE(back.save(path, error)) << error;
    EXPECT_EQ(Bytes(path)[4], 2);
    EXPECT_FALSE(os::FileExists(dir.Path() + "keyed.px"));
  }
}

// A key must order the rows of the file: a save that cannot key the rows
// as they lie is refused and leaves the files as they were.
TEST(ParadoxTable, RowsThatCannotBeKeyedAreNotWrittenKeyed) {
  const struct {
    const char* what;
    std::vector<Column> columns;
    std::vector<Row> rows;
  } cases[] = {
      {"a repeated ID", {{"ID", ColumnType::kAutoInc, 0}}, {{1}, {2}, {2}}},
      {"IDs out of order", {{"ID", ColumnType::kAutoInc, 0}}, {{1}, {5}, {3}}},
      {"a row without an ID", {{"ID", ColumnType::kAutoInc, 0}}, {{1}, {Value{}}}},
      {"a text first", {{"Name", ColumnType::kString, 5}, {"ID", ColumnType::kAutoInc, 0}}, {}},
      {"a Boolean first", {{"On", ColumnType::kBoolean, 0}}, {{true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string path = dir.Path() + "t.db";
    Table t(c.columns);
    for (const Row& r : c.rows) t.rows().push_back(r);
    std::string why, error;
    EXPECT_FALSE(t.keyHolds(why));
    EXPECT_FALSE(why.empty());
    ASSERT_TRUE(t.save(path, error)) << error;
    const std::vector<std::uint8_t> before = Bytes(path);
    t.setKeyed(true);
    EXPECT_FALSE(t.save(path, error));
    EXPECT_EQ(Bytes(path), before);
    EXPECT_FALSE(os::FileExists(dir.Path() + "t.px"));
  }
}

TEST(ParadoxTable, BadColumnListsAreRefused) {
  const std::vector<std::vector<Column>> bad = {
      {},
      {{"A", ColumnType::kInteger, 0}, {"a", ColumnType::kInteger, 0}},
      {{"", ColumnType::kInteger, 0}},
      {{"S", ColumnType::kString, 0}},
      {{"S", ColumnType::kString, 256}},
      {{"M", ColumnType::kMemo, 241}},
      {{std::string(26, 'c'), ColumnType::kInteger, 0}},
  };
  for (const auto& columns : bad) {
    std::string error;
    EXPECT_FALSE(Table::CheckColumns(columns, error));
    EXPECT_FALSE(error.empty());
  }
}

// A saved table's bytes with one change, for the damaged-file cases.
struct Damage {
  const char* what;
  std::size_t at;
  std::vector<std::uint8_t> bytes;
};

TEST(ParadoxTable, DamagedTableFilesGiveAnErrorNotACrash) {
  ScratchFolder dir;
  Table t(AllTypes());
  for (int i = 1; i <= 200; ++i) t.rows().push_back({i, std::string("n"), 1, i, true, Value{}});
  std::string error;
  ASSERT_TRUE(t.save(dir.Path() + "t.db", error)) << error;
  const std::vector<std::uint8_t> good = Bytes(dir.Path() + "t.db");
  ASSERT_GT(good.size(), 2048u);

  const std::vector<Damage> cases = {
      {"record size", 0, {0xFF, 0x00}},
      {"header size past the end", 2, {0xFF, 0xFF}},
      {"file type", 4, {9}},
      {"block size", 5, {0}},
      {"record count", 6, {0xFF, 0xFF, 0, 0}},
      {"file blocks", 12, {0xFF, 0x7F}},
      {"first block", 14, {0xFF, 0x00}},
      {"field count", 33, {0, 0}},
      {"many fields", 33, {0xFF, 0x00}},
      {"field type", 0x78, {0x7F}},
      {"field width", 0x79, {0xF0}},
      {"number narrower than its type", 0x78, {0x16, 0x03, 0x01, 0x33}},
      {"block chain loops", 2048, {0x01, 0x00}},
      {"block records past its end", 2048 + 4, {0xF0, 0x7F}},
      {"header size that fits but is not the header's", 2, {0x00, 0x04}},
  };
  for (const Damage& d : cases) {
    std::vector<std::uint8_t> bytes = good;
    std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<long>(d.at));
    Table back;
    EXPECT_FALSE(back.loadBytes(bytes, {}, error)) << d.what;
    EXPECT_TRUE(back.rows().empty()) << d.what;
  }
  for (std::size_t cut :
       {std::size_t{0}, std::size_t{10}, std::size_t{200}, std::size_t{2048}, good.size() - 1}) {
    Table back;
    EXPECT_FALSE(back.loadBytes(std::span(good.data(), cut), {}, error)) << cut;
  }
  // Bytes after the last block are no part of the table.
  std::vector<std::uint8_t> longer = good;
  longer.resize(good.size() + 2048);
  Table back;
  EXPECT_FALSE(back.loadBytes(longer, {}, error));
  EXPECT_TRUE(back.loadBytes(good, {}, error)) << error;
}

TEST(ParadoxTable, MemoReferencesAreCheckedAgainstTheMemoFile) {
  ScratchFolder dir;
  Table t({{"ID", ColumnType::kAutoInc, 0}, {"Text", ColumnType::kMemo, 4}});
  t.rows().push_back({1, std::string(5000, 'a')});
  std::string error;
  ASSERT_TRUE(t.save(dir.Path() + "m.db", error)) << error;
  const auto db = Bytes(dir.Path() + "m.db");
  const auto mb = Bytes(dir.Path() + "m.mb");
  Table back;
  ASSERT_TRUE(back.loadBytes(db, mb, error)) << error;
  // No memo file, a truncated one, one with its header block wrong.
  EXPECT_FALSE(back.loadBytes(db, {}, error));
  EXPECT_FALSE(back.loadBytes(db, std::span(mb.data(), 4096), error));
  std::vector<std::uint8_t> wrong = mb;
  wrong[0] = 2;
  EXPECT_FALSE(back.loadBytes(db, wrong, error));
  // A stored length that differs from the reference.
  wrong = mb;
  wrong[4096 + 3] = 0x01;
  EXPECT_FALSE(back.loadBytes(db, wrong, error));
}

// Files grown by a hole past the most a whole read takes in: a table file
// larger than its header says is refused by its size before it is read,
// and a memo file is read only as far as the table's records refer to it
// (a reference past the bound is refused, unread).
TEST(ParadoxTable, FilesGrownByAHoleAreNotReadWhole) {
  ScratchFolder dir;
  const std::string db = dir.Path() + "m.db";
  const std::string mb = dir.Path() + "m.mb";
  Table t({{"ID", ColumnType::kAutoInc, 0}, {"Text", ColumnType::kMemo, 4}});
  t.rows().push_back({1, std::string(5000, 'a')});
  t.rows().push_back({2, std::string("a shared text")});
  std::string error;
  ASSERT_TRUE(t.save(db, error)) << error;
  const std::uint64_t grown = kMaxTableBytes + 4 * kMemoBlockSize;
  std::filesystem::resize_file(mb, grown);
  Table back;
  ASSERT_TRUE(back.load(db, error)) << error;
  EXPECT_EQ(back.field(0, 1), Value(std::string(5000, 'a')));
  EXPECT_EQ(back.field(1, 1), Value(std::string("a shared text")));

  // The first row's text moved to a block run 2 GiB into the memo file.
  std::vector<std::uint8_t> far = Bytes(db);
  const std::size_t first_ref = Get16(&far[2]) + 6 + 4 + 4;
  Put32(&far[first_ref], 0x80000000u | 0xFF);
  ASSERT_TRUE(os::ReplaceFile(db, far.data(), far.size()));
  std::filesystem::resize_file(mb, std::uint64_t{3} << 30);
  EXPECT_FALSE(back.load(db, error));
  EXPECT_EQ(error, "memo file too large: its texts reach past 1073741824 bytes");
  std::filesystem::resize_file(mb, grown);
  EXPECT_FALSE(back.load(db, error));
  EXPECT_NE(error.find("memo offset outside the memo file"), std::string::npos) << error;

  std::filesystem::resize_file(db, grown);
  EXPECT_FALSE(back.load(db, error));
  EXPECT_EQ(error, "table file size " + std::to_string(grown) + " is not its header's " +
                       std::to_string(Get16(&far[2])) + " bytes and " +
                       std::to_string(Get16(&far[12])) + " blocks of " +
                       std::to_string(far[5] * 1024));
}

// Something that is not a file in the memo file's place is said as what
// it is, and never opened (a pipe would block).
TEST(ParadoxTable, AMemoFileThatIsNoFileIsSaidAsWhatItIs) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* said;
  } cases[] = {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       "is a folder, not a file"},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "is not a regular file"},
      {"a link to itself", [](const std::string& p) { std::filesystem::create_symlink(p, p); },
       "is a symbolic link in a loop"},
      {"a dangling link",
       [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
       "is a symbolic link to nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    Table t({{"ID", ColumnType::kAutoInc, 0}, {"Text", ColumnType::kMemo, 4}});
    t.rows().push_back({1, std::string(5000, 'a')});
    std::string error;
    ASSERT_TRUE(t.save(dir.Path() + "m.db", error)) << error;
    std::filesystem::remove(dir.Path() + "m.mb");
    c.make(dir.Path() + "m.mb");
    Table back;
    EXPECT_FALSE(back.load(dir.Path() + "m.db", error));
    EXPECT_NE(error.find("m.mb " + std::string(c.said)), std::string::npos) << error;
  }
}

TEST(MemoFile, TheReaderRefusesEveryReferenceOutsideItsBlocks) {
  MemoWriter writer;
  const std::string long_text(3000, 'h');
  const MemoRef own = writer.add(long_text);
  const MemoRef small = writer.add("hello world");
  const MemoRef exact = writer.add(std::string(32, 'e'));
  std::vector<std::uint8_t> bytes = writer.bytes();
  // A shared block (type 3) with one text of 20 bytes in slot 2 at byte 400.
  const std::size_t shared = bytes.size();
  bytes.resize(shared + kMemoBlockSize, 0);
  bytes[shared] = 3;
  bytes[shared + 1] = 1;
  std::uint8_t* slot = &bytes[shared + 12 + 2 * 5];
  slot[0] = 400 / 16;
  slot[1] = 2;
  slot[4] = 20 % 16;
  std::copy_n("twenty bytes of text", 20, &bytes[shared + 400]);
  MemoReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(bytes, error)) << error;
  std::string text;
  ASSERT_TRUE(reader.read(own, text, error)) << error;
  EXPECT_EQ(text, long_text);
  ASSERT_TRUE(reader.read(small, text, error)) << error;
  EXPECT_EQ(text, "hello world");
  ASSERT_TRUE(reader.read(exact, text, error)) << error;
  EXPECT_EQ(text, std::string(32, 'e'));
  const auto shared_at = static_cast<std::uint32_t>(shared);
  ASSERT_TRUE(reader.read({shared_at | 2, 20, 0}, text, error)) << error;
  EXPECT_EQ(text, "twenty bytes of text");

  const std::vector<MemoRef> bad = {
      {0, 5, 0},                                  // the header block
      {0xFFFFFFFF, 5, 0},                         // past the end
      {own.offset, own.length + 1, 0},            // length differs
      {own.offset, kMaxMemoLength + 1, 0},        // beyond the bound
      {(own.offset & 0xFFFFFF00) | 0x100, 5, 0},  // not on a block
      {shared_at | 0xFF, 20, 0},                  // shared block read as own run
      {own.offset & 0xFFFFFF00, 11, 0},           // own run read as a slot
      {small.offset, small.length + 16, 0},       // a slot's length differs
      {shared_at | 3, 20, 0},                     // a free slot
      {shared_at | 64, 20, 0},                    // no such slot
      {shared_at | 2, 40, 0},                     // longer than the slot
  };
  for (const MemoRef& ref : bad) EXPECT_FALSE(reader.read(ref, text, error)) << ref.offset;

  for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{4097}}) {
    MemoReader r;
    EXPECT_FALSE(r.open(std::vector<std::uint8_t>(size, 0), error)) << size;
  }
}

// The memo file, the primary index and the validity checks go with their
// table; a stale one of the new name beside no table goes.
TEST(ParadoxTable, RenameAndDeleteMoveTheMemoFileToo) {
  ScratchFolder dir;
  Table t({{"ID", ColumnType::kAutoInc, 0}, {"Text", ColumnType::kMemo, 1}});
  t.rows().push_back({1, std::string("long enough")});
  t.setKeyed(true);
  std::string error;
  ASSERT_TRUE(t.save(dir.Path() + "a.db", error)) << error;
  ASSERT_TRUE(os::ReplaceFile(dir.Path() + "a.val", "checks", 6));
  ASSERT_TRUE(t.save(dir.Path() + "b.db", error)) << error;
  EXPECT_FALSE(RenameTableFiles(dir.Path() + "a.db", dir.Path() + "b.db", error));
  EXPECT_FALSE(RenameTableFiles(dir.Path() + "x.db", dir.Path() + "y.db", error));
  ASSERT_TRUE(os::ReplaceFile(dir.Path() + "b.val", "stale", 5));
  ASSERT_TRUE(DeleteTableFiles(dir.Path() + "b.db"));
  for (const char* gone : {"b.db", "b.mb", "b.px", "b.val"})
    EXPECT_FALSE(os::FileExists(dir.Path() + gone)) << gone;
  ASSERT_TRUE(os::ReplaceFile(dir.Path() + "b.px", "stale", 5));
  ASSERT_TRUE(RenameTableFiles(dir.Path() + "a.db", dir.Path() + "b.db", error)) << error;
  for (const char* gone : {"a.db", "a.mb", "a.px", "a.val"})
    EXPECT_FALSE(os::FileExists(dir.Path() + gone)) << gone;
  EXPECT_EQ(Bytes(dir.Path() + "b.val"), (std::vector<std::uint8_t>{'c', 'h', 'e', 'c', 'k', 's'}));
  EXPECT_GT(Bytes(dir.Path() + "b.px").size(), 5u);
  Table back;
  ASSERT_TRUE(back.load(dir.Path() + "b.db", error)) << error;
  EXPECT_EQ(back.rows()[0][1], Value(std::string("long enough")));
}

}  // namespace
}  // namespace kv::db
