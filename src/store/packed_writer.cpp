// TxDb: the packed file writer. A table is written as its records, then the
// memo texts its records point to, then its table header and field names;
// BeginPackedFile and FinishPackedFile put the file header and the table
// list around the tables.
#include <algorithm>
#include <limits>
#include <utility>

#include "platform/os/file_system.h"
#include "store/packed_file.h"
#include "store/utils.h"

namespace kv {

namespace {

// Bounds of a signed 16-bit value: small integer fields, memo text lengths, field counts, sizes
// and name lengths are all held to them, and file offsets are held to the signed 32-bit maximum.
constexpr std::int64_t kMax16 = 32767;
constexpr std::int64_t kMin16 = -32768;
constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int32_t>::max();

// The low seven bits of a field type pick how a value is put, so 0x83 and 0x03 are put the same
// way, while the header still records the full type.
std::uint8_t BaseType(std::uint8_t field_type) { return field_type & 0x7F; }

}  // namespace

// Each refusal is logged, but only the first one's text is kept in output_problem_. Writing goes
// on after a refusal; output_failed_ alone makes TakeOutput give nothing and SavePackedFile return
// false.
void TxDb::Refuse(const std::string& text) {
  LogError("Packed file writer: " + text);
  if (!output_failed_) output_problem_ = text;
  output_failed_ = true;
}

// Prefixes the place being written, for example "table T, record 12, column Name: ...". The record
// part is left out while writing_id_ is still 0, and a refusal made outside a record goes to
// Refuse unchanged.
void TxDb::RefuseValue(const std::string& text) {
  if (writing_column_ == nullptr) return Refuse(text);
  std::string where = writing_table_.empty() ? std::string() : "table " + writing_table_ + ", ";
  if (writing_id_ != 0) where += "record " + std::to_string(writing_id_) + ", ";
  Refuse(where + "column " + writing_column_->Name + ": " + text);
}

// Bytes per record by FieldWidth, the same sum WriteTableHeader adds up as field offsets;
// ReserveRecords multiplies it by the row count to place the memo texts.
std::int64_t TxDb::RecordWidth(const LxFieldRecord& definitions) {
  std::int64_t width = 0;
  for (const auto& d : definitions) width += FieldWidth(d->FieldType, d->Size);
  return width;
}

// Puts one value at out and returns the bytes used, which PutRecord adds to its position. A type
// it does not know, or a string of size 0 or less, puts nothing and returns 0.
std::int32_t TxDb::PutValue(const Variant& value, std::uint8_t field_type, std::int32_t size,
                            std::uint8_t* out) {
  switch (BaseType(field_type)) {
    case kFieldString:
      if (size <= 0) return 0;
      if (const std::string* text = value.StringIf())
        TUtils::PutFixedString(out, *text, static_cast<std::size_t>(size));
      else
        TUtils::PutFixedString(out, value.AsString(), static_cast<std::size_t>(size));
      return size;
    case kFieldSmallInt:
      return PutSmallInt(value.AsInt(), out);
    case kFieldInteger:
    case kFieldAutoInc:
      TUtils::PutInt32(out, value.AsInt());
      return 4;
    case kFieldBoolean:
      out[0] = value.AsBool() ? 1 : 0;
      return 1;
    // The record holds 4 bytes for a memo. The text goes to pending_memos_ with memo_cursor_, and
    // WriteTableHeader writes those texts right after the records. Too long a text is refused and
    // put as empty, so the record keeps its width.
    case kFieldMemo: {
      std::string text = value.AsString();
      if (static_cast<std::int64_t>(text.size()) > kMax16) {
        RefuseValue("a text of " + std::to_string(text.size()) +
                    " characters; a packed text holds at most 32767");
        text.clear();
      }
      TUtils::PutVarStringRef(out, std::move(text), memo_cursor_, pending_memos_);
      return 4;
    }
    default:
      return 0;
  }
}

// An out-of-range value is refused and 0 is put in its place. For example, 40000 gives a refusal
// and two bytes of 0.
std::int32_t TxDb::PutSmallInt(std::int32_t value, std::uint8_t* out) {
  if (value < kMin16 || value > kMax16) {
    RefuseValue("the value " + std::to_string(value) +
                " does not fit a small integer field (-32768 to 32767)");
    value = 0;
  }
  TUtils::PutInt16(out, value);
  return 2;
}

std::int32_t TxDb::PutStoredValue(const db::FieldView& field, const RxFieldRecord& definition,
                                  std::uint8_t* out) {
  using Kind = db::FieldView::Kind;
  // A field of its definition's own type is put as it is stored, without
  // a Variant; an empty one puts the default.
  switch (BaseType(definition.FieldType)) {
    case kFieldString:
      // Only a text that TxTable::NullText does not match is put directly. Any other text falls
      // through to the Variant conversion below.
      if (field.kind == Kind::kText && definition.Size > 0 && !TxTable::NullText(field.text)) {
        TUtils::PutFixedString(out, field.text, static_cast<std::size_t>(definition.Size));
        return definition.Size;
      }
      break;
    case kFieldSmallInt:
      if (field.kind == Kind::kInteger) return PutSmallInt(field.integer, out);
      break;
    case kFieldInteger:
    case kFieldAutoInc:
      if (field.kind == Kind::kInteger) {
        TUtils::PutInt32(out, field.integer);
        return 4;
      }
      break;
    case kFieldBoolean:
      if (field.kind == Kind::kBoolean) {
        out[0] = field.boolean ? 1 : 0;
        return 1;
      }
      break;
    default:
      break;
  }
  // A field whose kind does not match the column's type is converted through a Variant. A null
  // field, or a conversion that gives null, puts the definition's Default.
  if (field.kind == Kind::kNull)
    return PutValue(definition.Default, definition.FieldType, definition.Size, out);
  const Variant value = TxTable::ToVariant(field);
  return PutValue(value.IsNull() ? definition.Default : value, definition.FieldType,
                  definition.Size, out);
}

// PutRecord calls put once per definition, numbering columns j from 0 in definition order. Each
// value is put at offset at, which grows by the width put returns.
template <class PutColumn>
void TxDb::PutRecord(const LxFieldRecord& definitions, PutColumn put) {
  // Put together in record_ and written at once: one write of the stream
  // for the record rather than one or two for each of its values.
  std::size_t at = 0;
  // The position is given to each column's put so that a caller can map it to its own source
  // column.
  std::size_t j = 0;
  writing_id_ = 0;
  for (const std::unique_ptr<RxFieldRecord>& d : definitions) {
    // record_ is kept from one record to the next and only grows, so it is resized only when the
    // next value's ValueRoom would not fit.
    if (record_.size() < at + ValueRoom(d->Size)) record_.resize(at + ValueRoom(d->Size));
    writing_column_ = d.get();
    const auto width = static_cast<std::size_t>(put(j++, *d, record_.data() + at));
    // The record's ID names it in what a refusal of its later values says.
    if (width == 4 && (d->FieldType & 0x7F) == kFieldAutoInc && writing_id_ == 0) {
      const std::uint8_t* b = record_.data() + at;
      writing_id_ = TUtils::DecodeInt32((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                        (std::uint32_t{b[2]} << 8) | b[3]);
    }
    at += width;
  }
  // Cleared so that a refusal made after the record, such as in the table header, names no column.
  writing_column_ = nullptr;
  output_.Write(record_.data(), at);
}

void TxDb::WriteRecord(std::span<const Variant> row, const LxFieldRecord& definitions) {
  static const Variant kNull;
  PutRecord(definitions, [&](std::size_t j, const RxFieldRecord& d, std::uint8_t* out) {
    // A row shorter than the definitions gets a null Variant for each column it lacks.
    return PutValue(j < row.size() ? row[j] : kNull, d.FieldType, d.Size, out);
  });
}

void TxDb::WriteStoredRecord(const TxTable::CurrentRow* row, std::span<const int> columns,
                             const LxFieldRecord& definitions) {
  PutRecord(definitions, [&](std::size_t j, const RxFieldRecord& d, std::uint8_t* out) {
    // columns[j] is the row's index for definition j. A null row, or a j past columns, gives an
    // empty FieldView instead.
    const db::FieldView field =
        row != nullptr && j < columns.size() ? row->ViewAt(columns[j]) : db::FieldView();
    return PutStoredValue(field, d, out);
  });
}

// Must run before a table's records are written. It points memo_cursor_ just past the records to
// come, so from position 1000 with 10 records of 25 bytes the texts start at 1250. Past the int32
// limit it refuses and sets the cursor to 0.
void TxDb::ReserveRecords(std::int64_t bytes, std::string_view tag) {
  writing_table_ = tag;
  const std::int64_t cursor = output_.Position() + bytes;
  if (cursor > kMaxOffset) {
    Refuse("the file grows beyond 2147483647 bytes");
    memo_cursor_ = 0;
    return;
  }
  memo_cursor_ = static_cast<std::int32_t>(cursor);
}

std::int32_t TxDb::WriteTableHeader(std::int32_t records_offset, std::int32_t record_count,
                                    const LxFieldRecord& definitions, std::int32_t field_count) {
  // The memo texts are written first, directly after the records, which is where ReserveRecords
  // put memo_cursor_.
  for (const auto& memo : pending_memos_) {
    TUtils::WriteInt16(output_, memo->ID);
    output_.Write(memo->Name.data(), memo->Name.size());
  }
  pending_memos_.ClearAll();

  // A negative field_count, or one above the number of definitions, means all definitions.
  if (field_count < 0 || field_count > definitions.Count()) field_count = definitions.Count();
  if (field_count > kMax16) Refuse("a table of " + std::to_string(field_count) + " fields");
  const std::int64_t header = output_.Position();
  // The header is "TH", records offset (4), count (4), record size (2) and field count (2): 14
  // bytes. Then come 10 bytes per field: type, size, offset and a 4-byte name offset.
  TUtils::WriteFixedString(output_, "TH", 2);
  TUtils::WriteInt32(output_, records_offset);
  TUtils::WriteInt32(output_, record_count);
  TUtils::WriteInt16(output_, 0);  // record size, filled in below
  TUtils::WriteInt16(output_, field_count);

  std::int64_t offset = 0;
  // Names follow the field entries. Each name takes a 2-byte length plus its bytes, so with fields
  // "ID" and "Name" the names sit at header+14+20 and header+38.
  std::int64_t name_offset = output_.Position() + 10LL * field_count;
  for (int j = 0; j < field_count; ++j) {
    const RxFieldRecord& d = definitions.Get(j);
    if (d.Size < 0 || d.Size > kMax16 || d.Name.size() > static_cast<std::size_t>(kMax16))
      Refuse("the column " + d.Name + " does not fit a table header");
    TUtils::WriteInt16(output_, d.FieldType);
    TUtils::WriteInt16(output_, d.Size);
    TUtils::WriteInt16(output_, static_cast<std::int32_t>(offset));
    TUtils::WriteInt32(output_, static_cast<std::int32_t>(name_offset));
    offset += FieldWidth(d.FieldType, d.Size);
    name_offset += static_cast<std::int64_t>(d.Name.size()) + 2;
  }
  if (offset > kMax16)
    Refuse("a record of " + std::to_string(offset) + " bytes is longer than 32767");

  const std::int64_t end = output_.Position();
  // Record size is known only after the loop; it sits at header+10, after "TH" and the two 4-byte
  // values, and the stream goes back to the end afterwards.
  output_.Seek(header + 10);
  TUtils::WriteInt16(output_, static_cast<std::int32_t>(offset));
  output_.Seek(end);

  for (int j = 0; j < field_count; ++j) {
    const std::string& name = definitions.Get(j).Name;
    TUtils::WriteInt16(output_, static_cast<std::int32_t>(name.size()));
    output_.Write(name.data(), name.size());
  }
  if (output_.Position() > kMaxOffset) Refuse("the file grows beyond 2147483647 bytes");
  // The header's position is what the table list in FinishPackedFile points at.
  return static_cast<std::int32_t>(header);
}

// Resets all writer state. It then writes kHeaderSize zero bytes, which FinishPackedFile fills in
// once the file size and list position are known. A negative expected size reserves nothing.
void TxDb::BeginPackedFile(std::int64_t expected_bytes) {
  output_ = MemoryStream();
  output_.Reserve(
      static_cast<std::size_t>(std::clamp<std::int64_t>(expected_bytes, 0, kMaxOffset)));
  pending_memos_.ClearAll();
  memo_cursor_ = 0;
  output_failed_ = false;
  output_problem_.clear();
  writing_table_.clear();
  const std::uint8_t zeros[kHeaderSize] = {};
  output_.Write(zeros, sizeof zeros);
}

// The rows are written in the order given. A count above the int32 limit is refused but still
// written.
std::int32_t TxDb::WriteTable(const std::string& tag, const LxFieldRecord& definitions,
                              const std::vector<std::vector<Variant>>& rows, LxList& tables) {
  const std::int64_t record_size = RecordWidth(definitions);
  const auto count = static_cast<std::int64_t>(rows.size());
  // The table's header position is added to tables for FinishPackedFile.
  if (count > kMaxOffset) Refuse("too many rows in table " + tag);
  ReserveRecords(record_size * count, tag);
  const std::int64_t records_offset = output_.Position();
  for (const auto& row : rows) WriteRecord(row, definitions);
  const std::int32_t header =
      WriteTableHeader(static_cast<std::int32_t>(records_offset), static_cast<std::int32_t>(count),
                       definitions, definitions.Count());
  tables.Add(RxRecord{tag, header});
  return header;
}

// The list is "TL", a 2-byte count, 8 bytes per table (header position, name position), then the
// length-prefixed names. With 3 tables at L, names start at L+28.
void TxDb::FinishPackedFile(const LxList& tables, std::int32_t content_version) {
  const std::int64_t list_at = output_.Position();
  const std::int32_t n = tables.Count();
  if (n > kMax16) Refuse("a table list of " + std::to_string(n) + " tables");
  TUtils::WriteFixedString(output_, "TL", 2);
  TUtils::WriteInt16(output_, n);
  std::int64_t name_offset = list_at + 4 + 8LL * n;
  for (const auto& t : tables) {
    TUtils::WriteInt32(output_, t->ID);
    TUtils::WriteInt32(output_, static_cast<std::int32_t>(name_offset));
    name_offset += static_cast<std::int64_t>(t->Name.size()) + 2;
  }
  for (const auto& t : tables) {
    if (t->Name.size() > static_cast<std::size_t>(kMax16)) Refuse("a table name is too long");
    TUtils::WriteInt16(output_, static_cast<std::int32_t>(t->Name.size()));
    output_.Write(t->Name.data(), t->Name.size());
  }
  const std::int64_t size = output_.Position();
  if (size > kMaxOffset) Refuse("the file grows beyond 2147483647 bytes");
  // The file header is written last, over the zeros from BeginPackedFile. It holds the signature,
  // the total size, 16 zero bytes, the content version and the list position.
  output_.Seek(0);
  TUtils::WriteFixedString(output_, kSignature, static_cast<std::int32_t>(kSignatureLength));
  TUtils::WriteInt32(output_, static_cast<std::int32_t>(size));
  const std::uint8_t unused[16] = {};
  output_.Write(unused, sizeof unused);
  TUtils::WriteInt32(output_, content_version);
  TUtils::WriteInt32(output_, static_cast<std::int32_t>(list_at));
  // Returning to the end leaves the stream positioned after the table list once the header is
  // written.
  output_.Seek(size);
}

// The bytes are taken out of the stream either way, but after any refusal an empty vector is
// returned.
std::vector<std::uint8_t> TxDb::TakeOutput() {
  std::vector<std::uint8_t> bytes = output_.TakeBytes();
  if (output_failed_) bytes.clear();
  return bytes;
}

bool TxDb::SavePackedFile(const std::string& path) {
  // After a refusal nothing is written and false is returned.
  if (output_failed_) return false;
  // Written beside the target and renamed over it: a failed write leaves
  // the old file whole.
  return os::ReplaceFile(path, output_.Data(), static_cast<std::size_t>(output_.Size()));
}

}  // namespace kv

namespace kv {

// Reads every record of the table file into rows, then writes them like WriteTable and shows a
// counter as it goes. If OpenTable gives nothing, a table of 0 records is still written and
// listed.
std::int32_t TxDb::CompileTable(CompileProgress& progress, const std::string& tag, LxList& tables,
                                const LxFieldRecord& definitions) {
  const int line = progress.AddLine("Compiling auxiliary data");
  // The rows as stored, in definition order; the packed reader finds
  // records by a binary search, so they go in ascending ID whatever the
  // table file's order.
  std::vector<std::pair<std::int32_t, std::vector<Variant>>> rows;
  CheckTableColumns(tag, definitions);
  if (std::unique_ptr<TxTable> table = OpenTable(tag)) {
    for (table->First(); !table->Eof(); table->Next()) {
      std::vector<Variant> row;
      row.reserve(static_cast<std::size_t>(definitions.Count()));
      for (const auto& d : definitions) row.push_back(table->FieldByName(d->Name));
      rows.emplace_back(table->FieldByName("ID").AsInt(), std::move(row));
    }
    CloseTable(table);
  }
  // The sort is stable, so records with the same ID keep their order from the table file.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto count = static_cast<std::int64_t>(rows.size());
  ReserveRecords(RecordWidth(definitions) * count, tag);
  const std::int64_t records_offset = output_.Position();
  std::int64_t number = 0;
  std::string counter;
  for (const auto& row : rows) {
    WriteRecord(row.second, definitions);
    // The counter is updated, and the progress display pumped, after each record is written.
    CounterText(++number, count, counter);
    progress.SetCounter(counter);
    progress.Pump();
  }
  const std::int32_t header =
      WriteTableHeader(static_cast<std::int32_t>(records_offset), static_cast<std::int32_t>(count),
                       definitions, definitions.Count());
  progress.SetLine(line, "Auxiliary data compiled");
  progress.SetCounter("");
  tables.Add(RxRecord{tag, header});
  return header;
}

}  // namespace kv
