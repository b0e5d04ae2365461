// The table store side of TxDb (see table_store.h and packed_file.h): the
// tables of an unpacked project, read and written through platform/db.
#include "store/table_store.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "store/packed_file.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// The name of the table a rebuild fills before it takes the real table's name; AnotherTable also
// ignores a header that names it.
constexpr const char* kTempTag = "Temp";
constexpr const char* kBackupSuffix = "_backup";
constexpr const char* kNewItem = "New item";
// ValidTag's limit on a table name's length.
constexpr std::size_t kMaxTagLength = 64;

// How many rows ahead of the one it reads a scan asks for the fields it
// will read (a table's rows lie far apart in its file).
constexpr std::size_t kScanAhead = 16;

bool IsIntegerColumn(db::ColumnType type) {
  // Booleans count here so that OpenFilter accepts a Boolean column as a condition; SameColumnType
  // excludes them again for numbers.
  return type == db::ColumnType::kSmallInt || type == db::ColumnType::kInteger ||
         type == db::ColumnType::kAutoInc || type == db::ColumnType::kBoolean;
}

// A Variant as the value of a column; false, with a reason, when it does
// not fit (a small integer out of range).
bool ToField(const db::Column& column, const Variant& value, db::Value& field, std::string& error) {
  // A column of a stored type the store does not read is never written, whatever the value.
  if (column.type == db::ColumnType::kUnread) {
    error = "the column " + column.name + " is of type " + db::StoredTypeName(column.stored_type) +
            ", which this store does not write";
    return false;
  }
  if (value.IsNull()) {
    // A Null memo is kept as the one NUL character.
    field = column.type == db::ColumnType::kMemo ? db::Value(std::string(1, '\0')) : db::Value();
    return true;
  }
  switch (column.type) {
    case db::ColumnType::kString:
    case db::ColumnType::kMemo:
      field = value.AsString();
      return true;
    case db::ColumnType::kBoolean:
      field = value.AsBool();
      return true;
    // Only the 16-bit range fits: 40000 is refused with a reason, while -32768 and 32767 pass.
    case db::ColumnType::kSmallInt: {
      const std::int32_t v = value.AsInt();
      if (v < std::numeric_limits<std::int16_t>::min() ||
          v > std::numeric_limits<std::int16_t>::max()) {
        error =
            "value " + std::to_string(v) + " does not fit the small integer column " + column.name;
        return false;
      }
      field = v;
      return true;
    }
    case db::ColumnType::kInteger:
    case db::ColumnType::kAutoInc:
      field = value.AsInt();
      return true;
    case db::ColumnType::kUnread:
      break;
  }
  return true;
}

// The first auto-increment column, or -1; callers take -1 as "no ID column".
int AutoIncColumn(const db::Table& table) {
  const auto& columns = table.columns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].type == db::ColumnType::kAutoInc) return static_cast<int>(i);
  return -1;
}

std::int32_t IdOf(const db::Row& row, int id_column) {
  // A missing column, a short row or a value that is not a 32-bit integer all give ID 0.
  if (id_column < 0 || static_cast<std::size_t>(id_column) >= row.size()) return 0;
  const auto* id = std::get_if<std::int32_t>(&row[static_cast<std::size_t>(id_column)]);
  return id == nullptr ? 0 : *id;
}

// The ID of a row of the table, 0 when it has none.
std::int32_t IdAt(const db::Table& table, std::size_t row, int id_column) {
  std::int32_t id = 0;
  // A row whose ID cell cannot be read as a number gives 0.
  if (id_column < 0 || !table.numberAt(row, static_cast<std::size_t>(id_column), id)) return 0;
  return id;
}

// The last ID the table's counter gave: its stored counter or the highest
// ID in it, whichever is greater.
std::int32_t CounterOf(const db::Table& table, int id_column) {
  // A negative stored counter counts as 0. With a stored counter of 5 and a highest ID of 9, the
  // result is 9, so an ID copied in above the counter is never handed out twice.
  std::int32_t counter = std::max<std::int32_t>(table.autoIncrement(), 0);
  for (std::size_t r = 0; r < table.rowCount(); ++r)
    counter = std::max(counter, IdAt(table, r, id_column));
  return counter;
}

// The ID the next appended row gets: the counter's next value, or the
// wanted ID when the counter can reach it (an ID the counter has passed
// cannot be given again).
bool NextId(const db::Table& table, int id_column, std::int32_t wanted, std::int32_t& id,
            std::string& error) {
  // With the counter at 9: wanted 0 gives 10, wanted 12 gives 12, and wanted 7 or 9 fails.
  const std::int32_t counter = CounterOf(table, id_column);
  if (wanted == 0) {
    // At the int32 maximum there is no next ID, and adding 1 would overflow.
    if (counter == std::numeric_limits<std::int32_t>::max()) {
      error = "the ID counter is at its end";
      return false;
    }
    id = counter + 1;
    return true;
  }
  if (wanted < 0 || wanted <= counter) {
    error = "ID " + std::to_string(wanted) + " cannot be given again: the counter is at " +
            std::to_string(counter);
    return false;
  }
  id = wanted;
  return true;
}

// Whether a stored column holds what a definition's field type holds: a
// text (string or memo), a number (of any width, the ID counter too) or a
// Boolean.
bool SameColumnType(db::ColumnType type, std::uint8_t field_type) {
  // Field types outside the known ones are accepted against any stored column.
  switch (field_type) {
    case kFieldString:
    case kFieldMemo:
      return type == db::ColumnType::kString || type == db::ColumnType::kMemo;
    case kFieldBoolean:
      return type == db::ColumnType::kBoolean;
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldAutoInc:
      return IsIntegerColumn(type) && type != db::ColumnType::kBoolean;
    default:
      return true;
  }
}

// The table tag a file's header names: the header's file name without its
// folder and its ".db".
std::string HeaderTag(std::string_view name) {
  // A header name such as C:\data\Pages.DB gives Pages; the ".db" check ignores case.
  const std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.size() >= 3 && EqualsNoCase(name.substr(name.size() - 3), ".db")) name.remove_suffix(3);
  return std::string(name);
}

