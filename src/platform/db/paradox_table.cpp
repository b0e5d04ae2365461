#include "platform/db/paradox_table.h"

// pxlib's header has no C++ linkage block of its own.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>

#include "platform/db/little_endian.h"
#include "platform/db/memo_file.h"
#include "platform/os/file_buffer.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"

namespace kv::db {
namespace {

// ---- Column types ----

constexpr int kMaxNameLength = 25;

int PxTypeOf(ColumnType type) {
  switch (type) {
    case ColumnType::kString:
      return pxfAlpha;
    case ColumnType::kSmallInt:
      return pxfShort;
    case ColumnType::kInteger:
      return pxfLong;
    case ColumnType::kBoolean:
      return pxfLogical;
    case ColumnType::kAutoInc:
      return pxfAutoInc;
    case ColumnType::kMemo:
      return pxfMemoBLOb;
    case ColumnType::kUnread:
      break;
  }
  return pxfLong;
}

int PxTypeOf(const Column& column) {
  return column.type == ColumnType::kUnread ? column.stored_type : PxTypeOf(column.type);
}

// Whether an unread column's fields are blobs: a leading part in the
// record and the rest in the memo file, referred to as a memo text is.
bool IsStoredBlob(const Column& column) {
  if (column.type != ColumnType::kUnread || column.size < static_cast<int>(kMemoRefSize))
    return false;
  switch (column.stored_type) {
    case kStoredBlob:
    case kStoredFormattedMemo:
    case kStoredOle:
    case kStoredGraphic:
      return true;
    default:
      return false;
  }
}

// The columns whose fields refer to texts of the memo file.
bool RefersToMemos(const Column& column) {
  return column.type == ColumnType::kMemo || IsStoredBlob(column);
}

bool ColumnTypeOf(int px_type, ColumnType& type) {
  switch (px_type) {
    case pxfAlpha:
      type = ColumnType::kString;
      return true;
    case pxfShort:
      type = ColumnType::kSmallInt;
      return true;
    case pxfLong:
      type = ColumnType::kInteger;
      return true;
    case pxfLogical:
      type = ColumnType::kBoolean;
      return true;
    case pxfAutoInc:
      type = ColumnType::kAutoInc;
      return true;
    case pxfMemoBLOb:
      type = ColumnType::kMemo;
      return true;
    default:
      return false;
  }
}

int MemoLeader(const Column& column) { return column.size <= 0 ? 1 : column.size; }

// The width a column of a fixed type takes in a record; 0 for strings and
// memos, whose width the table declares.
int FixedWidth(ColumnType type) {
  switch (type) {
    case ColumnType::kSmallInt:
      return 2;
    case ColumnType::kInteger:
    case ColumnType::kAutoInc:
      return 4;
    case ColumnType::kBoolean:
      return 1;
    case ColumnType::kString:
    case ColumnType::kMemo:
    case ColumnType::kUnread:
      return 0;
  }
  return 0;
}

// Bytes of the column in a record.
int WidthOf(const Column& column) {
  switch (column.type) {
    case ColumnType::kString:
      return column.size;
    case ColumnType::kMemo:
      return MemoLeader(column) + static_cast<int>(kMemoRefSize);
    case ColumnType::kUnread:
      return column.size;
    default:
      return FixedWidth(column.type);
  }
}

// ---- The header ----

static_assert(kStoredDate == pxfDate && kStoredMoney == pxfCurrency && kStoredNumber == pxfNumber &&
              kStoredBlob == pxfBLOb && kStoredFormattedMemo == pxfFmtMemoBLOb &&
              kStoredOle == pxfOLE && kStoredGraphic == pxfGraphic && kStoredTime == pxfTime &&
              kStoredTimestamp == pxfTimestamp && kStoredBcd == pxfBCD && kStoredBytes == pxfBytes);

// The bytes a field takes in a record, from its field description: the
// width it gives, but a BCD field's description gives its digits after the
// point, and the field always takes 17 bytes.
constexpr int kBcdWidth = 17;
int StoredWidth(int type, int described) { return type == pxfBCD ? kBcdWidth : described; }

constexpr std::size_t kAutoIncAt = 73;
constexpr std::size_t kWorkspaceAt = 22;
constexpr std::size_t kAddressesAt = 48;
constexpr std::size_t kIndexFieldInfoAt = 0x58;
constexpr std::size_t kUpdateTimeAt = 0x60;
constexpr std::size_t kFieldInfoAt = 0x78;
constexpr std::size_t kOldFieldInfoAt = 0x58;
constexpr std::size_t kBlockHeader = 6;

// Checks the header against itself and against the size of its file,
// without the data blocks: the header fields, that the field descriptions
// and names lie inside the header, and that the header and its blocks are
// the file, nothing more (a header whose sizes are not the file's, a wrong
// header size that still fits, would read records out of the header
// itself). header holds the file's first bytes, its whole header at least
// when it has one, so that a file can be checked before it is read.
bool CheckHeaderFields(std::span<const std::uint8_t> header, std::uint64_t file_size,
                       std::string& error) {
  if (file_size < kFieldInfoAt || header.size() < kFieldInfoAt) {
    error = "table file is too short";
    return false;
  }
  const std::uint8_t* h = header.data();
  const std::uint64_t record_size = Get16(h);
  const std::uint64_t header_size = Get16(h + 2);
  const std::uint8_t file_type = h[4];
  const std::uint64_t block_size = std::uint64_t{h[5]} * 1024;
  const std::uint64_t file_blocks = Get16(h + 12);
  const std::uint64_t field_count = Get16(h + 33);
  const std::uint8_t version = h[57];
  if (file_type != pxfFileTypIndexDB && file_type != pxfFileTypNonIndexDB) {
    error = "not a table file";
    return false;
  }
  if (version < 3 || version > 12) {
    error = "unknown table file version";
    return false;
  }
  const std::uint64_t info_at = version >= 5 ? kFieldInfoAt : kOldFieldInfoAt;
  if (header_size < kFieldInfoAt || header_size > file_size || header_size > header.size() ||
      block_size == 0 || h[5] > 32) {
    error = "table header sizes out of range";
    return false;
  }
  if (field_count == 0 || field_count > static_cast<std::uint64_t>(kMaxColumns)) {
    error = "table field count out of range";
    return false;
  }
  const std::uint64_t names_at = info_at + field_count * 2 + 4 + field_count * 4;
  if (names_at >= header_size) {
    error = "table fields do not fit in the header";
    return false;
  }
  std::uint64_t widths = 0;
  for (std::uint64_t i = 0; i < field_count; ++i) {
    const std::uint8_t type = h[info_at + 2 * i];
    const int width = StoredWidth(type, h[info_at + 2 * i + 1]);
    if (type == 0 || type > pxfNumTypes || width == 0) {
      error = "table field of an unknown type";
      return false;
    }
    widths += width;
  }
  if (record_size == 0 || widths != record_size || record_size + kBlockHeader > block_size) {
    error = "table record size does not match its fields";
    return false;
  }
  // The table name and every field name end inside the header.
  const std::uint64_t terminators = std::count(h + names_at, h + header_size, std::uint8_t{0});
  if (terminators < field_count + 1) {
    error = "table field names run past the header";
    return false;
  }
  if (header_size + file_blocks * block_size > file_size) {
    error = "table blocks run past the end of the file";
    return false;
  }
  if (header_size + file_blocks * block_size != file_size) {
    error = "table file size " + std::to_string(file_size) + " is not its header's " +
            std::to_string(header_size) + " bytes and " + std::to_string(file_blocks) +
            " blocks of " + std::to_string(block_size);
    return false;
  }
  return true;
}

// Checks the whole file read into memory: its header (CheckHeaderFields)
// and the chain of data blocks (each block inside the file, visited once,
// its records inside it, their count the header's).
bool CheckHeader(std::span<const std::uint8_t> file, std::string& error,
                 std::vector<std::uint32_t>& record_offsets) {
  record_offsets.clear();
  if (!CheckHeaderFields(file, file.size(), error)) return false;
  const std::uint8_t* h = file.data();
  const std::uint64_t record_size = Get16(h);
  const std::uint64_t header_size = Get16(h + 2);
  const std::uint64_t block_size = std::uint64_t{h[5]} * 1024;
  const std::uint64_t records = Get32(h + 6);
  const std::uint64_t file_blocks = Get16(h + 12);
  const std::uint64_t first_block = Get16(h + 14);
  record_offsets.reserve(std::min(records, file_blocks * (block_size / record_size)));
  std::uint64_t counted = 0;
  std::vector<bool> seen(file_blocks + 1, false);
  for (std::uint64_t block = first_block; block != 0;) {
    if (block > file_blocks || seen[block]) {
      error = "table block chain is broken";
      return false;
    }
    seen[block] = true;
    const std::uint8_t* b = h + header_size + (block - 1) * block_size;
    // The offset of the block's last record (pxlib reads it unsigned).
    const std::uint64_t last = Get16(b + 4);
    if (last % record_size != 0 || last + record_size + kBlockHeader > block_size) {
      error = "table block holds records past its end";
      return false;
    }
    counted += last / record_size + 1;
    if (counted > records) break;
    const std::size_t first_record = static_cast<std::size_t>(b - h) + kBlockHeader;
    for (std::uint64_t r = 0; r <= last / record_size; ++r)
      record_offsets.push_back(static_cast<std::uint32_t>(first_record + r * record_size));
    block = Get16(b);
  }
  if (counted != records) {
    error = "table record count does not match its blocks";
    return false;
  }
  return true;
}

// The columns the checked header describes: each field's type and width
// from the field descriptions, its name from the names that follow the
// name pointers and the table name (79 bytes, 261 from version 12 on),
// which table_name takes (up to its first NUL).
bool ReadColumns(std::span<const std::uint8_t> file, std::vector<Column>& columns,
                 std::vector<int>& widths, std::string& table_name, std::string& error) {
  columns.clear();
  widths.clear();
  const std::uint8_t* h = file.data();
  const std::size_t header_size = Get16(h + 2);
  const std::size_t field_count = Get16(h + 33);
  const std::uint8_t version = h[57];
  const std::size_t info_at = version >= 5 ? kFieldInfoAt : kOldFieldInfoAt;
  const std::size_t table_name_at = info_at + field_count * 2 + 4 + field_count * 4;
  const std::size_t table_name_size = version >= 12 ? 261 : 79;
  const auto* names = reinterpret_cast<const char*>(h);
  // The header was checked to hold the table name's terminator.
  table_name.assign(
      names + table_name_at,
      strnlen(names + table_name_at, std::min(table_name_size, header_size - table_name_at)));
  std::size_t name_at = table_name_at + table_name_size;
  for (std::size_t i = 0; i < field_count; ++i) {
    const int type = h[info_at + 2 * i];
    const int width = StoredWidth(type, h[info_at + 2 * i + 1]);
    Column c;
    if (!ColumnTypeOf(type, c.type)) {
      // Kept as stored and never read: the store says so when it is a
      // column it defines.
      c.type = ColumnType::kUnread;
      c.stored_type = type;
      if (type == pxfBCD) c.stored_decimals = h[info_at + 2 * i + 1];
    }
    const std::size_t length =
        name_at < header_size ? strnlen(names + name_at, header_size - name_at) : 0;
    if (name_at + length >= header_size) {
      error = "table field names run past the header";
      return false;
    }
    c.name.assign(names + name_at, length);
    name_at += length + 1;
    c.size = c.type == ColumnType::kString   ? width
             : c.type == ColumnType::kMemo   ? width - static_cast<int>(kMemoRefSize)
             : c.type == ColumnType::kUnread ? width
                                             : 0;
    if (c.type == ColumnType::kMemo && c.size < 1) {
      error = "memo column too narrow";
      return false;
    }
    // Numbers and Booleans are read at the width of their type alone.
    const int fixed = FixedWidth(c.type);
    if (fixed != 0 && width != fixed) {
      error = "table column \"" + c.name + "\" is not as wide as its type";
      return false;
    }
    widths.push_back(width);
    columns.push_back(std::move(c));
  }
  return true;
}

// ---- pxlib documents ----

// pxlib's memory goes through an arena for the length of one load or save:
// its frees are only noted and everything it took is freed when the arena
// goes. A document whose open failed is then freed safely (pxlib frees
// parts of it twice), and nothing it leaves behind leaks.
class PxArena {
 public:
  PxArena() : previous_(current_) { current_ = this; }
  ~PxArena() {
    current_ = previous_;
    for (const auto& [block, size] : blocks_) std::free(block);
  }
  PxArena(const PxArena&) = delete;
  PxArena& operator=(const PxArena&) = delete;

