// TxDb, the table store object: the packed project file reader (and, in
// packed_writer.cpp, the writer pieces). The whole file is read into memory
// when it is loaded and read there in place: what happens to the file on
// disk afterwards (cut short, replaced, its medium taken out) does not
// reach the loaded project.
//
// Reaching it: like TUtils, constructing a TxDb makes it the current
// instance until it is destroyed (the previous one comes back); other floors
// use kv::Db(), null when none exists. Boxes and error lines go to the
// current TUtils.
//
// Selection: SelectTable, SelectRecord, then ReadPackedField per column. The
// selection is shared by every reader: select immediately before reading.
// Everything in the file is outside input, read where it stands and never
// past the end of the file. A table whose header cannot be read there (no
// "TH", the header, its field entries, its records or a field name running
// past the end of the file, a negative record count or size) is treated as a
// table without a header (the "can't find table header" box), said once
// with an error line that names the table and why. What only contradicts
// the layout the writer makes is read as it stands and said once per table:
// a header, records or names inside the file header, records over the
// header, no fields or one field only, a field without a name or with the
// name of another, a string of size 0, columns over each other, a record
// too small for its ID or a column reaching past its record (a read past
// the record gives the neutral value: ID 0, "", 0, false). The table list
// is read as far as it lies inside the file: a negative count lists no
// table, entries past the end are left out, and an entry whose name lies
// outside the file names no table (each said once). A listing holds at most
// twice the file's size in the bytes its records store; past that it is cut
// (said once per table). While a build bound is on (BuildBound), the
// listings share one budget of the same kind, smaller for a file that lists
// far more records than its bytes can hold.
//
// Mode switch: the mode-neutral operations (ListAll, ListWhere1/2/3,
// ReadField, FindIDWhere2) serve the packed file while Packed() is true (the
// player always sets it, from the settings object's packed flag), and the
// table store of an unpacked project (table_store.h, built in
// table_store.cpp) otherwise. Without an open session the table store
// answers as a missing table does (empty listings, Null).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/build_budget.h"
#include "store/compile_progress.h"
#include "store/field_record.h"
#include "store/loop_pump.h"
#include "store/record_list.h"
#include "store/stream.h"
#include "store/table_store.h"
#include "store/variant.h"

namespace kv {

// A column of the selected table as its table header describes it.
struct PackedColumn {
  std::uint8_t type = 0;    // low byte of the stored type; 0 when the column is absent
  std::int32_t size = 0;    // declared size
  std::int32_t offset = 0;  // offset inside a record
  // A column of a known type that reaches past the record (or starts
  // before it): it reads as its neutral value.
  bool past_record = false;
};

// What a table header says about its table (for inspection tools).
struct PackedTableInfo {
  std::int32_t record_count = 0;
  std::int32_t record_size = 0;
  std::vector<std::string> column_names;
  std::vector<PackedColumn> columns;
};

// Where the columns of one list of definitions lie in one table of the
// packed file: found by name once, then read by position for every row.
// The owner of the definitions keeps it; TxDb::MapColumns finds them again
// when the file or the selected table is another.
struct PackedColumnMap {
  std::uint64_t file = 0;             // the load of the file they were found in
  std::int64_t table = 0;             // the table header they were found in
  std::vector<PackedColumn> columns;  // one per definition; type 0 where absent
};

// One equality condition of a scan; a condition of type 0 is ignored.
struct PackedCondition {
  std::int32_t offset = 0;
  std::uint8_t type = 0;
  std::int32_t value = 0;
};

class TxDb {
 public:
  static constexpr const char* kSignature = "Korvane";
  static constexpr std::int64_t kSignatureLength = 7;
  static constexpr std::int64_t kHeaderSize = 35;
  // The largest size the 32-bit size word can state.
  static constexpr std::int64_t kMaxFileSize = 0x7FFFFFFF;

  TxDb();
  ~TxDb();
  TxDb(const TxDb&) = delete;
  TxDb& operator=(const TxDb&) = delete;

  static TxDb* Current();

  // Mode switch: true reads the packed file.
  void SetPacked(bool packed) { packed_ = packed; }
  bool Packed() const { return packed_; }