// Why a table file holds another table than the defined columns, empty
// when it holds this one: a defined column it holds with another type or
// with a type the store does not read, a defined column it lacks while it
// holds a column that none defines, or a header that names another table
// of the project (other_tags says which names are) while it holds such a
// column. A table of an older form lacks columns, and one of a newer form
// or with a column a user added holds more; only another table's file
// does both, or holds its own columns under another table's name. (A
// header names the table the file was written as: "Temp" for one this
// store rebuilt, nothing at all for some.)
std::string AnotherTable(std::string_view tag, const db::Table& table, const ColumnIndex& index,
                         const std::vector<DefinedColumn>& defined,
                         const std::function<bool(std::string_view)>& other_tags) {
  // Only the first defined column the file lacks is kept, for the message.
  const DefinedColumn* lacked = nullptr;
  for (const DefinedColumn& d : defined) {
    const int at = index.Find(d.name);
    if (at < 0) {
      if (lacked == nullptr) lacked = &d;
      continue;
    }
    const db::Column& column = table.columns()[static_cast<std::size_t>(at)];
    // A defined column of a type the store cannot read makes the file unusable on its own.
    if (column.type == db::ColumnType::kUnread)
      return "table column \"" + column.name + "\" of type " +
             db::StoredTypeName(column.stored_type) + ", a type this store does not read";
    if (!SameColumnType(column.type, d.field_type))
      return "its column \"" + column.name + "\" is not of the type table " + std::string(tag) +
             " gives it: it is another table";
  }
  // The first stored column that no definition names, compared without case.
  const auto own_column = [&]() -> const db::Column* {
    for (const db::Column& column : table.columns())
      if (std::none_of(defined.begin(), defined.end(),
                       [&](const DefinedColumn& d) { return EqualsNoCase(d.name, column.name); }))
        return &column;
    return nullptr;
  };
  // A lacked column alone means an older form of the table, so the file is another table only when
  // it also holds a column none defines.
  if (lacked != nullptr) {
    if (const db::Column* column = own_column())
      return "it has no column \"" + lacked->name + "\" and holds a column \"" + column->name +
             "\" that table " + std::string(tag) + " does not have: it is another table";
    return {};
  }
  // A file that holds every defined column is another table when its header
  // names another table of the project and it holds columns none defines.
  const std::string named = HeaderTag(table.headerName());
  // A header with no name, this table's own name, the rebuild's Temp name, or a name outside the
  // project says nothing about the file.
  if (named.empty() || EqualsNoCase(named, tag) || EqualsNoCase(named, kTempTag) ||
      !other_tags(named))
    return {};
  if (const db::Column* column = own_column())
    return "its header names table " + named + " and it holds a column \"" + column->name +
           "\" that table " + std::string(tag) + " does not have: it is another table";
  return {};
}

bool ValidTag(std::string_view tag) {
  // Letters, digits and underscores only, 1 to 64 of them, so a tag can never reach outside the
  // store's folder through TablePath.
  if (tag.empty() || tag.size() > kMaxTagLength) return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string BackupTag(std::string_view tag) { return std::string(tag) + kBackupSuffix; }

// The looks of this process at table files and their places.
std::atomic<std::uint64_t> g_looks{0};

// Relaxed ordering is enough, as the count orders nothing and is only read as a total.
void CountLook() { g_looks.fetch_add(1, std::memory_order_relaxed); }

bool LookForFile(const std::string& path) {
  CountLook();
  return os::FileExists(path);
}

}  // namespace

// ---- TableCache ----

std::uint64_t TableCache::Looks() { return g_looks.load(std::memory_order_relaxed); }

std::optional<TableCache::Stamp> TableCache::StampOf(const std::string& path) {
  // Two looks are counted: one at the table file and one at its memo file.
  CountLook();
  const std::optional<os::FileStamp> table = os::StampOfFile(path);
  if (!table) return std::nullopt;
  CountLook();
  // A missing memo file gives a default stamp, so a memo file appearing or vanishing still changes
  // the stamp.
  return Stamp{*table, os::StampOfFile(db::MemoPathOf(path)).value_or(os::FileStamp())};
}

const TableCache::Entry* TableCache::Find(const std::string& path, std::uint64_t phase) {
  const auto it = entries_.find(path);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  // Within the same nonzero phase an entry is trusted without a look at the file. Otherwise its
  // stamp must match, and a match adopts the phase so later finds in it skip the look.
  if (phase != 0 && e.phase == phase) return &e;
  if (StampOf(path) != e.stamp) return nullptr;
  e.phase = phase;
  return &e;
}

const TableCache::Entry& TableCache::Put(const std::string& path,
                                         std::shared_ptr<const db::Table> table,
                                         std::uint64_t phase) {
  // The recent slots point at entries, and this entry's content is replaced, so they are dropped
  // first.
  ForgetRecent();
  Entry e;
  // A file that cannot be stamped gets a default Stamp, which the next Find will not match.
  e.stamp = StampOf(path).value_or(Stamp());
  e.id_column = AutoIncColumn(*table);
  e.columns = std::make_shared<const ColumnIndex>(*table);
  e.named_id = e.columns->Find("ID");
  e.table = std::move(table);
  e.phase = phase;
  return entries_[path] = std::move(e);
}

void TableCache::Entry::ReadIds() const {
  // The IDs are read once; after NoteIds they count as known, and a second call returns at once.
  if (!IdsUnknown()) return;
  const db::NumberColumn column = table->numbers(static_cast<std::size_t>(id_column));
  std::vector<std::int32_t> ids(table->rowCount(), 0);  // a row without an ID counts as 0
  for (std::size_t r = 0; r < ids.size(); ++r) {
    // Asks for the cell kScanAhead rows ahead while reading this one.
    column.prefetch(r + kScanAhead);
    column.at(r, ids[r]);
  }
  NoteIds(std::move(ids));
}

void TableCache::Entry::NoteIds(std::vector<std::int32_t> ids) const {
  if (!IdsUnknown()) return;
  ids_known_ = true;
  // adjacent_find with greater_equal finds the first pair that is not strictly rising. IDs 1, 2, 5
  // are kept as they are for binary search, while 1, 3, 3 or 2, 1 go to by_id_.
  if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end()) {
    ids_ = std::move(ids);
    return;
  }
  // Out of order: rows without an ID are found by none.
  std::int32_t probe = 0;
  const db::NumberColumn column = table->numbers(static_cast<std::size_t>(id_column));
  for (std::size_t r = 0; r < ids.size(); ++r)
    if (column.at(r, probe)) by_id_.emplace_back(ids[r], r);
  // Sorted by ID and then by row, so rows sharing an ID come out in row order.
  std::sort(by_id_.begin(), by_id_.end());
}

