// The table store side of TxDb: an unpacked project as Paradox tables, one
// file per table tag (tag + ".db") in the project's folder. TxDb's
// operations of this side are declared in packed_file.h and built in
// table_store.cpp; this header holds the open table and the table
// definition they hand out.
//
// An open table (TxTable) is the whole table read once from its file, seen
// through an optional filter (equality on integer columns), with a cursor:
//
//   std::unique_ptr<TxTable> t = kv::Db()->OpenFiltered1("data10", "PageID", 5);
//   if (t)  // null: no such table or column (an error line says which)
//     for (t->First(); !t->Eof(); t->Next()) use(t->FieldByName("Name"));
//   kv::Db()->CloseTable(t);  // or let t go out of scope
//
// A table opened for writing (AppendRecord, EditRecord, AppendWithID) holds
// one row in edit mode: SetField changes it, PostRecord writes the table
// file and closes the table. Nothing is written until the post; a table
// dropped without a post changes nothing (an appended row was already
// posted once, by AppendRecord, to get its ID).
//
// Column names are matched without regard to letter case, as the tables'
// own engine does. Table and memo files are outside input: a file that
// cannot be read is an error-list line and a neutral answer (no table,
// Null, an empty listing), never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/db/paradox_table.h"
#include "platform/os/file_system.h"
#include "store/field_record.h"
#include "store/variant.h"

namespace kv {

class TxDb;

// The columns of a table found by name in any letter case (the first of
// two names that differ only in case).
class ColumnIndex {
 public:
  explicit ColumnIndex(const db::Table& table);
  // The index of the column, -1 when none.
  int Find(std::string_view name) const;

 private:
  struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const;
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> by_name_;
};

// Where the columns of one list of definitions lie in a table of the store:
// found by name once for the table as read from its file (its look-up is
// kept, so a table read again is another), then read by position.
struct StoredColumnMap {
  std::shared_ptr<const ColumnIndex> columns;  // the look-up they were found in
  std::vector<int> at;                         // per definition; -1: the table has none
};

class TxTable {
 public:
  const std::string& Tag() const { return tag_; }

  // Rows through the filter, and the cursor over them (file order, which
  // is ascending ID for tables this store writes).
  int RecordCount() const { return static_cast<int>(visible_.size()); }
  void First() { cursor_ = 0; }
  void Next() {
    if (cursor_ < visible_.size()) ++cursor_;
  }
  bool Eof() const { return cursor_ >= visible_.size(); }

  // The columns of the table, in order.
  std::vector<std::string> FieldNames() const;
  bool HasField(std::string_view column) const { return ColumnOf(column) >= 0; }
  // The column of the current row (of the row being edited in edit mode):
  // Null at the end, for a missing column, an empty field, or a memo that
  // holds only the NUL character.
  Variant FieldByName(std::string_view column) const;
  // The columns of the definitions in this table, by name unless map
  // already holds them for the table as read now.
  void MapColumns(const LxFieldRecord& fields, StoredColumnMap& map) const;
  // FieldByName of a column at a position MapColumns gave (-1: Null).
  Variant FieldAt(int column) const { return ToVariant(ViewAt(column)); }
  // The same field as stored, without a copy: its text is valid while the
  // row stays as it is. An empty field and a column of -1 are kNull.
  db::FieldView ViewAt(int column) const {
    if (column < 0) return db::FieldView();
    const auto at = static_cast<std::size_t>(column);
    // A column of a type the store does not read is kept in the row as
    // stored, and reads as Null.
    if (editing_)
      return at < edit_row_.size() && table_->columns()[at].type != db::ColumnType::kUnread
                 ? db::FieldView::Of(edit_row_[at])
                 : db::FieldView();
    if (Eof()) return db::FieldView();
    return table_->fieldView(visible_[cursor_], at);
  }
  // Whether a stored text reads as Null: an empty text, and the memo of the
  // one NUL character.
  static bool NullText(std::string_view text) {
    return text.empty() || text == std::string_view("\0", 1);
  }

  // The current row for a reader of many of its fields: FieldAt with the
  // look-up of the row made once. Valid while the table and its cursor
  // stay as they are.
  class CurrentRow {
   public:
    Variant FieldAt(int column) const { return ToVariant(ViewAt(column)); }
    db::FieldView ViewAt(int column) const {
      if (table_ == nullptr) return open_.ViewAt(column);  // in edit mode, or at the end
      if (column < 0) return db::FieldView();
      return table_->fieldView(row_, static_cast<std::size_t>(column));
    }

