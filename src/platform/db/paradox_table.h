// Paradox tables (".db" files, memo texts in the ".mb" beside them), read
// and written through pxlib, with memo files of our own (memo_file.h).
//
// A Table is a whole table in memory: its columns, its rows in file order
// and its auto-increment counter. Load reads a file once (the header is
// checked by our own code before pxlib sees it, and every record, field and
// memo reference is checked against the file); save writes the table and
// its memo file beside the target and renames them into place, so a failed
// save leaves the old files whole. A keyed table (keyed()) is written with
// its primary index file, made by pxlib from the table file as written.
// Everything answers false with a reason instead of throwing.
//
// A loaded table keeps its records as stored (the file read whole into
// memory) and decodes a field when it is read
// (rowCount, field, fieldView, row): a reader that looks at a few columns
// or rows pays for those alone. rows() decodes every record into rows of
// the table's own, for a caller that changes them; copies of a table share
// its stored records.
//
// Paths are in the stored form (see platform/os/native_path.h) and name the
// ".db" file; the memo file has the same name with ".mb".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
  // A column of another type of the file format (a number, a date, a
  // blob...): its fields read as Null, and a save writes them as they were
  // stored (a blob's data kept in the memo file as a memo text is).
  kUnread,
};

// The file format's codes of the types the store keeps unread.
inline constexpr int kStoredDate = 0x02;
inline constexpr int kStoredMoney = 0x05;
inline constexpr int kStoredNumber = 0x06;
inline constexpr int kStoredBlob = 0x0D;
inline constexpr int kStoredFormattedMemo = 0x0E;
inline constexpr int kStoredOle = 0x0F;
inline constexpr int kStoredGraphic = 0x10;
inline constexpr int kStoredTime = 0x14;
inline constexpr int kStoredTimestamp = 0x15;
inline constexpr int kStoredBcd = 0x17;
inline constexpr int kStoredBytes = 0x18;

// The name of a stored type code ("number", "date", "BCD", "blob"...).
std::string StoredTypeName(int stored_type);

struct Column {
  std::string name;
  ColumnType type = ColumnType::kInteger;
  // Characters of a string column; the leading part kept in the record for
  // a memo column (1 to 240; 0 takes the usual 1); the bytes a field of an
  // unread column takes in a record; ignored otherwise.
  int size = 0;
  // The file format's type code of an unread column (kStored...), and the
  // digits after the point of a BCD column (whose field takes 17 bytes).
  int stored_type = 0;
  int stored_decimals = 0;
};

// A field value: Null, an integer (small integers, integers and
// auto-increments), a Boolean or a text (strings and memos).
using Value = std::variant<std::monostate, std::int32_t, bool, std::string>;
using Row = std::vector<Value>;

// A field as read, without a copy: its text is a view of the table's
// stored bytes or of its own rows, valid until the table changes or goes.
struct FieldView {
  enum class Kind : std::uint8_t { kNull, kInteger, kBoolean, kText };
  Kind kind = Kind::kNull;
  std::int32_t integer = 0;  // kInteger
  bool boolean = false;      // kBoolean
  std::string_view text;     // kText
  // The view of a value (its text viewed in place) and the value of a view.
  static FieldView Of(const Value& value);
  Value value() const;
};

// Bounds of what we create and what we accept.
inline constexpr int kMaxColumns = 255;
inline constexpr int kMaxStringSize = 255;
inline constexpr int kMaxMemoLeader = 240;
inline constexpr std::uint64_t kMaxTableBytes = 1ull << 30;

// A number field as a table file stores it, at the width of its type (4,
// 2, or 1 for a Boolean, which gives 0 or 1): big-endian with the sign bit
// inverted, so that the bytes sort as the numbers do. False for all zero
// bytes, which are Null.
inline bool StoredNumber(const std::uint8_t* data, int width, std::int32_t& value) {
  if (width == 4) {
    const std::uint32_t bits = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                               (std::uint32_t{data[2]} << 8) | data[3];
    if (bits == 0) return false;
    value = static_cast<std::int32_t>(bits ^ 0x80000000u);
    return true;
  }
  if (width == 2) {
    const std::uint32_t bits = (std::uint32_t{data[0]} << 8) | data[1];
    if (bits == 0) return false;
    value = static_cast<std::int16_t>(bits ^ 0x8000u);
    return true;
  }
  if (data[0] == 0) return false;
  value = (data[0] ^ 0x80u) != 0 ? 1 : 0;
  return true;
}