void TableCache::Entry::RowsWithId(std::int32_t id, std::vector<std::size_t>& rows) const {
  // Rows are appended to what the caller has, never cleared; a table without an ID column adds
  // none.
  if (id_column < 0) return;
  ReadIds();
  if (by_id_.empty()) {
    // Rows are mostly read in ID order (a compile reads every row of a
    // table): the row after the one found last is looked at first.
    if (next_row_ < ids_.size() && ids_[next_row_] == id) {
      rows.push_back(next_row_++);
      return;
    }
    // lower_bound is valid because ids_ rises strictly. A miss appends nothing and leaves
    // next_row_ where it was.
    const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (at != ids_.end() && *at == id) {
      const auto row = static_cast<std::size_t>(at - ids_.begin());
      rows.push_back(row);
      next_row_ = row + 1;
    }
    return;
  }
  // Only the IDs are compared, so every row with a duplicate ID is found.
  const auto [from, to] =
      std::equal_range(by_id_.begin(), by_id_.end(), std::pair{id, std::size_t{0}},
                       [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto it = from; it != to; ++it) rows.push_back(it->second);
}

bool TableCache::CheckedIn(const std::string& path, std::uint64_t phase) const {
  // Phase 0 means no phase is open, and nothing is taken on trust outside one.
  if (phase == 0) return false;
  const auto it = entries_.find(path);
  return it != entries_.end() && it->second.phase == phase;
}

void TableCache::NoteMissing(const std::string& path, std::uint64_t phase) {
  if (phase == 0) return;
  // The missing notes belong to one phase; a new phase starts the set again. The flag records
  // whether what stands in the path's place was looked at.
  if (missing_phase_ != phase) missing_.clear();
  missing_phase_ = phase;
  missing_.emplace(path, false);
}

bool TableCache::FirstLookAtAbsent(const std::string& path, std::uint64_t phase) {
  // Outside a phase, or for a path not noted, every call is a first look. Otherwise the flag is
  // set and only the first call answers true.
  if (phase == 0 || missing_phase_ != phase) return true;
  const auto it = missing_.find(path);
  if (it == missing_.end()) return true;
  return !std::exchange(it->second, true);
}

bool TableCache::FirstLookForBackup(const std::string& path) {
  // True once per path until Forget, Written or Clear empties the set.
  return backups_looked_for_.insert(path).second;
}

bool TableCache::KnownMissing(const std::string& path, std::uint64_t phase) const {
  return phase != 0 && missing_phase_ == phase && missing_.count(path) != 0;
}

void TableCache::NoteDamaged(const std::string& path) {
  // A table read whole whose file holds another table reads as none too.
  ForgetRecent();
  entries_.erase(path);
  // The stamp is kept so that KnownDamaged holds only while the file is unchanged. A file that
  // vanished is not noted as damaged at all.
  if (const std::optional<Stamp> stamp = StampOf(path)) damaged_[path] = *stamp;
}

bool TableCache::KnownDamaged(const std::string& path) const {
  const auto it = damaged_.find(path);
  // A damaged file counts as damaged only while its stamp still matches, so rewriting it lets the
  // next load try again.
  return it != damaged_.end() && StampOf(path) == it->second;
}

void TableCache::Forget(const std::string& path) {
  ForgetRecent();
  entries_.erase(path);
  damaged_.erase(path);
  // The missing and backup notes of every path go, not only this path's.
  missing_.clear();
  backups_looked_for_.clear();
}

void TableCache::Written(const std::string& path, std::shared_ptr<const db::Table> table,
                         std::uint64_t phase) {
  // A table written by this store may be one that was missing or damaged.
  missing_.clear();
  backups_looked_for_.clear();
  damaged_.erase(path);
  Put(path, std::move(table), phase);
}

void TableCache::Clear() {
  ForgetRecent();
  entries_.clear();
  damaged_.clear();
  missing_.clear();
  backups_looked_for_.clear();
}

const TableCache::RecentEntry* TableCache::RecentSlot(std::string_view tag,
                                                      std::uint64_t phase) const {
  // A slot counts only in the phase it was noted in, and only while it holds an entry or a missing
  // mark.
  if (phase == 0 || recent_phase_ != phase) return nullptr;
  for (const RecentEntry& r : recent_)
    if ((r.entry != nullptr || r.missing) && r.tag == tag) return &r;
  return nullptr;
}

const TableCache::Entry* TableCache::Recent(std::string_view tag, std::uint64_t phase) const {
  const RecentEntry* slot = RecentSlot(tag, phase);
  return slot != nullptr ? slot->entry : nullptr;
}

bool TableCache::RecentlyMissing(std::string_view tag, std::uint64_t phase) const {
  const RecentEntry* slot = RecentSlot(tag, phase);
  return slot != nullptr && slot->missing;
}

void TableCache::NoteRecent(std::string_view tag, const Entry* entry, std::uint64_t phase) {
  // A new phase, or no phase, forgets every slot; with phase 0 nothing is noted.
  if (phase == 0 || recent_phase_ != phase) ForgetRecent();
  recent_phase_ = phase;
  if (phase == 0) return;
  RecentEntry* slot = nullptr;
  for (RecentEntry& r : recent_)
    if ((r.entry != nullptr || r.missing) && r.tag == tag) slot = &r;
  // A tag not yet held takes the next slot round the ring, overwriting the oldest once all
  // kRecentTags slots are used.
  if (slot == nullptr) {
    slot = &recent_[next_recent_];
    next_recent_ = (next_recent_ + 1) % kRecentTags;
    slot->tag.assign(tag);
  }
  slot->entry = entry;
  // A null entry marks the tag as missing for this phase.
  slot->missing = entry == nullptr;
}

void TableCache::ForgetRecent() {
  for (RecentEntry& r : recent_) {
    r.entry = nullptr;
    r.missing = false;
  }
}

TableFilePhase::TableFilePhase(TxDb* db) : db_(db) {
  // Begins a phase for the object's lifetime; nested objects share the outer phase through the
  // depth count in TxDb.
  if (db_ != nullptr) db_->BeginFilePhase();
}

TableFilePhase::~TableFilePhase() {
  if (db_ != nullptr) db_->EndFilePhase();
}

std::vector<std::string> TxTable::FieldNames() const {
  std::vector<std::string> names;
  for (const db::Column& c : table_->columns()) names.push_back(c.name);
  return names;
}

// ---- ColumnIndex ----

ColumnIndex::ColumnIndex(const db::Table& table) {
  const auto& columns = table.columns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    by_name_.emplace(columns[i].name, static_cast<int>(i));
}

int ColumnIndex::Find(std::string_view name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? -1 : it->second;
}

std::size_t ColumnIndex::NoCaseHash::operator()(std::string_view s) const { return HashNoCase(s); }

bool ColumnIndex::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsNoCase(a, b);
}

// ---- TxTable ----

int TxTable::ColumnOf(std::string_view column) const { return columns_->Find(column); }

Variant TxTable::FieldByName(std::string_view column) const { return FieldAt(ColumnOf(column)); }

void TxTable::MapColumns(const LxFieldRecord& fields, StoredColumnMap& map) const {
  // The map is reused when it was built for the same column index and the same field count;
  // otherwise it is rebuilt, with -1 for a field the table lacks.
  if (map.columns == columns_ && map.at.size() == static_cast<std::size_t>(fields.Count())) return;
  map.columns = columns_;
  map.at.clear();
  for (const std::unique_ptr<RxFieldRecord>& f : fields) map.at.push_back(ColumnOf(f->Name));
}

