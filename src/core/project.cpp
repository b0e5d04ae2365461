#include "core/project.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "core/item.h"
#include "core/page.h"
#include "core/page_sequence.h"
#include "core/row_query.h"
#include "platform/os/file_system.h"
#include "platform/os/native_path.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "store/ini.h"
#include "store/packed_file.h"
#include "store/paths.h"
#include "store/resource.h"
#include "store/table_store.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

TxProject* g_current = nullptr;

constexpr std::int32_t kProjectScope = 2;
// Parent chains of variables are stored links: walks over them end here.
constexpr int kMaxParentDepth = 256;

struct ColumnDef {
  const char* name;
  std::uint8_t type;
  std::int32_t size;
};

// The table "project" in column order (column n at index n - 1).
constexpr ColumnDef kProjectColumns[TxProject::kColumnCount] = {
    {"ID", kFieldAutoInc, 0},
    {"Name", kFieldString, 50},
    {"StartWindowID", kFieldInteger, 0},
    {"ProjectPath", kFieldString, 255},
    {"ProjectID", kFieldString, 50},
    {"ClickCursorType", kFieldSmallInt, 0},
    {"ClickCursorID", kFieldInteger, 0},
    {"DragCursorType", kFieldSmallInt, 0},
    {"DragCursorID", kFieldInteger, 0},
    {"DraggingCursorType", kFieldSmallInt, 0},
    {"DraggingCursorID", kFieldInteger, 0},
    {"ProductFamilyName", kFieldString, 50},
    {"ProjectPathHD", kFieldString, 255},
    {"Version", kFieldSmallInt, 0},
};

Variant DefaultOf(int column) {
  switch (column) {
    case TxProject::kName:
      return Variant("New project");
    case TxProject::kProjectPath:
    case TxProject::kProjectID:
    case TxProject::kProjectPathHD:
      return Variant(std::string());
    case TxProject::kClickCursorType:
    case TxProject::kDragCursorType:
    case TxProject::kDraggingCursorType:
      return Variant(std::int32_t{2});
    case TxProject::kClickCursorID:
      return Variant(std::int32_t{3});
    case TxProject::kDragCursorID:
      return Variant(std::int32_t{1});
    case TxProject::kDraggingCursorID:
      return Variant(std::int32_t{2});
    case TxProject::kProductFamilyName:
      return Variant("Tarvelo");
    default:
      return Variant(std::int32_t{0});
  }
}