  static void* Allocate(pxdoc_t*, std::size_t size, const char*) {
    void* block = std::calloc(1, size == 0 ? 1 : size);
    if (block != nullptr) current_->blocks_[block] = size;
    return block;
  }
  static void* Reallocate(pxdoc_t* p, void* old, std::size_t size, const char* caller) {
    void* block = Allocate(p, size, caller);
    if (block != nullptr && old != nullptr) {
      const auto it = current_->blocks_.find(old);
      if (it != current_->blocks_.end()) std::memcpy(block, old, std::min(it->second, size));
    }
    return block;
  }
  static void Free(pxdoc_t*, void*) {}

 private:
  static thread_local PxArena* current_;
  PxArena* previous_;
  std::unordered_map<void*, std::size_t> blocks_;
};
thread_local PxArena* PxArena::current_ = nullptr;

struct PxDeleter {
  void operator()(pxdoc_t* p) const {
    PX_close(p);
    PX_delete(p);
  }
};
using PxDoc = std::unique_ptr<pxdoc_t, PxDeleter>;

void NoteError(pxdoc_t*, int level, const char* message, void* data) {
  if (level == PX_Warning) return;
  auto* text = static_cast<std::string*>(data);
  if (text->empty() && message != nullptr) *text = message;
}

// A document whose memory lives in the current arena.
PxDoc NewDoc(std::string& message) {
  return PxDoc(PX_new3(NoteError, PxArena::Allocate, PxArena::Reallocate, PxArena::Free, &message));
}

std::string Reason(const std::string& what, const std::string& message) {
  return message.empty() ? what : what + ": " + message;
}

// ---- Fields as stored ----

// The memo reference at the end of a memo field.
MemoRef StoredMemoRef(const std::uint8_t* data, int width) {
  const int leader = width - static_cast<int>(kMemoRefSize);
  return DecodeMemoRef(std::span<const std::uint8_t, kMemoRefSize>(data + leader, kMemoRefSize));
}

// The text a memo field refers to, in the record's leading part or in the
// memo file (empty for an empty field); false, with a reason, for a
// reference that leads nowhere.
bool MemoText(const std::uint8_t* data, int width, const MemoReader* memos, std::string_view& text,
              std::string& error) {
  text = {};
  const MemoRef ref = StoredMemoRef(data, width);
  if (ref.length == 0) return true;  // an empty field too (all zero bytes)
  if (ref.offset == 0) {
    if (ref.length > static_cast<std::uint32_t>(width - static_cast<int>(kMemoRefSize))) {
      error = "memo reference outside its record";
      return false;
    }
    text = std::string_view(reinterpret_cast<const char*>(data), ref.length);
    return true;
  }
  if (memos == nullptr) {
    error = "memo file missing";
    return false;
  }
  return memos->locate(ref, text, error);
}

void EncodeField(pxdoc_t* p, const Column& column, char* data, int width, const FieldView& value,
                 MemoWriter& memos) {
  using Kind = FieldView::Kind;
  if (value.kind == Kind::kNull) return;  // Null: all zero
  const std::int32_t as_int = value.kind == Kind::kInteger   ? value.integer
                              : value.kind == Kind::kBoolean ? (value.boolean ? 1 : 0)
                                                             : 0;
  ColumnType type = column.type;
  if (type == ColumnType::kUnread) {
    // Kept as it was stored: a blob as a memo text is, other fields byte
    // for byte.
    if (IsStoredBlob(column)) {
      type = ColumnType::kMemo;
    } else {
      if (value.kind == Kind::kText)
        std::copy_n(value.text.data(), std::min(value.text.size(), static_cast<std::size_t>(width)),
                    data);
      return;
    }
  }
  switch (type) {
    case ColumnType::kString: {
      if (value.kind != Kind::kText || value.text.empty()) return;
      std::string cut(value.text.substr(0, static_cast<std::size_t>(width)));
      PX_put_data_alpha(p, data, width, cut.data());
      return;
    }
    case ColumnType::kSmallInt:
      PX_put_data_short(p, data, width, static_cast<short>(as_int));
      return;
    case ColumnType::kInteger:
    case ColumnType::kAutoInc:
      PX_put_data_long(p, data, width, as_int);
      return;
    case ColumnType::kBoolean:
      PX_put_data_byte(p, data, width, as_int != 0 ? 1 : 0);
      return;
    case ColumnType::kMemo: {
      if (value.kind != Kind::kText || value.text.empty()) return;
      const std::string_view text = value.text;
      const std::size_t leader = static_cast<std::size_t>(width) - kMemoRefSize;
      std::copy_n(text.data(), std::min(leader, text.size()), data);
      MemoRef ref{0, static_cast<std::uint32_t>(text.size()), 0};
      if (text.size() > leader) ref = memos.add(text);
      auto* bytes = reinterpret_cast<std::uint8_t*>(data);
      EncodeMemoRef(ref, std::span<std::uint8_t, kMemoRefSize>(bytes + leader, kMemoRefSize));
      return;
    }
    case ColumnType::kUnread:
      return;
  }
}

// Finishes the header pxlib wrote for the empty table: the auto-increment
// counter; the records and blocks that follow; zeros in place of the
// memory addresses (a keyed table's index workspace among them) and the
// time that pxlib leaves there (nothing reads them); and the file's own
// name in place of the temporary file's, so that the same table always
// gives the same bytes.
bool FinishHeader(std::vector<std::uint8_t>& header, const std::string& name, std::int32_t counter,
                  std::size_t field_count, std::uint32_t records, std::uint32_t blocks) {
  const std::size_t name_at = kFieldInfoAt + 2 * field_count + 4 + 4 * field_count;
  if (header.size() <= name_at) return false;
  const std::size_t old_length =
      strnlen(reinterpret_cast<const char*>(header.data() + name_at), header.size() - name_at);
  std::fill_n(header.begin() + static_cast<long>(name_at), old_length, 0);
  std::copy_n(name.begin(), std::min(name.size(), old_length),
              header.begin() + static_cast<long>(name_at));
  std::fill_n(header.begin() + kFieldInfoAt + 2 * field_count, 4 + 4 * field_count, 0);
  std::fill_n(header.begin() + kWorkspaceAt, 8, 0);
  std::fill_n(header.begin() + kAddressesAt, 8, 0);
  std::fill_n(header.begin() + kUpdateTimeAt, 4, 0);
  Put32(header.data() + kAutoIncAt, static_cast<std::uint32_t>(counter));
  Put32(header.data() + 6, records);
  Put16(header.data() + 10, blocks);              // blocks in use
  Put16(header.data() + 12, blocks);              // blocks in the file
  Put16(header.data() + 14, blocks > 0 ? 1 : 0);  // first block
  Put16(header.data() + 16, blocks);              // last block
  Put16(header.data() + 0x3A, blocks);            // blocks, once more
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The primary index file of a keyed table file (its first column the key),
// written by pxlib from the table file's bytes: one entry per data block
// with the block's first key, its number and its record count, under one
// block of second-level entries when they fill more than one index block
// (pxlib writes no third level: a table with more blocks than that is too
// large to be keyed). The memory addresses that pxlib leaves in the header
// are zeros, and the name is the index file's own.
bool WritePrimaryIndex(std::vector<std::uint8_t>& db_file, const Column& key,
                       const std::string& name, std::vector<std::uint8_t>& index,
                       std::string& error) {
  PxArena arena;
  std::string message;
  // The streams outlive the documents that use them.
  const FilePtr db_stream(fmemopen(db_file.data(), db_file.size(), "rb"));
  const FilePtr index_stream(std::tmpfile());
  PxDoc table = NewDoc(message);
  PxDoc px = NewDoc(message);
  if (!db_stream || !index_stream || !table || !px) {
    error = "cannot start the primary index";
    return false;
  }
  if (PX_open_fp(table.get(), db_stream.get()) < 0) {
    error = Reason("pxlib cannot read the table file for its index", message);
    return false;
  }
  // pxlib keeps the field and frees it with its document.
  auto* field = static_cast<pxfield_t*>(px->malloc(px.get(), sizeof(pxfield_t), "key field"));
  field->px_fname = static_cast<char*>(px->malloc(px.get(), key.name.size() + 1, "name"));
  std::memcpy(field->px_fname, key.name.c_str(), key.name.size() + 1);
  field->px_ftype = static_cast<char>(PxTypeOf(key));
  field->px_flen = WidthOf(key);
  field->px_fdc = 0;
  if (PX_create_fp(px.get(), field, 1, index_stream.get(), pxfFileTypPrimIndex) < 0 ||
      PX_set_parameter(px.get(), "tablename", name.c_str()) < 0) {
    error = Reason("cannot create the primary index file", message);
    return false;
  }
  const pxhead_t* head = px->px_head;
  const long per_block = (head->px_maxtablesize * 0x400L - static_cast<long>(kBlockHeader)) /
                         std::max(head->px_recordsize, 1);
  if (table->px_head->px_fileblocks > per_block * per_block) {
    error = "table too large for its primary index";
    return false;
  }
  if (PX_write_primary_index(table.get(), px.get()) < 0) {
    error = Reason("cannot write the primary index", message);
    return false;
  }
  px.reset();
  table.reset();
  std::FILE* f = index_stream.get();
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_END) != 0) {
    error = "cannot read back the primary index";
    return false;
  }
  const long size = std::ftell(f);
  if (size < static_cast<long>(kIndexFieldInfoAt + 2 + 4) || std::fseek(f, 0, SEEK_SET) != 0) {
    error = "cannot read back the primary index";
    return false;
  }
  index.assign(static_cast<std::size_t>(size), 0);
  if (std::fread(index.data(), 1, index.size(), f) != index.size()) {
    error = "cannot read back the primary index";
    return false;
  }
  std::fill_n(index.begin() + kAddressesAt, 8, 0);
  std::fill_n(index.begin() + kIndexFieldInfoAt + 2, 4, 0);  // the pointer to the name
  return true;
}

}  // namespace

