// The compile of every kind's table gives each row as the kind's data class
// loads it: the same bytes as a table written from one object load per
// row, for rows that hold a value in every column, rows that hold none,
// rows derived from a parent, rows in a parent loop and rows in the old
// forms that a load mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/helper.h"
#include "host/player_shell.h"
#include "store/compile_progress.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/file_listing.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"

namespace kv {
namespace {

using test::NamedRow;

class SilentProgress : public CompileProgress {
 public:
  int AddLine(const std::string&) override { return 0; }
  void SetLine(int, const std::string&) override {}
  void SetCounter(const std::string&) override {}
};

// A value of the column's type, different for each row.
Variant ValueOf(const RxFieldRecord& f, std::int32_t id) {
  switch (f.FieldType & 0x7F) {
    case kFieldString:
      // Longer than a narrow column: the packed record cuts it.
      return Variant("text " + std::to_string(id) + " of " + f.Name);
    case kFieldSmallInt:
      return Variant(std::int32_t{3 + id});
    case kFieldBoolean:
      return Variant(id % 2 == 1);
    case kFieldMemo:
      return Variant("memo " + std::to_string(id));
    default:
      return Variant(std::int32_t{100 + id});
  }
}

// The rows of one kind's table, by the loader's columns.
std::vector<NamedRow> KindRows(const LxFieldRecord& fields) {
  const auto row = [&](std::int32_t id, bool values) {
    NamedRow r;
    for (const auto& f : fields) r[f->Name] = values ? ValueOf(*f, id) : Variant();
    r["ID"] = Variant(id);
    if (r.count("ParentID") != 0) r["ParentID"] = Variant(std::int32_t{0});
    return r;
  };
  std::vector<NamedRow> rows{row(1, true), row(2, false)};
  // 3 from 1, with half its columns its own; 4 from 3, with none.
  NamedRow derived = row(3, true);
  int i = 0;
  for (const auto& f : fields)
    if (i++ % 2 == 0 && f->Name != "ID") derived[f->Name] = Variant();
  derived["ParentID"] = Variant(std::int32_t{1});
  rows.push_back(derived);
  NamedRow empty = row(4, false);
  empty["ParentID"] = Variant(std::int32_t{3});
  rows.push_back(empty);
  // 5 and 6 derive from each other.
  NamedRow loop5 = row(5, true), loop6 = row(6, false);
  loop5["ParentID"] = Variant(std::int32_t{6});
  loop6["ParentID"] = Variant(std::int32_t{5});
  rows.push_back(loop5);
  rows.push_back(loop6);
  // 7 in every old form its columns allow: an array element in PageID or
  // OwnerID, a parent page in ParentPageID.
  NamedRow old = row(7, true);
  for (const char* column : {"PageID", "OwnerID"})
    if (old.count(column) != 0) old[column] = Variant(std::int32_t{-2});
  if (old.count("ParentPageID") != 0) old["ParentPageID"] = Variant(std::int32_t{1});
  rows.push_back(old);
  // 8 as 1 again, after them.
  rows.push_back(row(8, true));
  return rows;
}

// The folder of every kind's table, each with the rows above.
void WriteKindTables(const std::string& folder) {
  SingletonSet singletons;
  SingletonContext context;
  singletons.Create(PlayerSingletons(), context);
  test::ProjectBuilder builder;
  for (const TxHelper* loader : TxHelper::KindLoaders())
    if (!loader->TableTag().empty())
      test::AddKindRows(builder, *loader, KindRows(loader->Fields()));
  ASSERT_FALSE(builder.WriteFolder(folder).empty());
}

// Every kind's table of the folder written into one packed file, by
// write_table(loader, db, tables) for each loader.
template <class WriteTable>
std::vector<std::uint8_t> WriteKindTablesOf(const std::string& folder, WriteTable write_table) {
  SingletonSet singletons;
  SingletonContext context;
  singletons.Create(PlayerSingletons(), context);
  TxDb* db = Db();
  db->SetPacked(false);
  EXPECT_TRUE(db->OpenSession(folder));
  db->BeginPackedFile(0);
  SilentProgress progress;
  for (TxHelper* loader : TxHelper::KindLoaders())
    if (!loader->TableTag().empty()) write_table(*loader, *db, progress);
  db->FinishPackedFile(progress.Tables(), 1);
  db->CloseSession();
  return db->TakeOutput();
}

TEST(KindRowsCompiled, EveryRowIsWrittenAsItsDataClassLoadsIt) {
  test::ScratchFolder scratch;
  const std::string compiled = scratch.Path() + "compiled/";
  const std::string loaded = scratch.Path() + "loaded/";
  WriteKindTables(compiled);
  std::filesystem::copy(compiled, loaded);

  const std::vector<std::uint8_t> by_compile =
      WriteKindTablesOf(compiled, [](TxHelper& loader, TxDb&, CompileProgress& progress) {
        loader.CompileTableData(progress, "rows");
      });
  // Each row through an object of its kind, in ascending ID.
  const std::vector<std::uint8_t> by_objects =
      WriteKindTablesOf(loaded, [](TxHelper& loader, TxDb& db, CompileProgress& progress) {
        std::vector<std::int32_t> ids;
        db.ListIDs(loader.TableTag(), ids);
        std::sort(ids.begin(), ids.end());
        const auto count = static_cast<std::int32_t>(ids.size());
        db.ReserveRecords(TxDb::RecordWidth(loader.Fields()) * count);
        const auto start = static_cast<std::int32_t>(db.StreamPosition());
        for (const std::int32_t id : ids) {
          std::unique_ptr<TxEntity> object = TxEntity::CreateByKind(nullptr, loader.Kind(), id);
          ASSERT_NE(object, nullptr) << loader.TableTag();
          TxEntity::CompileValues(db, *object, loader.Fields());
        }
        progress.Tables().Add(
            RxRecord{loader.TableTag(),
                     db.WriteTableHeader(start, count, loader.Fields(), loader.Fields().Count())});
      });
  ASSERT_FALSE(by_compile.empty());
  ASSERT_EQ(by_compile.size(), by_objects.size());
  const auto first = std::mismatch(by_compile.begin(), by_compile.end(), by_objects.begin());
  EXPECT_TRUE(first.first == by_compile.end())
      << "the files differ from byte " << (first.first - by_compile.begin());

  // The loads mended the same rows in both folders.
  for (const auto& entry : std::filesystem::directory_iterator(compiled)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(test::ReadFileBytes(entry.path().string()) == test::ReadFileBytes(loaded + name))
        << name << " differs";
  }
}

}  // namespace
}  // namespace kv
