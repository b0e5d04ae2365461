#include "host/project_compile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "core/helper.h"
#include "core/kind_registry.h"
#include "core/page_sequence.h"
#include "core/project.h"
#include "host/player_shell.h"
#include "platform/os/file_buffer.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/table_store.h"
#include "store/utils.h"

namespace kv {
namespace {

// The project row as the player reads it from the table store: its first
// row, a column it does not hold at its default.
bool ProjectRow(TxDb& db, const LxFieldRecord& fields, std::vector<Variant>& row) {
  std::unique_ptr<TxTable> table = db.OpenTable(TxProject::kTable);
  if (table == nullptr) return false;
  table->First();
  if (table->Eof()) return false;
  for (const auto& f : fields) {
    Variant v = table->FieldByName(f->Name);
    row.push_back(v.IsNull() ? f->Default : std::move(v));
  }
  // The packed player reads the project from record 1, whatever ID the
  // first row has in the table store.
  row[0] = Variant(std::int32_t{1});
  return true;
}

// Calls visit(entry) with each table or memo file of the folder (a regular
// file ending in ".db" or ".mb"). Stepped with an error code: a folder that
// cannot be read on ends the walk there.
template <class Visit>
void ForEachTableFile(const std::string& folder, Visit visit) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(os::NativePath(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    const std::string ext = entry.path().extension().string();
    std::error_code type_ec;
    if ((ext == ".db" || ext == ".mb") && entry.is_regular_file(type_ec)) visit(entry);
  }
}

// The bytes of the folder's table and memo files: about what the packed
// file of their rows takes.
std::int64_t TableFileBytes(const std::string& folder) {
  std::uintmax_t total = 0;
  ForEachTableFile(folder, [&](const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    const std::uintmax_t size = entry.file_size(ec);
    if (!ec) total += size;
  });
  return static_cast<std::int64_t>(std::min<std::uintmax_t>(total, INT64_MAX));
}

// Whether the compile has met table files it could not read whole; the
// report then names each and why.
bool Damaged(const TxDb& db, CompileReport& report) {
  const std::vector<DamagedTable>& damaged = db.DamagedTables();
  if (damaged.empty()) return false;
  for (const DamagedTable& d : damaged)
    report.damaged.push_back(d.file + " cannot be read: " + d.reason);
  report.problem = damaged.size() == 1
                       ? "a table file cannot be read whole"
                       : std::to_string(damaged.size()) + " table files cannot be read whole";
  return true;
}

// The compile of the folder's tables in the store's open session, into
// the report; the session is closed at the end.
void CompileSession(TxDb& db, const std::string& folder, const std::string& out,
                    CompileProgress& progress, CompileReport& report) {
  // One look at each table file for the whole compile; the compile's own
  // writes (a row's form brought up to date) are still seen.
  const TableFilePhase phase(&db);
  LxFieldRecord project_fields;
  TxProject::BuildFieldList(project_fields);
  std::vector<Variant> project_row;
  // Another table's file in the project table's place would give a project
  // row of other columns: the compile stops there.
  db.NameProjectTables(TxProject::StoredTableTags());
  if (!db.CheckTableColumns(TxProject::kTable, project_fields) ||
      !ProjectRow(db, project_fields, project_row)) {
    if (!Damaged(db, report))
      report.problem = "the folder holds no project table with a row: " + folder;
    db.CloseSession();
    return;
  }

  db.BeginPackedFile(TableFileBytes(folder));
  const int line = progress.AddLine("Compiling project data");
  db.WriteTable(TxProject::kTable, project_fields, {project_row}, progress.Tables());
  progress.SetLine(line, "project data compiled");
  TxHelper::CompileSubTable(progress, TxResourceHelper::kTable, TxResourceHelper().Fields());
  TxHelper::CompileSubTable(progress, TxPageSequence::kTable,
                            TxPageSequenceHelper::SequenceFields());
  TxHelper::CompileSubTable(progress, TxPageSequence::kItemTable,
                            TxPageSequenceHelper::ItemFields());
  for (TxHelper* loader : TxHelper::KindLoaders()) loader->Compile(progress);

  // A table that could not be read whole would leave its rows out.
  if (Damaged(db, report)) {
    db.CloseSession();
    return;
  }
  const int version_column = TxProject::kVersion - 1;
  db.FinishPackedFile(progress.Tables(), project_row[version_column].AsInt());
  db.CloseSession();
  errno = 0;
  if (db.OutputFailed() || !db.SavePackedFile(out)) {
    const int why = errno;
    report.problem = db.OutputFailed()
                         ? "a value does not fit the packed file: " + db.OutputProblem()
                         : out + ": " + os::WriteFailure(why);
    return;
  }
  report.outcome = CompileOutcome::kCompiled;
}

// Why the existing regular file out is no packed project file to replace:
// it holds something else (an empty file holds nothing), or it cannot be
// read to tell. Empty for a packed project file, whole or damaged.
std::string OtherFileProblem(const std::string& out) {
  std::uint8_t start[TxDb::kSignatureLength];
  std::size_t got = 0;
  std::uint64_t size = 0;
  if (!os::ReadFileStart(os::NativePath(out), sizeof start, start, got, size)) {
    const std::string why = os::ReadProblem(out);
    return out + ": " + (why.empty() ? "cannot be read" : why);
  }
  const std::string_view signature(TxDb::kSignature, TxDb::kSignatureLength);
  if (size == 0 || (got == sizeof start && std::equal(signature.begin(), signature.end(), start)))
    return {};
  return out + " is not a packed project file: it would be written over";
}

}  // namespace

int StreamCompileProgress::AddLine(const std::string& text) {
  out_ << text << '\n';
  return lines_++;
}

void StreamCompileProgress::SetLine(int, const std::string& text) { out_ << text << '\n'; }

int TerminalCompileProgress::AddLine(const std::string& text) {
  line_ = text;
  counter_.clear();
  Show();
  return lines_++;
}

void TerminalCompileProgress::SetLine(int, const std::string& text) {
  line_ = text;
  Show();
}

void TerminalCompileProgress::SetCounter(const std::string& text) {
  if (text == counter_) return;
  counter_ = text;
  Show();
}

void TerminalCompileProgress::Show() {
  terminal_.Show(line_, counter_.empty() ? std::string() : ": " + counter_);
}

void TerminalCompileProgress::Finish() { terminal_.Finish(); }

std::string CompileOutputProblem(const std::string& folder, const std::string& out) {
  // Only looked at, never opened: a device or a pipe is left as it is.
  if (const std::string other = os::NotARegularFile(out); !other.empty())
    return out + " is " + other + ": it is not written over";
  std::error_code ec;
  const std::filesystem::path target(os::NativePath(out));
  if (std::filesystem::exists(target, ec)) {
    // The same file under another name (a link, "./", "../folder") is the
    // same file: compared by what it is, not by its name.
    std::string table;
    ForEachTableFile(folder, [&](const std::filesystem::directory_entry& entry) {
      std::error_code same_ec;
      if (table.empty() && std::filesystem::equivalent(entry.path(), target, same_ec))
        table = entry.path().filename().string();
    });
    if (!table.empty()) {
      const bool memo = std::filesystem::path(table).extension() == ".mb";
      return out + " is the folder's " + (memo ? "memo" : "table") + " file " + table +
             ": it would be written over";
    }
    if (std::string why = OtherFileProblem(out); !why.empty()) return why;
  }
  // Said before the compile, not after it.
  if (const std::string why = os::WriteProblem(out); !why.empty()) return out + ": " + why;
  return {};
}

CompileReport CompileUnpackedProject(const std::string& folder, const std::string& out,
                                     CompileProgress& progress) {
  CompileReport report;
  if (!os::FolderExists(folder)) {
    report.outcome = CompileOutcome::kNoFolder;
    report.problem = "no such folder: " + folder;
    return report;
  }
  // Refused before anything is read or written.
  report.problem = CompileOutputProblem(folder, out);
  if (!report.problem.empty()) {
    report.outcome = CompileOutcome::kBadOutput;
    return report;
  }
  // The player's singletons for the length of the compile, without a shell.
  SingletonSet singletons;
  SingletonContext context;
  singletons.Create(PlayerSingletons(), context);
  TxDb* db = Db();
  if (db == nullptr) return report;
  db->SetPacked(false);
  if (!db->OpenSession(folder)) {
    report.outcome = CompileOutcome::kNoFolder;
    report.problem = "cannot open the folder's tables: " + folder;
    return report;
  }
  for (const std::string& file : TxProject::MissingPlayTables(*db))
    report.missing.push_back(file + " is missing: it reads as empty");
  CompileSession(*db, folder, out, progress, report);
  return report;
}

}  // namespace kv