// The text up to and including the last separator; empty when there is none.
std::string FolderPart(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string FileNamePart(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

void ListStates(KindCode kind, std::int32_t scope, LxList& result) {
  TxDb* db = Db();
  const std::string tag(kind::EntityTableTag(kind));
  if (db != nullptr && !tag.empty()) db->ListWhere1(tag, "Scope", scope, result);
}

// The column of a loaded state object by the name its loader gives it.
std::int32_t StateColumn(const TxEntity& object, const char* column) {
  TxHelper* helper = TxHelper::HelperOfKind(object.Kind());
  const int index = helper != nullptr ? helper->FieldIndex(column) : -1;
  return index >= 0 ? object.GetValue(index).AsInt() : 0;
}

}  // namespace

TxProject::TxProject(TxProjectShell* shell, bool has_shell, bool other_form) : shell_(shell) {
  InitDefaults();
  if (has_shell) {
    mode_ = 1;
    has_shell_ = true;
  } else {
    mode_ = other_form ? 2 : 0;
  }
  previous_ = g_current;
  g_current = this;
}

TxProject::~TxProject() {
  // The clip lives on a window's form: it goes before the forms do.
  multimedia_.reset();
  release_when_empty_ = false;
  CloseAllWindows();
  // Whatever is still listed goes with the project.
  while (!windows_.Empty()) {
    DropWindowRecord(windows_.Count() - 1);
    FreeClosedWindow();
  }
  assignments_.ClearAll();
  variables_.ClearAll();
  functions_.ClearAll();
  colours_.ClearAll();
  system_fonts_.ClearAll();
  if (g_current == this) g_current = previous_;
}

TxProject* TxProject::Current() { return g_current; }

TxIni& TxProject::Ini() {
  if (ini_ != nullptr) return *ini_;
  if (!own_ini_) own_ini_ = std::make_unique<TxIni>();
  return *own_ini_;
}

// ---- Open and close ----

void TxProject::InitDefaults() {
  for (int c = 1; c <= kColumnCount; ++c) values_[c] = DefaultOf(c);
}

void TxProject::BuildFieldList(LxFieldRecord& fields) {
  fields.ClearAll();
  for (int c = 1; c <= kColumnCount; ++c) {
    const ColumnDef& def = kProjectColumns[c - 1];
    RxFieldRecord field;
    field.Name = def.name;
    field.FieldType = def.type;
    field.Size = def.size;
    field.Required = c <= 2;
    field.Default = DefaultOf(c);
    fields.Add(std::move(field));
  }
}

std::vector<std::string> TxProject::MissingPlayTables(TxDb& db) {
  // The windows and pages tables, and the table of each kind that a page
  // names as its first layer: a page that shows objects of a kind whose
  // table is missing shows none of them.
  // One look at each table file, and one pass over the pages table,
  // however many pages there are.
  const TableFilePhase phase(&db);
  std::vector<KindCode> kinds{kKindWindow, kKindPage};
  const std::string pages = TxEntity::TableTagOfKind(kKindPage);
  if (db.TableExists(pages)) {
    if (std::unique_ptr<TxTable> rows = db.OpenTable(pages)) {
      for (rows->First(); !rows->Eof(); rows->Next()) {
        const std::int32_t kind = rows->FieldByName("FirstLayerType").AsInt();
        if (kind > 0 && kind < 256 && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
          kinds.push_back(static_cast<KindCode>(kind));
      }
    }
  }
  std::vector<std::string> missing;
  for (const KindCode kind : kinds) {
    const std::string tag = TxEntity::TableTagOfKind(kind);
    // Something else in its place is a damaged table, said as that.
    if (tag.empty() || db.TableExists(tag) || !os::NotARegularFile(db.TablePath(tag)).empty())
      continue;
    missing.push_back(os::NativePath(db.TablePath(tag)));
  }
  return missing;
}

std::vector<std::string> TxProject::StoredTableTags() {
  std::vector<std::string> tags = {kTable, TxResourceHelper::kTable, TxPageSequence::kTable,
                                   TxPageSequence::kItemTable};
  for (TxHelper* loader : TxHelper::KindLoaders()) {
    tags.push_back(loader->TableTag());
    NameList names;
    LxList listed;
    loader->ListTables(names, listed);
    for (int i = 0; i < listed.Count(); ++i) tags.push_back(listed.Get(i).Name);
  }
  return tags;
}

void TxProject::CheckStoredTables(TxDb& db, const LxFieldRecord& fields) {
  const TableFilePhase phase(&db);
  db.NameProjectTables(StoredTableTags());
  db.CheckTableColumns(kTable, fields);
  for (const TxHelper* loader : TxHelper::KindLoaders()) loader->CheckStoredTable();
}

bool TxProject::OpensPacked(TxDb& db) {
  if (!db.TablesReadable()) return false;
  // Each row is looked for as the open looks for it: a missing row or
  // column is what makes the open end before its first page.
  const Variant window = db.ReadField(kTable, 1, "StartWindowID");
  if (window.IsNull() || window.AsInt() == 0) return false;
  const Variant page = db.ReadField(kWindowTable, window.AsInt(), "StartPageID");
  if (page.IsNull() || page.AsInt() == 0) return false;
  return !db.ReadField(kPageTable, page.AsInt(), "ID").IsNull();
}

bool TxProject::Open(const std::string& location, bool packed) {
  // A folder's table files are looked at once for the whole open, to its
  // first page; a change made to them later is seen by the next look.
  const TableFilePhase phase(Db());
  const std::string local = UrlToPath(location);
  const std::string folder = FolderPart(local);
  const std::string file_name = FileNamePart(location);
  std::string saved_state = folder;
  values_[kProjectPath] = Variant(folder);
  TxIni& ini = Ini();
  ini.Packed = packed;

  history_ = true;
  if (packed) {
    history_ = false;
    TxDb* db = Db();
    bool opened = false;
    if (db != nullptr) {
      db->SetPacked(true);
      opened = db->OpenPacked(os::NativePath(location), os::NativePath(folder + file_name));
    }
    if (opened && ReadSetupPath(*db, folder, saved_state)) {
      history_ = saved_state != folder;
      // A copy of the project in the saved-state folder is preferred.
      if (history_ && os::FileExists(saved_state + file_name))
        opened = db->OpenPacked(os::NativePath(location), os::NativePath(saved_state + file_name));
    } else if (db == nullptr) {
      ShowErrorBox("File error", "Unable to load file\n\r" + location);
    }
    if (!opened) {
      CloseProject();
      Release();
      return false;
    }
  }
  if (!packed) {
    // An unpacked project: the folder of its tables.
    TxDb* db = Db();
    if (db != nullptr) db->SetPacked(false);
    if (db == nullptr || !os::FolderExists(os::NativePath(folder)) || !db->OpenSession(folder)) {
      ShowErrorBox("File error", "Unable to load file\n\r" + location);
      CloseProject();
      Release();
      return false;
    }
    // A folder of other files: said once, instead of once for each table
    // the opening would look for.
    if (!db->TableExists(kTable)) {
      LogError("the folder " + os::NativePath(folder) + " holds no project table (" +
               std::string(kTable) + ".db): it is not an unpacked project");
      CloseProject();
      Release();
      return false;
    }
    for (const std::string& file : MissingPlayTables(*db))
      LogError("Table file " + file + " is missing: it reads as empty");
    ReadSetupPath(*db, folder, saved_state);
  }

  // What the open lists from a packed file, and so builds, stays within
  // what the file holds.
  const BuildBound bound(Db());
  BuildFieldList(fields_);
  // A folder's table files are checked against their columns, as a compile
  // checks them, with the project's own field list.
  if (!packed) CheckStoredTables(*Db(), fields_);
  if (mode_ == 0) EnsureTables();
  open_folder_ = folder;
  open_saved_state_ = saved_state;
  ReadProjectRow();
  values_[kProjectPath] = Variant(folder);
  values_[kProjectPathHD] = Variant(saved_state);
  if (mode_ == 0) WriteProjectRow();
  ini.SetHistory(history_, saved_state);
  if (history_) ini.LoadHistory(visited_);
  if (mode_ == 1 && shell_ != nullptr) {
    source_folder_ = shell_->FolderURL();
    local_folder_ = DecodeSpaces(shell_->LocalFolder());
    starting_page_ = shell_->StartingPage();
  }
  // The source and local folders are known only now: packs are fetched from them.
  if (resources_) resources_->SetContext(MakeResourceContext());
  if (fonts_ != nullptr) fonts_->Load();
  SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
  OpenStartWindow();
  return true;
}

// The project's settings are kept under the Name of its project row, in
// either store, so that a saved-state folder chosen in one run is found by
// the next.
bool TxProject::ReadSetupPath(TxDb& db, const std::string& folder, std::string& saved_state) {
  TxIni& ini = Ini();
  ini.ProjectName = TrimTrailingBlanks(db.ReadField(kTable, 1, "Name").AsString());
  values_[kName] = Variant(ini.ProjectName);
  if (!ini.SetupKeyExists(ini.ProjectName)) return false;
  ini.ReadSetupPath(ini.ProjectName, folder, saved_state);
  return true;
}

void TxProject::EnsureTables() {
  TxDb* db = Db();
  if (db == nullptr || db->Packed()) return;
  db->UpgradeTable(kTable, fields_);
  TxResourceHelper().CheckTable();
  for (const KindCode kind : {kKindWindow, kKindPage, kKindColour, kKindSystemFont})
    if (TxHelper* helper = TxHelper::HelperOfKind(kind)) helper->EnsureTable();
  TxItemHelper().EnsureAllTables();
  TxPageSequenceHelper::EnsureTables();
}

void TxProject::ReadProjectRow() {
  TxDb* db = Db();
  bool have_row = false;
  std::unique_ptr<TxTable> table;  // the table store: its first row
  if (db != nullptr && db->Packed()) {
    db->SelectTable(kTable);
    have_row = !db->SelectRecord(1);
  } else if (db != nullptr) {
    table = db->OpenTable(kTable);
    if (table != nullptr) table->First();
    have_row = table != nullptr && !table->Eof();
  }
  for (int c = 1; c <= kColumnCount; ++c) {
    const char* column = kProjectColumns[c - 1].name;
    Variant v;
    if (have_row) v = table != nullptr ? table->FieldByName(column) : db->ReadPackedField(column);
    values_[c] = v.IsNull() ? DefaultOf(c) : std::move(v);
  }
  if (table != nullptr) db->CloseTable(table);
  values_[kProjectID] = Variant("x");

  resources_ = std::make_unique<TxResource>(MakeResourceContext());
  resources_->SetFetcher(fetcher_);
  if (ui::Application* app = ui::Application::instance()) resources_->LoadCursors(app->cursors());

  LoadGlobals();
  title_ = GetName();
}

ResourceContext TxProject::MakeResourceContext() const {
  ResourceContext context;
  // The stored folder columns are blank-padded leftovers of wherever the
  // project was authored: the folders come from the location opened.
  context.project_path = open_folder_.empty() ? GetProjectPath() : open_folder_;
  context.project_path_hd = open_saved_state_.empty() ? GetProjectPathHD() : open_saved_state_;
  context.source_folder = source_folder_;
  context.local_folder = local_folder_;
  context.version = GetVersion();
  context.run_by_shell = mode_ == 1;
  const TxDb* db = Db();
  context.packed = db == nullptr || db->Packed();
  return context;
}

void TxProject::OpenStartWindow() {
  TxDb* db = Db();
  const bool table_store = db != nullptr && !db->Packed();
  std::int32_t start = 0;
  std::unique_ptr<TxWindow> window;
  if (db != nullptr && db->Packed()) {
    // The start window ID is read afresh; a project without row 1 names none.
    const Variant v = db->ReadField(kTable, 1, "StartWindowID");
    start = v.IsNull() ? 0 : v.AsInt();
  } else if (table_store) {
    // The table store's project row is its first row, read at the open. A
    // project without a start window gets a new one, named in its row.
    start = values_[kStartWindowID].AsInt();
    auto* windows = dynamic_cast<TxWindowHelper*>(TxHelper::HelperOfKind(kKindWindow));
    if (start == 0 && windows != nullptr) window = windows->CreateDefaultWindow();
    if (window != nullptr) {
      start = window->ID();
      values_[kStartWindowID] = Variant(start);
      WriteProjectColumns(kStartWindowID, kStartWindowID);
    }
  }
  values_[kStartWindowID] = Variant(start);
  if (window == nullptr) window = TxWindow::Load(start);
  TxWindow* w = window.get();
  current_window_ = w;
  windows_.Insert(0, RxWindowRecord{start, w->GetName(), std::move(window)});

  if (w->GetStartPageID() == 0 && table_store) {
    // The table store gives the window a default page, its start page.
    auto* pages = dynamic_cast<TxPageHelper*>(TxHelper::HelperOfKind(kKindPage));
    std::unique_ptr<TxPage> page = pages != nullptr ? pages->CreateDefaultPage(start) : nullptr;
    if (page != nullptr) {
      w->SetStartPageID(page->ID());
      w->Save();
    }
  }
  if (w->GetStartPageID() == 0) {
    // Still without a start page (a packed project cannot be given one):
    // the window closes at once as a window without a page does, which
    // ends the project.
    LogError("[Project] Start window ID=" + std::to_string(start) + " has no start page");
  }
  if (!starting_page_.empty()) {
    const std::int32_t page = TxPage::FindByName(starting_page_, start);
    if (page > 0) {
      w->SetStartPageID(page);
    } else if (shell_ != nullptr) {
      // The project says nothing; the host is told that its page was not found.
      shell_->Warning("the start window has no page named \"" + starting_page_ +
                      "\": it starts on its own start page");
    }
  }
  w->Open();  // may close and free the window
}

void TxProject::WriteProjectRow() { WriteProjectColumns(kName, kVersion); }

void TxProject::WriteProjectColumns(int first, int last) {
  TxDb* db = Db();
  if (db == nullptr || db->Packed()) return;
  const std::int32_t id = values_[kID].AsInt();
  std::unique_ptr<TxTable> row = id > 0 ? db->EditRecord(kTable, id) : nullptr;
  if (row == nullptr) {
    LogError("[Project] The project row ID=" + std::to_string(id) + " cannot be written");
    return;
  }
  for (int c = first; c <= last; ++c)
    if (row->HasField(kProjectColumns[c - 1].name))
      db->SetField(*row, kProjectColumns[c - 1].name, values_[c]);
  db->PostRecord(row);
}

void TxProject::NotePageShown(std::int32_t window_id, std::int32_t page_id) {
  page_shown_ = true;
  if (shell_ != nullptr) shell_->PageShown(window_id, page_id);
}

void TxProject::CloseProject() {
  closing_ = true;
  if (shell_ != nullptr) shell_->StartCloseTimer();
}

void TxProject::Release() {
  if (TxDb* db = Db()) {
    if (db->Packed())
      db->ClosePacked();
    else
      db->CloseSession();
  }
  fields_.ClearAll();
  current_window_ = nullptr;
  if (fonts_ != nullptr) fonts_->Free();
  if (resources_) resources_->DropDamagedMedia();
  resources_.reset();
  values_[kProjectPath] = Variant(std::string());
  modal_count_ = 0;
  released_ = true;
  if (shell_ != nullptr) shell_->CloseShell();
}

void TxProject::FreeClosedWindow() {
  // Taken out first: freeing a form may close another one.
  std::vector<std::unique_ptr<TxWindowForm>> forms = std::move(closed_forms_);
  closed_forms_.clear();
}

// ---- Window list ----

int TxProject::IndexOfWindow(std::int32_t window_id) const {
  for (int i = 0; i < windows_.Count(); ++i)
    if (windows_.Get(i).ID == window_id) return i;
  return -1;
}

void TxProject::CreateWindow(std::int32_t window_id) {
  if (current_window_ != nullptr && current_window_->Form() != nullptr)
    current_window_->Form()->SetPlayTimerEnabled(false);
  std::unique_ptr<TxWindow> window = TxWindow::Load(window_id);
  TxWindow* w = window.get();
  current_window_ = w;
  windows_.Insert(0, RxWindowRecord{window_id, w->GetName(), std::move(window)});
  w->Open();  // may close and free the window
}

void TxProject::OpenWindow(std::int32_t window_id, bool modal) {
  const int i = IndexOfWindow(window_id);
  if (i < 0) {
    // The count is raised before the form opens so that the new form
    // already sees itself as modal; a window that closes at once takes it
    // back down (CloseWindow).
    if (modal || modal_count_ > 0) ++modal_count_;
    CreateWindow(window_id);
    return;
  }
  std::unique_ptr<RxWindowRecord> record = windows_.Delete(i);
  TxWindow* w = record->Window.get();
  windows_.Insert(0, std::move(record));
  current_window_ = w;
  if (w->Form() != nullptr) {
    ui::Form& form = w->Form()->PlatformForm();
    if (!form.active()) form.activate();
  }
  if ((modal || modal_count_ > 0) && i >= modal_count_) ++modal_count_;
}

void TxProject::RequestCloseWindow(std::int32_t window_id) {
  const int i = IndexOfWindow(window_id);
  if (i < 0) return;
  if (TxWindowForm* form = windows_.Get(i).Window->Form()) form->RequestClose();
}

void TxProject::DropWindowRecord(int index) {
  std::unique_ptr<RxWindowRecord> record = windows_.Delete(index);
  TxWindow* w = record->Window.get();
  // The current window never points at a freed window, whatever follows.
  if (current_window_ == w)
    current_window_ = windows_.Empty() ? nullptr : windows_.Get(0).Window.get();
  w->Closed();
  // The form's close handler is still running: the form waits in the
  // deferred slot until the loop frees it.
  if (std::unique_ptr<TxWindowForm> form = w->TakeForm()) closed_forms_.push_back(std::move(form));
  // Only a window that traced its opening traces its closing.
  ui::Application* app = ui::Application::instance();
  if (app != nullptr && w->Opened()) app->trace().windowClose(record->ID);
}

void TxProject::CloseWindow(std::int32_t window_id) {
  const int i = IndexOfWindow(window_id);
  if (i >= 0) {
    DropWindowRecord(i);
    if (i < modal_count_) --modal_count_;
  }
  if (!windows_.Empty()) {
    current_window_ = windows_.Get(0).Window.get();
    if (window_id == GetStartWindowID()) {
      CloseProject();
    } else if (shell_ != nullptr) {
      shell_->StartCloseWindowTimer();
    }
  } else {
    current_window_ = nullptr;
    if (release_when_empty_ && !released_) Release();
  }
}

void TxProject::CloseAllWindows() {
  closing_ = true;
  FreeClosedWindow();
  for (int i = windows_.Count() - 1; i >= 0; --i) {
    if (i >= windows_.Count()) continue;  // a close took more than one window with it
    TxWindow* w = windows_.Get(i).Window.get();
    if (TxWindowForm* form = w->Form()) {
      form->Close();
    } else {
      CloseWindow(windows_.Get(i).ID);
    }
    FreeClosedWindow();
  }
  // A form that put its close off (a page build is on the stack) closes
  // itself when the build returns; its window stays listed until then.
  current_window_ = windows_.Empty() ? nullptr : windows_.Get(0).Window.get();
}

TxWindow* TxProject::NextWindow(std::int32_t window_id) const {
  const int i = IndexOfWindow(window_id);
  if (i < 0 || i + 1 >= windows_.Count()) return nullptr;
  return windows_.Get(i + 1).Window.get();
}

bool TxProject::HoldsWindow(const TxWindow* window) const {
  for (const std::unique_ptr<RxWindowRecord>& r : windows_)
    if (r->Window.get() == window) return true;
  return false;
}

TxWindow* TxProject::WindowForPage(std::int32_t page_id) const {
  for (const std::unique_ptr<RxWindowRecord>& r : windows_)
    if (r->Window->ShownPageID() == page_id && page_id != 0) return r->Window.get();
  return nullptr;
}

TxPageHandle TxProject::AcquirePage(std::int32_t page_id) {
  TxPageHandle handle;
  if (TxWindow* w = WindowForPage(page_id)) {
    handle.page_ = w->Form()->ShownPage();
    return handle;
  }
  handle.owned_ = TxPage::CreateByID(nullptr, page_id);
  handle.page_ = static_cast<TxPage*>(handle.owned_.get());
  return handle;
}

// ---- Window page map ----

void TxProject::SetWindowPage(std::int32_t window_id, std::int32_t page_id) {
  for (const std::unique_ptr<RxWindowPageRecord>& r : window_pages_)
    if (r->WindowID == window_id) {
      r->PageID = page_id;
      return;
    }
  window_pages_.Add(RxWindowPageRecord{window_id, page_id});
}

std::int32_t TxProject::GetWindowPage(std::int32_t window_id) const {
  for (const std::unique_ptr<RxWindowPageRecord>& r : window_pages_)
    if (r->WindowID == window_id) return r->PageID;
  return 0;
}

// ---- Visited pages ----

void TxProject::AddVisited(std::int32_t page_id) {
  int at = 0;
  while (at < visited_.Count() && visited_.Get(at).ID < page_id) ++at;
  if (at == visited_.Count() || visited_.Get(at).ID != page_id)
    visited_.Insert(at, RxRecord{std::string(), page_id});
  if (history_) Ini().SaveHistory(visited_);
}

void TxProject::ClearVisited() {
  visited_.ClearAll();
  if (history_) Ini().SaveHistory(visited_);
}

bool TxProject::IsVisited(std::int32_t page_id) const {
  for (const std::unique_ptr<RxRecord>& r : visited_)
    if (r->ID >= page_id) return r->ID == page_id;
  return false;
}

// ---- The open multimedia object ----

bool TxProject::OpenMultimedia(TxMultimediaItem* item) {
  if (multimedia_ && (item == nullptr || multimedia_->ItemID() != item->ItemID()))
    CloseMultimedia();
  if (item == nullptr) {
    LogError("[ProjData] Trying to open nil Multimedia");
    return true;
  }
  const std::string id = std::to_string(item->ItemID());
  if (!item->HasMediaPlayer()) {
    LogError("[ProjData] Trying to open multimedia ID=" + id + " when its media player is nil");
    return true;
  }
  if (multimedia_) return true;  // the item's own object stays open
  TxWindow* window = WindowForPage(item->ItemPageID());
  if (window == nullptr || window->Form() == nullptr) {
    LogError("[ProjData] Window for Multimedia ID=" + id + " not open");
    return true;
  }
  multimedia_ = item->OpenOn(*window->Form());
  return multimedia_ != nullptr;
}

void TxProject::CloseMultimedia() {
  std::unique_ptr<TxOpenMultimedia> clip = std::move(multimedia_);
  if (!clip) return;
  clip->Close();
  if (ui::Application* app = ui::Application::instance()) app->disposeLater(std::move(clip));
}

bool TxProject::StartMultimedia(TxMultimediaItem* item) {
  if (!OpenMultimedia(item)) return false;
  if (multimedia_) multimedia_->Play();
  return true;
}

// ---- Registries ----

void TxProject::LoadGlobals() {
  LxList list;
  ListStates(kKindFunction, kProjectScope, list);
  AddFunctions(list);
  ListStates(kKindVariable, kProjectScope, list);
  AddVariables(list);
  if (TxDb* db = Db()) {
    db->ListAll(kind::EntityTableTag(kKindColour), list);
    AddColours(list);
    db->ListAll(kind::EntityTableTag(kKindSystemFont), list);
    AddSystemFonts(list);
  }
}

void TxProject::AddObjects(KindCode kind, LxList& list, TxCustomList<RxRegistryRecord>& registry) {
  for (const std::unique_ptr<RxRecord>& r : list) {
    // A kind whose class is not registered has nothing to load: it is skipped.
    std::unique_ptr<TxEntity> object = TxEntity::CreateByKind(this, kind, r->ID);
    if (object) registry.Add(RxRegistryRecord{r->ID, r->Name, std::move(object)});
  }
  list.ClearAll();
}

void TxProject::AddFunctions(LxList& list) { AddObjects(kKindFunction, list, functions_); }
void TxProject::AddColours(LxList& list) { AddObjects(kKindColour, list, colours_); }
void TxProject::AddSystemFonts(LxList& list) { AddObjects(kKindSystemFont, list, system_fonts_); }

void TxProject::AddVariables(LxList& list) {
  const int first_new = variables_.Count();
  AddObjects(kKindVariable, list, variables_);
  for (int i = first_new; i < variables_.Count(); ++i) {
    // The assignments of a variable hang on the root of its parent chain.
    std::int32_t root = variables_.Get(i).ID;
    std::unordered_set<std::int32_t> seen{root};
    for (int depth = 0;; ++depth) {
      const std::int32_t parent = TxItem::FindParentID(kKindVariable, root);
      if (parent <= 0) break;
      if (depth >= kMaxParentDepth || !seen.insert(parent).second) {
        LogError("[Project] Parent chain of variable ID=" + std::to_string(variables_.Get(i).ID) +
                 " does not end");
        break;
      }
      root = parent;
    }
    LoadAssignments(0, root);
  }
}

void TxProject::LoadAssignments(std::int32_t target_type, std::int32_t target_id) {
  TxDb* db = Db();
  const std::string tag(kind::EntityTableTag(kKindAssignment));
  if (db == nullptr || tag.empty()) return;
  LxList list;
  db->ListWhere2(tag, "TargetType", target_type, "TargetID", target_id, list);
  AddAssignments(list);
}

void TxProject::AddAssignments(LxList& list) {
  for (const std::unique_ptr<RxRecord>& r : list) r->Name.clear();
  AddObjects(kKindAssignment, list, assignments_);
}

void TxProject::RemoveStates(KindCode kind, std::int32_t scope, std::int32_t owner_id,
                             const ElementOwnerTest& element_owners,
                             TxCustomList<RxRegistryRecord>& registry) {
  for (int i = registry.Count() - 1; i >= 0; --i) {
    if (i >= registry.Count()) continue;
    const TxEntity& object = *registry.Get(i).Object;
    if (StateColumn(object, "Scope") != scope) continue;
    const std::int32_t owner = StateColumn(object, "OwnerID");
    const bool match =
        owner > 0 ? owner == owner_id : element_owners && element_owners(-owner, object.Kind());
    if (!match) continue;
    if (kind == kKindVariable) RemoveAssignments(0, registry.Get(i).ID);
    registry.Delete(i);
  }
}

void TxProject::RemoveFunctions(std::int32_t scope, std::int32_t owner_id,
                                const ElementOwnerTest& element_owners) {
  RemoveStates(kKindFunction, scope, owner_id, element_owners, functions_);
}

void TxProject::RemoveVariables(std::int32_t scope, std::int32_t owner_id,
                                const ElementOwnerTest& element_owners) {
  RemoveStates(kKindVariable, scope, owner_id, element_owners, variables_);
}

void TxProject::RemoveAssignments(std::int32_t target_type, std::int32_t target_id) {
  for (int i = assignments_.Count() - 1; i >= 0; --i) {
    const TxEntity& a = *assignments_.Get(i).Object;
    if (StateColumn(a, "TargetType") == target_type && StateColumn(a, "TargetID") == target_id)
      assignments_.Delete(i);
  }
}

std::unique_ptr<TxEntity> TxProject::RemoveEntity(KindCode kind, std::int32_t id) {
  TxCustomList<RxRegistryRecord>* registry = kind == kKindVariable   ? &variables_
                                             : kind == kKindFunction ? &functions_
                                                                     : nullptr;
  if (registry == nullptr) return nullptr;
  for (int i = 0; i < registry->Count(); ++i)
    if (registry->Get(i).ID == id) return std::move(registry->Delete(i)->Object);
  return nullptr;
}

TxEntity* TxProject::GetEntity(KindCode kind, std::int32_t id) const {
  switch (kind) {
    case kKindVariable:
      return FindVariable(id);
    case kKindFunction:
      return FindFunction(id);
    case kKindColour:
      return FindColour(id);
    case kKindSystemFont:
      return FindSystemFont(id);
    default:
      return nullptr;
  }
}

TxEntity* TxProject::Find(const TxCustomList<RxRegistryRecord>& list, std::int32_t id) {
  for (const std::unique_ptr<RxRegistryRecord>& r : list)
    if (r->ID == id) return r->Object.get();
  return nullptr;
}

// ---- Columns ----

const Variant& TxProject::Value(int column) const {
  static const Variant kNull;
  return column >= 1 && column <= kColumnCount ? values_[column] : kNull;
}

std::string TxProject::GetName() const { return values_[kName].AsString(); }
std::string TxProject::GetProjectPath() const { return values_[kProjectPath].AsString(); }
std::string TxProject::GetProjectPathHD() const { return values_[kProjectPathHD].AsString(); }
void TxProject::SetProjectPathHD(const std::string& text) {
  values_[kProjectPathHD] = Variant(text);
}
std::int32_t TxProject::GetStartWindowID() const { return values_[kStartWindowID].AsInt(); }
std::int32_t TxProject::GetVersion() const { return values_[kVersion].AsInt(); }

const RxCursorSpec& TxProject::FillCursor(RxCursorSpec& spec, int type_column, int id_column) {
  spec.Type = values_[type_column].AsInt();
  spec.ID = values_[id_column].AsInt();
  return spec;
}

const RxCursorSpec& TxProject::GetClickCursor() {
  return FillCursor(click_cursor_, kClickCursorType, kClickCursorID);
}
const RxCursorSpec& TxProject::GetDragCursor() {
  return FillCursor(drag_cursor_, kDragCursorType, kDragCursorID);
}
const RxCursorSpec& TxProject::GetDraggingCursor() {
  return FillCursor(dragging_cursor_, kDraggingCursorType, kDraggingCursorID);
}

// ---- Host values ----

void TxProject::SetReturnValue(std::int32_t value) {
  if (shell_ != nullptr) shell_->SetReturnValue(value);
}

std::int32_t TxProject::GetStartingValue() const {
  return shell_ != nullptr ? shell_->StartingValue() : 0;
}

// ---- Pseudo-random numbers ----

void TxProject::SeedRandom(std::uint32_t seed) { random_.seed(seed); }

std::uint64_t TxProject::RandomBelow(std::uint64_t bound) {
  if (bound <= 1) return 0;
  return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random_);
}

}  // namespace kv