  // ---- Packed side ----
  // Loads preferred_path, else path; when both fail shows "File error" with
  // the failure text of the second attempt and answers false.
  bool OpenPacked(const std::string& path, const std::string& preferred_path);
  // Checks the signature and the size word on the file's first bytes, then
  // loads the whole file into memory (MemoryStream::LoadFromFile, into the
  // memory of the file loaded before where it fits), so a file whose size
  // differs from its size word is never read whole; answers the failure
  // text, empty on success. After a failure no file is loaded.
  std::string LoadPackedFile(const std::string& path);
  // The same checks on bytes already in memory (path is used in the texts).
  std::string LoadPackedBytes(std::vector<std::uint8_t> bytes, const std::string& path);
  // The signature and size checks alone: the failure text, empty when the
  // bytes pass.
  static std::string CheckPackedBytes(MemoryStream& stream, const std::string& path);
  // Whether every table of the loaded file can be read: its table list is
  // found, whole (no entry past the end, no name outside the file) and not
  // empty, and every table header it names (duplicate names too) fits the
  // file. A table whose header only
  // contradicts the writer's layout reads as it stands and counts as
  // readable. What is found is said in the error list as the selections
  // say it; no box is shown and the selection is kept.
  bool TablesReadable();
  bool Loaded() const { return loaded_; }
  void ClosePacked();
  // The loaded file (for readers of other blocks of it). TxDb's own
  // look-ups read it in place and do not rely on its position.
  MemoryStream& File() { return file_; }

  void SelectTable(std::string_view name);
  // Answers true (not found) when the selected table has no record with the
  // ID; otherwise the record is selected.
  bool SelectRecord(std::int32_t id);
  // The column of the selected record: string, integer or Boolean per its
  // type; Null without a selected table or record, or without the column.
  Variant ReadPackedField(std::string_view column);
  // Looks the column up in the selected table. Answers whether it was
  // found; when not (or the name is empty) column.offset := 0 and
  // column.type is left unchanged.
  bool FindColumn(std::string_view name, PackedColumn& column);
  // The columns of the definitions in the selected table, looked up by
  // name (FindColumn) unless map already holds them for this file and
  // table; a column the table lacks gets type 0, one of a type this
  // reader does not know keeps that type (it reads as Null).
  void MapColumns(const LxFieldRecord& fields, PackedColumnMap& map);
  // ReadPackedField of a column found in the selected table: Null without
  // a selected record, and for type 0.
  Variant ReadPackedColumn(const PackedColumn& column);
  // The 16-bit integer for type 2, the 32-bit integer for 3 and 14, the
  // Boolean as 0/1 for 5, 0 for every other type.
  std::int32_t ReadPackedInt(std::int64_t offset, std::uint8_t type);
  // True when every condition with a nonzero type holds, in order.
  bool MatchRecord(std::int64_t record, const PackedCondition (&conditions)[3]);
  // Appends (Name, ID) of every record of the table that meets the
  // conditions (an empty or absent column is no condition; a column of a
  // type other than the integer and Boolean ones holds only for 0). With a name
  // list each Name is added to it and its record inserted at the index the
  // name list answers.
  void ScanPacked(std::string_view table, std::string_view column1, std::int32_t value1,
                  std::string_view column2, std::int32_t value2, std::string_view column3,
                  std::int32_t value3, LxList& result, NameList* names);

  // Inspection (tools, fuzzing): the table names in table-list order; the
  // columns of the selected table (false, with the box, when it has no valid
  // header); selecting the record at a position in file order.
  std::vector<std::string> TableNames();
  bool DescribeSelectedTable(PackedTableInfo& info);
  bool SelectRecordAt(std::int32_t index);

  // Selection state: offsets of the selected table header and record, 0 when none.
  std::int64_t SelectedTable() const { return selected_table_; }
  std::int64_t SelectedRecord() const { return selected_record_; }

  // ---- What one open builds ----
  // From BeginBuildBound to its EndBuildBound (BuildBound holds one for a
  // scope, such as a project's open), the listings of the loaded file share
  // one budget in the bytes their records store (BuildBudget): what a sound
  // file lists fits in it whole; past it, as from a file that lists far
  // more records than it holds, a listing is cut. Objects are built from
  // listed rows, so that bounds what the open builds as well.
  void BeginBuildBound() { build_.Begin(file_.Size(), ListedRecordBytes()); }
  void EndBuildBound() { build_.End(); }
  bool BuildBoundOn() const { return build_.On(); }
  // What the tables of the loaded file list, in the bytes their records
  // are charged (BuildBudget::RecordBytes): the records of every table
  // whose header and records lie in the file, found without a word.
  std::int64_t ListedRecordBytes();

