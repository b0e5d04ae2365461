// Tables of the table store kept open while a project opens, a page is
// built or a project is compiled. The table store reads a whole table file
// at every open; the loads of those steps read many rows of the same few
// tables (every column of a row, then its parent rows, then the rows of its
// sub-tables), so while a scope is active each table is read once and its
// rows are found through an index by ID.
//
//   TxTableCache::Scope scope;        // nested scopes share one cache
//   ReadStoredField("data10", 5, "Width");  // row_query.h routes here
//
// A cached table is checked against its file (os::VersionOfFile) at
// every use, so a table written meanwhile is read again. At most
// kMaxTables tables are kept; the least recently used goes first. Nothing
// is cached without a scope or while the store is the packed file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os/file_system.h"
#include "store/record_list.h"
#include "store/table_store.h"
#include "store/variant.h"

namespace kv {

class TxDb;

class TxTableCache {
 public:
  static constexpr std::size_t kMaxTables = 8;

  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::unique_ptr<TxTableCache> owned_;  // the outermost scope's cache
  };

  // The cache of the innermost active scope; null when none is active.
  static TxTableCache* Active();

  // The table of the tag with its cursor on the row of the ID; null when
  // the table or the row does not exist.
  TxTable* Row(TxDb& db, std::string_view tag, std::int32_t id);
  // The column of the row (Null when the row, the column or the value is missing).
  Variant ReadField(TxDb& db, std::string_view tag, std::int32_t id, std::string_view column);
  // What the store's listings give: {Name, ID} of every row whose integer
  // columns equal the values (an empty column name is no condition; a
  // column the table lacks lists nothing), inserted at the index the name
  // list answers, or appended without one.
  void List(TxDb& db, std::string_view tag, const std::string_view (&columns)[3],
            const std::int32_t (&values)[3], LxList& result, NameList* names);

 private:
  struct Entry {
    std::unique_ptr<TxTable> table;  // null: the table does not exist
    std::optional<os::FileVersion> version;  // none: no file
    std::unordered_map<std::int32_t, std::size_t> positions;  // ID -> row
    std::size_t cursor = 0;                                   // row of the cursor
    std::uint64_t used = 0;
  };

  Entry* Open(TxDb& db, std::string_view tag);
  void Seek(Entry& entry, std::size_t position);

  std::unordered_map<std::string, Entry> tables_;
  std::uint64_t clock_ = 0;
};

}  // namespace kv