// ---- Session and files ----

bool TxDb::OpenSession(const std::string& folder) {
  // Any open session is closed first, so its caches never serve a new folder.
  CloseSession();
  if (!os::FolderExists(folder)) {
    LogError("Table store folder not found: " + folder);
    return false;
  }
  folder_ = folder;
  // The folder is given a trailing separator so that TablePath can append the tag directly.
  if (folder_.empty() || (folder_.back() != '\\' && folder_.back() != '/')) folder_ += '\\';
  session_open_ = true;
  damaged_tables_.clear();
  return true;
}

void TxDb::CloseSession() {
  read_record_.reset();
  session_open_ = false;
  folder_.clear();
  // Cached tables, definitions and project names all belong to the folder and go with it.
  table_cache_.Clear();
  defined_columns_.clear();
  project_tables_.clear();
}

std::string TxDb::TablePath(std::string_view tag) {
  // An empty path is the failure answer, and every caller checks for it.
  if (!ValidTag(tag)) {
    LogError("Not a table name: " + std::string(tag));
    return {};
  }
  return folder_ + std::string(tag) + ".db";
}

void TxDb::RecoverTable(std::string_view tag) {
  const std::string path = TablePath(tag);
  // Each path's backup is looked for once until the backup notes are cleared.
  if (path.empty() || !table_cache_.FirstLookForBackup(path)) return;
  const std::string backup = folder_ + BackupTag(tag) + ".db";
  if (!LookForFile(backup)) return;
  // Beside a table the backup is stale: a table takes its name only once it
  // holds every row.
  if (LookForFile(path)) {
    db::DeleteTableFiles(backup);
    return;
  }
  std::string error;
  // The cache forgets the path first, so the restored file is read anew.
  table_cache_.Forget(path);
  if (db::RenameTableFiles(backup, path, error))
    LogError("Table " + std::string(tag) + " taken back from its backup");
  else
    LogError("Table " + std::string(tag) + " cannot be taken back from its backup: " + error);
}

bool TxDb::TableExists(std::string_view tag) {
  if (!session_open_) return false;
  // Within a file phase a table file is looked for once.
  const std::string path = ValidTag(tag) ? folder_ + std::string(tag) + ".db" : std::string();
  // A path checked in during this phase exists, and one noted missing does not, without a look at
  // the disk.
  if (!path.empty() && table_cache_.CheckedIn(path, phase_)) return true;
  if (!path.empty() && table_cache_.KnownMissing(path, phase_)) return false;
  RecoverTable(tag);
  if (path.empty()) {
    // Called only for its logged error on an invalid tag.
    TablePath(tag);  // says that it is not a table name
    return false;
  }
  if (LookForFile(path)) return true;
  table_cache_.NoteMissing(path, phase_);
  return false;
}

void TxDb::BeginFilePhase() {
  // Only the outermost begin takes a new phase number: begins at depths 0 and 1 share, say, phase
  // 7, and the outermost end resets it to 0.
  if (phase_depth_++ == 0) phase_ = ++last_phase_;
}

void TxDb::EndFilePhase() {
  if (phase_depth_ > 0 && --phase_depth_ == 0) phase_ = 0;
}

const TableCache::Entry* TxDb::LoadTable(std::string_view tag, bool report) {
  if (!session_open_) {
    if (report) LogError("No table store is open for table " + std::string(tag));
    return nullptr;
  }
  // Within a phase, a tag loaded or found missing before is answered from the recent slots.
  if (const TableCache::Entry* e = table_cache_.Recent(tag, phase_)) return e;
  const bool missing = table_cache_.RecentlyMissing(tag, phase_);
  if (missing || !TableExists(tag)) {
    // Within a file phase what stands in a missing table's place is looked at once.
    const std::string looked =
        !missing && ValidTag(tag) ? folder_ + std::string(tag) + ".db" : std::string();
    if (!looked.empty()) {
      // A path that is not a regular file is reported once per phase.
      if (table_cache_.FirstLookAtAbsent(looked, phase_)) NoteAbsentTable(tag, looked);
      // Only a path noted missing is remembered in the recent slots, so the next load skips
      // TableExists.
      if (table_cache_.KnownMissing(looked, phase_)) table_cache_.NoteRecent(tag, nullptr, phase_);
    }
    if (report) LogError("Table not found: " + std::string(tag));
    return nullptr;
  }
  const std::string path = TablePath(tag);
  if (const TableCache::Entry* e = table_cache_.Find(path, phase_)) {
    table_cache_.NoteRecent(tag, e, phase_);
    return e;
  }
  // A damaged file was said when it was found; it stays no table until it changes.
  if (table_cache_.KnownDamaged(path)) return nullptr;
  auto table = std::make_shared<db::Table>();
  std::string error;
  CountLook();
  if (!table->load(path, error)) {
    // The path is forgotten before damage is noted, so no stale entry stays behind.
    table_cache_.Forget(path);
    NoteDamagedTable(tag, path, error);
    return nullptr;
  }
  const TableCache::Entry* put = &table_cache_.Put(path, std::move(table), phase_);
  // A file read anew may be another table's put in its place (while the
  // project plays): it is checked as at the open.
  if (HoldsAnotherTable(tag, *put)) return nullptr;
  table_cache_.NoteRecent(tag, put, phase_);
  return put;
}

void TxDb::NoteDamagedTable(std::string_view tag, const std::string& path, const std::string& why) {
  // The count lets CheckTableColumns see whether its load noted damage.
  ++damage_notes_;
  table_cache_.NoteDamaged(path);
  const std::string file = os::NativePath(path);
  LogError("Table file " + file + " cannot be read: " + why);
  // Each file is listed once, by its native path; a later failure updates the reason.
  const auto known = std::find_if(damaged_tables_.begin(), damaged_tables_.end(),
                                  [&](const DamagedTable& d) { return d.file == file; });
  if (known != damaged_tables_.end())
    known->reason = why;
  else
    damaged_tables_.push_back(DamagedTable{std::string(tag), file, why});
}

void TxDb::NoteAbsentTable(std::string_view tag, const std::string& path) {
  CountLook();
  const std::string other = os::NotARegularFile(path);
  // A path where nothing stands is a missing table, not a damaged one.
  if (other.empty()) return;  // missing: it reads as empty
  const std::string file = os::NativePath(path);
  const bool said = std::any_of(damaged_tables_.begin(), damaged_tables_.end(),
                                [&](const DamagedTable& d) { return d.file == file; });
  // A file already listed as damaged is not reported again.
  if (!said) NoteDamagedTable(tag, path, "it is " + other);
}

