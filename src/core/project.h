// The open project: the values of the project row, the folders it works
// with, the stack of open windows with the current window, the page map and
// visited pages, and the project-wide registries. It runs the project's
// life: open the packed file, read the row, load the globals, open the start
// window; at the end close every window and release the file, which closes
// the player shell.
//
// Floors: the project holds windows (TxWindow) and registry objects
// (TxEntity), so it lives in core/, above the store it reads through.
//
// Reaching it: constructing a TxProject makes it the current instance until
// it is destroyed (the previous one comes back), like TUtils and TxDb; other
// code uses kv::Project(), null when none exists.
//
// Seams: the player shell is reached through TxProjectShell (close timers,
// closing the shell, the host's values), the runtime window forms through a
// TxWindowFormFactory (window.h), and the TeX fonts through TxProjectFonts.
// With none installed, the project goes on without them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/window.h"
#include "store/cursor_choice.h"
#include "store/field_record.h"
#include "store/record_list.h"
#include "store/variant.h"

namespace kv {

class TxIni;
class TxPage;
class ResourceFetcher;
class TxResource;
struct ResourceContext;

// The player shell as the project sees it.
class TxProjectShell {
 public:
  virtual ~TxProjectShell() = default;
  // The 50 ms timer whose tick closes every window (CloseAllWindows).
  virtual void StartCloseTimer() = 0;
  // The 1 ms timer whose tick frees the form that closed last (FreeClosedWindow).
  virtual void StartCloseWindowTimer() = 0;
  // Ends the shell's modal run; the shell frees the singletons after it.
  virtual void CloseShell() = 0;
  // The host's values for this run.
  virtual std::string FolderURL() const = 0;
  virtual std::string LocalFolder() const = 0;
  virtual std::string StartingPage() const = 0;
  virtual std::int32_t StartingValue() const = 0;
  // Stores the project's return value in the shell's return record.
  virtual void SetReturnValue(std::int32_t value) = 0;
  // A window has built a page and is about to run its start action.
  virtual void PageShown(std::int32_t /*window_id*/, std::int32_t /*page_id*/) {}
  // Something the host asked for cannot be done; the project goes on.
  virtual void Warning(const std::string& /*text*/) {}
  // A run of the loop is nested over a handler of the project (a message
  // box or a dialog is up, or a handler pumps the loop): what a handler may
  // hold on the stack (its window, its page) is not freed meanwhile.
  virtual bool NestedRun() const { return false; }
};

// The TeX fonts of a project (pack 0): loaded at open, freed at release.
class TxProjectFonts {
 public:
  virtual ~TxProjectFonts() = default;
  virtual void Load() = 0;
  virtual void Free() = 0;
};

class TxOpenMultimedia;

// A multimedia item as the project opens its clip: the data class of the
// multimedia kind implements it.
class TxMultimediaItem {
 public:
  virtual ~TxMultimediaItem() = default;
  virtual std::int32_t ItemID() const = 0;
  // The page the item lies on.
  virtual std::int32_t ItemPageID() const = 0;
  virtual bool HasMediaPlayer() const = 0;
  // Creates the open multimedia object of the item on the window's form;
  // none when the clip's file cannot be opened (the error is logged).
  virtual std::unique_ptr<TxOpenMultimedia> OpenOn(TxWindowForm& form) = 0;
};

// The one open multimedia object of the project.
class TxOpenMultimedia {
 public:
  virtual ~TxOpenMultimedia() = default;
  virtual std::int32_t ItemID() const = 0;
  virtual void Play() = 0;
  // Stops and closes the clip when the project lets it go; afterwards the
  // object touches nothing (it may be freed later than closed).
  virtual void Close() {}
};

struct RxWindowRecord {
  std::int32_t ID = 0;
  std::string Name;
  std::unique_ptr<TxWindow> Window;
};
using LxWindowRecord = TxCustomList<RxWindowRecord>;

// One registry entry {ID, Name, object}. The project owns the object
// through its record: Remove operations free both.
struct RxRegistryRecord {
  std::int32_t ID = 0;
  std::string Name;
  std::unique_ptr<TxEntity> Object;
};
using RxVariableRecord = RxRegistryRecord;
using RxFunctionRecord = RxRegistryRecord;
using RxColourRecord = RxRegistryRecord;
using RxSystemFontRecord = RxRegistryRecord;
using RxAssignmentRecord = RxRegistryRecord;  // Name stays empty
using LxVariableRecord = TxCustomList<RxVariableRecord>;
using LxFunctionRecord = TxCustomList<RxFunctionRecord>;
using LxColourRecord = TxCustomList<RxColourRecord>;
using LxSystemFontRecord = TxCustomList<RxSystemFontRecord>;
using LxAssignmentRecord = TxCustomList<RxAssignmentRecord>;

struct RxWindowPageRecord {
  std::int32_t WindowID = 0;
  std::int32_t PageID = 0;
};
using LxWindowPageRecord = TxCustomList<RxWindowPageRecord>;

// A page handed out by AcquirePage: borrowed from the window that shows it,
// or loaded for the occasion and owned by the handle. Releasing (or
// destroying) the handle frees exactly what was created for it.
class TxPageHandle {
 public:
  TxPageHandle() = default;
  TxPageHandle(TxPageHandle&&) noexcept = default;
  TxPageHandle& operator=(TxPageHandle&&) noexcept = default;