  // ---- Mode-neutral operations ----
  void ListAll(std::string_view table, LxList& result, NameList* names = nullptr);
  void ListWhere1(std::string_view table, std::string_view column, std::int32_t value,
                  LxList& result, NameList* names = nullptr);
  void ListWhere2(std::string_view table, std::string_view column1, std::int32_t value1,
                  std::string_view column2, std::int32_t value2, LxList& result,
                  NameList* names = nullptr);
  void ListWhere3(std::string_view table, std::string_view column1, std::int32_t value1,
                  std::string_view column2, std::int32_t value2, std::string_view column3,
                  std::int32_t value3, LxList& result, NameList* names = nullptr);
  // The ID of every record of the table, in table order (none for a
  // missing table, as the listings give).
  void ListIDs(std::string_view table, std::vector<std::int32_t>& ids);
  // Select table, select record: Null when not found, else the field read.
  Variant ReadField(std::string_view table, std::int32_t id, std::string_view column);
  // The ID of the first record that ListWhere2 lists, 0 when none.
  Variant FindIDWhere2(std::string_view table, std::string_view column1, std::int32_t value1,
                       std::string_view column2, std::int32_t value2);

  // ---- Table store side (table_store.cpp) ----
  // Errors of the tables (a missing table or column, an unreadable file, a
  // failed write) are error-list lines; the operation then gives its
  // neutral answer: no table, Null, 0, false or an empty listing. The
  // listings and reads (ListAll ... FindIDWhere2, ListNonEmpty) say nothing
  // for a missing table or column, like the packed side.

  // The project's folder (stored form); a trailing separator is optional.
  // False, with an error line, when the folder does not exist.
  bool OpenSession(const std::string& folder);
  void CloseSession();
  bool SessionOpen() const { return session_open_; }
  const std::string& SessionFolder() const { return folder_; }
  // The folder of the program that hosts the player (the player shell sets
  // it when it makes the store's run).
  void SetProgramFolder(std::string folder) { program_folder_ = std::move(folder); }
  const std::string& ProgramFolder() const { return program_folder_; }
  // The file of a tag in the folder; empty (with an error line) for a tag
  // that is not one file name of letters, digits and "_".
  std::string TablePath(std::string_view tag);
  // True when the tag's table file exists (a table left in its backup by an
  // interrupted rebuild is put back first).
  bool TableExists(std::string_view tag);
  // The table files of this session that could not be read whole, each
  // once, in the order they were found: a damaged file is said once with
  // an error line naming it ("Table file <file> cannot be read: <why>") and
  // then reads as no table until it changes.
  const std::vector<DamagedTable>& DamagedTables() const { return damaged_tables_; }
  // Something other than a regular file in a table file's place (a folder,
  // a pipe, a device) is a damaged table, never opened; a table file that
  // is missing reads as empty.
  // Checks the table's columns against its definitions, when its file is
  // there and readable, and again whenever the file is read anew in this
  // session (a file swapped for another while the project plays): a file
  // that holds a defined column with another type, or that lacks defined
  // columns while it holds columns none of them defines, holds another
  // table, and is noted as a damaged table (DamagedTables). A column beyond
  // the definitions alone (another version's, or one a user added) is kept
  // and never read; a defined column the file lacks alone reads as Null.
  // True when the file is the table's or is not there.
  bool CheckTableColumns(std::string_view tag, const LxFieldRecord& definitions);
  // The tags of the project's tables, for the check above: a file that
  // holds every defined column, but whose header names another of these
  // tables and which holds columns none defines, holds that table. The
  // tags checked in this session count as well; the session's end forgets
  // them.
  void NameProjectTables(const std::vector<std::string>& tags);
  // A file phase: from BeginFilePhase to its EndFilePhase (phases nest: the
  // outermost one counts) each table file is looked at once, and later
  // opens trust the table as read or as this store wrote it. For one
  // operation over many rows, such as a compile; a file that another
  // program changes during the phase is not seen until it ends.
  // TableFilePhase (table_store.h) holds one for a scope.
  void BeginFilePhase();
  void EndFilePhase();