// ---- Table ----

std::string StoredTypeName(int stored_type) {
  switch (stored_type) {
    case pxfAlpha:
      return "alpha";
    case kStoredDate:
      return "date";
    case pxfShort:
      return "short";
    case pxfLong:
      return "long integer";
    case kStoredMoney:
      return "money";
    case kStoredNumber:
      return "number";
    case pxfLogical:
      return "logical";
    case pxfMemoBLOb:
      return "memo";
    case kStoredBlob:
      return "blob";
    case kStoredFormattedMemo:
      return "formatted memo";
    case kStoredOle:
      return "OLE";
    case kStoredGraphic:
      return "graphic";
    case kStoredTime:
      return "time";
    case kStoredTimestamp:
      return "timestamp";
    case pxfAutoInc:
      return "autoincrement";
    case kStoredBcd:
      return "BCD";
    case kStoredBytes:
      return "bytes";
    default:
      return "type " + std::to_string(stored_type);
  }
}

bool Table::keyHolds(std::string& why) const {
  if (columns_.empty()) {
    why = "the table has no columns";
    return false;
  }
  const Column& key = columns_[0];
  if (key.type != ColumnType::kSmallInt && key.type != ColumnType::kInteger &&
      key.type != ColumnType::kAutoInc) {
    why = "its first column \"" + key.name + "\" is not a number column";
    return false;
  }
  const NumberColumn values = numbers(0);
  std::int32_t previous = 0;
  for (std::size_t r = 0; r < rowCount(); ++r) {
    std::int32_t value = 0;
    if (!values.at(r, value)) {
      why = "row " + std::to_string(r) + " has no " + key.name;
      return false;
    }
    if (r > 0 && value <= previous) {
      why = "its " + key.name + " values are not unique and ascending (row " + std::to_string(r) +
            ")";
      return false;
    }
    previous = value;
  }
  return true;
}

