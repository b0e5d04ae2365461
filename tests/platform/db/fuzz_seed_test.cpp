// The seed corpora of the table and memo fuzz targets are written by our own
// table and memo writers. This test checks that the committed seeds are what
// the writers make today; with KVPLAY_WRITE_FUZZ_SEEDS=1 it writes them afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/memo_file.h"
#include "platform/db/paradox_table.h"
#include "platform/os/file_system.h"
#include "support/fuzz_seeds.h"
#include "support/pack_builder.h"

namespace kv::db {
namespace {

// The table fuzz target's input: the table file's length, the table file,
// the memo file; each file followed by grown_by zero bytes, as a file grown
// by a hole is.
std::vector<std::uint8_t> TableSeed(const Table& table, std::size_t db_grown_by = 0,
                                    std::size_t mb_grown_by = 0) {
  test::ScratchFolder dir;
  std::string error;
  EXPECT_TRUE(table.save(dir.Path() + "seed.db", error)) << error;
  auto db = os::ReadWholeFile(dir.Path() + "seed.db").value_or(std::vector<std::uint8_t>{});
  auto mb = os::ReadWholeFile(dir.Path() + "seed.mb").value_or(std::vector<std::uint8_t>{});
  db.resize(db.size() + db_grown_by, 0);
  mb.resize(mb.size() + mb_grown_by, 0);
  std::vector<std::uint8_t> seed;
  const auto n = static_cast<std::uint32_t>(db.size());
  for (int i = 0; i < 4; ++i) seed.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  seed.insert(seed.end(), db.begin(), db.end());
  seed.insert(seed.end(), mb.begin(), mb.end());
  return seed;
}

TEST(ParadoxFuzzSeeds, TheCommittedSeedsAreWhatOurWritersMake) {
  Table items({{"ID", ColumnType::kAutoInc, 0},
               {"Name", ColumnType::kString, 50},
               {"Kind", ColumnType::kSmallInt, 0},
               {"PageID", ColumnType::kInteger, 0},
               {"Visible", ColumnType::kBoolean, 0},
               {"Text", ColumnType::kMemo, 8}});
  items.rows().push_back({1, std::string("First"), 3, 5, true, std::string("short")});
  items.rows().push_back({2, std::string("Second"), -2, 5, false, std::string(5000, 'm')});
  items.rows().push_back({4, Value{}, Value{}, Value{}, Value{}, std::string(1, '\0')});
  items.setAutoIncrement(4);
  Table many({{"ID", ColumnType::kAutoInc, 0}, {"OwnerID", ColumnType::kInteger, 0}});
  for (int i = 1; i <= 120; ++i) many.rows().push_back({i, i % 7});
  Table empty({{"ID", ColumnType::kAutoInc, 0}, {"Name", ColumnType::kString, 10}});
  // A column beyond those a table's definitions give, in the middle.
  std::vector<Column> own_columns = items.columns();
  own_columns.insert(own_columns.begin() + 2, {"Extra", ColumnType::kInteger, 0});
  Table own_column(own_columns);
  for (Row row : items.rows()) {
    row.insert(row.begin() + 2, 7);
    own_column.rows().push_back(std::move(row));
  }
  test::ExpectCommittedSeeds("paradox_table",
                             {{"items.bin", TableSeed(items)},
                              {"many.bin", TableSeed(many)},
                              {"empty.bin", TableSeed(empty)},
                              {"own_column.bin", TableSeed(own_column)},
                              {"grown_table.bin", TableSeed(items, 2 * 4096)},
                              {"grown_memo.bin", TableSeed(items, 0, 3 * kMemoBlockSize)}});

  MemoWriter memos;
  memos.add("one line");
  memos.add(std::string(9000, 'x'), 3);
  memos.add("");
  std::vector<std::uint8_t> shared = MemoWriter().bytes();
  shared.resize(2 * kMemoBlockSize, 0);
  shared[kMemoBlockSize] = 3;
  shared[kMemoBlockSize + 1] = 1;
  shared[kMemoBlockSize + 12] = 400 / 16;
  shared[kMemoBlockSize + 13] = 1;
  shared[kMemoBlockSize + 16] = 5;
  std::copy_n("slot!", 5, &shared[kMemoBlockSize + 400]);
  std::vector<std::uint8_t> grown = memos.bytes();
  grown.resize(grown.size() + 3 * kMemoBlockSize, 0);
  test::ExpectCommittedSeeds(
      "memo_file", {{"runs.mb", memos.bytes()}, {"shared.mb", shared}, {"grown.mb", grown}});
}

}  // namespace
}  // namespace kv::db
