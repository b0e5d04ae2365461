// ProjectBuilder::WriteFolder: the builder's tables as table files.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/db/paradox_table.h"
#include "store/field_record.h"
#include "support/builder_failure.h"
#include "support/project_builder.h"

namespace kv::test {
namespace {

db::ColumnType TypeOf(std::uint8_t field_type) {
  switch (field_type & 0x7F) {
    case kFieldString:
      return db::ColumnType::kString;
    case kFieldSmallInt:
      return db::ColumnType::kSmallInt;
    case kFieldBoolean:
      return db::ColumnType::kBoolean;
    case kFieldAutoInc:
      return db::ColumnType::kAutoInc;
    case kFieldMemo:
      // Only the low seven bits of the field type choose the column type, so a type with its top
      // bit set maps like the plain one. Any unlisted type, integers included, becomes kInteger.
      return db::ColumnType::kMemo;
    default:
      return db::ColumnType::kInteger;
  }
}

db::Value ValueOf(const Variant& v, db::ColumnType type) {
  // A Null becomes an empty value whatever the column type. Otherwise memos take text like
  // strings, and every non-string, non-boolean type is written as an int.
  if (v.IsNull()) return db::Value();
  switch (type) {
    case db::ColumnType::kString:
    case db::ColumnType::kMemo:
      return v.AsString();
    case db::ColumnType::kBoolean:
      return v.AsBool();
    default:
      return v.AsInt();
  }
}

}  // namespace

std::string ProjectBuilder::WriteFolder(const std::string& folder) const {
  namespace fs = std::filesystem;
  const fs::path dir(folder);
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const Table& t : tables_) {
    std::vector<db::Column> columns;
    for (const auto& c : t.columns) {
      const db::ColumnType type = TypeOf(c->FieldType);
      // Only string columns keep their declared size, and memo columns get size 1; all others get
      // 0.
      int size = type == db::ColumnType::kString ? c->Size : 0;
      if (type == db::ColumnType::kMemo) size = 1;
      columns.push_back(db::Column{c->Name, type, size});
    }
    db::Table table(columns);
    std::int32_t highest = 0;
    for (const Row& row : t.rows) {
      db::Row out;
      // A short row is padded with Nulls, and values beyond the last column are dropped.
      for (std::size_t i = 0; i < columns.size(); ++i)
        out.push_back(ValueOf(i < row.size() ? row[i] : Variant(), columns[i].type));
      // The first value of each row counts as its ID when it is an int. With no such value the
      // counter stays at 0.
      if (!row.empty() && row[0].IsInt()) highest = std::max(highest, row[0].AsInt());
      table.rows().push_back(std::move(out));
    }
    table.setAutoIncrement(highest);
    std::string error;
    // The first table that fails to save stops the loop and answers empty; the tables saved before
    // it stay in the folder.
    if (!table.save((dir / (t.tag + ".db")).string(), error)) {
      ReportBuilderFailure("project folder: " + t.tag + ": " + error);
      return std::string();
    }
  }
  return dir.string();
}

}  // namespace kv::test
