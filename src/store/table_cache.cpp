/*
 * Keeps tables opened through TxDb in one cache while a Scope lives. The outermost Scope creates
 * the cache and publishes it in g_active, nested Scopes leave it alone, and Active hands it to
 * callers. Open reopens a table only when its file version changed, evicts the least recently used
 * entry past kMaxTables, and indexes each row's position by ID. Row and ReadField move the table's
 * cursor to that position through Seek, while List scans every row against up to three integer
 * conditions.
 */
#include "store/table_cache.h"

#include "store/packed_file.h"

namespace kv {
namespace {

// Set only by the Scope that owns the cache, and reset only by that Scope's destructor.
TxTableCache* g_active = nullptr;

}  // namespace

TxTableCache::Scope::Scope() {
  // An inner scope owns nothing and leaves the outer cache in place, so tables stay cached until
  // the outermost scope ends.
  if (g_active != nullptr) return;
  owned_ = std::make_unique<TxTableCache>();
  g_active = owned_.get();
}

TxTableCache::Scope::~Scope() {
  if (owned_ != nullptr && g_active == owned_.get()) g_active = nullptr;
}

TxTableCache* TxTableCache::Active() { return g_active; }

TxTableCache::Entry* TxTableCache::Open(TxDb& db, std::string_view tag) {
  const std::string path = db.TablePath(tag);
  const std::optional<os::FileVersion> version =
      path.empty() ? std::nullopt : os::VersionOfFile(path);
  auto it = tables_.find(std::string(tag));
  // A hit needs the same file version, so a file written since, or one that appeared or vanished,
  // is read again.
  if (it != tables_.end() && it->second.version == version) {
    it->second.used = ++clock_;
    return &it->second;
  }
  // Eviction happens only when a new tag would add an entry; a stale entry of a known tag is
  // refilled in place.
  if (it == tables_.end() && tables_.size() >= kMaxTables) {
    auto oldest = tables_.begin();
    for (auto e = tables_.begin(); e != tables_.end(); ++e)
      if (e->second.used < oldest->second.used) oldest = e;
    tables_.erase(oldest);
  }
  Entry& entry = tables_[std::string(tag)];
  // Reset so that a refilled entry keeps no old table, positions or cursor.
  entry = Entry();
  entry.version = version;
  entry.used = ++clock_;
  if (version) entry.table = db.OpenTable(tag);
  if (entry.table != nullptr) {
    std::size_t position = 0;
    for (entry.table->First(); !entry.table->Eof(); entry.table->Next(), ++position) {
      const Variant id = entry.table->FieldByName("ID");
      // The first row of an ID is the one a filtered open finds first.
      if (id.IsInt()) entry.positions.emplace(id.AsInt(), position);
    }
    // Back to the first row, matching the cursor of 0 set by the reset.
    entry.table->First();
  }
  return &entry;
}

void TxTableCache::Seek(Entry& entry, std::size_t position) {
  TxTable& table = *entry.table;
  // The cursor only moves forward, so a position behind it rewinds first: from cursor 5, Seek to 2
  // calls First and then Next twice.
  if (position < entry.cursor) {
    table.First();
    entry.cursor = 0;
  }
  for (; entry.cursor < position && !table.Eof(); ++entry.cursor) table.Next();
}

TxTable* TxTableCache::Row(TxDb& db, std::string_view tag, std::int32_t id) {
  Entry* entry = Open(db, tag);
  if (entry == nullptr || entry->table == nullptr) return nullptr;
  const auto at = entry->positions.find(id);
  if (at == entry->positions.end()) return nullptr;
  Seek(*entry, at->second);
  return entry->table.get();
}

Variant TxTableCache::ReadField(TxDb& db, std::string_view tag, std::int32_t id,
                                std::string_view column) {
  TxTable* table = Row(db, tag, id);
  return table != nullptr ? table->FieldByName(column) : Variant();
}

void TxTableCache::List(TxDb& db, std::string_view tag, const std::string_view (&columns)[3],
                        const std::int32_t (&values)[3], LxList& result, NameList* names) {
  Entry* entry = Open(db, tag);
  if (entry == nullptr || entry->table == nullptr) return;
  TxTable& table = *entry->table;
  for (const std::string_view column : columns)
    if (!column.empty() && !table.HasField(column)) return;
  Seek(*entry, 0);
  for (; !table.Eof(); table.Next(), ++entry->cursor) {
    bool match = true;
    for (int c = 0; c < 3 && match; ++c) {
      if (columns[c].empty()) continue;
      const Variant v = table.FieldByName(columns[c]);
      match = v.IsInt() && v.AsInt() == values[c];
    }
    if (!match) continue;
    RxRecord record{table.FieldByName("Name").AsString(), table.FieldByName("ID").AsInt()};
    if (names == nullptr) {
      result.Add(std::move(record));
      continue;
    }
    int at = names->Add(record.Name);
    // An index outside the list's bounds appends instead.
    if (at < 0 || at > result.Count()) at = result.Count();
    result.Insert(at, std::move(record));
  }
}

}  // namespace kv
