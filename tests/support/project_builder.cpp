/*
 * Builds whole packed project files for tests by handing collected tables to the store's own
 * writer, plus helpers for column lists, rows by name and the test folder. AddTable keeps each
 * table's own column list and rows in call order, and ContentVersion sets the version written at
 * the end. Build begins a packed file, writes every table in that order with one shared LxList,
 * finishes the file with that list and the version, and takes the bytes. WriteFile then stores
 * those bytes in TestFolder().
 */
#include "support/project_builder.h"

#include <cstdlib>
#include <filesystem>

#include "store/packed_file.h"
#include "store/stream.h"

namespace kv::test {

RxFieldRecord Column(const std::string& name, std::uint8_t type, std::int32_t size,
                     Variant default_value) {
  RxFieldRecord r;
  r.Name = name;
  r.FieldType = type;
  r.Size = size;
  r.Default = std::move(default_value);
  return r;
}

LxFieldRecord CopyColumns(const LxFieldRecord& columns) {
  LxFieldRecord out;
  for (const auto& c : columns) out.Add(*c);
  return out;
}

LxFieldRecord MakeColumns(std::initializer_list<RxFieldRecord> columns) {
  LxFieldRecord out;
  for (const auto& c : columns) out.Add(c);
  return out;
}

Row RowByName(const LxFieldRecord& columns, const std::map<std::string, Variant>& values) {
  Row row;
  // Walks the columns, not the map, so the row always follows column order and has one value per
  // column; map names that match no column are ignored. Example: columns ID, Name and values
  // {"Name": "x"} give {ID's default, "x"}.
  for (const auto& c : columns) {
    auto it = values.find(c->Name);
    row.push_back(it != values.end() ? it->second : c->Default);
  }
  return row;
}

ProjectBuilder& ProjectBuilder::AddTable(const std::string& tag, const LxFieldRecord& columns,
                                         std::vector<Row> rows) {
  // The columns pass through CopyColumns, so the table keeps its own list apart from the caller's.
  tables_.push_back(Table{tag, CopyColumns(columns), std::move(rows)});
  return *this;
}

ProjectBuilder& ProjectBuilder::AddTable(const std::string& tag,
                                         std::initializer_list<RxFieldRecord> columns,
                                         std::vector<Row> rows) {
  tables_.push_back(Table{tag, MakeColumns(columns), std::move(rows)});
  return *this;
}

ProjectBuilder& ProjectBuilder::ContentVersion(std::int32_t version) {
  content_version_ = version;
  return *this;
}

std::vector<std::uint8_t> ProjectBuilder::Build() const {
  TxDb writer;
  LxList list;
  // The calls must run in this order: begin, one WriteTable per table, finish with the same list,
  // then take the output.
  writer.BeginPackedFile();
  for (const Table& t : tables_) writer.WriteTable(t.tag, t.columns, t.rows, list);
  writer.FinishPackedFile(list, content_version_);
  return writer.TakeOutput();
}

std::string ProjectBuilder::WriteFile(const std::string& name) const {
  const std::vector<std::uint8_t> bytes = Build();
  // An empty build writes no file and answers an empty path, the same answer as a failed save.
  if (bytes.empty()) return std::string();
  return WriteTestFile(name, bytes);
}

std::string TestFolder() {
  const char* env = std::getenv("KVPLAY_TEST_TMP");
  // An unset or empty KVPLAY_TEST_TMP falls back to a "kvplay-tests" folder under the system
  // temporary folder.
  std::filesystem::path dir = env != nullptr && *env != '\0'
                                  ? std::filesystem::path(env)
                                  : std::filesystem::temp_directory_path() / "kvplay-tests";
  std::error_code ec;
  // The error_code overload keeps a failure from throwing; a folder that could not be made only
  // shows up later as a failed save.
  std::filesystem::create_directories(dir, ec);
  return dir.string();
}

std::string WriteTestFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = (std::filesystem::path(TestFolder()) / name).string();
  MemoryStream stream(bytes);
  return stream.SaveToFile(path) ? path : std::string();
}

}  // namespace kv::test