   private:
    friend class TxTable;
    explicit CurrentRow(const TxTable& open) : open_(open) {
      if (open.editing_ || open.Eof()) return;
      table_ = open.table_.get();
      row_ = open.visible_[open.cursor_];
    }
    const TxTable& open_;
    const db::Table* table_ = nullptr;  // null: read through open_
    std::size_t row_ = 0;
  };
  CurrentRow Row() const { return CurrentRow(*this); }

  // True while a row is in edit mode.
  bool Editing() const { return editing_; }

 private:
  friend class TxDb;
  TxTable() = default;
  // A field as a Variant: a text that NullText says is none is Null.
  static Variant ToVariant(const db::FieldView& field) {
    switch (field.kind) {
      case db::FieldView::Kind::kInteger:
        return Variant(field.integer);
      case db::FieldView::Kind::kBoolean:
        return Variant(field.boolean);
      case db::FieldView::Kind::kText:
        if (NullText(field.text)) return Variant();
        return Variant(std::string(field.text));
      case db::FieldView::Kind::kNull:
        break;
    }
    return Variant();
  }
  static Variant ToVariant(const db::Value& value) { return ToVariant(db::FieldView::Of(value)); }
  // The index of the column (any letter case), -1 when none.
  int ColumnOf(std::string_view column) const;

  std::string tag_;
  std::shared_ptr<const db::Table> table_;  // the file as read (shared, never changed)
  std::shared_ptr<const ColumnIndex> columns_;
  std::vector<std::size_t> visible_;  // indexes of rows of table_
  std::size_t cursor_ = 0;
  bool editing_ = false;
  db::Row edit_row_;
  std::optional<std::size_t> edit_index_;  // the edited row; none for a new row
};

// A column as the definitions of its table give it: what a table file is
// checked against each time it is read (TxDb::CheckTableColumns).
struct DefinedColumn {
  std::string name;
  std::uint8_t field_type = 0;
};

// A table file that could not be read whole (TxDb::DamagedTables).
struct DamagedTable {
  std::string tag;
  std::string file;    // the table file, a path of this machine
  std::string reason;  // why it cannot be read
};

// A table being defined (NewTable, AddFieldDef, CreateTable).
class TxTableDef {
 public:
  const std::string& Tag() const { return tag_; }
  const std::vector<db::Column>& Columns() const { return columns_; }

 private:
  friend class TxDb;
  TxTableDef() = default;
  std::string tag_;
  std::vector<db::Column> columns_;
  bool failed_ = false;  // a definition was refused
};

// The tables read in this session, kept while their files are unchanged
// (the same stamp, see os::StampOfFile, theirs and their memo files'), so
// that opening a table many times reads its file once.
//
// Outside a file phase every find looks at the file again. Within a phase
// (a number other than 0, see TxDb::BeginFilePhase) a file is looked at
// once: an entry found current, or put, in the phase is trusted for the
// rest of it, and a table file found missing in it stays missing until this
// store writes or renames a table.
class TableCache {
 public:
  // What a table file and its memo file look like on disk (each one's
  // os::StampOfFile: size, times, device and inode); none when the table
  // file cannot be looked at.
  struct Stamp {
    os::FileStamp table, memo;  // the memo file's all zero when there is none
    bool operator==(const Stamp&) const = default;
  };
  static std::optional<Stamp> StampOf(const std::string& path);
  // How many times the table stores of this process have looked at a table
  // file or its place on disk (a stamp, a look for it, a read of it), so
  // that what an operation looks at can be counted from outside.
  static std::uint64_t Looks();

  struct Entry {
    std::shared_ptr<const db::Table> table;
    std::shared_ptr<const ColumnIndex> columns;
    Stamp stamp;
    int id_column = -1;       // the auto-increment ID column
    int named_id = -1;        // the column named "ID" (any letter case), which opens name
    std::uint64_t phase = 0;  // the file phase in which the file was last looked at

    // The rows with the ID, in file order (a binary search).
    void RowsWithId(std::int32_t id, std::vector<std::size_t>& rows) const;
    // Whether the rows' IDs are still to be read; a scan of every row that
    // reads them on its way (0 for a row without one) hands them over.
    bool IdsUnknown() const { return id_column >= 0 && !ids_known_; }
    void NoteIds(std::vector<std::int32_t> ids) const;