bool TxDb::CheckTableColumns(std::string_view tag, const LxFieldRecord& definitions) {
  if (!session_open_) return true;
  std::vector<DefinedColumn>& defined = defined_columns_[std::string(tag)];
  // The definitions are recorded even for a missing table, so a file that appears later is checked
  // on its first load.
  defined.clear();
  for (const auto& d : definitions) defined.push_back(DefinedColumn{d->Name, d->FieldType});
  if (!TableExists(tag)) return true;
  const std::uint64_t notes = damage_notes_;
  const TableCache::Entry* entry = LoadTable(tag, false);  // a file read anew is checked there
  // Damage noted during this load, from reading or from HoldsAnotherTable inside LoadTable, fails
  // the check.
  if (damage_notes_ != notes) return false;
  // A null entry with no new note, such as a file already known as damaged, passes here.
  return entry == nullptr || !HoldsAnotherTable(tag, *entry);
}

void TxDb::NameProjectTables(const std::vector<std::string>& tags) {
  project_tables_.clear();
  // Names are stored lower-cased, so IsProjectTable matches without case.
  for (const std::string& tag : tags) project_tables_.insert(ToLower(tag));
}

bool TxDb::IsProjectTable(std::string_view tag) const {
  // Tags with recorded definitions count as project tables too.
  if (project_tables_.count(ToLower(tag)) != 0) return true;
  return std::any_of(defined_columns_.begin(), defined_columns_.end(),
                     [&](const auto& defined) { return EqualsNoCase(defined.first, tag); });
}

bool TxDb::HoldsAnotherTable(std::string_view tag, const TableCache::Entry& entry) {
  const auto defined = defined_columns_.find(std::string(tag));
  if (defined == defined_columns_.end()) return false;
  const std::string why =
      AnotherTable(tag, *entry.table, *entry.columns, defined->second,
                   [this](std::string_view named) { return IsProjectTable(named); });
  if (why.empty()) return false;
  // NoteDamagedTable erases the cache entry, so the caller's entry reference must not be used
  // after true.
  NoteDamagedTable(tag, TablePath(tag), why);  // the entry goes
  return true;
}

bool TxDb::SaveTable(std::string_view tag, std::shared_ptr<db::Table> table) {
  const std::string path = TablePath(tag);
  if (path.empty()) return false;
  std::string error;
  // Every table is keyed on its ID, the auto-increment column that comes
  // first; rows that cannot be keyed are still written, without the key.
  const auto& columns = table->columns();
  // The key is used only when the first column is an auto-increment column named ID.
  const bool has_key = !columns.empty() && columns[0].type == db::ColumnType::kAutoInc &&
                       EqualsNoCase(columns[0].name, "ID");
  std::string why;
  // keyHolds fills why when the rows cannot be keyed; the table is then written unkeyed and the
  // reason logged.
  table->setKeyed(has_key && table->keyHolds(why));
  if (has_key && !table->keyed())
    LogError("Table " + std::string(tag) + " is written without its key: " + why);
  if (!table->save(path, error)) {
    // The cache forgets the path so the next load reads the file as it now is.
    table_cache_.Forget(path);
    LogError("Table " + std::string(tag) + " cannot be written: " + error);
    return false;
  }
  // The saved table becomes the cached entry without a read from disk.
  table_cache_.Written(path, std::move(table), phase_);
  return true;
}

// ---- Opening ----

std::unique_ptr<TxTable> TxDb::OpenFilter(std::string_view tag,
                                          const std::string_view (&columns)[3],
                                          const std::int32_t (&values)[3], bool strict,
                                          bool report) {
  // A table that cannot be loaded gives no open at all, unlike a table with no matching rows.
  const TableCache::Entry* entry = LoadTable(tag, report);
  if (entry == nullptr) return nullptr;
  const db::Table& table = *entry->table;
  // The conditions that apply: in a strict open a column the table lacks,
  // or one that is not an integer column, is an error; in a listing it is
  // no condition (absent) or holds only for 0 (a text), as in the packed file.
  struct Condition {
    int column = 0;
    std::int32_t value = 0;
    db::NumberColumn numbers;
  };
  Condition kept[3];
  std::size_t kept_count = 0;
  bool never = false;
  for (int i = 0; i < 3; ++i) {
    if (columns[i].empty()) continue;
    // "ID" resolves to the column named ID, which need not be the auto-increment column.
    const int c =
        EqualsNoCase(columns[i], "ID") ? entry->named_id : entry->columns->Find(columns[i]);
    const bool integer =
        c >= 0 && IsIntegerColumn(table.columns()[static_cast<std::size_t>(c)].type);
    // In a strict open, a missing or non-integer column fails the whole open.
    if (!integer && strict) {
      LogError("Table " + std::string(tag) + " has no integer column " + std::string(columns[i]));
      return nullptr;
    }
    if (c < 0) continue;
    if (!integer) {
      // In a listing, a non-integer column holds only for 0. A value of 3 on a text column makes
      // the result empty, while a value of 0 is no condition.
      never = never || values[i] != 0;
      continue;
    }
    kept[kept_count++] = {c, values[i], table.numbers(static_cast<std::size_t>(c))};
  }
  const std::span<const Condition> conditions(kept, kept_count);
  auto open = std::unique_ptr<TxTable>(new TxTable());
  open->tag_ = std::string(tag);
  open->table_ = entry->table;
  open->columns_ = entry->columns;
  // A condition that can never hold gives an open with no visible rows.
  if (never) return open;
  // One condition on the ID column: a binary search.
  if (conditions.size() == 1 && entry->id_column >= 0 && conditions[0].column == entry->id_column) {
    entry->RowsWithId(conditions[0].value, open->visible_);
    return open;
  }
  // A scan of every row, which reads the rows' IDs on its way when they
  // are still to be read (the ID lies beside the other columns).
  const std::size_t count = table.rowCount();
  // The IDs are read during this scan only if no earlier read or scan noted them.
  const bool read_ids = entry->IdsUnknown();
  const db::NumberColumn id_numbers =
      table.numbers(static_cast<std::size_t>(std::max(entry->id_column, 0)));
  std::vector<std::int32_t> ids(read_ids ? count : 0, 0);  // a row without an ID counts as 0
  if (conditions.empty()) open->visible_.reserve(count);
  for (std::size_t r = 0; r < count; ++r) {
    // Each condition's column is asked for kScanAhead rows ahead.
    for (const Condition& c : conditions) c.numbers.prefetch(r + kScanAhead);
    if (read_ids) {
      id_numbers.prefetch(r + kScanAhead);
      id_numbers.at(r, ids[r]);
    }
    const bool match = std::all_of(conditions.begin(), conditions.end(), [&](const Condition& c) {
      std::int32_t number = 0;
      // A row without a number in a condition's column fails that condition.
      return c.numbers.at(r, number) && number == c.value;
    });
    if (match) open->visible_.push_back(r);
  }
  // The scan's IDs serve later single-ID opens through RowsWithId.
  if (read_ids) entry->NoteIds(std::move(ids));
  return open;
}

