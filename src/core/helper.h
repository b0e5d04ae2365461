// The root of the loader tree. Each kind has one loader singleton for the
// whole run: it declares the kind's columns in order (the schema of the
// kind's table, the order of every loaded row's values and of every compiled
// record) and creates, lists and compiles the kind's rows. A loader adds its
// columns after its base loader's, so a base column has the same index in
// every kind built on that base.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/action_ref.h"
#include "core/field_def.h"
#include "core/kind_registry.h"
#include "store/compile_progress.h"

namespace kv {

class TxEntity;
class TxEntityOwner;
struct PackedColumnMap;
struct StoredColumnMap;
struct RxMultimediaStatus;
template <class Record>
class TxCustomList;
using LxMultimediaStatus = TxCustomList<RxMultimediaStatus>;

// How the dispatcher runs an action that it hands to a kind's loader:
// nested (caught up during a seek of the open clip: the immediate form, a
// move jumps to its end and runs its Finish action nested), the open clip's
// list that records the prior state of what the action changes, with the
// time the records carry, and the page the current window shows.
struct RxActionContext {
  bool nested = false;
  LxMultimediaStatus* list = nullptr;
  std::int32_t time = 0;
  std::int32_t page_id = 0;
};

// What a loader answers when the dispatcher hands it an action code.
enum class ActionOutcome { kNotHandled, kTrue, kFalse };

class TxHelper {
 public:
  static constexpr int kIDField = 0;
  static constexpr int kNameField = 1;

  // The generic singleton: no tag, no kind and no columns; it serves only for
  // the non-virtual operations.
  TxHelper();
  virtual ~TxHelper();
  TxHelper(const TxHelper&) = delete;
  TxHelper& operator=(const TxHelper&) = delete;

  KindCode Kind() const { return kind_; }
  const LxFieldRecord& Fields() const { return fields_; }
  // The index of the column with this name, -1 when the list has none.
  int FieldIndex(const std::string& name) const;
  // Where the columns of Fields() lie in the packed file's table of the
  // kind: the loads of the kind's rows find them by name once per file and
  // table (TxDb::MapColumns) and read every row by position.
  PackedColumnMap& PackedColumns() const { return *packed_columns_; }
  // The same in the kind's table of the table store.
  StoredColumnMap& StoredColumns() const { return *stored_columns_; }

  // Appends a definition (the list takes it) and answers its index.
  int AddField(RxFieldRecord definition);
  // Appends number columns of size 0 and default 0, not required and
  // inheritable (the operand and action columns of the logic kinds).
  void AddNumberFields(std::initializer_list<std::pair<const char*, FieldType>> columns);

  static RxFieldRecord IDFieldDef();
  static RxFieldRecord NameFieldDef();

  // Virtual operations, in the loader's order.
  // Table store only: makes or upgrades the kind's table. Nothing while packed.
  virtual void EnsureTable();
  virtual std::string TableTag() const { return table_tag_; }
  // Appends the display name of each of the kind's tables and, at the index
  // the control returned, a record whose Name is the table tag.
  // The generic singletons list nothing.
  virtual void ListTables(NameList& control, LxList& pairs);
  // Table store only: writes the kind's tables into the packed file being
  // built. Nothing while packed.
  virtual void Compile(CompileProgress& progress);
  // Makes a new row of the loader's kind on a page (the kind's CreateNew).
  // The owner is passed on only when it is a live page container. None for
  // the kinds that are not created on a page.
  virtual std::unique_ptr<TxEntity> CreateObject(TxEntityOwner* owner, const std::string& name,
                                                 std::int32_t parent_id, std::int32_t page_id);
  // Builds an entity of kind 35 to 43 through its class's named constructor;
  // none for every other kind.
  virtual std::unique_ptr<TxEntity> CreateGraphicItem(const std::string& name);
  // The dispatcher hands the action codes it does not run itself to the
  // loader of the target's kind; a loader that does not run the code answers
  // kNotHandled.
  virtual ActionOutcome RunAction(const RxActionRef& action);
  // The same with the dispatcher's context; loaders whose codes depend on
  // it (multimedia, moves, animations, panoramas) take this one. By default
  // it is RunAction.
  virtual ActionOutcome RunKindAction(const RxActionRef& action, const RxActionContext& context);

  // Table store only: writes every row of the kind, loaded through its data
  // class, as one table of the packed file being built, with progress lines
  // ("Compiling <word> data") and a counter; answers the table header's
  // offset. Nothing (0) while packed.
  std::int32_t CompileTableData(CompileProgress& progress, const std::string& word);
  // Table store only: writes a sub-table as it is stored (TxDb::CompileTable)
  // into the compile's table list.
  static std::int32_t CompileSubTable(CompileProgress& progress, const std::string& table,
                                      const LxFieldRecord& fields);

  // Table store only: upgrades the named table to the columns when its file
  // exists in the project's folder, otherwise creates it with one field per
  // column, in order. EnsureTable does this for the kind's own table.
  static void EnsureTableNamed(const std::string& table, const LxFieldRecord& fields);
  static bool CreateTableNamed(const std::string& table, const LxFieldRecord& fields);
  bool CreateTable() { return CreateTableNamed(table_tag_, fields_); }

  // Adds one catalogue entry (display name, table tag) the way ListTables
  // does: the name into the control, the tag at the index it answers.
  static void AddTableEntry(NameList& control, LxList& pairs, const std::string& title,
                            const std::string& tag);

  // Table store only: checks the kind's table file against the loader's
  // columns (TxDb::CheckTableColumns): false when the file holds another
  // table, which is then a damaged table. True while packed and when the
  // file is the kind's or is not there.
  bool CheckStoredTable() const;

  static TxHelper* HelperOfKind(KindCode code);
  static std::string TableTagOfKind(KindCode code);
  // Every kind's loader once, in ascending kind code.
  static std::vector<TxHelper*> KindLoaders();

 protected:
  // A kind's loader: kind code and tag set, empty column list. The most
  // derived loader's constructor then declares its columns (its AddFields,
  // which first calls its base's).
  TxHelper(KindCode kind, std::string table_tag);

  void AddFields();

 private:
  std::string table_tag_;
  LxFieldRecord fields_;
  std::unique_ptr<PackedColumnMap> packed_columns_;
  std::unique_ptr<StoredColumnMap> stored_columns_;
  KindCode kind_ = 0;
};

}  // namespace kv