   private:
    // The rows' IDs, read when first needed: ids_ holds the ID of every
    // row when they are in strictly ascending order; otherwise by_id_
    // holds {ID, row} of every row with an ID, in ID order and, for one
    // ID, in file order.
    void ReadIds() const;
    mutable bool ids_known_ = false;
    mutable std::vector<std::int32_t> ids_;
    mutable std::size_t next_row_ = 0;  // the row after the one RowsWithId found last
    mutable std::vector<std::pair<std::int32_t, std::size_t>> by_id_;
  };
  // The entry for the file when it is still current, else null.
  const Entry* Find(const std::string& path, std::uint64_t phase);
  // A table as read from its file; Written: as this store wrote it (a
  // table that was missing may be there now).
  const Entry& Put(const std::string& path, std::shared_ptr<const db::Table> table,
                   std::uint64_t phase);
  void Written(const std::string& path, std::shared_ptr<const db::Table> table,
               std::uint64_t phase);
  // True when the file was looked at in the phase (0: never).
  bool CheckedIn(const std::string& path, std::uint64_t phase) const;
  void NoteMissing(const std::string& path, std::uint64_t phase);
  bool KnownMissing(const std::string& path, std::uint64_t phase) const;
  // Whether what stands in a missing table file's place is still to be
  // looked at: true once per phase (outside a phase, always); a missing
  // file's place is looked at again once this store writes or renames a
  // table.
  bool FirstLookAtAbsent(const std::string& path, std::uint64_t phase);
  // Whether the backup of a table is still to be looked for in this
  // session: true once, and again once this store writes, renames or
  // forgets a table (a rebuild leaves a backup only on its way).
  bool FirstLookForBackup(const std::string& path);
  // A file that could not be read: noted with its stamp, so that it is said
  // once while it stays as it is (KnownDamaged answers true until the file
  // or its memo file changes, or this store writes or forgets it).
  void NoteDamaged(const std::string& path);
  bool KnownDamaged(const std::string& path) const;
  void Forget(const std::string& path);
  void Clear();
  // The entry last found current for the tag in the phase (0: none), for
  // the last few tags: within a phase it is trusted, so it is answered
  // again without building its path or looking for its file. Null after
  // any change to the entries.
  // A null entry notes the tag's table file as found missing in the phase
  // (RecentlyMissing then answers true for it, until any change).
  const Entry* Recent(std::string_view tag, std::uint64_t phase) const;
  bool RecentlyMissing(std::string_view tag, std::uint64_t phase) const;
  void NoteRecent(std::string_view tag, const Entry* entry, std::uint64_t phase);

 private:
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, Stamp> damaged_;
  struct RecentEntry {
    std::string tag;
    const Entry* entry = nullptr;  // an element of entries_
    bool missing = false;          // no entry: the file is missing
  };
  // The slot of the tag, null when none.
  const RecentEntry* RecentSlot(std::string_view tag, std::uint64_t phase) const;
  void ForgetRecent();
  // A load reads a kind's table and the tables of its child rows in turn,
  // some of them missing.
  static constexpr std::size_t kRecentTags = 8;
  RecentEntry recent_[kRecentTags];
  std::size_t next_recent_ = 0;
  std::uint64_t recent_phase_ = 0;
  // Table files found missing in missing_phase_, and whether what stands
  // in their place was looked at.
  std::unordered_map<std::string, bool> missing_;
  std::uint64_t missing_phase_ = 0;
  std::unordered_set<std::string> backups_looked_for_;  // table files
};

// Holds a file phase of the store (TxDb::BeginFilePhase) for a scope; a
// null store holds none.
class TableFilePhase {
 public:
  explicit TableFilePhase(TxDb* db);
  ~TableFilePhase();
  TableFilePhase(const TableFilePhase&) = delete;
  TableFilePhase& operator=(const TableFilePhase&) = delete;

 private:
  TxDb* db_;
};

// The steps of a rebuild, in order; a test can make one fail as if the
// program stopped there (TxDb::SetRebuildFault).
enum class RebuildStep {
  kRemoveStaleTemp,  // a "Temp" left by an earlier rebuild goes
  kCreateTemp,       // "Temp" from the definitions
  kCopyRows,         // every row into "Temp", IDs kept, written at once
  kBackUpOld,        // the old table renamed to its backup
  kRenameTemp,       // "Temp" takes the table's name
  kRemoveBackup,     // the backup goes
};

}  // namespace kv