  TxPage* get() const { return page_; }
  TxPage* operator->() const { return page_; }
  explicit operator bool() const { return page_ != nullptr; }
  bool Borrowed() const { return page_ != nullptr && !owned_; }

 private:
  friend class TxProject;
  TxPage* page_ = nullptr;
  std::unique_ptr<TxEntity> owned_;
};

class TxProject : public TxEntityOwner {
 public:
  // Columns of the table "project", by number (1 to 14).
  enum Column {
    kID = 1,
    kName,
    kStartWindowID,
    kProjectPath,
    kProjectID,
    kClickCursorType,
    kClickCursorID,
    kDragCursorType,
    kDragCursorID,
    kDraggingCursorType,
    kDraggingCursorID,
    kProductFamilyName,
    kProjectPathHD,
    kVersion,
    kColumnCount = kVersion
  };
  static constexpr const char* kTable = "project";

  // mode 1 (player shell) with a shell, else 2 with other_form, else 0.
  TxProject(TxProjectShell* shell, bool has_shell, bool other_form);
  ~TxProject() override;
  TxProject(const TxProject&) = delete;
  TxProject& operator=(const TxProject&) = delete;

  static TxProject* Current();

  // Seams (not owned).
  void SetWindowFormFactory(TxWindowFormFactory* factory) { form_factory_ = factory; }
  TxWindowFormFactory* WindowFormFactory() const { return form_factory_; }
  void SetFonts(TxProjectFonts* fonts) { fonts_ = fonts; }
  // The settings object; with none the project uses its own default one.
  void SetIni(TxIni* ini) { ini_ = ini; }
  // The settings object given, else one of the project's own.
  TxIni& Ini();
  // What fetches packs and media files for a web source (the host's
  // download dialog); the resources get it when they are made at open.
  void SetFetcher(ResourceFetcher* fetcher) { fetcher_ = fetcher; }

  // ---- Open and close ----
  // Whether the loaded packed file holds a project that opens to its first
  // page: every table of its list readable (TxDb::TablesReadable), row 1 of
  // "project", the start window that row names and that window's start
  // page. Shows no box.
  static bool OpensPacked(TxDb& db);
  void InitDefaults();
  static void BuildFieldList(LxFieldRecord& fields);
  // The table files a project plays from (its windows and its pages) that
  // the open table store's folder lacks, as paths of this machine: each
  // reads as empty, so nothing would show.
  static std::vector<std::string> MissingPlayTables(TxDb& db);
  // The project's table and each kind's table in the open table store's
  // folder checked against their columns, as a compile checks them: a file
  // that holds another table is said as a damaged table (an error line
  // naming it) and reads as none. The store is told the project's table
  // tags first (StoredTableTags).
  static void CheckStoredTables(TxDb& db, const LxFieldRecord& fields);
  // The tags of the project's tables: its own, the resources', the page
  // sequences', and every kind's with the sub-tables its loader lists.
  static std::vector<std::string> StoredTableTags();
  // Opens the project file at location; false when it could not be opened
  // (the project is then closed and released).
  bool Open(const std::string& location, bool packed);
  void ReadProjectRow();
  // Takes the settings' project name from the project row; when a setup
  // path is stored under it, saved_state becomes that path (true).
  bool ReadSetupPath(TxDb& db, const std::string& folder, std::string& saved_state);
  // Table store, run by an authoring form (mode 0), at the open: the
  // table "project" is upgraded to its column definitions, and the
  // resource loader and the window, page, colour, system-font, item and
  // page-sequence loaders make or upgrade their tables.
  void EnsureTables();
  // What the resources object works with, from the project's state now.
  ResourceContext MakeResourceContext() const;
  // Opens the start window; in the table store a project without one gets
  // a new window (its ID stored in the project row), and a start window
  // without a start page a default page.
  void OpenStartWindow();
  // Table store only: writes the project values of columns 2 to 14 into
  // the project row (run by an authoring form, at the open).
  void WriteProjectRow();
  void CloseProject();
  void Release();
  void FreeClosedWindow();

