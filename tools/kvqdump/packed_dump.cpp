/*
 * Opens a packed project file through the store, with a TUtils whose boxes and error lines go to a
 * DumpMessages. It then prints each table's header, columns and rows. The exit status comes from
 * whether any message marked a fault. DumpTable selects each table by name and reads its
 * description before walking its records by index.
 */
#include "packed_dump.h"

#include "dump_messages.h"
#include "platform/ui/trace.h"
#include "store/packed_file.h"
#include "store/utils.h"

namespace kv::tools {

namespace {

// Strings are quoted as the headless trace quotes them; anything that is neither a string nor null
// is read as an integer.
std::string ValueText(const Variant& v) {
  if (v.IsString()) return ui::Trace::quote(v.AsString());
  if (v.IsNull()) return "null";
  return std::to_string(v.AsInt());
}

void DumpTable(TxDb& db, const std::string& name, std::ostream& out) {
  db.SelectTable(name);
  if (db.SelectedTable() == 0) return;
  PackedTableInfo info;
  if (!db.DescribeSelectedTable(info)) return;
  out << "table " << name << " records=" << info.record_count << " recordsize=" << info.record_size
      << '\n';
  for (std::size_t j = 0; j < info.columns.size(); ++j) {
    const PackedColumn& c = info.columns[j];
    out << "column " << info.column_names[j] << " type=" << int(c.type) << " size=" << c.size
        << " offset=" << c.offset << '\n';
  }
  for (std::int32_t k = 0; k < info.record_count; ++k) {
    db.SelectTable(name);
    // A record that cannot be selected ends that table's rows early.
    if (!db.SelectRecordAt(k)) break;
    std::string line =
        "row " + std::to_string(db.ReadPackedInt(db.SelectedRecord(), kFieldInteger));
    for (const std::string& column : info.column_names)
      line += " " + column + "=" + ValueText(db.ReadPackedField(column));
    out << line << '\n';
  }
}

}  // namespace

int DumpPackedFile(const std::string& path, std::ostream& out, std::ostream& err) {
  DumpMessages messages(out, err);
  TUtils utils;
  utils.SetBoxPresenter(&messages);
  utils.SetErrorObserver([&messages](const std::string& line) { messages.Error(line); });
  TxDb db;
  if (!db.OpenPacked(path, path)) return 1;
  for (const std::string& name : db.TableNames()) DumpTable(db, name, out);
  out.flush();
  return messages.Faults() ? 1 : 0;
}

}  // namespace kv::tools