std::unique_ptr<TxTable> TxDb::OpenTable(std::string_view tag) {
  return OpenFilter(tag, {"", "", ""}, {0, 0, 0}, true, true);
}

std::unique_ptr<TxTable> TxDb::OpenRecord(std::string_view tag, std::int32_t id) {
  return OpenFilter(tag, {"ID", "", ""}, {id, 0, 0}, true, true);
}

// The result is owned by read_record_ and stays valid only until the next ReadRecord or
// CloseSession.
const TxTable* TxDb::ReadRecord(std::string_view tag, std::int32_t id) {
  // The open moves to the row when it is of the same table as read now.
  TxTable* open = read_record_.get();
  const TableCache::Entry* entry =
      open != nullptr && open->tag_ == tag ? LoadTable(tag, false) : nullptr;
  // Only where the ID column is the auto-increment one, as OpenRecord's
  // binary search has it.
  if (entry != nullptr && entry->table == open->table_ && entry->id_column >= 0 &&
      entry->named_id == entry->id_column) {
    open->visible_.clear();
    // Found rows replace the old visible rows; no matching row leaves the open empty, and null is
    // returned.
    entry->RowsWithId(id, open->visible_);
  } else {
    read_record_ = OpenRecord(tag, id);
    open = read_record_.get();
    if (open == nullptr) return nullptr;
  }
  open->First();
  return open->Eof() ? nullptr : open;
}

std::unique_ptr<TxTable> TxDb::OpenFiltered1(std::string_view tag, std::string_view column,
                                             std::int32_t value) {
  return OpenFilter(tag, {column, "", ""}, {value, 0, 0}, true, true);
}

std::unique_ptr<TxTable> TxDb::OpenFiltered2(std::string_view tag, std::string_view column1,
                                             std::int32_t value1, std::string_view column2,
                                             std::int32_t value2) {
  return OpenFilter(tag, {column1, column2, ""}, {value1, value2, 0}, true, true);
}

std::unique_ptr<TxTable> TxDb::OpenFiltered3(std::string_view tag, std::string_view column1,
                                             std::int32_t value1, std::string_view column2,
                                             std::int32_t value2, std::string_view column3,
                                             std::int32_t value3) {
  return OpenFilter(tag, {column1, column2, column3}, {value1, value2, value3}, true, true);
}

// ---- Reading and listing ----

Variant TxDb::GetField(const TxTable& table, std::string_view column) {
  return table.FieldByName(column);
}

void TxDb::CollectNameID(TxTable& table, LxList& result, NameList* names) {
  // A column the table lacks gives -1, and FieldAt then reads it as missing.
  const int name = table.ColumnOf("Name");
  const int id = table.ColumnOf("ID");
  for (; !table.Eof(); table.Next()) {
    RxRecord record{table.FieldAt(name).AsString(), table.FieldAt(id).AsInt()};
    if (names != nullptr) {
      const int at = names->Add(record.Name);
      result.Insert(at, std::move(record));
    } else
      result.Add(std::move(record));
  }
}

void TxDb::ListTableStore(std::string_view tag, const std::string_view (&columns)[3],
                          const std::int32_t (&values)[3], LxList& result, NameList* names) {
  if (!session_open_) return;
  // Not strict and not reporting, so a missing table or column yields no rows rather than an
  // error.
  std::unique_ptr<TxTable> table = OpenFilter(tag, columns, values, false, false);
  if (table) CollectNameID(*table, result, names);
}

void TxDb::ListTableStoreIDs(std::string_view tag, std::vector<std::int32_t>& ids) {
  if (!session_open_) return;
  std::unique_ptr<TxTable> table = OpenFilter(tag, {"", "", ""}, {0, 0, 0}, false, false);
  if (!table) return;
  const int id = table->ColumnOf("ID");
  for (; !table->Eof(); table->Next()) ids.push_back(table->FieldAt(id).AsInt());
}

Variant TxDb::ReadTableField(std::string_view tag, std::int32_t id, std::string_view column) {
  if (!session_open_) return Variant();
  // Not strict: with no ID column the listing ignores the condition, and the first row's value is
  // read.
  std::unique_ptr<TxTable> table = OpenFilter(tag, {"ID", "", ""}, {id, 0, 0}, false, false);
  if (!table || table->Eof()) return Variant();
  return table->FieldByName(column);
}

void TxDb::ListNonEmpty(std::string_view tag, LxList& result, std::string_view column) {
  if (!session_open_) return;
  std::unique_ptr<TxTable> table = OpenFilter(tag, {"", "", ""}, {0, 0, 0}, false, false);
  if (!table) return;
  for (; !table->Eof(); table->Next()) {
    const Variant value = table->FieldByName(column);
    // Null values and empty texts are skipped.
    if (value.IsNull() || value.AsString().empty()) continue;
    result.Add(RxRecord{value.AsString(), table->FieldByName("ID").AsInt()});
  }
}

// ---- Writing ----

std::unique_ptr<TxTable> TxDb::AppendAt(std::string_view tag, std::int32_t wanted_id) {
  const TableCache::Entry* entry = LoadTable(tag, true);
  if (entry == nullptr) return nullptr;
  if (entry->id_column < 0) {
    LogError("Table " + std::string(tag) + " has no ID column to append by");
    return nullptr;
  }
  // The cached table is shared and const, so the append works on a copy that SaveTable then
  // caches.
  auto table = std::make_shared<db::Table>(*entry->table);
  const int id_column = entry->id_column;
  std::int32_t id = 0;
  std::string error;
  if (!NextId(*table, id_column, wanted_id, id, error)) {
    LogError("Table " + std::string(tag) + ": " + error);
    return nullptr;
  }
  db::Row row(table->columns().size());
  // The other cells stay default values; only the ID, and Name below, are set.
  row[static_cast<std::size_t>(id_column)] = id;
  // "New item" only where the table has a Name column.
  const int name = entry->columns->Find("Name");
  if (name >= 0 && table->columns()[static_cast<std::size_t>(name)].type == db::ColumnType::kString)
    row[static_cast<std::size_t>(name)] = std::string(kNewItem);
  table->rows().push_back(row);
  // The stored counter moves to the new ID, so deleting this row later does not give its ID again.
  table->setAutoIncrement(id);
  if (!SaveTable(tag, table)) return nullptr;
  std::unique_ptr<TxTable> open = OpenRecord(tag, id);
  // The row is reopened by its ID from the saved table, which also checks that it was written.
  if (!open || open->Eof()) return nullptr;
  open->editing_ = true;
  open->edit_row_ = std::move(row);
  // The edit starts from the row as appended; PostRecord finds it again by its ID.
  open->edit_index_ = open->visible_[0];
  return open;
}