class MemoReader;

// Where the records of a loaded table lie in its stored file (the table
// keeps the bytes alive).
struct StoredRecords {
  const std::uint8_t* file = nullptr;
  const std::uint32_t* records = nullptr;  // each record's offset in the file, file order
  std::size_t count = 0;
  const std::size_t* at = nullptr;  // each column's offset in a record
  const int* widths = nullptr;      // each column's width in a record
  const MemoReader* memos = nullptr;
};

// A number or Boolean column of a table read in place, for scans over many
// rows (Table::numbers); valid until the table changes or goes.
class NumberColumn {
 public:
  // The number of the row's field (a Boolean as 0 or 1); false for Null, a
  // row out of range, and a column that holds no numbers.
  bool at(std::size_t row, std::int32_t& value) const {
    if (decoded_ != nullptr) return decodedAt(row, value);
    if (width_ == 0 || row >= count_) return false;
    return StoredNumber(data_ + records_[row] + offset_, width_, value);
  }

  // Asks for the row's field to be brought into the cache ahead of a scan
  // that reads it (the rows of a stored file are far apart).
  void prefetch(std::size_t row) const {
    if (decoded_ == nullptr && row < count_) __builtin_prefetch(data_ + records_[row] + offset_);
  }

 private:
  friend class Table;
  bool decodedAt(std::size_t row, std::int32_t& value) const;
  const std::uint8_t* data_ = nullptr;      // the stored file
  const std::uint32_t* records_ = nullptr;  // the records' offsets in it
  std::size_t count_ = 0;
  std::size_t offset_ = 0;                     // the column's offset in a record
  int width_ = 0;                              // 4, 2 or 1 (a Boolean); 0: no numbers
  const std::vector<Row>* decoded_ = nullptr;  // the rows of a table not stored
  std::size_t column_ = 0;
};

