// Builds complete packed project files for tests through the store's own
// writer: each table from a column-definition list (a loader's own
// LxFieldRecord list, or one made with Column()) and rows of values in
// column order. Rows are written in the order given (the reader expects
// ascending IDs; give them unsorted only to test that).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/field_record.h"
#include "store/variant.h"

namespace kv::test {

using Row = std::vector<Variant>;

// A column definition (size only for string columns).
RxFieldRecord Column(const std::string& name, std::uint8_t type, std::int32_t size = 0,
                     Variant default_value = Variant());

// A copy of a column-definition list.
LxFieldRecord CopyColumns(const LxFieldRecord& columns);
LxFieldRecord MakeColumns(std::initializer_list<RxFieldRecord> columns);

// A row in column order from values given by column name; columns not named
// take their definition's default.
Row RowByName(const LxFieldRecord& columns, const std::map<std::string, Variant>& values);

class ProjectBuilder {
 public:
  ProjectBuilder& AddTable(const std::string& tag, const LxFieldRecord& columns,
                           std::vector<Row> rows);
  ProjectBuilder& AddTable(const std::string& tag, std::initializer_list<RxFieldRecord> columns,
                           std::vector<Row> rows);
  ProjectBuilder& ContentVersion(std::int32_t version);

  // The bytes of the whole file; empty when the writer refused a value.
  std::vector<std::uint8_t> Build() const;
  // Writes the file into the test folder (KVPLAY_TEST_TMP, else the system
  // temporary folder) under name; answers its path, empty on failure.
  std::string WriteFile(const std::string& name) const;
  // The same tables as an unpacked project: one table file per tag in the
  // folder (made when missing), written through platform/db, each table's
  // counter at its highest ID (project_folder.cpp). Answers the folder's
  // path, empty on failure.
  std::string WriteFolder(const std::string& folder) const;

 private:
  struct Table {
    std::string tag;
    LxFieldRecord columns;
    std::vector<Row> rows;
  };
  std::vector<Table> tables_;
  std::int32_t content_version_ = 1;
};

// The folder for files that tests write (created when missing).
std::string TestFolder();
// Writes bytes to a file in TestFolder(); answers its path.
std::string WriteTestFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace kv::test