std::unique_ptr<TxTable> TxDb::AppendRecord(std::string_view tag) { return AppendAt(tag, 0); }

std::unique_ptr<TxTable> TxDb::AppendWithID(std::string_view tag, std::int32_t id) {
  if (id <= 0) {
    LogError("Table " + std::string(tag) + ": ID " + std::to_string(id) + " cannot be given");
    return nullptr;
  }
  return AppendAt(tag, id);
}

std::unique_ptr<TxTable> TxDb::EditRecord(std::string_view tag, std::int32_t id) {
  std::unique_ptr<TxTable> open = OpenRecord(tag, id);
  if (!open) return nullptr;
  if (open->Eof()) {
    LogError("Table " + std::string(tag) + " has no row " + std::to_string(id) + " to edit");
    return nullptr;
  }
  open->editing_ = true;
  open->edit_index_ = open->visible_[0];
  // The edit works on a copy of the row; nothing reaches the file before PostRecord.
  open->edit_row_ = open->table_->row(*open->edit_index_);
  return open;
}

void TxDb::SetField(TxTable& table, std::string_view column, const Variant& value) {
  if (!table.editing_) {
    LogError("Table " + table.tag_ + " is not in edit mode");
    return;
  }
  const int index = table.ColumnOf(column);
  if (index < 0) {
    LogError("Table " + table.tag_ + " has no column " + std::string(column));
    return;
  }
  const db::Column& c = table.table_->columns()[static_cast<std::size_t>(index)];
  // ID values come only from the counter, so setting one is refused.
  if (c.type == db::ColumnType::kAutoInc) {
    LogError("Table " + table.tag_ + ": the column " + c.name + " is given by its counter");
    return;
  }
  std::string error;
  db::Value field;
  if (!ToField(c, value, field, error)) {
    LogError("Table " + table.tag_ + ": " + error);
    return;
  }
  // Only the edit copy changes; a value that does not fit leaves it untouched.
  table.edit_row_[static_cast<std::size_t>(index)] = std::move(field);
}

std::int32_t TxDb::PostRecord(std::unique_ptr<TxTable>& table) {
  if (!table) return 0;
  // The caller's pointer is emptied on every path, including failures.
  std::unique_ptr<TxTable> open = std::move(table);
  if (!open->editing_) {
    LogError("Table " + open->tag_ + " is not in edit mode");
    return 0;
  }
  // The row goes into the table as its file is now, found by its ID.
  const TableCache::Entry* entry = LoadTable(open->tag_, true);
  if (entry == nullptr) return 0;
  const std::int32_t id = IdOf(open->edit_row_, entry->id_column);
  // A table whose column count changed since the edit began is refused rather than mixing columns.
  if (entry->table->columns().size() != open->edit_row_.size()) {
    LogError("Table " + open->tag_ + " changed while row " + std::to_string(id) + " was edited");
    return 0;
  }
  auto updated = std::make_shared<db::Table>(*entry->table);
  auto& rows = updated->rows();
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const db::Row& row) {
    // The first row with the edit's ID is replaced.
    return IdOf(row, entry->id_column) == id;
  });
  if (at == rows.end()) {
    LogError("Table " + open->tag_ + " has no row " + std::to_string(id) + " to post");
    return 0;
  }
  *at = std::move(open->edit_row_);
  return SaveTable(open->tag_, std::move(updated)) ? id : 0;
}

void TxDb::DeleteWhere(std::string_view tag, const std::string_view (&columns)[3],
                       const std::int32_t (&values)[3]) {
  // The strict open reports a missing or non-integer column; nothing is deleted then.
  std::unique_ptr<TxTable> open = OpenFilter(tag, columns, values, true, true);
  if (!open || open->visible_.empty()) return;
  auto updated = std::make_shared<db::Table>(*open->table_);
  std::vector<bool> gone(updated->rows().size(), false);
  for (std::size_t r : open->visible_) gone[r] = true;
  std::size_t r = 0;
  // Each row is erased by its flag, counted off in row order.
  std::erase_if(updated->rows(), [&](const db::Row&) { return gone[r++]; });
  SaveTable(tag, std::move(updated));
}

void TxDb::DeleteRecord(std::string_view tag, std::int32_t id) {
  DeleteWhere(tag, {"ID", "", ""}, {id, 0, 0});
}

void TxDb::SqlDelete(std::string_view tag, std::string_view column, std::int32_t value) {
  DeleteWhere(tag, {column, "", ""}, {value, 0, 0});
}

void TxDb::SqlDelete2(std::string_view tag, std::string_view column1, std::int32_t value1,
                      std::string_view column2, std::int32_t value2) {
  DeleteWhere(tag, {column1, column2, ""}, {value1, value2, 0});
}

bool TxDb::RenameTable(std::string_view old_tag, std::string_view new_name) {
  if (!session_open_) return false;
  const std::string from = TablePath(old_tag);
  const std::string to = TablePath(new_name);
  if (from.empty() || to.empty()) return false;
  std::string error;
  // Both paths are forgotten before the rename, so neither name serves a cached table afterwards.
  table_cache_.Forget(from);
  table_cache_.Forget(to);
  if (!db::RenameTableFiles(from, to, error)) {
    LogError("Table " + std::string(old_tag) + " cannot be renamed to " + std::string(new_name) +
             ": " + error);
    return false;
  }
  return true;
}

// ---- Creating and upgrading ----

std::unique_ptr<TxTableDef> TxDb::NewTable(std::string_view tag) {
  if (!session_open_ || TablePath(tag).empty()) return nullptr;
  // The definition only collects columns; nothing is written until CreateTable.
  auto def = std::unique_ptr<TxTableDef>(new TxTableDef());
  def->tag_ = std::string(tag);
  return def;
}

void TxDb::AddFieldDef(TxTableDef& table, std::string_view name, std::uint8_t field_type,
                       std::int32_t size, bool /*required*/) {
  // The required flag is not used. Columns default to integers, and only text columns keep a size.
  db::Column column{std::string(name), db::ColumnType::kInteger, 0};
  switch (field_type) {
    case kFieldString:
      column.type = db::ColumnType::kString;
      column.size = size;
      break;
    case kFieldSmallInt:
      column.type = db::ColumnType::kSmallInt;
      break;
    case kFieldInteger:
      column.type = db::ColumnType::kInteger;
      break;
    case kFieldBoolean:
      column.type = db::ColumnType::kBoolean;
      break;
    case kFieldAutoInc:
      column.type = db::ColumnType::kAutoInc;
      break;
    case kFieldMemo:
      column.type = db::ColumnType::kMemo;
      column.size = size;
      break;
    default:
      LogError("Table " + table.tag_ + ": column " + std::string(name) + " of unknown type " +
               std::to_string(field_type));
      // A failed definition is remembered, and CreateTable then refuses the whole table.
      table.failed_ = true;
      return;
  }
  table.columns_.push_back(std::move(column));
}

