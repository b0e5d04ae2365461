// TxDb: loading, selecting and reading the packed project file.
#include "store/packed_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/os/file_buffer.h"
#include "store/utils.h"

namespace kv {

namespace {

TxDb* g_current_db = nullptr;
std::uint64_t g_file_serial = 0;  // the last file load's serial, over every TxDb

constexpr std::int64_t kTableListOffsetAt = 31;
constexpr std::int64_t kFieldEntrySize = 10;
constexpr std::int64_t kFieldEntriesAt = 14;

// The 32-bit integer at offset, read in place when it lies inside the file
// (the hot path of record searches and scans); outside, the checked reader
// gives its neutral value and error line.
inline std::int32_t Int32At(MemoryStream& file, std::int64_t offset) {
  if (offset < 0 || offset > file.Size() - 4) return TUtils::ReadInt32(file, offset);
  const std::uint8_t* p = file.Data() + offset;
  return TUtils::DecodeInt32((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                             (std::uint32_t{p[2]} << 8) | p[3]);
}

// The field types whose values this reader reads.
bool KnownFieldType(std::uint8_t type) {
  switch (type) {
    case kFieldString:
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldBoolean:
    case kFieldAutoInc:
    case kFieldMemo:
      return true;
    default:
      return false;
  }
}

// Whether the name record that the reference at ref points to reads as name
// (a NUL ends the stored text early). The same answer as comparing
// TUtils::ReadVarStringView with name, without its calls on the hot path of
// table and column look-ups; anything out of bounds takes the checked reader
// for its error line.
bool NameEquals(MemoryStream& file, std::int64_t ref, std::string_view name) {
  const std::int64_t size = file.Size();
  if (ref >= 0 && ref <= size - 4) {
    const std::int64_t q = Int32At(file, ref);
    if (q >= 0 && q <= size - 2) {
      const std::uint8_t* p = file.Data() + q;
      const std::int64_t n = TUtils::DecodeInt16(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
      if (n >= 0 && q + 2 + n <= size) {
        const auto len = static_cast<std::int64_t>(name.size());
        const char* text = reinterpret_cast<const char*>(p + 2);
        if (n < len || std::memcmp(text, name.data(), name.size()) != 0) return false;
        if (n > len && text[len] != '\0') return false;
        return name.find('\0') == std::string_view::npos;
      }
    }
  }
  return TUtils::ReadVarStringView(file, ref) == name;
}

// Where the name record that the reference at ref points to (16-bit
// length, then the characters) lies: outside the file unless the
// reference and the whole record lie inside it; inside the file header
// (where the writer puts no name) or after it.
enum class NamePlace { kOutside, kFileHeader, kAfterHeader };

NamePlace PlaceOfName(MemoryStream& file, std::int64_t ref) {
  const std::int64_t size = file.Size();
  if (ref < 0 || ref > size - 4) return NamePlace::kOutside;
  const std::int64_t at = Int32At(file, ref);
  if (at < 0 || at > size - 2) return NamePlace::kOutside;
  const std::uint8_t* p = file.Data() + at;
  const std::int64_t length = TUtils::DecodeInt16(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
  if (length < 0 || at + 2 + length > size) return NamePlace::kOutside;
  return at < TxDb::kHeaderSize ? NamePlace::kFileHeader : NamePlace::kAfterHeader;
}

// Whether the header points at a table list: "TL" at the offset in the
// header. count is the number stored behind it (0 when that lies past the
// end), as it stands.
bool FindTableList(MemoryStream& file, std::int64_t& at, std::int64_t& count) {
  at = TUtils::ReadInt32(file, kTableListOffsetAt);
  count = 0;
  if (TUtils::ReadFixedStringView(file, at, 2) != "TL") return false;
  count = TUtils::ReadInt16(file, at + 2);
  return true;
}

std::string CorruptTableText(const std::string& table, const std::string& why) {
  return "Corrupt .kvq file - table " + table + ": " + why;
}

const char* const kFileError = "File error";
const char* const kNoTableList = "Corrupt .kvq file - can't find table list";
const char* const kNoTableHeader = "Corrupt .kvq file - can't find table header";

}  // namespace

TxDb::TxDb() : previous_(g_current_db) { g_current_db = this; }

TxDb::~TxDb() {
  if (g_current_db == this) {
    g_current_db = previous_;
  } else {
    for (TxDb* d = g_current_db; d != nullptr; d = d->previous_) {
      if (d->previous_ == this) {
        d->previous_ = previous_;
        break;
      }
    }
  }
}

TxDb* TxDb::Current() { return g_current_db; }

// ---- Loading ----

bool TxDb::OpenPacked(const std::string& path, const std::string& preferred_path) {
  // One attempt when both name the same file: its faults are said once.
  if (preferred_path != path && LoadPackedFile(preferred_path).empty()) return true;
  const std::string failure = LoadPackedFile(path);
  if (failure.empty()) return true;
  ShowErrorBox(kFileError, failure);
  return false;
}

std::string TxDb::LoadPackedFile(const std::string& path) {
  ClosePacked();
  std::string unable = "Unable to load file\n\r" + path;
  // The signature and the size word come first, from the file's first
  // bytes: a file whose size differs from its size word (every file beyond
  // the word's reach among them) is refused without being read.
  std::uint8_t start[kSignatureLength + 4];
  std::size_t got = 0;
  std::uint64_t file_size = 0;
  if (!os::ReadFileStart(path, sizeof start, start, got, file_size)) return unable;
  MemoryStream head(std::vector<std::uint8_t>(start, start + got));
  if (std::string failure = CheckStart(head, static_cast<std::int64_t>(file_size), path);
      !failure.empty())
    return failure;
  if (!file_.LoadFromFile(path, kMaxFileSize)) return unable;
  return AcceptFile(path);
}

std::string TxDb::CheckPackedBytes(MemoryStream& stream, const std::string& path) {
  return CheckStart(stream, stream.Size(), path);
}

std::string TxDb::CheckStart(MemoryStream& start, std::int64_t file_size, const std::string& path) {
  std::string not_valid = path + "\n\ris not a valid .kvq file";
  // Too short for the signature (an empty file, a download that stopped):
  // said in one line with its size. A file that stops within the size
  // after the signature reads the missing bytes as 0.
  if (file_size < kSignatureLength) {
    LogError(path + ": not a packed project file (" + std::to_string(file_size) + " bytes)");
    return not_valid;
  }
  if (TUtils::ReadFixedStringView(start, 0, kSignatureLength) != kSignature) return not_valid;
  const std::int32_t stored_size = TUtils::ReadInt32(start, kSignatureLength);
  if (stored_size != file_size)
    return path + "\n\rincorrect size, should be " + std::to_string(stored_size) + " bytes";
  return {};
}

std::string TxDb::LoadPackedBytes(std::vector<std::uint8_t> bytes, const std::string& path) {
  ClosePacked();
  file_ = MemoryStream(std::move(bytes));
  return AcceptFile(path);
}

std::string TxDb::AcceptFile(const std::string& path) {
  std::string failure = CheckPackedBytes(file_, path);
  if (!failure.empty()) {
    file_.Clear();
    return failure;
  }
  loaded_ = true;
  file_serial_ = ++g_file_serial;
  return std::string();
}

void TxDb::ClosePacked() {
  // The file's memory is kept for the next load (the preferred copy that
  // failed, a project opened again); the TxDb's end frees it.
  file_.Clear();
  loaded_ = false;
  selected_table_ = 0;
  selected_record_ = 0;
  record_selected_ = false;
  list_state_ = ListState::kUnchecked;
  list_box_shown_ = false;
  list_whole_ = false;
  list_at_ = list_count_ = 0;
  bad_entries_.clear();
  checked_headers_.clear();
  last_checked_ = nullptr;
  build_.Clear();
}

// ---- Table list and table headers ----

bool TxDb::CheckTableList() {
  if (!loaded_) return false;
  if (list_state_ != ListState::kUnchecked) return list_state_ == ListState::kValid;
  std::int64_t l = 0;
  std::int64_t n = 0;
  const bool ok = FindTableList(file_, l, n);
  list_state_ = ok ? ListState::kValid : ListState::kCorrupt;
  list_at_ = l;
  list_count_ = 0;
  list_whole_ = ok;
  bad_entries_.clear();
  if (!ok) return false;
  // The entries that are there are read: a count below 0 lists no table,
  // and the entries past the end of the file are left out (said once).
  if (n < 0) {
    LogError("Corrupt .kvq file - the table list's count " + std::to_string(n) + " is negative");
    list_whole_ = false;
    n = 0;
  }
  const std::int64_t there = std::max<std::int64_t>(0, (file_.Size() - (l + 4)) / 8);
  if (n > there) {
    LogError("Corrupt .kvq file - the table list's " + std::to_string(n) +
             " entries run past the end of the file; the first " + std::to_string(there) +
             " are read");
    list_whole_ = false;
    n = there;
  }
  list_count_ = n;
  // An entry whose name lies outside the file names no table; it is said
  // once and passed over by every selection. A name in the file header is
  // read where it stands.
  bad_entries_.assign(static_cast<std::size_t>(n), false);
  for (std::int64_t i = 0; i < n; ++i) {
    const std::string table = "the name of table " + std::to_string(i + 1) + " of the table list";
    switch (PlaceOfName(file_, l + 8 + 8 * i)) {
      case NamePlace::kOutside:
        bad_entries_[static_cast<std::size_t>(i)] = true;
        list_whole_ = false;
        LogError("Corrupt .kvq file - " + table + " lies outside the file");
        break;
      case NamePlace::kFileHeader:
        LogError("Corrupt .kvq file - " + table + " lies in the file header");
        break;
      case NamePlace::kAfterHeader:
        break;
    }
  }
  return true;
}

bool TxDb::TableList(std::int64_t& at, std::int64_t& count) {
  const bool ok = CheckTableList();
  // A broken table list stays broken for the whole file: one box, not one
  // per table selection.
  if (loaded_ && !ok && !list_box_shown_) {
    list_box_shown_ = true;
    ShowErrorBox(kFileError, kNoTableList);
  }
  at = list_at_;
  count = list_count_;
  return ok;
}

bool TxDb::TablesReadable() {
  // An empty list names no table to read: such a file plays nothing.
  if (!CheckTableList() || list_count_ == 0) return false;
  bool readable = list_whole_;
  const std::int64_t table = selected_table_, entry = selected_entry_, record = selected_record_;
  const bool record_selected = record_selected_;
  for (std::int64_t i = 0; i < list_count_; ++i) {
    if (bad_entries_[static_cast<std::size_t>(i)]) continue;
    selected_table_ = TUtils::ReadInt32(file_, list_at_ + 4 + 8 * i);
    selected_entry_ = i;
    TableHeader h;
    if (selected_table_ == 0 || !HeaderFits(h)) readable = false;
  }
  selected_table_ = table;
  selected_entry_ = entry;
  selected_record_ = record;
  record_selected_ = record_selected;
  return readable;
}

bool TxDb::HeaderFits(TableHeader& h) {
  if (!loaded_ || selected_table_ == 0) return false;
  if (last_checked_ == nullptr || last_checked_->header.at != selected_table_) {
    auto it = checked_headers_.find(selected_table_);
    if (it == checked_headers_.end()) {
      CheckedHeader c;
      std::string why;
      std::vector<std::string> notes;
      c.fits = CheckHeader(c.header, why, notes);
      // What contradicts the file is said once per table and file; the
      // box of a corrupt table still comes at every selection.
      for (const std::string& note : notes) LogError(CorruptTableText(SelectedTableName(), note));
      if (!c.fits) LogError(CorruptTableText(SelectedTableName(), why));
      it = checked_headers_.emplace(selected_table_, std::move(c)).first;
    }
    last_checked_ = &it->second;
  }
  h = last_checked_->header;
  return last_checked_->fits;
}

bool TxDb::PastRecord(const PackedColumn& c, std::int64_t record_size) {
  if (!KnownFieldType(c.type)) return false;
  const std::int64_t width = FieldWidth(c.type, c.size);
  return c.offset < 0 || width < 0 || c.offset + width > record_size;
}

bool TxDb::CheckHeader(TableHeader& h, std::string& why, std::vector<std::string>& notes) {
  h = TableHeader();
  h.at = selected_table_;
  const std::int64_t size = file_.Size();
  const auto fail = [&](std::string text) {
    why = std::move(text);
    return false;
  };
  const std::string header_at =
      "its header at " + std::to_string(h.at) + " lies outside the file's tables";
  if (h.at < 0 || h.at > size - kFieldEntriesAt) return fail(header_at);
  if (TUtils::ReadFixedStringView(file_, h.at, 2) != "TH")
    return fail("its header does not begin with TH");
  if (h.at < kHeaderSize) notes.push_back(header_at);
  h = HeaderAt(h.at);
  // A table without fields (a count of 0 or below) has no column to read:
  // its records still list, by ID, without names. A table of one field has
  // no column beside it: every other column reads as absent.
  if (h.field_count <= 0) {
    notes.push_back("its field count " + std::to_string(h.field_count) + " is not above 0");
    h.field_count = 0;
  } else if (h.field_count == 1) {
    notes.push_back("its header has one field only");
  }
  const std::int64_t header_end = h.at + kFieldEntriesAt + kFieldEntrySize * h.field_count;
  if (header_end > size) return fail("its field entries run past the end of the file");
  if (h.count < 0) return fail("its record count " + std::to_string(h.count) + " is negative");
  if (h.record_size < 0)
    return fail("its record size " + std::to_string(h.record_size) + " is negative");
  // The records lie inside the file. A record too small for its ID reads
  // as ID 0 (a read past the record gives the neutral value).
  const std::string records_at =
      "its records offset " + std::to_string(h.records) + " lies outside the file's tables";
  if (h.records < 0 || h.records > size) return fail(records_at);
  if (h.records < kHeaderSize) notes.push_back(records_at);
  const std::int64_t records_end = h.records + h.count * h.record_size;
  if (h.count > 0) {
    if (records_end > size)
      return fail("its " + std::to_string(h.count) + " records of " +
                  std::to_string(h.record_size) + " bytes run past the end of the file");
    if (h.record_size < 4)
      notes.push_back("its record size " + std::to_string(h.record_size) + " cannot hold an ID");
    if (h.records < header_end && records_end > h.at)
      notes.push_back("its records overlap its header");
  }
  // Every field has its name inside the file. A field whose name reads as
  // empty (or begins with NUL) cannot be found; of two fields of one name
  // the first is found; a string of size 0 reads as empty; a column of a
  // known type reaching past the record reads as its neutral value. Each
  // is read as it stands and said.
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // {offset, field}
  std::unordered_map<std::string_view, std::int64_t> named;  // name -> first field
  std::string past_record;
  std::int64_t past_count = 0;
  for (std::int64_t j = 0; j < h.field_count; ++j) {
    const std::string field = "its field " + std::to_string(j + 1);
    switch (PlaceOfName(file_, h.at + kFieldEntriesAt + kFieldEntrySize * j + 6)) {
      case NamePlace::kOutside:
        return fail("the name of " + field + " lies outside the file");
      case NamePlace::kFileHeader:
        notes.push_back("the name of " + field + " lies in the file header");
        break;
      case NamePlace::kAfterHeader:
        break;
    }
    const std::string_view name = FieldName(h, j);
    if (name.empty()) {
      notes.push_back(field + " has no name");
    } else if (const auto [first, added] = named.emplace(name, j); !added) {
      notes.push_back(field + " has the name " + std::string(name) + " of its field " +
                      std::to_string(first->second + 1));
    }
    const PackedColumn c = FieldAt(h, j);
    if (!KnownFieldType(c.type)) continue;
    if (c.type == kFieldString && c.size == 0)
      notes.push_back("its column " + std::string(name) + " has size 0");
    if (PastRecord(c, h.record_size)) {
      past_record += (past_count++ == 0 ? "" : ", ") + std::string(name);
      continue;
    }
    const std::int64_t width = FieldWidth(c.type, c.size);
    if (width > 0) spans.emplace_back(c.offset, j);
  }
  if (past_count > 0)
    notes.push_back((past_count == 1 ? "its column " + past_record + " reaches"
                                     : "its columns " + past_record + " reach") +
                    " past its record of " + std::to_string(h.record_size) + " bytes");
  // Columns over each other read the same bytes, each as its own type.
  std::sort(spans.begin(), spans.end());
  for (std::size_t k = 1; k < spans.size(); ++k) {
    const PackedColumn before = FieldAt(h, spans[k - 1].second);
    if (before.offset + FieldWidth(before.type, before.size) > spans[k].first) {
      notes.push_back("its columns " + std::string(FieldName(h, spans[k - 1].second)) + " and " +
                      std::string(FieldName(h, spans[k].second)) + " overlap");
      break;
    }
  }
  return true;
}

TxDb::TableHeader TxDb::HeaderAt(std::int64_t at) {
  TableHeader h;
  h.at = at;
  h.records = TUtils::ReadInt32(file_, at + 2);
  h.count = TUtils::ReadInt32(file_, at + 6);
  h.record_size = TUtils::ReadInt16(file_, at + 10);
  h.field_count = TUtils::ReadInt16(file_, at + 12);
  return h;
}

bool TxDb::ReadTableHeader(TableHeader& h) {
  if (HeaderFits(h)) return true;
  ShowErrorBox(kFileError, kNoTableHeader);
  return false;
}

std::string_view TxDb::FieldName(const TableHeader& h, std::int64_t j) {
  return TUtils::ReadVarStringView(file_, h.at + kFieldEntriesAt + kFieldEntrySize * j + 6);
}

PackedColumn TxDb::FieldAt(const TableHeader& h, std::int64_t j) {
  const std::int64_t e = h.at + kFieldEntriesAt + kFieldEntrySize * j;
  PackedColumn c;
  c.type = static_cast<std::uint8_t>(TUtils::ReadInt16(file_, e) & 0xFF);
  c.size = TUtils::ReadInt16(file_, e + 2);
  c.offset = TUtils::ReadInt16(file_, e + 4);
  return c;
}

// ---- Selection ----

void TxDb::SelectTable(std::string_view name) {
  selected_table_ = 0;
  selected_record_ = 0;
  record_selected_ = false;
  std::int64_t l = 0, n = 0;
  if (!TableList(l, n)) return;
  for (std::int64_t i = 0; i < n; ++i) {
    if (bad_entries_[static_cast<std::size_t>(i)]) continue;
    if (NameEquals(file_, l + 8 + 8 * i, name)) {
      selected_table_ = TUtils::ReadInt32(file_, l + 4 + 8 * i);
      selected_entry_ = i;
      return;
    }
  }
}

std::string TxDb::SelectedTableName() {
  if (selected_table_ == 0 || !CheckTableList() || selected_entry_ >= list_count_)
    return std::string();
  return std::string(TUtils::ReadVarStringView(file_, list_at_ + 8 + 8 * selected_entry_));
}

bool TxDb::SelectRecord(std::int32_t id) {
  selected_record_ = 0;
  record_selected_ = false;
  if (selected_table_ == 0) return true;
  TableHeader h;
  if (!ReadTableHeader(h)) return true;
  if (h.count == 0) return true;
  // A record too small for an ID reads as ID 0.
  const bool holds_id = h.record_size >= 4;
  const auto id_at = [&](std::int64_t k) {
    return holds_id ? Int32At(file_, h.records + k * h.record_size) : 0;
  };
  if (id_at(0) > id || id_at(h.count - 1) < id) return true;
  // Both possible next probes are prefetched while this one is compared:
  // the search is bound by memory latency, not by the comparisons.
  const auto prefetch = [&](std::int64_t k) {
    __builtin_prefetch(file_.Data() + h.records + k * h.record_size);
  };
  std::int64_t lo = 0, hi = h.count - 1;
  while (lo <= hi) {
    const std::int64_t mid = (lo + hi) / 2;
    prefetch((lo + mid) / 2);
    prefetch((mid + hi) / 2);
    const std::int32_t v = id_at(mid);
    if (v < id) {
      lo = mid == lo ? lo + 1 : mid;
    } else if (v > id) {
      if (mid == hi) return true;
      hi = mid;
    } else {
      selected_record_ = h.records + mid * h.record_size;
      record_selected_ = true;
      return false;
    }
  }
  // The search ended without a match.
  return true;
}

bool TxDb::SelectRecordAt(std::int32_t index) {
  selected_record_ = 0;
  record_selected_ = false;
  TableHeader h;
  if (!ReadTableHeader(h) || index < 0 || index >= h.count) return false;
  selected_record_ = h.records + index * h.record_size;
  record_selected_ = true;
  return true;
}

bool TxDb::FindColumn(std::string_view name, PackedColumn& column) {
  TableHeader h;
  if (!name.empty() && HeaderFits(h)) {
    auto& known = last_checked_->columns;
    auto it = known.find(name);
    if (it == known.end()) {
      FoundColumn f;
      for (std::int64_t j = 0; j < h.field_count; ++j) {
        if (NameEquals(file_, h.at + kFieldEntriesAt + kFieldEntrySize * j + 6, name)) {
          f.found = true;
          f.column = FieldAt(h, j);
          f.column.past_record = PastRecord(f.column, h.record_size);
          break;
        }
      }
      it = known.emplace(std::string(name), f).first;
    }
    if (it->second.found) {
      // A column of a type this reader does not know holds nothing it can
      // read: its field reads as Null and as 0 in a condition. The table is
      // said once per file.
      if (!KnownFieldType(it->second.column.type) && !it->second.reported) {
        it->second.reported = true;
        LogError("[Db] Column " + std::string(name) + " of table " + SelectedTableName() +
                 " has the unknown type " + std::to_string(it->second.column.type) +
                 " and reads as null, 0 in conditions");
      }
      column = it->second.column;
      return true;
    }
  }
  column.offset = 0;
  return false;
}

// ---- Reading ----

std::int32_t TxDb::ReadPackedInt(std::int64_t offset, std::uint8_t type) {
  switch (type) {
    case kFieldSmallInt:
      return TUtils::ReadInt16(file_, offset);
    case kFieldInteger:
    case kFieldAutoInc:
      return Int32At(file_, offset);
    case kFieldBoolean:
      return TUtils::ReadBool(file_, offset) ? 1 : 0;
    default:
      return 0;
  }
}

void TxDb::MapColumns(const LxFieldRecord& fields, PackedColumnMap& map) {
  if (loaded_ && map.file == file_serial_ && map.table == selected_table_ &&
      map.columns.size() == static_cast<std::size_t>(fields.Count()))
    return;
  map.file = loaded_ ? file_serial_ : 0;
  map.table = selected_table_;
  map.columns.assign(static_cast<std::size_t>(fields.Count()), PackedColumn{});
  for (int i = 0; i < fields.Count(); ++i) {
    PackedColumn& c = map.columns[static_cast<std::size_t>(i)];
    if (!FindColumn(fields.Get(i).Name, c)) c = PackedColumn{};
  }
}

Variant TxDb::ReadPackedField(std::string_view column) {
  if (selected_table_ == 0 || !record_selected_) return Variant();
  PackedColumn c;
  if (!FindColumn(column, c)) return Variant();
  return ReadPackedColumn(c);
}

Variant TxDb::ReadPackedColumn(const PackedColumn& c) {
  if (selected_table_ == 0 || !record_selected_) return Variant();
  if (c.past_record) return NeutralValue(c.type);
  const std::int64_t at = selected_record_ + c.offset;
  switch (c.type) {
    case kFieldString:
      return Variant(TUtils::ReadFixedString(file_, at, c.size));
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldAutoInc:
      return Variant(ReadPackedInt(at, c.type));
    case kFieldBoolean:
      return Variant(TUtils::ReadBool(file_, at));
    case kFieldMemo:
      return Variant(TUtils::ReadVarString(file_, at));
    default:
      return Variant();
  }
}

Variant TxDb::NeutralValue(std::uint8_t type) {
  switch (type) {
    case kFieldString:
    case kFieldMemo:
      return Variant(std::string());
    case kFieldSmallInt:
    case kFieldInteger:
    case kFieldAutoInc:
      return Variant(0);
    case kFieldBoolean:
      return Variant(false);
    default:
      return Variant();
  }
}

bool TxDb::MatchRecord(std::int64_t record, const PackedCondition (&conditions)[3]) {
  for (const PackedCondition& c : conditions) {
    if (c.type != 0 && ReadPackedInt(record + c.offset, c.type) != c.value) return false;
  }
  return true;
}

void TxDb::ScanPacked(std::string_view table, std::string_view column1, std::int32_t value1,
                      std::string_view column2, std::int32_t value2, std::string_view column3,
                      std::int32_t value3, LxList& result, NameList* names) {
  SelectTable(table);
  if (selected_table_ == 0) return;
  TableHeader h;
  if (!ReadTableHeader(h)) return;
  PackedCondition conditions[3];
  const std::string_view columns[3] = {column1, column2, column3};
  const std::int32_t values[3] = {value1, value2, value3};
  for (int i = 0; i < 3; ++i) {
    PackedColumn c;
    FindColumn(columns[i], c);
    // A column reaching past the record reads as 0: its condition holds
    // for every record when the value is 0, for none otherwise.
    if (c.past_record) {
      if (values[i] != 0) return;
      c.type = 0;
    }
    conditions[i] = PackedCondition{c.offset, c.type, values[i]};
  }
  PackedColumn name_column;
  FindColumn("Name", name_column);
  if (name_column.past_record) name_column.type = 0;
  // What a listing holds, in the bytes its records store in the file,
  // stays within twice the file's size, and within what a build bound has
  // left: a table whose records store less than their IDs, or an open of
  // a file that lists far more records than it holds, is cut (said once
  // per table).
  const std::int64_t limit = BuildBudget::ListingLimit(file_.Size());
  const std::int64_t record_bytes = BuildBudget::RecordBytes(h.record_size);
  std::int64_t held = 0;
  const auto cut = [&] {
    // One line per table and file, for this listing or one before it.
    if (!last_checked_->cut_said && build_.FirstCut(SelectedTableName())) {
      last_checked_->cut_said = true;
      LogError(CorruptTableText(SelectedTableName(), "its listing is cut after " +
                                                         std::to_string(result.Count()) +
                                                         " of its " + std::to_string(h.count) +
                                                         " records, more than its file can hold"));
    }
  };
  // Records of 0 bytes all lie at the first: when it does not match, none does.
  if (h.record_size == 0 && h.count > 0 && !MatchRecord(h.records, conditions)) return;
  // Once the bound is spent, no listing of the open scans its table again.
  if (build_.Spent() && h.count > 0) return cut();
  for (std::int64_t k = 0; k < h.count; ++k) {
    const std::int64_t record = h.records + k * h.record_size;
    if (!MatchRecord(record, conditions)) continue;
    auto r = std::make_unique<RxRecord>();
    r->ID = h.record_size >= 4 ? TUtils::ReadInt32(file_, record) : 0;
    std::int64_t bytes = record_bytes;
    if (name_column.type == kFieldString) {
      r->Name = TUtils::ReadFixedString(file_, record + name_column.offset, name_column.size);
    } else if (name_column.type == kFieldMemo) {
      r->Name = TUtils::ReadVarString(file_, record + name_column.offset);
      bytes += 2 + static_cast<std::int64_t>(r->Name.size());  // the text it stores
    }
    held += bytes;
    if (held > limit || !build_.Charge(bytes)) return cut();
    if (names == nullptr) {
      result.Add(std::move(r));
    } else {
      // A name list that was not in step with the result list (filled
      // before) cannot push the insertion past the end.
      const int at = std::min(names->Add(r->Name), result.Count());
      result.Insert(at, std::move(r));
    }
  }
}

// ---- What one open builds ----

std::int64_t TxDb::ListedRecordBytes() {
  std::int64_t at = 0, count = 0;
  if (!loaded_ || !FindTableList(file_, at, count)) return 0;
  const std::int64_t size = file_.Size();
  std::int64_t listed = 0;
  for (std::int64_t i = 0; i < count && at + 12 + 8 * i <= size; ++i) {
    const std::int64_t h = TUtils::ReadInt32(file_, at + 4 + 8 * i);
    if (h < 0 || h > size - kFieldEntriesAt || TUtils::ReadFixedStringView(file_, h, 2) != "TH")
      continue;
    const TableHeader t = HeaderAt(h);
    // A table whose records do not lie in the file lists nothing.
    if (t.count <= 0 || t.record_size < 0 || t.records < 0 ||
        t.records + t.count * t.record_size > size)
      continue;
    listed += t.count * BuildBudget::RecordBytes(t.record_size);
  }
  return listed;
}

BuildBound::BuildBound(TxDb* db)
    : db_(db != nullptr && db->Packed() && db->Loaded() ? db : nullptr) {
  if (db_ != nullptr) db_->BeginBuildBound();
}

BuildBound::~BuildBound() {
  if (db_ != nullptr) db_->EndBuildBound();
}

// ---- Inspection ----

std::vector<std::string> TxDb::TableNames() {
  std::vector<std::string> out;
  std::int64_t l = 0, n = 0;
  if (!TableList(l, n)) return out;
  for (std::int64_t i = 0; i < n; ++i)
    if (!bad_entries_[static_cast<std::size_t>(i)])
      out.emplace_back(TUtils::ReadVarStringView(file_, l + 8 + 8 * i));
  return out;
}

bool TxDb::DescribeSelectedTable(PackedTableInfo& info) {
  info = PackedTableInfo();
  TableHeader h;
  if (!ReadTableHeader(h)) return false;
  info.record_count = static_cast<std::int32_t>(h.count);
  info.record_size = static_cast<std::int32_t>(h.record_size);
  for (std::int64_t j = 0; j < h.field_count; ++j) {
    info.column_names.emplace_back(FieldName(h, j));
    info.columns.push_back(FieldAt(h, j));
  }
  return true;
}

// ---- Mode-neutral operations ----
// While not packed they go to the table store side (table_store.cpp).

void TxDb::ListAll(std::string_view table, LxList& result, NameList* names) {
  ListWhere3(table, "", 0, "", 0, "", 0, result, names);
}

void TxDb::ListWhere1(std::string_view table, std::string_view column, std::int32_t value,
                      LxList& result, NameList* names) {
  ListWhere3(table, column, value, "", 0, "", 0, result, names);
}

void TxDb::ListWhere2(std::string_view table, std::string_view column1, std::int32_t value1,
                      std::string_view column2, std::int32_t value2, LxList& result,
                      NameList* names) {
  ListWhere3(table, column1, value1, column2, value2, "", 0, result, names);
}

void TxDb::ListWhere3(std::string_view table, std::string_view column1, std::int32_t value1,
                      std::string_view column2, std::int32_t value2, std::string_view column3,
                      std::int32_t value3, LxList& result, NameList* names) {
  if (!packed_) {
    const std::string_view columns[3] = {column1, column2, column3};
    const std::int32_t values[3] = {value1, value2, value3};
    ListTableStore(table, columns, values, result, names);
    return;
  }
  ScanPacked(table, column1, value1, column2, value2, column3, value3, result, names);
}

void TxDb::ListIDs(std::string_view table, std::vector<std::int32_t>& ids) {
  if (!packed_) {
    ListTableStoreIDs(table, ids);
    return;
  }
  LxList rows;
  ScanPacked(table, "", 0, "", 0, "", 0, rows, nullptr);
  for (const std::unique_ptr<RxRecord>& r : rows) ids.push_back(r->ID);
}

Variant TxDb::ReadField(std::string_view table, std::int32_t id, std::string_view column) {
  if (!packed_) return ReadTableField(table, id, column);
  SelectTable(table);
  if (SelectRecord(id)) return Variant();
  return ReadPackedField(column);
}

Variant TxDb::FindIDWhere2(std::string_view table, std::string_view column1, std::int32_t value1,
                           std::string_view column2, std::int32_t value2) {
  LxList found;
  ListWhere2(table, column1, value1, column2, value2, found, nullptr);
  // The table store answers Null when no row matches, the packed file 0.
  if (found.Empty()) return packed_ ? Variant(0) : Variant();
  return Variant(found.Get(0).ID);
}

}  // namespace kv
