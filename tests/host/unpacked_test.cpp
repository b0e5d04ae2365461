// Unpacked projects end to end: a project played as its folder, and
// compiled from it by kvpack, gives the trace of its packed file; so does
// the demo's walk through its tables, played as their folder or compiled
// by kvpack.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/entity.h"
#include "core/kind_registry.h"
#include "core/standard_window.h"
#include "demo_project.h"
#include "host/player_command.h"
#include "host/player_shell.h"
#include "host/project_compile.h"
#include "kinds/interactive/input_box.h"
#include "kinds/logic/array_family.h"
#include "kinds/logic/state.h"
#include "kinds/logic/variable.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/list_box.h"
#include "platform/db/paradox_table.h"
#include "player_process.h"
#include "player_project.h"
#include "store/packed_file.h"
#include "store/table_store.h"
#include "store/utils.h"
#include "support/file_listing.h"
#include "support/pack_builder.h"
#include "support/stored_ids.h"

namespace kv {
namespace {

test::PlayerProcess RunKvpack(const std::vector<std::string>& args, const std::string& folder) {
  return test::RunProgram(KVPLAY_KVPACK_PATH, args, folder + "kvpack.out", folder + "kvpack.err");
}

// The walk's trace of a project (a file or a folder); the exit status must be 0.
std::vector<std::string> WalkTrace(const std::string& folder, const std::string& project,
                                   const std::string& name) {
  const std::string snapshots = folder + name + "-snapshots";
  std::filesystem::create_directories(snapshots);
  const std::string trace = folder + name + ".trace";
  const int status = test::RunPlayer({"--headless", "--trace", "--script", KVPLAY_WALK_SCRIPT,
                                      "--snapshots", snapshots, project},
                                     trace, folder + name + ".err")
                         .status;
  EXPECT_EQ(status, 0) << name;
  for (const std::string& l : test::FileLines(folder + name + ".err")) ADD_FAILURE() << name << l;
  return test::FileLines(trace);
}

// Gives a table file a column of its own, as another version of the
// authoring side or a user may: an integer "Extra" after the first column,
// so that every column after it lies elsewhere in the record.
void AddColumnOfItsOwn(const std::string& file) {
  db::Table table;
  std::string error;
  ASSERT_TRUE(table.load(file, error)) << file << ": " << error;
  std::vector<db::Column> columns = table.columns();
  columns.insert(columns.begin() + 1, db::Column{"Extra", db::ColumnType::kInteger, 0});
  db::Table own(columns);
  for (db::Row row : table.rows()) {
    row.insert(row.begin() + 1, db::Value(std::int32_t{99}));
    own.rows().push_back(std::move(row));
  }
  own.setAutoIncrement(table.autoIncrement());
  std::string why;
  own.setKeyed(own.keyHolds(why));
  ASSERT_TRUE(own.save(file, error)) << file << ": " << error;
}

// The demo written with its tables plays alike from its packed file, from
// its table folder and from the file that kvpack compiles from the folder:
// the walk's traces are equal line for line and its snapshots byte for
// byte, so the tables keep every value the packed file holds (a value they
// lost would show as a column default somewhere on the way). So do the
// tables with a column of their own in every file, played and compiled:
// they are read by their defined columns' names. The walk goes through
// every kind the demo shows, the TeX page's fonts included, to the
// project's end.
TEST(UnpackedDemo, ItsTablesAndTheirCompileWalkAsItsPackedFile) {
  namespace fs = std::filesystem;
  test::ScratchFolder folder;
  const std::string tables = folder.Path() + "tables/";
  ASSERT_EQ(demo::WriteDemoProject(tables, true), "");
  const std::string own = folder.Path() + "own/";
  fs::copy(tables, own, fs::copy_options::recursive);
  for (const auto& entry : fs::directory_iterator(own))
    if (entry.path().extension() == ".db") AddColumnOfItsOwn(entry.path().string());
  const std::string compiled = tables + "compiled.kvq";
  ASSERT_EQ(RunKvpack({tables, compiled}, folder.Path()).status, 0);
  const std::string own_compiled = own + "compiled.kvq";
  ASSERT_EQ(RunKvpack({own, own_compiled}, folder.Path()).status, 0)
      << test::ReadFileText(folder.Path() + "kvpack.err");

  const std::vector<std::string> packed =
      WalkTrace(folder.Path(), tables + demo::kProjectFile, "packed");
  ASSERT_FALSE(packed.empty());
  EXPECT_EQ(packed.back(), "return 7");
  const std::vector<std::string> snapshots = test::FilesUnder(folder.Path() + "packed-snapshots");
  ASSERT_FALSE(snapshots.empty());
  const struct {
    std::string name, project;
  } others[] = {
      {"tables", tables}, {"compiled", compiled}, {"own", own}, {"own-compiled", own_compiled}};
  for (const auto& [name, project] : others) {
    EXPECT_EQ(WalkTrace(folder.Path(), project, name), packed) << name;
    EXPECT_EQ(test::FilesUnder(folder.Path() + name + "-snapshots"), snapshots) << name;
    for (const std::string& shot : snapshots) {
      EXPECT_TRUE(test::ReadFileBytes(folder.Path() + name + "-snapshots/" + shot) ==
                  test::ReadFileBytes(folder.Path() + "packed-snapshots/" + shot))
          << name << ": " << shot;
    }
  }
}

TEST(UnpackedProject, AFolderPlaysLikeItsPackedFile) {
  test::ScratchFolder folder;
  test::PlayerProject project;
  project.Window(1, 10)
      .Page(10, 1, "First")
      .Page(11, 1, "Second")
      .Add(test::Shape(100, 10, test::kRed, 10, 10, 60, 40, ActionCode::kGoToPage, 11))
      .Add(test::Shape(101, 11, test::kBlue, 20, 20, 60, 40, ActionCode::kCloseProject));
  const std::string packed = project.Write(folder.Path(), true);
  const std::string script = folder.Path() + "walk.script";
  {
    std::ofstream out(script);
    out << "click Shc100\nwait 100\nsnapshot second\nclick Shc101\nwait 100\n";
  }
  auto walk = [&](const std::string& file) {
    const test::CommandRun run = test::Kvplay(
        {"--headless", "--trace", "--script", script, "--snapshots", folder.Path(), file});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.TraceLines();
  };
  const test::Lines lines = walk(packed);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "page 1 11"), lines.end());
  EXPECT_EQ(walk(folder.Path()), lines);
  // Compiled from its folder, it plays as the project built packed.
  const std::string compiled = folder.Path() + "compiled.kvq";
  ASSERT_EQ(RunKvpack({folder.Path(), compiled}, folder.Path()).status, 0);
  EXPECT_EQ(walk(compiled), lines);
}