bool Table::CheckColumns(const std::vector<Column>& columns, std::string& error) {
  if (columns.empty() || columns.size() > static_cast<std::size_t>(kMaxColumns)) {
    error = "a table needs 1 to " + std::to_string(kMaxColumns) + " columns";
    return false;
  }
  std::set<std::string> names;
  int width = 0;
  for (const Column& c : columns) {
    std::string lower = c.name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (c.name.empty() || c.name.size() > static_cast<std::size_t>(kMaxNameLength) ||
        c.name.find('\0') != std::string::npos || !names.insert(lower).second) {
      error = "bad or repeated column name \"" + c.name + "\"";
      return false;
    }
    if ((c.type == ColumnType::kString && (c.size < 1 || c.size > kMaxStringSize)) ||
        (c.type == ColumnType::kMemo && c.size > kMaxMemoLeader)) {
      error = "column \"" + c.name + "\" has a size out of range";
      return false;
    }
    width += WidthOf(c);
  }
  if (width + static_cast<int>(kBlockHeader) > 32 * 1024) {
    error = "table record too long";
    return false;
  }
  return true;
}

int Table::columnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].name == name) return static_cast<int>(i);
  return -1;
}

// ---- Stored records ----

struct Table::Stored {
  std::shared_ptr<const void> keep;    // what holds the bytes: the file as read, or a copy
  std::vector<std::uint32_t> records;  // offset of each record in the file, in file order
  std::vector<std::size_t> at;         // offset of each column in a record
  std::vector<int> widths;             // bytes of each column in a record
  std::unique_ptr<MemoReader> memos;
};

