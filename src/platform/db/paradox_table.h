// Paradox tables (".db" files, memo texts in the ".mb" beside them), read
// and written through pxlib, with memo files of our own (memo_file.h).
//
// A Table is a whole table in memory: its columns, its rows in file order
// and its auto-increment counter. Load reads a file once (the header is
// checked by our own code before pxlib sees it, and every record, field and
// memo reference is checked against the file); save writes the table and
// its memo file beside the target and renames them into place, so a failed
// save leaves the old files whole. Everything answers false with a reason
// instead of throwing.
//
// Paths are in the stored form (see platform/os/native_path.h) and name the
// ".db" file; the memo file has the same name with ".mb".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kv::db {

enum class ColumnType : std::uint8_t {
  kString,    // fixed width, up to 255 characters
  kSmallInt,  // 16-bit
  kInteger,   // 32-bit
  kBoolean,
  kAutoInc,  // 32-bit, given by the table's counter
  kMemo,     // text of any length; the record keeps a leading part
};

struct Column {
  std::string name;
  ColumnType type = ColumnType::kInteger;
  // Characters of a string column; the leading part kept in the record for
  // a memo column (1 to 240; 0 takes the usual 1); ignored otherwise.
  int size = 0;
};

// A field value: Null, an integer (small integers, integers and
// auto-increments), a Boolean or a text (strings and memos).
using Value = std::variant<std::monostate, std::int32_t, bool, std::string>;
using Row = std::vector<Value>;

// Bounds of what we create and what we accept.
inline constexpr int kMaxColumns = 255;
inline constexpr int kMaxStringSize = 255;
inline constexpr int kMaxMemoLeader = 240;
inline constexpr std::uint64_t kMaxTableBytes = 1ull << 30;

class Table {
 public:
  Table() = default;
  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}

  // Reads the file at path (and its memo file when the table has memo
  // columns). On failure the table is left empty.
  bool load(std::string_view path, std::string& error);
  // The same from bytes in memory; memo may be empty when the table has no
  // memo texts outside its records.
  bool loadBytes(std::span<const std::uint8_t> db, std::span<const std::uint8_t> memo,
                 std::string& error);
  // Writes the table (and its memo file, or removes a stale one) in place of
  // the files at path.
  bool save(std::string_view path, std::string& error) const;

  const std::vector<Column>& columns() const { return columns_; }
  // The index of the column of that exact name, -1 when none.
  int columnIndex(std::string_view name) const;
  std::vector<Row>& rows() { return rows_; }
  const std::vector<Row>& rows() const { return rows_; }
  // The last value the auto-increment counter gave (0 for a new table).
  std::int32_t autoIncrement() const { return auto_increment_; }
  void setAutoIncrement(std::int32_t value) { auto_increment_ = value; }

  // Checks a column list for creation: names present, unique (without
  // regard to letter case) and at most 25 characters, sizes in range, at
  // most kMaxColumns columns.
  static bool CheckColumns(const std::vector<Column>& columns, std::string& error);

 private:
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::int32_t auto_increment_ = 0;
};

// The memo file that belongs to a table file.
std::string MemoPathOf(std::string_view db_path);
// Renames the table file, then its memo file; false when the source is
// missing, the target exists or a rename fails (the table file is then put
// back).
bool RenameTableFiles(std::string_view from, std::string_view to, std::string& error);
// Removes the table file and its memo file; true when neither is left.
bool DeleteTableFiles(std::string_view path);

}  // namespace kv::db