bool TxDb::CreateTable(std::unique_ptr<TxTableDef>& table) {
  if (!table) return false;
  // The definition is taken from the caller on every path.
  const std::unique_ptr<TxTableDef> def = std::move(table);
  if (def->failed_) return false;
  const std::string path = TablePath(def->tag_);
  if (path.empty()) return false;
  // An existing file is never overwritten by a create.
  if (LookForFile(path)) {
    LogError("Table " + def->tag_ + " exists already");
    return false;
  }
  std::string error;
  if (!db::Table::CheckColumns(def->columns_, error)) {
    LogError("Table " + def->tag_ + " cannot be created: " + error);
    return false;
  }
  return SaveTable(def->tag_, std::make_shared<db::Table>(def->columns_));
}

bool TxDb::CreateTableFromList(std::string_view tag, const LxFieldRecord& definitions) {
  std::unique_ptr<TxTableDef> def = NewTable(tag);
  if (!def) return false;
  // Each definition's required flag is passed on, though AddFieldDef ignores it.
  for (const auto& d : definitions) AddFieldDef(*def, d->Name, d->FieldType, d->Size, d->Required);
  return CreateTable(def);
}

void TxDb::UpgradeTable(std::string_view tag, LxFieldRecord& definitions) {
  const TableCache::Entry* entry = LoadTable(tag, true);
  if (entry == nullptr) return;
  bool rebuild = false;
  for (const auto& d : definitions) {
    // Definitions found in the table are marked Present; RebuildTable copies only those columns
    // from the old rows.
    if (entry->columns->Find(d->Name) >= 0)
      d->Present = true;
    else
      rebuild = true;
  }
  // A table that already holds every defined column is left as it is.
  if (!rebuild) return;
  if (loop_pump_ != nullptr) loop_pump_->Pump();
  RebuildTable(tag, definitions);
  if (loop_pump_ != nullptr) loop_pump_->Pump();
}

bool TxDb::RebuildTable(std::string_view tag, const LxFieldRecord& definitions) {
  const std::string name(tag);
  const std::string backup = BackupTag(tag);
  const TableCache::Entry* entry = LoadTable(tag, true);
  if (entry == nullptr || TablePath(backup).empty()) return false;
  // The old table and index are held here because the loads, saves and forgets below can drop the
  // cache entry.
  const std::shared_ptr<const db::Table> old = entry->table;
  const std::shared_ptr<const ColumnIndex> old_columns = entry->columns;
  const int old_id = entry->id_column;
  const auto fail = [&](const std::string& error) {
    LogError("Table " + name + " cannot be rebuilt: " + error);
    return false;
  };

  // A stale "Temp", and a stale backup beside a whole table, go first.
  if (FailsAt(RebuildStep::kRemoveStaleTemp)) return false;
  table_cache_.Forget(TablePath(kTempTag));
  table_cache_.Forget(TablePath(backup));
  // Any earlier Temp or backup files are removed before Temp is created again.
  if (!db::DeleteTableFiles(TablePath(kTempTag)) || !db::DeleteTableFiles(TablePath(backup)))
    return fail("a stale Temp or backup cannot be removed");

  if (FailsAt(RebuildStep::kCreateTemp)) return false;
  if (!CreateTableFromList(kTempTag, definitions)) return fail("Temp cannot be created");

  // Every row into "Temp" with its ID, written at once.
  if (FailsAt(RebuildStep::kCopyRows)) return false;
  const TableCache::Entry* temp_entry = LoadTable(kTempTag, true);
  // Rows are copied by ID, so a Temp without an ID column cannot take them.
  if (temp_entry == nullptr || temp_entry->id_column < 0) return fail("Temp has no ID column");
  auto temp = std::make_shared<db::Table>(*temp_entry->table);
  const int temp_id = temp_entry->id_column;
  // A Temp column takes the old column's value only when a definition of that name is marked
  // Present; otherwise it takes the definition's Default.
  std::vector<int> source(temp->columns().size(), -1);
  for (std::size_t c = 0; c < temp->columns().size(); ++c) {
    const std::string& column = temp->columns()[c].name;
    for (const auto& d : definitions)
      if (EqualsNoCase(d->Name, column) && d->Present) source[c] = old_columns->Find(column);
  }
  for (std::size_t old_index = 0; old_index < old->rowCount(); ++old_index) {
    const db::Row old_row = old->row(old_index);
    std::int32_t id = 0;
    std::string error;
    // Old IDs are kept. A row without an ID (0) gets the counter's next value, and a repeated or
    // falling ID fails the rebuild: old IDs 5 then 3 stop at 3.
    if (!NextId(*temp, temp_id, IdOf(old_row, old_id), id, error)) return fail(error);
    db::Row row(temp->columns().size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (static_cast<int>(c) == temp_id) {
        row[c] = id;
        continue;
      }
      const db::Column& column = temp->columns()[c];
      Variant value;
      if (source[c] >= 0) {
        value = TxTable::ToVariant(old_row[static_cast<std::size_t>(source[c])]);
      } else {
        for (const auto& d : definitions)
          if (EqualsNoCase(d->Name, column.name)) value = d->Default;
      }
      // A value that does not fit its new column, such as a small integer out of range, fails the
      // rebuild.
      if (!ToField(column, value, row[c], error)) return fail(error);
    }
    temp->rows().push_back(std::move(row));
    temp->setAutoIncrement(id);
  }
  // All rows are written in one save.
  if (!SaveTable(kTempTag, temp)) return fail("Temp cannot be written");

  // The old table becomes the backup before "Temp" takes its name.
  if (FailsAt(RebuildStep::kBackUpOld)) return false;
  // If Temp cannot take the name below, the backup is renamed back. A table left missing is
  // restored from its backup by RecoverTable on the next look.
  if (!RenameTable(name, backup)) return fail("the old table cannot be kept as its backup");
  if (FailsAt(RebuildStep::kRenameTemp)) return false;
  if (!RenameTable(kTempTag, name)) {
    RenameTable(backup, name);
    return fail("Temp cannot take the table's name");
  }
  if (FailsAt(RebuildStep::kRemoveBackup)) return false;
  // A backup left beside the whole table is deleted by RecoverTable on the next look.
  if (!db::DeleteTableFiles(TablePath(backup))) LogError("Backup of " + name + " remains");
  return true;
}

}  // namespace kv