namespace {

// The bytes of a file read whole into memory (so that a table file cut
// short while the table is kept never faults a read); null when it cannot
// be read or is larger than the bound.
std::shared_ptr<const void> FileBytes(std::string_view path, std::span<const std::uint8_t>& bytes) {
  bytes = {};
  auto file = std::make_shared<os::FileBuffer>();
  if (!file->Read(os::NativePath(path), kMaxTableBytes)) return nullptr;
  bytes = std::span<const std::uint8_t>(file->data(), file->size());
  return file;
}

// The first bytes of a file (up to count) and the size it has; null when it
// cannot be read.
std::shared_ptr<const void> FileStart(std::string_view path, std::uint64_t count,
                                      std::span<const std::uint8_t>& bytes,
                                      std::uint64_t& file_size) {
  bytes = {};
  auto file = std::make_shared<os::FileBuffer>();
  if (!file->ReadStart(os::NativePath(path), count, file_size)) return nullptr;
  bytes = std::span<const std::uint8_t>(file->data(), file->size());
  return file;
}

std::shared_ptr<const void> CopyOf(std::span<const std::uint8_t> from,
                                   std::span<const std::uint8_t>& bytes) {
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(from.begin(), from.end());
  bytes = std::span<const std::uint8_t>(*owned);
  return owned;
}

// A table or memo file up to this size is read whole at once. Of a larger
// one (a file grown by a hole, say) the table file is read whole only once
// its header agrees with its size, and the memo file only as far as the
// records refer to it.
constexpr std::uint64_t kReadWhole = std::uint64_t{16} << 20;

}  // namespace

FieldView FieldView::Of(const Value& value) {
  FieldView view;
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    view.kind = Kind::kInteger;
    view.integer = *i;
  } else if (const auto* b = std::get_if<bool>(&value)) {
    view.kind = Kind::kBoolean;
    view.boolean = *b;
  } else if (const auto* t = std::get_if<std::string>(&value)) {
    view.kind = Kind::kText;
    view.text = *t;
  }
  return view;
}

Value FieldView::value() const {
  switch (kind) {
    case Kind::kInteger:
      return integer;
    case Kind::kBoolean:
      return boolean;
    case Kind::kText:
      return std::string(text);
    case Kind::kNull:
      break;
  }
  return std::monostate{};
}