  // Opening tables: all rows; the row of the ID; rows whose integer columns
  // equal the values (Null fields equal nothing). Null for a missing table
  // or a filter column the table lacks or that is not an integer column.
  std::unique_ptr<TxTable> OpenTable(std::string_view tag);
  std::unique_ptr<TxTable> OpenRecord(std::string_view tag, std::int32_t id);
  std::unique_ptr<TxTable> OpenFiltered1(std::string_view tag, std::string_view column,
                                         std::int32_t value);
  std::unique_ptr<TxTable> OpenFiltered2(std::string_view tag, std::string_view column1,
                                         std::int32_t value1, std::string_view column2,
                                         std::int32_t value2);
  std::unique_ptr<TxTable> OpenFiltered3(std::string_view tag, std::string_view column1,
                                         std::int32_t value1, std::string_view column2,
                                         std::int32_t value2, std::string_view column3,
                                         std::int32_t value3);
  // The row of the ID as OpenRecord opens it, with its cursor on the row,
  // for reading: one open that the store keeps and moves to each row asked
  // for, so that loads of many rows of one table open it once. Null when
  // there is no such row. Valid until the next call, and until the store
  // or the session changes.
  const TxTable* ReadRecord(std::string_view tag, std::int32_t id);
  // Closes and frees the table (a row in edit mode is dropped unposted).
  void CloseTable(std::unique_ptr<TxTable>& table) { table.reset(); }

  // The column of the table's current row (see TxTable::FieldByName).
  Variant GetField(const TxTable& table, std::string_view column);
  // From the current row to the end: {Name: the Name column as text, ID},
  // inserted at the index the name list answers, or appended without one.
  void CollectNameID(TxTable& table, LxList& result, NameList* names);
  // {Name: the column's text, ID} of every row whose column is neither Null
  // nor empty (table store only).
  void ListNonEmpty(std::string_view tag, LxList& result, std::string_view column);

  // Writing. AppendRecord posts a new row (Name "New item" where the table
  // has a Name column) and hands it back in edit mode; EditRecord hands the
  // row of the ID in edit mode (null when there is none). SetField sets a
  // column of the row in edit mode (a Null memo is stored as the one NUL
  // character); PostRecord writes the row, closes the table and answers
  // the row's ID (0 when the post failed).
  std::unique_ptr<TxTable> AppendRecord(std::string_view tag);
  std::unique_ptr<TxTable> EditRecord(std::string_view tag, std::int32_t id);
  void SetField(TxTable& table, std::string_view column, const Variant& value);
  std::int32_t PostRecord(std::unique_ptr<TxTable>& table);
  // Removes the row of the ID when it exists.
  void DeleteRecord(std::string_view tag, std::int32_t id);
  // Removes every row whose integer column equals the value (both columns
  // for SqlDelete2). Plain comparisons: no statement is built.
  void SqlDelete(std::string_view tag, std::string_view column, std::int32_t value);
  void SqlDelete2(std::string_view tag, std::string_view column1, std::int32_t value1,
                  std::string_view column2, std::int32_t value2);
  // Renames the table's files to those of the new name; false when the new
  // name's table exists or a rename fails.
  bool RenameTable(std::string_view old_tag, std::string_view new_name);

  // Creating and upgrading.
  std::unique_ptr<TxTableDef> NewTable(std::string_view tag);
  void AddFieldDef(TxTableDef& table, std::string_view name, std::uint8_t field_type,
                   std::int32_t size, bool required);
  // Creates the table's file (empty) and frees the definition; false when
  // the file exists, a definition is invalid or the write fails.
  bool CreateTable(std::unique_ptr<TxTableDef>& table);
  bool CreateTableFromList(std::string_view tag, const LxFieldRecord& definitions);
  // Sets the present flag of every definition the table has a column for
  // (any letter case) and rebuilds the table when one is missing, letting
  // the loop run (the pump of SetLoopPump) before and after the rebuild.
  void UpgradeTable(std::string_view tag, LxFieldRecord& definitions);
  // The program's loop for the store's long operations; the pump stays the
  // caller's and must outlive its use (null: none).
  void SetLoopPump(LoopPump* pump) { loop_pump_ = pump; }
  // Rebuilds the table to the definitions through "Temp", keeping its IDs
  // and the values of present columns (defaults elsewhere). No step can
  // lose the rows: the old table is kept as its backup until "Temp" has
  // taken its name. False, with an error line, when a step fails.
  bool RebuildTable(std::string_view tag, const LxFieldRecord& definitions);
  // Appends a row with that ID and hands it back in edit mode; null, with
  // an error line, when the table's counter has already passed the ID or
  // the ID is not above 0.
  std::unique_ptr<TxTable> AppendWithID(std::string_view tag, std::int32_t id);
  // Tests: a step for which the hook answers true fails as if the program
  // had stopped there (nothing after it runs).
  void SetRebuildFault(std::function<bool(RebuildStep)> fault) {
    rebuild_fault_ = std::move(fault);
  }