// However the folder is named on the command line (relative or absolute,
// with or without its trailing "/", or "."), its packs are found in it and
// it plays like its packed file.
TEST(UnpackedProject, EveryFormOfTheFolderNamePlays) {
  test::ScratchFolder folder;
  const std::string project_folder = folder.Path() + "proj/";
  test::PlayerProject project;
  project.Window(1, 10)
      .Page(10, 1, "First")
      .Page(11, 1, "Second")
      .Add(test::Shape(100, 10, test::kRed, 10, 10, 60, 40, ActionCode::kGoToPage, 11));
  const std::string packed = project.Write(project_folder, true);
  const std::string script = folder.Path() + "walk.script";
  std::ofstream(script) << "click Shc100\nwait 100\nquit\n";
  const auto walk = [&](const std::string& location, const std::string& working_folder) {
    const std::string out = folder.Path() + "walk.out";
    const std::string err = folder.Path() + "walk.err";
    const int status = test::RunProgram(KVPLAY_PLAYER_PATH,
                                        {"--headless", "--trace", "--script", script, "--snapshots",
                                         folder.Path() + "shots", location},
                                        out, err, {}, working_folder)
                           .status;
    EXPECT_EQ(status, 0) << location;
    for (const std::string& l : test::FileLines(err)) ADD_FAILURE() << location << ": " << l;
    return test::FileLines(out);
  };
  const std::vector<std::string> lines = walk(packed, folder.Path());
  ASSERT_NE(std::find(lines.begin(), lines.end(), "page 1 11"), lines.end());
  const struct {
    std::string location, working_folder;
  } forms[] = {
      {"proj", folder.Path()},
      {"proj/", folder.Path()},
      {"./proj", folder.Path()},
      {project_folder.substr(0, project_folder.size() - 1), folder.Path()},
      {project_folder, folder.Path()},
      {".", project_folder},
      {"./", project_folder},
  };
  for (const auto& form : forms) EXPECT_EQ(walk(form.location, form.working_folder), lines);
}

