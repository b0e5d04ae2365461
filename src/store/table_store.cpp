// The table store side of TxDb (see table_store.h and packed_file.h).
#include "store/table_store.h"

#include "store/packed_file.h"

namespace kv {

std::vector<std::string> TxTable::FieldNames() const { return {}; }
Variant TxTable::FieldByName(std::string_view) const { return {}; }
int TxTable::ColumnOf(std::string_view) const { return -1; }
const db::Row* TxTable::CurrentRow() const { return nullptr; }

bool TxDb::OpenSession(const std::string& folder) {
  folder_ = folder;
  session_open_ = true;
  return true;
}
void TxDb::CloseSession() {
  session_open_ = false;
  folder_.clear();
}
std::string TxDb::TablePath(std::string_view) { return {}; }
bool TxDb::TableExists(std::string_view) { return false; }
std::unique_ptr<TxTable> TxDb::OpenTable(std::string_view) { return nullptr; }
std::unique_ptr<TxTable> TxDb::OpenRecord(std::string_view, std::int32_t) { return nullptr; }
std::unique_ptr<TxTable> TxDb::OpenFiltered1(std::string_view, std::string_view, std::int32_t) {
  return nullptr;
}
std::unique_ptr<TxTable> TxDb::OpenFiltered2(std::string_view, std::string_view, std::int32_t,
                                             std::string_view, std::int32_t) {
  return nullptr;
}
std::unique_ptr<TxTable> TxDb::OpenFiltered3(std::string_view, std::string_view, std::int32_t,
                                             std::string_view, std::int32_t, std::string_view,
                                             std::int32_t) {
  return nullptr;
}
Variant TxDb::GetField(const TxTable& table, std::string_view column) {
  return table.FieldByName(column);
}
void TxDb::CollectNameID(TxTable&, LxList&, NameList*) {}
void TxDb::ListNonEmpty(std::string_view, LxList&, std::string_view) {}
std::unique_ptr<TxTable> TxDb::AppendRecord(std::string_view) { return nullptr; }
std::unique_ptr<TxTable> TxDb::EditRecord(std::string_view, std::int32_t) { return nullptr; }
void TxDb::SetField(TxTable&, std::string_view, const Variant&) {}
std::int32_t TxDb::PostRecord(std::unique_ptr<TxTable>& table) {
  table.reset();
  return 0;
}
void TxDb::DeleteRecord(std::string_view, std::int32_t) {}
void TxDb::SqlDelete(std::string_view, std::string_view, std::int32_t) {}
void TxDb::SqlDelete2(std::string_view, std::string_view, std::int32_t, std::string_view,
                      std::int32_t) {}
bool TxDb::RenameTable(std::string_view, std::string_view) { return false; }
std::unique_ptr<TxTableDef> TxDb::NewTable(std::string_view) { return nullptr; }
void TxDb::AddFieldDef(TxTableDef&, std::string_view, std::uint8_t, std::int32_t, bool) {}
bool TxDb::CreateTable(std::unique_ptr<TxTableDef>& table) {
  table.reset();
  return false;
}
bool TxDb::CreateTableFromList(std::string_view, const LxFieldRecord&) { return false; }
void TxDb::UpgradeTable(std::string_view, LxFieldRecord&) {}
bool TxDb::RebuildTable(std::string_view, const LxFieldRecord&) { return false; }
std::unique_ptr<TxTable> TxDb::AppendWithID(std::string_view, std::int32_t) { return nullptr; }

void TxDb::ListTableStore(std::string_view, const std::string_view (&)[3],
                          const std::int32_t (&)[3], LxList&, NameList*) {}
Variant TxDb::ReadTableField(std::string_view, std::int32_t, std::string_view) { return {}; }

}  // namespace kv