  // ---- Writer pieces (packed_writer.cpp) ----
  // What the format cannot hold (a small integer outside -32768 .. 32767, a
  // memo longer than 32767 characters, a record longer than 32767 bytes, a
  // declared size, name or count beyond the 16-bit header fields, a file
  // beyond 2 GiB) is refused: an error-list line, and the output is marked
  // failed so that TakeOutput gives nothing and SavePackedFile writes no
  // file. Texts longer than their string field are cut to it.
  static std::int32_t FieldWidth(std::uint8_t field_type, std::int32_t size) {
    switch (field_type & 0x7F) {  // the type without its flag bit
      case kFieldString:
        return size;
      case kFieldSmallInt:
        return 2;
      case kFieldInteger:
      case kFieldAutoInc:
      case kFieldMemo:
        return 4;
      case kFieldBoolean:
        return 1;
      default:
        return 0;
    }
  }
  // The sum of the widths of the definitions: the record size of a table.
  static std::int64_t RecordWidth(const LxFieldRecord& definitions);
  // Writes the row's values in definition order; a missing or Null value
  // takes the empty value of its type.
  void WriteRecord(std::span<const Variant> row, const LxFieldRecord& definitions);
  // Writes a row of the table store as the load of a row without a parent
  // gives it: each definition's field at columns[j] of row (-1 or none: no
  // such column) as stored, an empty one at the definition's default.
  // Without a row every column takes its default.
  void WriteStoredRecord(const TxTable::CurrentRow* row, std::span<const int> columns,
                         const LxFieldRecord& definitions);
  // Starts a table's records: the memo cursor goes past the bytes they
  // take. The table's tag names it in the line of a value refused in it.
  void ReserveRecords(std::int64_t bytes, std::string_view tag = {});
  std::int64_t StreamPosition() const { return output_.Position(); }
  // Writes the pending memo texts, the header and the field names; answers
  // the header offset.
  std::int32_t WriteTableHeader(std::int32_t records_offset, std::int32_t record_count,
                                const LxFieldRecord& definitions, std::int32_t field_count);

  // The file around the tables (our own pieces): BeginPackedFile starts a
  // new output with a header placeholder (and room for about the bytes
  // expected, so that the output grows without being moved); WriteTable writes one whole table
  // and appends {tag, header offset} to tables; FinishPackedFile writes the
  // table list and fills in the header; SavePackedFile writes the output to
  // disk unless a value was refused (then false and no file), beside the
  // path and renamed into place, so a failure leaves an older file whole.
  void BeginPackedFile(std::int64_t expected_bytes = 0);
  std::int32_t WriteTable(const std::string& tag, const LxFieldRecord& definitions,
                          const std::vector<std::vector<Variant>>& rows, LxList& tables);
  void FinishPackedFile(const LxList& tables, std::int32_t content_version);
  // Compiles one table of the table store as it is stored (a sub-table:
  // no inheritance, no defaults) into the output, rows in ascending ID,
  // with the progress lines "Compiling auxiliary data" and "Auxiliary data
  // compiled" and a row counter; appends {tag, header offset} to tables
  // and answers the offset. A missing table compiles as an empty one.
  std::int32_t CompileTable(CompileProgress& progress, const std::string& tag, LxList& tables,
                            const LxFieldRecord& definitions);
  bool OutputFailed() const { return output_failed_; }
  // What the first refusal of this output said (a refused value with its
  // table, record ID and column); empty while nothing was refused.
  const std::string& OutputProblem() const { return output_problem_; }
  const MemoryStream& Output() const { return output_; }
  // Hands the output over (empty when a value was refused).
  std::vector<std::uint8_t> TakeOutput();
  bool SavePackedFile(const std::string& path);