void Table::clear() {
  columns_.clear();
  rows_.clear();
  stored_.reset();
  stored_records_ = StoredRecords();
  auto_increment_ = 0;
}

// The memo file of a table being loaded: bytes in memory (none when
// empty), or the file at path, of which only as much is read as the
// table's records refer to.
struct Table::MemoSource {
  std::span<const std::uint8_t> bytes;
  std::shared_ptr<const void> keep;
  std::string path;  // empty: the bytes are the memo file
};

bool Table::load(std::string_view path, std::string& error) {
  clear();
  // The header is checked against the file's size on the file's start, so
  // that a file grown by a hole is never read whole.
  std::span<const std::uint8_t> db;
  std::uint64_t file_size = 0;
  std::shared_ptr<const void> db_keep = FileStart(path, kReadWhole, db, file_size);
  if (db_keep && !CheckHeaderFields(db, file_size, error)) return false;
  if (db_keep && db.size() < file_size) db_keep = FileBytes(path, db);
  if (!db_keep) {
    error = "cannot read table file";
    return false;
  }
  MemoSource memo;
  const std::string memo_path = MemoPathOf(path);
  // Something that is not a file in the memo file's place is said as what
  // it is, not taken for a missing memo file.
  if (const std::string other = os::NotARegularFile(memo_path); !other.empty()) {
    error = "memo file " + os::NativePath(memo_path) + " is " + other;
    return false;
  }
  if (os::FileExists(memo_path)) memo.path = memo_path;
  return loadStored(std::move(db_keep), db, memo, error);
}

bool Table::loadBytes(std::span<const std::uint8_t> db, std::span<const std::uint8_t> memo,
                      std::string& error) {
  std::span<const std::uint8_t> db_copy;
  std::shared_ptr<const void> db_keep = CopyOf(db, db_copy);
  MemoSource source;
  source.keep = CopyOf(memo, source.bytes);
  return loadStored(std::move(db_keep), db_copy, source, error);
}

bool Table::loadStored(std::shared_ptr<const void> db_keep, std::span<const std::uint8_t> db,
                       const MemoSource& memo, std::string& error) {
  clear();
  if (db.size() > kMaxTableBytes) {
    error = "table file too large";
    return false;
  }
  auto stored = std::make_shared<Stored>();
  if (!CheckHeader(db, error, stored->records)) return false;
  std::vector<Column> columns;
  std::string header_name;
  if (!ReadColumns(db, columns, stored->widths, header_name, error)) return false;
  std::size_t total = 0;
  for (const int width : stored->widths) {
    stored->at.push_back(total);
    total += static_cast<std::size_t>(width);
  }
  // The records lie far apart: the next ones are asked for early.
  const auto field_at = [&](std::size_t r, std::size_t c) {
    if (r + 16 < stored->records.size())
      __builtin_prefetch(db.data() + stored->records[r + 16] + stored->at[c]);
    return db.data() + stored->records[r] + stored->at[c];
  };
  if (!memo.path.empty() || !memo.bytes.empty()) {
    // A memo file past kReadWhole is held only as far as the records
    // refer to it (its header block at least): blocks past the last text a
    // record names,
    // such as a hole the file was grown by, are never read. A reference
    // past the file's end names nothing to read (it is said below).
    std::span<const std::uint8_t> bytes = memo.bytes;
    std::shared_ptr<const void> keep = memo.keep;
    std::uint64_t file_size = bytes.size();
    if (!memo.path.empty() && !(keep = FileStart(memo.path, kReadWhole, bytes, file_size))) {
      error = "cannot read memo file";
      return false;
    }
    if (bytes.size() < file_size) {
      std::uint64_t needed = kMemoBlockSize;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!RefersToMemos(columns[c])) continue;
        for (std::size_t r = 0; r < stored->records.size(); ++r) {
          const MemoRef ref = StoredMemoRef(field_at(r, c), stored->widths[c]);
          const std::uint64_t reach =
              ref.length != 0 && ref.offset != 0 ? MemoReader::BytesNeeded(ref) : 0;
          if (reach <= file_size) needed = std::max(needed, reach);
        }
      }
      // No table needs texts so far into its memo file: refused unread.
      if (needed > kMaxTableBytes) {
        error = "memo file too large: its texts reach past " + std::to_string(kMaxTableBytes) +
                " bytes";
        return false;
      }
      if (needed > bytes.size() && !(keep = FileStart(memo.path, needed, bytes, file_size))) {
        error = "cannot read memo file";
        return false;
      }
      bytes = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(needed, bytes.size())));
    }
    stored->memos = std::make_unique<MemoReader>();
    if (!stored->memos->open(bytes, std::move(keep), file_size, error)) return false;
  }
  // What a memo field refers to is checked now, so that a table that loads
  // reads whole; the records stay as stored. (A blob of an unread column
  // is not: its table is read without it, and a blob that leads nowhere is
  // written empty.)
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].type != ColumnType::kMemo) continue;
    for (std::size_t r = 0; r < stored->records.size(); ++r) {
      std::string_view text;
      if (!MemoText(field_at(r, c), stored->widths[c], stored->memos.get(), text, error)) {
        error = "record " + std::to_string(r) + ", column \"" + columns[c].name + "\": " + error;
        return false;
      }
    }
  }
  stored->keep = std::move(db_keep);
  columns_ = std::move(columns);
  header_name_ = std::move(header_name);
  stored_records_ = StoredRecords{db.data(),         stored->records.data(), stored->records.size(),
                                  stored->at.data(), stored->widths.data(),  stored->memos.get()};
  stored_ = std::move(stored);
  auto_increment_ = static_cast<std::int32_t>(Get32(db.data() + kAutoIncAt));
  return true;
}