// kvpack's progress: every line where standard error is a file (or with
// --verbose), one line that follows the compile on a terminal.
TEST(UnpackedProject, KvpackShowsItsProgressInOneLineOnATerminal) {
  test::ScratchFolder folder;
  test::PlayerProject project;
  project.Window(1, 10).Page(10, 1, "First").Page(11, 1, "Second");
  project.Write(folder.Path(), true);
  const std::string out = folder.Path() + "out.kvq";

  ASSERT_EQ(RunKvpack({folder.Path(), out}, folder.Path()).status, 0);
  const std::vector<std::string> lines = test::FileLines(folder.Path() + "kvpack.err");
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Compiling project data");
  EXPECT_EQ(lines[1], "project data compiled");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "pages data compiled"), lines.end());

  // Standard error on a terminal: the other end of a pseudo-terminal.
  const auto on_terminal = [&](const std::vector<std::string>& args) {
    const test::TerminalRun run =
        test::RunOnTerminal(KVPLAY_KVPACK_PATH, args, folder.Path() + "kvpack.out");
    EXPECT_EQ(run.process.status, 0);
    return run.shown;
  };
  const std::string line = on_terminal({folder.Path(), out});
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.front(), '\r') << line;
  // One line: the end of the compile ends it, and nothing before.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_NE(line.find("\rCompiling project data\x1b[K\rproject data compiled\x1b[K"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("\rpages data compiled\x1b[K"), std::string::npos) << line;
  // A terminal of 16 columns: each update keeps within 15, shortened in its middle.
  const test::TerminalRun narrow = test::RunOnTerminal(KVPLAY_KVPACK_PATH, {folder.Path(), out},
                                                       folder.Path() + "kvpack.out", 16);
  EXPECT_EQ(narrow.process.status, 0);
  EXPECT_NE(narrow.shown.find("\rCompil...t data\x1b[K"), std::string::npos) << narrow.shown;
  EXPECT_LT(test::WidestUpdate(narrow.shown), 16u) << narrow.shown;

  const std::string verbose = on_terminal({"--verbose", folder.Path(), out});
  EXPECT_EQ(verbose.rfind("Compiling project data\r\nproject data compiled\r\n", 0), 0u) << verbose;
}