 private:
  // The signature and size checks on the first bytes of a file of
  // file_size bytes: the failure text, empty when they pass.
  static std::string CheckStart(MemoryStream& start, std::int64_t file_size,
                                const std::string& path);
  // Checks file_ and makes it the loaded file, else empties it; the
  // failure text.
  std::string AcceptFile(const std::string& path);

  struct TableHeader {
    std::int64_t at = 0;
    std::int64_t records = 0;
    std::int64_t count = 0;
    std::int64_t record_size = 0;
    std::int64_t field_count = 0;
  };
  enum class ListState { kUnchecked, kValid, kCorrupt };

  // Reads the selected table header and checks it against the file. A
  // header without "TH", or with its field entries, field names or records
  // past the end of the file (or a negative count or record size), fails:
  // the table is corrupt. What only contradicts the layout the writer
  // makes is read as it stands, every read inside the file; it goes into
  // notes. CheckHeader answers why a header fails; HeaderFits checks a
  // table once per file and says a failure or each note once in the error
  // list; ReadTableHeader also shows the corrupt-header box.
  bool HeaderFits(TableHeader& header);
  // Whether a column of a known type reaches past a record of record_size
  // bytes (or starts before it).
  static bool PastRecord(const PackedColumn& column, std::int64_t record_size);
  // What a read past the record gives: "", 0 or false by the type, Null
  // for a type this reader does not know.
  static Variant NeutralValue(std::uint8_t type);
  bool CheckHeader(TableHeader& header, std::string& why, std::vector<std::string>& notes);
  // The counts of the header at at, as stored (at lies inside the file).
  TableHeader HeaderAt(std::int64_t at);
  bool ReadTableHeader(TableHeader& header);
  // Checks the table list once per loaded file, saying once what runs
  // past the file; TableList also shows the box, at most once per file.
  bool CheckTableList();
  bool TableList(std::int64_t& at, std::int64_t& count);
  std::string_view FieldName(const TableHeader& header, std::int64_t index);
  PackedColumn FieldAt(const TableHeader& header, std::int64_t index);
  // The name of the selected table, for error lines.
  std::string SelectedTableName();
  void Refuse(const std::string& text);
  // Refuses a value of the record being written, naming where it is.
  void RefuseValue(const std::string& text);

  // Table store helpers (table_store.cpp).
  void ListTableStore(std::string_view tag, const std::string_view (&columns)[3],
                      const std::int32_t (&values)[3], LxList& result, NameList* names);
  void ListTableStoreIDs(std::string_view tag, std::vector<std::int32_t>& ids);
  Variant ReadTableField(std::string_view tag, std::int32_t id, std::string_view column);
  // The table as read, from the cache when its file is unchanged; null
  // (with an error line for a missing table when report is set, and once
  // for a damaged file, which DamagedTables then lists).
  const TableCache::Entry* LoadTable(std::string_view tag, bool report);
  void NoteDamagedTable(std::string_view tag, const std::string& path, const std::string& why);
  // Whether the table as read holds another table than the columns
  // CheckTableColumns was given for the tag say (none given: false); such
  // a file is then noted as a damaged table.
  bool HoldsAnotherTable(std::string_view tag, const TableCache::Entry& entry);
  bool IsProjectTable(std::string_view tag) const;
  // A table whose file is not there: a damaged table when something that
  // is not a regular file stands in its place, else a missing one.
  void NoteAbsentTable(std::string_view tag, const std::string& path);
  // Writes the table in place of its file and keeps it as the cached one.
  bool SaveTable(std::string_view tag, std::shared_ptr<db::Table> table);
  std::unique_ptr<TxTable> OpenFilter(std::string_view tag, const std::string_view (&columns)[3],
                                      const std::int32_t (&values)[3], bool strict, bool report);
  std::unique_ptr<TxTable> AppendAt(std::string_view tag, std::int32_t wanted_id);
  void DeleteWhere(std::string_view tag, const std::string_view (&columns)[3],
                   const std::int32_t (&values)[3]);
  bool FailsAt(RebuildStep step) const { return rebuild_fault_ && rebuild_fault_(step); }
  // A table left only in its backup by an interrupted rebuild takes its
  // name back; a backup beside its table (stale) goes.
  void RecoverTable(std::string_view tag);