FieldView Table::decodedView(std::size_t row, std::size_t column) const {
  if (row >= rows_.size() || columns_[column].type == ColumnType::kUnread) return FieldView();
  const Row& values = rows_[row];
  return column < values.size() ? FieldView::Of(values[column]) : FieldView();
}

FieldView Table::keptView(std::size_t row, std::size_t column) const {
  if (column >= columns_.size() || columns_[column].type != ColumnType::kUnread)
    return fieldView(row, column);
  if (stored_ == nullptr) {
    const Row* values = row < rows_.size() ? &rows_[row] : nullptr;
    return values != nullptr && column < values->size() ? FieldView::Of((*values)[column])
                                                        : FieldView();
  }
  if (row >= stored_records_.count) return FieldView();
  const StoredRecords& s = stored_records_;
  const std::uint8_t* data = s.file + s.records[row] + s.at[column];
  const int width = s.widths[column];
  if (IsStoredBlob(columns_[column])) return memoView(data, width);
  FieldView view;
  // All zero bytes are an empty field whatever the type.
  if (std::all_of(data, data + width, [](std::uint8_t b) { return b == 0; })) return view;
  view.kind = FieldView::Kind::kText;
  view.text =
      std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(width));
  return view;
}

FieldView Table::memoView(const std::uint8_t* data, int width) const {
  FieldView view;
  std::string error;
  if (MemoText(data, width, stored_records_.memos, view.text, error) && !view.text.empty())
    view.kind = FieldView::Kind::kText;
  return view;
}

NumberColumn Table::numbers(std::size_t column) const {
  NumberColumn numbers;
  if (column >= columns_.size()) return numbers;
  numbers.column_ = column;
  if (stored_ == nullptr) {
    numbers.decoded_ = &rows_;
    return numbers;
  }
  numbers.data_ = stored_records_.file;
  numbers.records_ = stored_records_.records;
  numbers.count_ = stored_records_.count;
  numbers.offset_ = stored_records_.at[column];
  numbers.width_ = FixedWidth(columns_[column].type);
  return numbers;
}

bool NumberColumn::decodedAt(std::size_t row, std::int32_t& value) const {
  if (row >= decoded_->size() || column_ >= (*decoded_)[row].size()) return false;
  const Value& field = (*decoded_)[row][column_];
  if (const auto* i = std::get_if<std::int32_t>(&field)) {
    value = *i;
    return true;
  }
  if (const auto* b = std::get_if<bool>(&field)) {
    value = *b ? 1 : 0;
    return true;
  }
  return false;
}

Row Table::row(std::size_t index) const {
  Row values;
  if (index >= rowCount()) return values;
  if (stored_ == nullptr) return rows_[index];
  values.reserve(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c) values.push_back(keptView(index, c).value());
  return values;
}

std::vector<Row>& Table::rows() {
  if (stored_ != nullptr) {
    std::vector<Row> decoded;
    decoded.reserve(stored_->records.size());
    for (std::size_t r = 0; r < stored_->records.size(); ++r) decoded.push_back(row(r));
    stored_.reset();
    stored_records_ = StoredRecords();
    rows_ = std::move(decoded);
  }
  return rows_;
}

