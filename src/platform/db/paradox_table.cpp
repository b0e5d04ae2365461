#include "platform/db/paradox_table.h"

namespace kv::db {

bool Table::load(std::string_view, std::string& error) {
  error = "not built";
  return false;
}
bool Table::loadBytes(std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                      std::string& error) {
  error = "not built";
  return false;
}
bool Table::save(std::string_view, std::string& error) const {
  error = "not built";
  return false;
}
int Table::columnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].name == name) return static_cast<int>(i);
  return -1;
}
bool Table::CheckColumns(const std::vector<Column>&, std::string&) { return true; }
std::string MemoPathOf(std::string_view db_path) { return std::string(db_path); }
bool RenameTableFiles(std::string_view, std::string_view, std::string&) { return false; }
bool DeleteTableFiles(std::string_view) { return false; }

}  // namespace kv::db