  // ---- Window list ----
  int IndexOfWindow(std::int32_t window_id) const;
  void CreateWindow(std::int32_t window_id);
  void OpenWindow(std::int32_t window_id, bool modal);
  void RequestCloseWindow(std::int32_t window_id);
  // The form of the window has closed: called from its close handler. The
  // form moves into the deferred slot and is freed later by the loop.
  void CloseWindow(std::int32_t window_id);
  void CloseAllWindows();
  TxWindow* NextWindow(std::int32_t window_id) const;
  // Whether the window is still in the list (compared by address only).
  bool HoldsWindow(const TxWindow* window) const;
  TxWindow* WindowForPage(std::int32_t page_id) const;
  TxPageHandle AcquirePage(std::int32_t page_id);
  void ReleasePage(TxPageHandle& page) { page = TxPageHandle(); }
  const LxWindowRecord& Windows() const { return windows_; }
  TxWindow* CurrentWindow() const { return current_window_; }
  int ModalCount() const { return modal_count_; }
  bool HasClosedForm() const { return !closed_forms_.empty(); }

  // A window has built a page (its runtime form tells the project).
  void NotePageShown(std::int32_t window_id, std::int32_t page_id);
  // Whether any window has shown a page since the project opened.
  bool PageWasShown() const { return page_shown_; }

  // ---- Window page map ----
  void SetWindowPage(std::int32_t window_id, std::int32_t page_id);
  std::int32_t GetWindowPage(std::int32_t window_id) const;

  // ---- Visited pages ----
  void AddVisited(std::int32_t page_id);
  void ClearVisited();
  bool IsVisited(std::int32_t page_id) const;
  const LxList& Visited() const { return visited_; }

  // ---- The open multimedia object (at most one in the project) ----
  // Opens the item's clip, closing another open one first. False only when
  // the clip's file could not be opened (the player's error is logged): that
  // error ends the action that tried to open it. The refusals (no item, no
  // player, no window for its page) are logged and answer true.
  bool OpenMultimedia(TxMultimediaItem* item);
  // Opens the item's clip and plays it; false as for OpenMultimedia.
  bool StartMultimedia(TxMultimediaItem* item);
  // Closes the open object at once and frees it at the loop's next round
  // (at once without a loop): one of its own sync actions may be closing
  // it, with its pulse still on the stack.
  void CloseMultimedia();
  TxOpenMultimedia* Multimedia() const { return multimedia_.get(); }

  // ---- Registries ----
  void LoadGlobals();
  void AddFunctions(LxList& list);
  void AddVariables(LxList& list);
  void AddColours(LxList& list);
  void AddSystemFonts(LxList& list);
  void LoadAssignments(std::int32_t target_type, std::int32_t target_id);
  void AddAssignments(LxList& list);
  // Whether the array-family element (its ID) of an object of the kind
  // belongs to one of the given families; empty: no element owners given.
  using ElementOwnerTest = std::function<bool(std::int32_t element_id, KindCode kind)>;
  void RemoveFunctions(std::int32_t scope, std::int32_t owner_id,
                       const ElementOwnerTest& element_owners = {});
  void RemoveVariables(std::int32_t scope, std::int32_t owner_id,
                       const ElementOwnerTest& element_owners = {});
  void RemoveAssignments(std::int32_t target_type, std::int32_t target_id);
  // Removes the record of the first variable (15) or function (17) with the
  // ID and hands its object back without freeing it: an object that is
  // being deleted by its own owner releases it, any other caller frees it.
  std::unique_ptr<TxEntity> RemoveEntity(KindCode kind, std::int32_t id);
  TxEntity* GetEntity(KindCode kind, std::int32_t id) const;
  TxEntity* FindVariable(std::int32_t id) const { return Find(variables_, id); }
  TxEntity* FindFunction(std::int32_t id) const { return Find(functions_, id); }
  TxEntity* FindColour(std::int32_t id) const { return Find(colours_, id); }
  TxEntity* FindSystemFont(std::int32_t id) const { return Find(system_fonts_, id); }
  TxEntity* FindAssignment(std::int32_t id) const { return Find(assignments_, id); }
  const LxVariableRecord& Variables() const { return variables_; }
  const LxFunctionRecord& Functions() const { return functions_; }
  const LxColourRecord& Colours() const { return colours_; }
  const LxSystemFontRecord& SystemFonts() const { return system_fonts_; }
  const LxAssignmentRecord& Assignments() const { return assignments_; }