bool Table::save(std::string_view path, std::string& error) const {
  if (!CheckColumns(columns_, error)) return false;
  std::string why;
  if (keyed_ && !keyHolds(why)) {
    error = "the table cannot be keyed: " + why;
    return false;
  }
  const std::string native = os::NativePath(path);
  const std::string temp = native + ".new~";
  std::remove(temp.c_str());
  int width = 0;
  for (const Column& c : columns_) width += WidthOf(c);
  const auto record_size = static_cast<std::size_t>(width);
  MemoWriter memos;
  const std::size_t row_count = rowCount();
  std::vector<std::uint8_t> records(row_count * record_size, 0);
  std::vector<std::uint8_t> header;
  {
    // pxlib writes the header of the empty table and encodes the fields;
    // the data blocks are laid out here, in one pass.
    PxArena arena;
    std::string message;
    PxDoc p = NewDoc(message);
    if (!p) {
      error = "pxlib cannot start";
      return false;
    }
    // pxlib keeps the field array and frees it with its document.
    auto* fields = static_cast<pxfield_t*>(
        p->malloc(p.get(), sizeof(pxfield_t) * columns_.size(), "table fields"));
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      fields[i].px_fname = static_cast<char*>(p->malloc(p.get(), c.name.size() + 1, "name"));
      std::memcpy(fields[i].px_fname, c.name.c_str(), c.name.size() + 1);
      fields[i].px_ftype = static_cast<char>(PxTypeOf(c));
      fields[i].px_flen = WidthOf(c);
      fields[i].px_fdc = c.stored_decimals;
    }
    if (PX_create_file(p.get(), fields, static_cast<int>(columns_.size()), temp.c_str(),
                       keyed_ ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0 ||
        (keyed_ && PX_set_value(p.get(), "numprimkeys", 1) < 0)) {
      error = Reason("cannot create table file", message);
      std::remove(temp.c_str());
      return false;
    }
    for (std::size_t r = 0; r < row_count; ++r) {
      char* record = reinterpret_cast<char*>(records.data() + r * record_size);
      int at = 0;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        EncodeField(p.get(), columns_[c], record + at, WidthOf(columns_[c]), keptView(r, c), memos);
        at += WidthOf(columns_[c]);
      }
    }
    p.reset();
    auto written = os::ReadWholeFile(temp, kMaxTableBytes);
    std::remove(temp.c_str());
    if (!written || written->size() < kFieldInfoAt) {
      error = "cannot read back the table header";
      return false;
    }
    header = std::move(*written);
  }
  const std::size_t header_size = Get16(header.data() + 2);
  const std::size_t block_size = std::size_t{header[5]} * 1024;
  if (header_size < kFieldInfoAt || header_size > header.size() ||
      block_size < record_size + kBlockHeader) {
    error = "pxlib wrote an unexpected header";
    return false;
  }
  header.resize(header_size);
  const std::size_t per_block = (block_size - kBlockHeader) / record_size;
  const std::size_t blocks = (row_count + per_block - 1) / per_block;
  if (blocks > 0xFFFF || header_size + blocks * block_size > kMaxTableBytes ||
      memos.bytes().size() > kMaxTableBytes) {
    error = "table too large";
    return false;
  }
  const std::size_t slash = native.find_last_of('/');
  const std::string file_name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (!FinishHeader(header, file_name, auto_increment_, columns_.size(),
                    static_cast<std::uint32_t>(row_count), static_cast<std::uint32_t>(blocks))) {
    error = "cannot finish the table header";
    return false;
  }
  // Data blocks: next and previous block numbers, the offset of the last
  // record, then the records.
  std::vector<std::uint8_t> file = std::move(header);
  file.resize(header_size + blocks * block_size, 0);
  for (std::size_t b = 0; b < blocks; ++b) {
    std::uint8_t* at = file.data() + header_size + b * block_size;
    const std::size_t first = b * per_block;
    const std::size_t count = std::min(per_block, row_count - first);
    Put16(at, b + 1 < blocks ? static_cast<std::uint32_t>(b + 2) : 0);
    Put16(at + 2, static_cast<std::uint32_t>(b));
    Put16(at + 4, static_cast<std::uint32_t>((count - 1) * record_size));
    std::copy_n(records.begin() + static_cast<long>(first * record_size), count * record_size,
                at + kBlockHeader);
  }
  const std::string index_path = IndexPathOf(path);
  std::vector<std::uint8_t> index;
  if (keyed_) {
    const std::size_t dot = file_name.find_last_of('.');
    const std::string index_name =
        (dot == std::string::npos ? file_name : file_name.substr(0, dot)) + ".px";
    if (!WritePrimaryIndex(file, columns_[0], index_name, index, error)) return false;
  }
  // The memo file first: a table file is never left naming texts of a memo
  // file that is not there. The primary index follows the table file it
  // was made from.
  const std::string memo_path = MemoPathOf(path);
  if (!memos.empty() && !os::ReplaceFile(memo_path, memos.bytes().data(), memos.bytes().size())) {
    error = "cannot write memo file";
    return false;
  }
  if (!os::ReplaceFile(path, file.data(), file.size())) {
    error = "cannot write table file";
    return false;
  }
  if (memos.empty()) std::remove(os::NativePath(memo_path).c_str());
  if (keyed_ && !os::ReplaceFile(index_path, index.data(), index.size())) {
    error = "cannot write primary index file";
    return false;
  }
  if (!keyed_) std::remove(os::NativePath(index_path).c_str());
  return true;
}

// ---- Files ----

namespace {

// The file beside a table file with the same name and another extension.
std::string BesidePath(std::string_view db_path, const char* extension) {
  std::string path(db_path);
  if (path.size() >= 3 && (path.compare(path.size() - 3, 3, ".db") == 0 ||
                           path.compare(path.size() - 3, 3, ".DB") == 0))
    path.resize(path.size() - 3);
  return path + extension;
}

// The files that belong to a table file, in the order they move with it.
std::vector<std::string> CompanionsOf(std::string_view db_path) {
  return {MemoPathOf(db_path), IndexPathOf(db_path), ChecksPathOf(db_path)};
}

}  // namespace

std::string MemoPathOf(std::string_view db_path) { return BesidePath(db_path, ".mb"); }
std::string IndexPathOf(std::string_view db_path) { return BesidePath(db_path, ".px"); }
std::string ChecksPathOf(std::string_view db_path) { return BesidePath(db_path, ".val"); }

bool RenameTableFiles(std::string_view from, std::string_view to, std::string& error) {
  const std::string from_db = os::NativePath(from);
  const std::string to_db = os::NativePath(to);
  if (!os::FileExists(from)) {
    error = "table file missing";
    return false;
  }
  if (os::FileExists(to)) {
    error = "a table of the new name exists";
    return false;
  }
  // The table file first, then the files that belong to it: a stop in
  // between leaves those under the old name, where renaming the table back
  // finds them. A file of the new name beside no table is stale and goes.
  if (std::rename(from_db.c_str(), to_db.c_str()) != 0) {
    error = "cannot rename the table file";
    return false;
  }
  const std::vector<std::string> sources = CompanionsOf(from);
  const std::vector<std::string> targets = CompanionsOf(to);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string source = os::NativePath(sources[i]);
    const std::string target = os::NativePath(targets[i]);
    if (!os::FileExists(sources[i])) {
      std::remove(target.c_str());
      continue;
    }
    if (std::rename(source.c_str(), target.c_str()) == 0) continue;
    for (std::size_t back = 0; back < i; ++back)
      std::rename(os::NativePath(targets[back]).c_str(), os::NativePath(sources[back]).c_str());
    std::rename(to_db.c_str(), from_db.c_str());
    error = "cannot rename the files of the table";
    return false;
  }
  return true;
}

bool DeleteTableFiles(std::string_view path) {
  std::remove(os::NativePath(path).c_str());
  bool gone = !os::FileExists(path);
  for (const std::string& companion : CompanionsOf(path)) {
    std::remove(os::NativePath(companion).c_str());
    gone = gone && !os::FileExists(companion);
  }
  return gone;
}

}  // namespace kv::db