  // Writer state.
  std::int32_t memo_cursor_ = 0;
  LxList pending_memos_;
  MemoryStream output_;
  bool output_failed_ = false;
  std::string output_problem_;
  std::vector<std::uint8_t> record_;  // a record put together before it is written
  // Where the writer stands, for the line of a refused value: the table
  // (ReserveRecords), the record's ID (its ID column, once put) and the
  // column being put (none between records).
  std::string writing_table_;
  std::int32_t writing_id_ = 0;
  const RxFieldRecord* writing_column_ = nullptr;
  // Puts the bytes of one value of a field of the type and declared size
  // at out and answers how many (FieldWidth's); a value the format cannot
  // hold is refused. out has ValueRoom(size) bytes of room: a number
  // takes at most kMaxNumberBytes, a string its size.
  std::int32_t PutValue(const Variant& value, std::uint8_t field_type, std::int32_t size,
                        std::uint8_t* out);
  // PutValue of a small integer, and of a field as stored (an empty one at
  // the definition's default).
  std::int32_t PutSmallInt(std::int32_t value, std::uint8_t* out);
  std::int32_t PutStoredValue(const db::FieldView& field, const RxFieldRecord& definition,
                              std::uint8_t* out);
  // Puts each definition's value with put(j, definition, out), which
  // answers the bytes put, into one record and writes it.
  template <class PutColumn>
  void PutRecord(const LxFieldRecord& definitions, PutColumn put);
  static constexpr std::int32_t kMaxNumberBytes = 4;
  static std::size_t ValueRoom(std::int32_t size) {
    return static_cast<std::size_t>(size > kMaxNumberBytes ? size : kMaxNumberBytes);
  }

  // Reader state.
  MemoryStream file_;
  bool loaded_ = false;
  std::int64_t selected_table_ = 0;
  std::int64_t selected_entry_ = 0;  // its index in the table list
  std::int64_t selected_record_ = 0;
  bool record_selected_ = false;
  ListState list_state_ = ListState::kUnchecked;
  bool list_box_shown_ = false;
  bool list_whole_ = false;  // every entry the count names is there and named
  // The loaded file never changes, so a table header is checked once per
  // file (at most one entry per table-list entry).
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct FoundColumn {
    bool found = false;
    bool reported = false;  // an unknown type has been said
    PackedColumn column;
  };
  struct CheckedHeader {
    bool fits = false;
    bool cut_said = false;  // a listing was cut (said once)
    TableHeader header;
    // Column look-ups already answered for this table: loaders read every
    // column of a row by name, so each name is searched once per file.
    std::unordered_map<std::string, FoundColumn, NameHash, std::equal_to<>> columns;
  };
  std::unordered_map<std::int64_t, CheckedHeader> checked_headers_;
  CheckedHeader* last_checked_ = nullptr;  // element of checked_headers_ (stable)
  std::int64_t list_at_ = 0;
  std::int64_t list_count_ = 0;
  std::vector<bool> bad_entries_;  // table-list entries whose name lies outside the file
  BuildBudget build_;
  std::uint64_t file_serial_ = 0;  // this load of a file, unique in the process
  bool packed_ = true;
  TxDb* previous_ = nullptr;

  // Table store state.
  bool session_open_ = false;
  std::string folder_;  // with a trailing "\"
  std::string program_folder_;
  std::function<bool(RebuildStep)> rebuild_fault_;
  LoopPump* loop_pump_ = nullptr;  // not owned
  TableCache table_cache_;
  std::unique_ptr<TxTable> read_record_;  // ReadRecord's open
  std::vector<DamagedTable> damaged_tables_;
  std::uint64_t damage_notes_ = 0;  // how many times NoteDamagedTable was called
  // The columns each table was checked against (CheckTableColumns), by tag.
  std::unordered_map<std::string, std::vector<DefinedColumn>> defined_columns_;
  std::unordered_set<std::string> project_tables_;  // NameProjectTables, in lower case
  std::uint64_t phase_ = 0;                         // the file phase going on, 0 for none
  std::uint64_t last_phase_ = 0;
  int phase_depth_ = 0;
};

// A build bound of the packed file loaded in db for the scope (none for a
// store that holds no loaded packed file).
class BuildBound {
 public:
  explicit BuildBound(TxDb* db);
  ~BuildBound();
  BuildBound(const BuildBound&) = delete;
  BuildBound& operator=(const BuildBound&) = delete;

 private:
  TxDb* db_;
};

// The current table store object, or null when none exists.
inline TxDb* Db() { return TxDb::Current(); }

}  // namespace kv