class Table {
 public:
  Table() = default;
  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}

  // Reads the file at path (and its memo file when the table has memo
  // columns). The header is checked against the file's size before the
  // file is read whole, and the memo file is read only as far as the
  // records refer to it. On failure the table is left empty.
  bool load(std::string_view path, std::string& error);
  // The same from bytes in memory; memo may be empty when the table has no
  // memo texts outside its records.
  bool loadBytes(std::span<const std::uint8_t> db, std::span<const std::uint8_t> memo,
                 std::string& error);
  // Writes the table (and its memo file, or removes a stale one) in place of
  // the files at path.
  bool save(std::string_view path, std::string& error) const;

  const std::vector<Column>& columns() const { return columns_; }
  // The table name the file's header gives (a file name such as
  // "data10.db" as this store writes it; empty for a table not loaded).
  const std::string& headerName() const { return header_name_; }
  // The index of the column of that exact name, -1 when none.
  int columnIndex(std::string_view name) const;
  // Reading: the rows in file order, and one field of one row (Null for a
  // row or column out of range, and for a column the row has no value
  // for).
  std::size_t rowCount() const { return stored_ != nullptr ? stored_records_.count : rows_.size(); }
  FieldView fieldView(std::size_t row, std::size_t column) const {
    if (column >= columns_.size()) return FieldView();
    if (stored_ == nullptr) return decodedView(row, column);
    if (row >= stored_records_.count) return FieldView();
    const StoredRecords& s = stored_records_;
    const std::uint8_t* data = s.file + s.records[row] + s.at[column];
    const int width = s.widths[column];
    // An empty field is all zero bytes whatever its type: for a text its
    // first byte is NUL, for a number StoredNumber says so, for a memo its
    // length is 0.
    FieldView view;
    switch (columns_[column].type) {
      case ColumnType::kString:
        // The bytes up to the first NUL, as stored (no code-page
        // conversion). A text that starts with NUL is none.
        if (data[0] != 0) {
          const auto* text = reinterpret_cast<const char*>(data);
          view.kind = FieldView::Kind::kText;
          view.text = std::string_view(text, strnlen(text, static_cast<std::size_t>(width)));
        }
        return view;
      case ColumnType::kSmallInt:
      case ColumnType::kInteger:
      case ColumnType::kAutoInc:
        if (StoredNumber(data, width, view.integer)) view.kind = FieldView::Kind::kInteger;
        return view;
      case ColumnType::kBoolean: {
        std::int32_t flag = 0;
        if (!StoredNumber(data, width, flag)) return view;
        view.kind = FieldView::Kind::kBoolean;
        view.boolean = flag != 0;
        return view;
      }
      case ColumnType::kMemo:
        return memoView(data, width);
      case ColumnType::kUnread:
        return view;
    }
    return view;
  }
  Value field(std::size_t row, std::size_t column) const { return fieldView(row, column).value(); }
  Row row(std::size_t index) const;
  // A number or Boolean column for scans over many rows, and the number of
  // one field (a Boolean as 0 or 1; false for Null and for a text).
  NumberColumn numbers(std::size_t column) const;
  bool numberAt(std::size_t row, std::size_t column, std::int32_t& value) const {
    return numbers(column).at(row, value);
  }
  // The rows for changing them: every stored record is decoded first.
  std::vector<Row>& rows();
  // The last value the auto-increment counter gave (0 for a new table).
  std::int32_t autoIncrement() const { return auto_increment_; }
  void setAutoIncrement(std::int32_t value) { auto_increment_ = value; }
  // Whether save writes the first column as the table's primary key: the
  // table file then says it is keyed, and the primary index file (".px")
  // beside it is written anew; an unkeyed save removes that file. Load
  // leaves it false (the writer decides); copies keep it.
  bool keyed() const { return keyed_; }
  void setKeyed(bool keyed) { keyed_ = keyed; }
  // Whether the first column can be the key: a number column (not a
  // Boolean) whose every row holds a value, strictly ascending in file
  // order, as the rows of a keyed file lie. False with the reason.
  bool keyHolds(std::string& why) const;

  // Checks a column list for creation: names present, unique (without
  // regard to letter case) and at most 25 characters, sizes in range, at
  // most kMaxColumns columns.
  static bool CheckColumns(const std::vector<Column>& columns, std::string& error);

 private:
  struct Stored;  // the records as the file holds them
  void clear();
  FieldView decodedView(std::size_t row, std::size_t column) const;
  // A memo field's text (its reference checked when the table was loaded:
  // one that no longer leads to a text reads as Null).
  FieldView memoView(const std::uint8_t* data, int width) const;
  // A field as a save writes it: as read, but an unread column's field as
  // kept (its stored bytes, or a blob's data) instead of Null.
  FieldView keptView(std::size_t row, std::size_t column) const;
  // Checks the file's header, blocks and memo references and keeps its
  // records as stored (the bytes held alive by their keep).
  struct MemoSource;
  bool loadStored(std::shared_ptr<const void> db_keep, std::span<const std::uint8_t> db,
                  const MemoSource& memo, std::string& error);

  std::vector<Column> columns_;
  std::string header_name_;
  // While stored_ is set the rows are its records and rows_ is empty.
  std::shared_ptr<const Stored> stored_;
  StoredRecords stored_records_;  // in stored_
  std::vector<Row> rows_;
  std::int32_t auto_increment_ = 0;
  bool keyed_ = false;
};

// The memo file, the primary index file and the validity-check file that
// belong to a table file.
std::string MemoPathOf(std::string_view db_path);
std::string IndexPathOf(std::string_view db_path);
std::string ChecksPathOf(std::string_view db_path);
// Renames the table file, then the files that belong to it; false when the
// source is missing, the target exists or a rename fails (the files moved
// are then put back).
bool RenameTableFiles(std::string_view from, std::string_view to, std::string& error);
// Removes the table file and the files that belong to it; true when none
// is left.
bool DeleteTableFiles(std::string_view path);

}  // namespace kv::db