TEST(UnpackedDemo, KvpackSaysWhatWentWrongByItsExitStatus) {
  test::ScratchFolder folder;
  const std::string out = folder.Path() + "out.kvq";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  std::filesystem::create_directories(folder.Path() + "empty");
  const std::vector<Case> cases{
      {{}, 2},
      {{folder.Path()}, 2},
      {{folder.Path() + "missing", out}, 2},
      // A folder without a project table compiles nothing.
      {{folder.Path() + "empty", out}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunKvpack(c.args, folder.Path()).status, c.status) << c.args.size();
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// A project folder of two pages; its pages table ("data02.db") is the one
// the damage cases below break.
std::string WriteTwoPageFolder(const std::string& folder) {
  test::PlayerProject project;
  project.Window(1, 10)
      .Page(10, 1, "First")
      .Page(11, 1, "Second")
      .Add(test::Shape(100, 10, test::kRed, 10, 10, 60, 40, ActionCode::kGoToPage, 11));
  std::filesystem::create_directories(folder);
  project.Write(folder, true);
  std::filesystem::remove(folder + "project.kvq");
  return folder + "data02.db";
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// Damages of a table file that leave it unreadable as a whole; the
// offsets are those of the table file's header (record size at 0, header
// size at 2, record count at 6, field count at 33; the first data block
// follows the header and begins with the number of the next block).
struct TableDamage {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> change;
};

std::vector<TableDamage> TableDamages() {
  return {
      {"a record size of 0", [](auto& b) { Put16(b, 0, 0); }},
      {"a block chain that points past the file",
       [](auto& b) {
         const std::size_t header = b.at(2) | (b.at(3) << 8);
         Put16(b, header, 0x4000);
       }},
      {"a header cut short", [](auto& b) { b.resize(100); }},
      {"a field count of 0", [](auto& b) { Put16(b, 33, 0); }},
      {"one record more than its blocks hold", [](auto& b) { ++b.at(6); }},
      {"a header size that fits but is not the header's", [](auto& b) { Put16(b, 2, 1024); }},
  };
}

void Damage(const std::string& file, const TableDamage& damage) {
  std::vector<std::uint8_t> bytes = test::ReadFileBytes(file);
  damage.change(bytes);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A table that cannot be read whole fails the compile: a line names the
// table file and why, the status is 3, and an older output stays as it was
// with nothing written beside it.
TEST(UnpackedProject, KvpackFailsOnATableFileItCannotReadWhole) {
  for (const TableDamage& damage : TableDamages()) {
    test::ScratchFolder folder;
    const std::string tables = folder.Path() + "tables/";
    const std::string pages = WriteTwoPageFolder(tables);
    const std::string out_folder = folder.Path() + "out/";
    std::filesystem::create_directories(out_folder);
    const std::string out = out_folder + "out.kvq";
    // The folder as written compiles; damaged, it does not.
    ASSERT_EQ(RunKvpack({tables, out}, folder.Path()).status, 0) << damage.what;
    const std::vector<std::uint8_t> older = test::ReadFileBytes(out);
    Damage(pages, damage);
    EXPECT_EQ(RunKvpack({tables, out}, folder.Path()).status, 3) << damage.what;
    const std::string err = test::ReadFileText(folder.Path() + "kvpack.err");
    EXPECT_NE(err.find("kvpack: " + pages + " cannot be read: "), std::string::npos)
        << damage.what << "\n"
        << err;
    EXPECT_NE(err.find("kvpack: the compile failed: "), std::string::npos) << damage.what;
    EXPECT_TRUE(test::ReadFileBytes(out) == older) << damage.what << ": the older output changed";
    EXPECT_EQ(test::FilesUnder(out_folder), std::vector<std::string>{"out.kvq"}) << damage.what;
  }
}

// What can stand in a table file's place and is not that table: something
// that is not a regular file (never opened, so a pipe does not block), a
// symbolic link that leads to no file, and another table's file.
struct NotTheTable {
  const char* what;
  const char* file;
  std::function<void(const std::string& tables, const std::string& file)> put;
};

// Writes the table of a kind, as its loader makes it, in tables and a copy
// of it at file.
template <class Loader>
void CopyKindTable(const std::string& tables, const std::string& file) {
  TUtils utils;
  TxDb db;
  db.SetPacked(false);
  ASSERT_TRUE(db.OpenSession(tables));
  const Loader loader;
  const std::string tag = loader.TableTag();
  ASSERT_TRUE(db.CreateTableFromList(tag, loader.Fields()));
  db.CloseSession();
  std::filesystem::copy_file(tables + tag + ".db", file);
}

std::vector<NotTheTable> NotTheTables() {
  namespace fs = std::filesystem;
  return {
      {"a folder", "data02.db", [](auto&, const std::string& f) { fs::create_directory(f); }},
      {"a pipe", "data02.db",
       [](auto&, const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
      {"a link to a device", "data02.db",
       [](auto&, const std::string& f) { fs::create_symlink("/dev/zero", f); }},
      {"a link to itself", "data01.db",
       [](auto&, const std::string& f) { fs::create_symlink(f, f); }},
      {"a link to nothing", "data01.db",
       [](const std::string& t, const std::string& f) { fs::create_symlink(t + "gone.db", f); }},
      {"the windows table as the pages table", "data02.db",
       [](const std::string& t, const std::string& f) { fs::copy_file(t + "data01.db", f); }},
      {"the shapes table as the captions table", "data10.db",
       [](const std::string& t, const std::string& f) { fs::copy_file(t + "data11.db", f); }},
      {"the pages table as the project table", "project.db",
       [](const std::string& t, const std::string& f) { fs::copy_file(t + "data02.db", f); }},
      // Files that hold every column of the video screens' table, named
      // another table of the project by their headers.
      {"the input boxes table as the video screens table", "data14.db",
       [](const std::string& t, const std::string& f) { CopyKindTable<TxInputBoxHelper>(t, f); }},
      {"the list boxes table as the video screens table", "data14.db",
       [](const std::string& t, const std::string& f) { CopyKindTable<TxListHelper>(t, f); }},
  };
}

// The two-page folder in tables with the case put in its file's place;
// answers that file.
std::string PutNotTheTable(const std::string& tables, const NotTheTable& c) {
  WriteTwoPageFolder(tables);
  const std::string file = tables + c.file;
  std::filesystem::remove(file);
  c.put(tables, file);
  return file;
}

// What stands in a table file's place and is not that table fails the
// compile as a damaged file does, with a line that names the file.
TEST(UnpackedProject, KvpackFailsOnWhatIsNotTheTablesFile) {
  for (const NotTheTable& c : NotTheTables()) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder folder;
    const std::string file = PutNotTheTable(folder.Path() + "tables/", c);
    const std::string out = folder.Path() + "out.kvq";
    EXPECT_EQ(RunKvpack({folder.Path() + "tables/", out}, folder.Path()).status, 3);
    const std::string err = test::ReadFileText(folder.Path() + "kvpack.err");
    EXPECT_NE(err.find("kvpack: " + file + " cannot be read: "), std::string::npos) << err;
    EXPECT_EQ(err.find(" is missing"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// Played as its folder, such a project says the same of the file, as a
// damaged table, and never that it is missing.
TEST(UnpackedProject, PlayingAFolderNamesWhatIsNotTheTablesFile) {
  for (const NotTheTable& c : NotTheTables()) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder folder;
    const std::string file = PutNotTheTable(folder.Path(), c);
    const test::CommandRun run = test::Kvplay({"--headless", "--run-for", "1000", folder.Path()});
    EXPECT_NE(run.err.find("kvplay: error: Table file " + file + " cannot be read: "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(" is missing"), std::string::npos) << run.err;
  }
}

// A missing table file reads as empty: the compile succeeds, and both the
// compile and the play of the folder name it, once: the pages table, or
// the table of a kind a page shows (the first page's shape).
TEST(UnpackedProject, AMissingTableFileIsNamedOnce) {
  const auto count = [](const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
      ++n;
    return n;
  };
  for (const std::string& tag :
       {TxEntity::TableTagOfKind(kKindPage), TxEntity::TableTagOfKind(kKindShape)}) {
    SCOPED_TRACE(tag);
    test::ScratchFolder folder;
    const std::string table = folder.Path() + tag + ".db";
    WriteTwoPageFolder(folder.Path());
    ASSERT_TRUE(std::filesystem::remove(table));
    const std::string out = folder.Path() + "out.kvq";
    EXPECT_EQ(RunKvpack({folder.Path(), out}, folder.Path()).status, 0);
    const std::string err = test::ReadFileText(folder.Path() + "kvpack.err");
    EXPECT_EQ(count(err, "kvpack: " + table + " is missing: it reads as empty\n"), 1u) << err;

    const test::CommandRun run = test::Kvplay({"--headless", "--run-for", "1000", folder.Path()});
    EXPECT_EQ(
        count(run.err, "kvplay: error: Table file " + table + " is missing: it reads as empty\n"),
        1u)
        << run.err;
  }
}

// The pages table with a column of its own of any type the file format
// has: the column is never read, the folder plays and compiles as with one
// of text, and neither changes the file. A defined column of a type the
// store does not read refuses the table, naming the column and its type.
TEST(UnpackedProject, APagesTableWithAColumnOfItsOwnOfAnyTypePlaysAndCompiles) {
  const struct {
    const char* type;
    db::Column column;
    std::string value;
  } cases[] = {
      {"alpha", {"Note", db::ColumnType::kString, 20}, "a note"},
      {"number",
       {"Note", db::ColumnType::kUnread, 8, db::kStoredNumber},
       std::string("\xC0\x45", 2) + std::string(6, '\0')},
      {"date", {"Note", db::ColumnType::kUnread, 4, db::kStoredDate}, "\x80\x0B\x2D\x11"},
      {"time", {"Note", db::ColumnType::kUnread, 4, db::kStoredTime}, "\x80\x36\xEE\x80"},
      {"BCD",
       {"Note", db::ColumnType::kUnread, 17, db::kStoredBcd, 2},
       "\xC2" + std::string(16, '\x01')},
      {"blob", {"Note", db::ColumnType::kUnread, 20, db::kStoredBlob}, std::string(300, 'b')},
  };
  std::vector<std::string> alpha_trace;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    test::ScratchFolder folder;
    const std::string tables = folder.Path() + "tables/";
    const std::string pages = WriteTwoPageFolder(tables);
    db::Table table;
    std::string error;
    ASSERT_TRUE(table.load(pages, error)) << error;
    std::vector<db::Column> columns = table.columns();
    columns.push_back(c.column);
    db::Table own(columns);
    for (db::Row row : table.rows()) {
      row.push_back(c.value);
      own.rows().push_back(std::move(row));
    }
    own.setAutoIncrement(table.autoIncrement());
    ASSERT_TRUE(own.save(pages, error)) << error;
    const std::vector<std::uint8_t> written = test::ReadFileBytes(pages);

    const test::CommandRun played =
        test::Kvplay({"--headless", "--trace", "--run-for", "1000", tables});
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.err, "");
    const test::Lines trace = played.TraceLines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "page 1 10"), trace.end());
    if (alpha_trace.empty()) alpha_trace = trace;
    EXPECT_EQ(trace, alpha_trace);
    const std::string compiled = tables + "compiled.kvq";
    ASSERT_EQ(RunKvpack({tables, compiled}, folder.Path()).status, 0)
        << test::ReadFileText(folder.Path() + "kvpack.err");
    EXPECT_EQ(test::Kvplay({"--headless", "--trace", "--run-for", "1000", compiled}).TraceLines(),
              alpha_trace);
    EXPECT_TRUE(test::ReadFileBytes(pages) == written);
  }
  // A defined column of a type the store does not read: the page's Name.
  test::ScratchFolder folder;
  const std::string pages = WriteTwoPageFolder(folder.Path());
  db::Table table;
  std::string error;
  ASSERT_TRUE(table.load(pages, error)) << error;
  std::vector<db::Column> columns = table.columns();
  const int name = table.columnIndex("Name");
  ASSERT_GE(name, 0);
  columns[static_cast<std::size_t>(name)] = {"Name", db::ColumnType::kUnread, 8, db::kStoredNumber};
  db::Table other(columns);
  for (std::size_t r = 0; r < table.rowCount(); ++r) {
    db::Row row = table.row(r);
    row[static_cast<std::size_t>(name)] = db::Value{};
    other.rows().push_back(std::move(row));
  }
  other.setAutoIncrement(table.autoIncrement());
  ASSERT_TRUE(other.save(pages, error)) << error;
  const std::string why =
      pages +
      " cannot be read: table column \"Name\" of type number, a type this store does not "
      "read";
  EXPECT_EQ(RunKvpack({folder.Path(), folder.Path() + "out.kvq"}, folder.Path()).status, 3);
  const std::string err = test::ReadFileText(folder.Path() + "kvpack.err");
  EXPECT_NE(err.find("kvpack: " + why), std::string::npos) << err;
  const test::CommandRun run = test::Kvplay({"--headless", "--run-for", "1000", folder.Path()});
  EXPECT_NE(run.err.find("kvplay: error: Table file " + why), std::string::npos) << run.err;
}

// A caption's text longer than a packed text holds plays from its folder,
// and its compile fails naming the table, the record, the column and the
// limit; one at the limit compiles and plays.
TEST(UnpackedProject, ATextLongerThanAPackedTextHoldsIsNamedByTheCompile) {
  for (const std::size_t length : {std::size_t{32767}, std::size_t{40000}}) {
    SCOPED_TRACE(length);
    test::ScratchFolder folder;
    test::PlayerProject project;
    project.Window(1, 10).Page(10, 1, "First");
    const TxCaptionHelper captions;
    project.Table(captions, {{{"ID", 5},
                              {"Name", "Long"},
                              {"PageID", 10},
                              {"Width", 100},
                              {"Height", 20},
                              {"Visible", true},
                              {"Text", "short"}}});
    project.Write(folder.Path(), true);
    std::filesystem::remove(folder.Path() + "project.kvq");
    // The long text put in the table file (the packed file cannot hold it).
    const std::string file = folder.Path() + TxCaption::kTable + ".db";
    db::Table table;
    std::string error;
    ASSERT_TRUE(table.load(file, error)) << error;
    const int text = table.columnIndex("Text");
    ASSERT_GE(text, 0);
    table.rows().at(0).at(static_cast<std::size_t>(text)) = std::string(length, 'x');
    ASSERT_TRUE(table.save(file, error)) << error;
    const test::CommandRun played =
        test::Kvplay({"--headless", "--trace", "--run-for", "1000", folder.Path()});
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.err, "");
    const test::Lines trace = played.TraceLines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "page 1 10"), trace.end());
    const std::string out = folder.Path() + "out.kvq";
    const int status = RunKvpack({folder.Path(), out}, folder.Path()).status;
    const std::string err = test::ReadFileText(folder.Path() + "kvpack.err");
    if (length == 32767) {
      EXPECT_EQ(status, 0) << err;
      EXPECT_EQ(test::Kvplay({"--headless", "--trace", "--run-for", "1000", out}).TraceLines(),
                trace);
      continue;
    }
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("kvpack: the compile failed: a value does not fit the packed file: table "
                       "data10, record 5, column Text: a text of 40000 characters; a packed text "
                       "holds at most 32767\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// Played as its folder, a project with a damaged table says so on standard
// error, naming the table file.
TEST(UnpackedProject, PlayingAFolderNamesADamagedTableFile) {
  test::ScratchFolder folder;
  const std::string pages = WriteTwoPageFolder(folder.Path());
  Damage(pages, TableDamages()[0]);
  const test::CommandRun run = test::Kvplay({"--headless", "--run-for", "1000", folder.Path()});
  EXPECT_NE(run.err.find("kvplay: error: Table file " + pages + " cannot be read: "),
            std::string::npos)
      << run.err;
}

// A table file grown by a hole past what a whole read takes in is refused
// by its size before it is read: kvpack fails naming it and why, and the
// folder played says the same.
TEST(UnpackedProject, ATableFileGrownByAHoleIsRefusedByItsSize) {
  test::ScratchFolder folder;
  const std::string tables = folder.Path() + "tables/";
  const std::string pages = WriteTwoPageFolder(tables);
  std::filesystem::resize_file(pages, std::uint64_t{3} << 30);
  const std::string why =
      pages + " cannot be read: table file size 3221225472 is not its header's ";
  EXPECT_EQ(RunKvpack({tables, folder.Path() + "out.kvq"}, folder.Path()).status, 3);
  const std::string err = test::ReadFileText(folder.Path() + "kvpack.err");
  EXPECT_NE(err.find("kvpack: " + why), std::string::npos) << err;
  const test::CommandRun run = test::Kvplay({"--headless", "--run-for", "1000", tables});
  EXPECT_NE(run.err.find("kvplay: error: Table file " + why), std::string::npos) << run.err;
}

// Played as its folder, a project whose String and Real variables name an
// array-family element as their owner makes them page states of the
// family's page at their first load and writes them back; read back after
// the run, each still names its own default text row, which holds its
// text, and no other text row was made.
TEST(UnpackedProject, AnElementsVariablesKeepTheirDefaultTextsThroughTheRun) {
  test::ScratchFolder folder;
  constexpr std::int32_t kFamily = 70, kElement = 3;
  const struct {
    std::int32_t variable, type, text;
    const char* value;
  } cases[] = {{1, kValueString, 5, "hello"}, {2, kValueReal, 6, "2.5"}};
  {
    const std::unique_ptr<ArrayFamilyKind> families = RegisterArrayFamilyKind();
    const std::unique_ptr<VariableKind> variables = RegisterVariableKind();
    std::vector<test::NamedRow> variable_rows, text_rows;
    for (const auto& c : cases) {
      variable_rows.push_back({{"ID", c.variable},
                               {"Name", "v" + std::to_string(c.variable)},
                               {"Scope", std::int32_t{kScopeProject}},
                               {"OwnerID", -kElement},
                               {"Type", c.type},
                               {"Default", c.text}});
      text_rows.push_back({{"ID", c.text}, {"OwnerID", c.variable}, {"Value", c.value}});
    }
    test::PlayerProject project;
    project.Window(1, 10)
        .Page(10, 1, "First")
        .Table(families->Helper(), {{{"ID", kFamily}, {"Name", "f"}, {"PageID", 10}}})
        .Rows(TxArrayFamily::kElementTable, families->Helper().ElementFields(),
              {{{"ID", kElement}, {"OwnerID", kFamily}}})
        .Table(variables->Helper(), variable_rows)
        .Rows(TxVariable::kTextTable, variables->Helper().TextFields(), text_rows);
    project.Write(folder.Path(), true);
    std::filesystem::remove(folder.Path() + "project.kvq");
  }
  const test::CommandRun run = test::Kvplay(
      {"--headless", "--run-for", "1000", "--snapshots", folder.Path() + "shots", folder.Path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  TUtils utils;
  TxDb db;
  db.SetPacked(false);
  ASSERT_TRUE(db.OpenSession(folder.Path()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(db.ReadField("data82", c.variable, "OwnerID").AsInt(), 10);
    EXPECT_EQ(db.ReadField("data82", c.variable, "ArrayElementID").AsInt(), kElement);
    EXPECT_EQ(db.ReadField("data82", c.variable, "Default").AsInt(), c.text);
    EXPECT_EQ(db.ReadField("data82a", c.text, "Value").AsString(), c.value);
  }
  EXPECT_EQ(test::StoredIDs(db, "data82a"), (std::vector<std::int32_t>{5, 6}));
}

// The table files of a folder are looked at as often for a few pages as
// for many: a compile's looks, and a play's to the first page and on for a
// while, do not grow with the rows.
TEST(UnpackedProject, TheLooksAtTableFilesDoNotGrowWithTheRows) {
  struct Looks {
    std::uint64_t compile = 0, play = 0;
    bool operator==(const Looks&) const = default;
  };
  const auto looks_for = [](std::int32_t pages) {
    SCOPED_TRACE(pages);
    test::ScratchFolder folder;
    test::PlayerProject project;
    project.Window(1, 10);
    for (std::int32_t p = 10; p < 10 + pages; ++p) {
      project.Page(p, 1, "Page " + std::to_string(p), {}, p == 10);
      project.Add(test::Shape(p + 100, p, test::kRed, 10, 10, 60, 40, ActionCode::kGoToPage,
                              p + 1 < 10 + pages ? p + 1 : 10));
    }
    project.Write(folder.Path(), true);
    std::filesystem::remove(folder.Path() + "project.kvq");
    Looks looks;
    std::uint64_t before = TableCache::Looks();
    std::ostringstream lines;
    StreamCompileProgress progress(lines);
    const CompileReport report =
        CompileUnpackedProject(folder.Path(), folder.Path() + "compiled.kvq", progress);
    EXPECT_EQ(report.outcome, CompileOutcome::kCompiled) << report.problem;
    looks.compile = TableCache::Looks() - before;
    before = TableCache::Looks();
    auto state = std::make_shared<PlayerRunState>();
    TStandardWindowFactory forms;
    std::ostringstream out, err;
    RunPlayerCommand({"--headless", "--trace", "--run-for", "500", folder.Path()}, false,
                     MakePlayerShells(state, out, err, &forms), out, err);
    EXPECT_NE(out.str().find("page 1 10"), std::string::npos) << out.str() << err.str();
    looks.play = TableCache::Looks() - before;
    return looks;
  };
  const Looks few = looks_for(3);
  const Looks many = looks_for(120);
  EXPECT_EQ(few.compile, many.compile);
  EXPECT_EQ(few.play, many.play);
}

}  // namespace
}  // namespace kv