  // ---- Columns of the project row ----
  const Variant& Value(int column) const;
  std::string GetName() const;
  std::string GetProjectPath() const;
  std::string GetProjectPathHD() const;
  void SetProjectPathHD(const std::string& text);
  std::int32_t GetStartWindowID() const;
  std::int32_t GetVersion() const;
  const RxCursorSpec& GetClickCursor();
  const RxCursorSpec& GetDragCursor();
  const RxCursorSpec& GetDraggingCursor();
  const LxFieldRecord& Fields() const { return fields_; }

  // ---- Host values ----
  void SetReturnValue(std::int32_t value);
  std::int32_t GetStartingValue() const;
  const std::string& StringBuffer() const { return string_buffer_; }
  void SetStringBuffer(std::string text) { string_buffer_ = std::move(text); }

  // ---- Pseudo-random numbers (seeded once, when the project opens) ----
  void SeedRandom(std::uint32_t seed);
  // A number from 0 to bound - 1, uniformly; 0 when bound is 0 or 1.
  std::uint64_t RandomBelow(std::uint64_t bound);

  // ---- State ----
  int Mode() const { return mode_; }
  bool Closing() const { return closing_; }
  bool Released() const { return released_; }
  // TxProjectShell::NestedRun of the shell; false without one.
  bool NestedRun() const { return shell_ != nullptr && shell_->NestedRun(); }
  bool HistoryOn() const { return history_; }
  bool ReleaseWhenEmpty() const { return release_when_empty_; }
  void SetReleaseWhenEmpty(bool on) { release_when_empty_ = on; }
  TxResource* Resources() const { return resources_.get(); }
  const std::string& SourceFolder() const { return source_folder_; }
  const std::string& LocalFolder() const { return local_folder_; }
  const std::string& StartingPage() const { return starting_page_; }
  // The application's title: the project's Name once the row is read.
  const std::string& ApplicationTitle() const { return title_; }

 private:
  static TxEntity* Find(const TxCustomList<RxRegistryRecord>& list, std::int32_t id);
  void AddObjects(KindCode kind, LxList& list, TxCustomList<RxRegistryRecord>& registry);
  void RemoveStates(KindCode kind, std::int32_t scope, std::int32_t owner_id,
                    const ElementOwnerTest& element_owners,
                    TxCustomList<RxRegistryRecord>& registry);
  const RxCursorSpec& FillCursor(RxCursorSpec& spec, int type_column, int id_column);
  // Frees the window of record index after telling it its form has closed.
  void DropWindowRecord(int index);
  // Table store only: the project values of columns first to last into the
  // project row (an error line when there is no row to write).
  void WriteProjectColumns(int first, int last);

  LxWindowRecord windows_;
  LxWindowPageRecord window_pages_;
  LxFieldRecord fields_;
  LxVariableRecord variables_;
  LxFunctionRecord functions_;
  LxAssignmentRecord assignments_;
  LxList visited_;
  LxColourRecord colours_;
  LxSystemFontRecord system_fonts_;
  RxCursorSpec click_cursor_;
  RxCursorSpec drag_cursor_;
  RxCursorSpec dragging_cursor_;
  bool history_ = false;
  Variant values_[kColumnCount + 1];
  int mode_ = 0;
  TxWindow* current_window_ = nullptr;  // not owned: an entry of windows_
  // Forms that have closed and wait for the loop to free them (normally at
  // most one; a close nested in another's handler must not free the first).
  std::vector<std::unique_ptr<TxWindowForm>> closed_forms_;
  std::unique_ptr<TxResource> resources_;
  std::unique_ptr<TxOpenMultimedia> multimedia_;
  int modal_count_ = 0;
  bool release_when_empty_ = true;
  bool has_shell_ = false;
  std::string source_folder_;
  std::string local_folder_;
  // The folders that Open derives from the location; the resources use
  // these, never the folders stored in the project row.
  std::string open_folder_;
  std::string open_saved_state_;
  std::string starting_page_;
  bool closing_ = false;
  bool released_ = false;
  bool page_shown_ = false;
  std::string string_buffer_;
  std::string title_;
  std::mt19937 random_;

  TxProjectShell* shell_ = nullptr;
  TxWindowFormFactory* form_factory_ = nullptr;
  TxProjectFonts* fonts_ = nullptr;
  TxIni* ini_ = nullptr;
  std::unique_ptr<TxIni> own_ini_;
  ResourceFetcher* fetcher_ = nullptr;
  TxProject* previous_ = nullptr;
};

// The current project object, or null when none exists.
inline TxProject* Project() { return TxProject::Current(); }

}  // namespace kv
