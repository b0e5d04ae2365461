// Fuzzes the packed project file reader: open the bytes, ask whether every
// table reads, list every table, select every record, read every column,
// scan with conditions. Inputs whose stored size is wrong are also tried
// with the size fixed up, so that mutations reach the tables instead of
// stopping at the size check; that load is read within a build bound.
#include "store/packed_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/utils.h"

namespace {

class CountingBoxes : public kv::BoxPresenter {
 public:
  void Show(const std::string&, const std::string&) override { ++count; }
  int count = 0;
};

void Exercise(kv::TxDb& db, kv::TUtils& utils) {
  db.TablesReadable();
  for (const std::string& name : db.TableNames()) {
    db.SelectTable(name);
    kv::PackedTableInfo info;
    if (!db.DescribeSelectedTable(info)) continue;
    const std::int32_t records = info.record_count < 2000 ? info.record_count : 2000;
    for (std::int32_t k = 0; k < records; ++k) {
      db.SelectTable(name);
      if (!db.SelectRecordAt(k)) break;
      const std::int32_t id = db.ReadPackedInt(db.SelectedRecord(), kv::kFieldInteger);
      for (const std::string& column : info.column_names) db.ReadPackedField(column);
      db.ReadField(name, id, info.column_names.empty() ? "ID" : info.column_names.back());
    }
    const auto column = [&](std::size_t j) {
      return j < info.column_names.size() ? info.column_names[j] : "";
    };
    kv::LxList found;
    kv::NameList names(true);
    db.ListAll(name, found, &names);
    db.ListWhere3(name, column(0), 1, column(1), 0, column(2), -1, found, nullptr);
    db.FindIDWhere2(name, column(1), 0, column(2), 1);
    utils.ClearErrors();
  }
  db.ReadField("missing", 1, "ID");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::TUtils utils;
  CountingBoxes boxes;
  utils.SetBoxPresenter(&boxes);
  kv::TxDb db;
  std::vector<std::uint8_t> bytes(data, data + size);
  if (db.LoadPackedBytes(bytes, "fuzz.kvq").empty()) Exercise(db, utils);
  if (bytes.size() >= 11 && bytes.size() <= 0x7FFFFFFF) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    bytes[7] = static_cast<std::uint8_t>(n >> 24);
    bytes[8] = static_cast<std::uint8_t>(n >> 16);
    bytes[9] = static_cast<std::uint8_t>(n >> 8);
    bytes[10] = static_cast<std::uint8_t>(n);
    // The second load within a build bound, as a project's open reads it.
    if (db.LoadPackedBytes(bytes, "fuzz.kvq").empty()) {
      const kv::BuildBound bound(&db);
      Exercise(db, utils);
    }
  }
  return 0;
}
