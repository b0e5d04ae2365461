/*
 * Defines the window kind: its stored columns with defaults, the creation of a new window row, and
 * the run-time steps of opening, placing and closing a window's form. Open makes the form through
 * the project's factory, then sizes, places and captions it and shows the start page. It then
 * registers window-scoped functions and variables, which Closed removes again. A page history list
 * with a current index backs forward and back navigation.
 */
#include "core/window.h"

#include "core/page.h"
#include "core/project.h"
#include "core/row_query.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "store/packed_file.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Scope code under which function and variable rows belong to one window; Open adds them and
// Closed removes them.
constexpr std::int32_t kWindowScope = 1;
// The frame height the stored window heights are measured against.
constexpr int kStoredFrame = 27;

// The column's value, or its default when the row was loaded without the
// loader's columns.
Variant ValueOr(const TxEntity& e, int index, const Variant& def) {
  Variant v = e.GetValue(index);
  // Example: a row loaded without the Caption column gives Null, so GetCaption falls back to "New
  // window".
  return v.IsNull() ? def : v;
}

// The rows of a state kind with the scope, the owner and no array element.
void FillStatesByOwner(KindCode kind, std::int32_t scope, std::int32_t owner, LxList& result) {
  TxDb* db = Db();
  const std::string tag(kind::EntityTableTag(kind));
  // With no open store or no table for the kind, result is left untouched.
  if (db == nullptr || tag.empty()) return;
  db->ListWhere3(tag, "Scope", scope, "OwnerID", owner, "ArrayElementID", 0, result);
}

}  // namespace

// ---- TxWindowHelper ----

TxWindowHelper::TxWindowHelper() : TxHelper(kKindWindow, kWindowTable) { AddFields(); }

void TxWindowHelper::AddFields() {
  TxHelper::AddFields();
  // Field order fixes the indexes that TxWindowHelper's field constants name; the defaults here
  // match the fallbacks the getters pass to ValueOr.
  AddField(MakeFieldDef("Caption", kFieldString, 50, false, Variant("New window"), false));
  AddField(SmallColumn("Width", 640, false));
  AddField(SmallColumn("Height", 480, false));
  AddField(SmallColumn("Position", 2, false));
  AddField(MakeFieldDef("StartPageID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  AddField(BoolColumn("Border", true, false));
  AddField(BoolColumn("DefaultCaption", true, false));
  AddField(BoolColumn("TrackHistory", false, false));
}

void TxWindowHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("Windows");
  // A failed or out-of-range list position falls back to appending, which keeps pairs in step with
  // the control's entries.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{kWindowTable, 0});
}

void TxWindowHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "windows"); }

// A new window row belongs to the table store; a packed project has none.
std::unique_ptr<TxWindow> TxWindowHelper::CreateDefaultWindow() {
  return TxWindow::CreateNamed("Default window");
}

// ---- TxWindow ----

TxWindow::~TxWindow() = default;

std::unique_ptr<TxEntity> TxWindow::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxWindow>(owner, id);
}

std::unique_ptr<TxWindow> TxWindow::Load(std::int32_t id) {
  std::unique_ptr<TxEntity> e = CreateEntityByID<TxWindow>(nullptr, id);
  return std::unique_ptr<TxWindow>(static_cast<TxWindow*>(e.release()));
}

std::unique_ptr<TxWindow> TxWindow::CreateNamed(const std::string& name) {
  if (StoreIsPacked()) return nullptr;
  std::unique_ptr<TxWindow> window(new TxWindow(0));
  window->SetUpKind();
  window->CreateRecord(name, window->LoaderFields());
  // A non-positive ID means the row was not created; Reload then reads the new row's columns.
  if (window->ID() <= 0) return nullptr;
  window->Reload();
  return window;
}

void TxWindow::SetUpKind() { SetKind(kKindWindow, kWindowTable); }

std::string TxWindow::GetCaption() const {
  return ValueOr(*this, TxWindowHelper::kCaptionField, Variant("New window")).AsString();
}

const RxWindowSize& TxWindow::GetSize() {
  size_.Width = ValueOr(*this, TxWindowHelper::kWidthField, Variant(std::int32_t{640})).AsInt();
  size_.Height = ValueOr(*this, TxWindowHelper::kHeightField, Variant(std::int32_t{480})).AsInt();
  return size_;
}

std::int32_t TxWindow::GetPosition() const {
  return ValueOr(*this, TxWindowHelper::kPositionField, Variant(std::int32_t{2})).AsInt();
}

std::int32_t TxWindow::GetStartPageID() const {
  return GetValue(TxWindowHelper::kStartPageIDField).AsInt();
}

void TxWindow::SetStartPageID(std::int32_t id) {
  SetValue(TxWindowHelper::kStartPageIDField, Variant(id));
}

bool TxWindow::GetBorder() const {
  return ValueOr(*this, TxWindowHelper::kBorderField, Variant(true)).AsBool();
}

bool TxWindow::GetDefaultCaption() const {
  return ValueOr(*this, TxWindowHelper::kDefaultCaptionField, Variant(true)).AsBool();
}

bool TxWindow::GetTrackHistory() const {
  return GetValue(TxWindowHelper::kTrackHistoryField).AsBool();
}

std::int32_t TxWindow::ShownPageID() const {
  if (!form_) return 0;
  TxPage* page = form_->ShownPage();
  return page != nullptr ? page->ID() : 0;
}

bool TxWindow::Open() {
  TxProject* project = Project();
  const std::int32_t id = ID();
  // The form is made once and kept, so a second Open reuses it.
  if (!form_ && project != nullptr && project->WindowFormFactory() != nullptr)
    form_ = project->WindowFormFactory()->CreateForm(*this);
  if (!form_) {
    // Nothing can show this window: it closes as a window without a page does.
    LogError("[Window] No runtime form for window ID=" + std::to_string(id));
    if (project != nullptr) project->CloseWindow(id);
    return false;
  }
  ui::Form& form = form_->PlatformForm();
  form.setTag(id);

  std::int32_t page = project != nullptr ? project->GetWindowPage(id) : 0;
  // The page the project remembers for this window comes first and the stored start page is the
  // fallback; 0 from both closes the form.
  if (page == 0) page = GetStartPageID();
  if (page == 0) {
    form_->Close();  // may free this window
    return false;
  }

  const ui::Size outer = form.outerSize();
  // Stored heights count a 27-pixel frame, and allowance is the real frame beyond that: an outer
  // height of 520 with a client height of 480 gives 40 - 27 = 13, which is added to the stored
  // height.
  const int allowance = outer.height - form.clientHeight() - kStoredFrame;
  const RxWindowSize& size = GetSize();
  form.setOuterSize(gfx::clampCoordinate(size.Width),
                    gfx::clampCoordinate(std::int64_t{size.Height} + allowance));
  Place(GetPosition());
  // Stored texts are padded to their column's width; a title shows without it.
  const std::string title =
      GetDefaultCaption() && project != nullptr ? project->GetName() : GetCaption();
  form.setCaption(std::string(TrimTrailingBlanks(title)));
  // The border is set after sizing and placing; the outer size stays.
  const ui::Size placed = form.outerSize();
  form.setBorder(GetBorder() ? ui::BorderStyle::Single : ui::BorderStyle::None);
  form.setOuterSize(placed.width, placed.height);

  opened_ = true;
  if (ui::Application* app = ui::Application::instance()) app->trace().windowOpen(id);
  form_->ShowPage(page);
  // Showing the page may have closed the form, and with it this window.
  if (project != nullptr && !project->HoldsWindow(this)) return false;
  form.show();

  if (project != nullptr) {
    LxList states;
    // Function rows are added before variable rows, both limited to this window's scope and ID.
    FillStatesByOwner(kKindFunction, kWindowScope, id, states);
    project->AddFunctions(states);
    FillStatesByOwner(kKindVariable, kWindowScope, id, states);
    project->AddVariables(states);
  }
  // History starts again from the page just shown, after that page is on screen.
  HistoryReset();
  return true;
}

void TxWindow::Place(std::int32_t code) {
  if (!form_) return;
  ui::Form& form = form_->PlatformForm();
  TxProject* project = Project();
  // The window that NextWindow returns anchors codes 1 to 4; when there is no such window or it
  // has no form, any code centres the window on the screen.
  TxWindow* behind = project != nullptr ? project->NextWindow(ID()) : nullptr;
  ui::Form* anchor =
      behind != nullptr && behind->Form() != nullptr ? &behind->Form()->PlatformForm() : nullptr;
  if (anchor == nullptr) code = 0;
  const ui::Size own = form.outerSize();
  const ui::Size screen = form.screenSize();
  std::int64_t x = form.position().x;
  std::int64_t y = form.position().y;
  if (code == 0) {
    x = (std::int64_t{screen.width} - own.width) / 2;
    y = (std::int64_t{screen.height} - own.height) / 2;
  } else if (anchor != nullptr && code >= 1 && code <= 4) {
    const ui::Point a = anchor->position();
    const ui::Size as = anchor->outerSize();
    switch (code) {
      case 1:
        // Code 1 places the window 20 pixels down and right of the anchor, 2 centres it on the
        // anchor, 3 puts it to the anchor's right and 4 puts it below.
        x = std::int64_t{a.x} + 20;
        y = std::int64_t{a.y} + 20;
        break;
      case 2:
        // Example: an anchor at x 100 with width 800 and an own width of 640 gives x = 100 + 80 =
        // 180.
        x = a.x + (std::int64_t{as.width} - own.width) / 2;
        y = a.y + (std::int64_t{as.height} - own.height) / 2;
        break;
      case 3:
        x = std::int64_t{a.x} + as.width;
        y = a.y;
        break;
      case 4:
        x = a.x;
        y = std::int64_t{a.y} + as.height;
        break;
    }
  }
  // The window goes where the rule puts it, partly off the screen when the
  // anchor is near its edge; only the coordinate range of the platform
  // bounds it.
  form.setPosition(gfx::clampCoordinate(x), gfx::clampCoordinate(y));
}

void TxWindow::Closed() {
  if (TxProject* project = Project()) {
    // Removes what Open added under the window scope, then drops the history.
    project->RemoveFunctions(kWindowScope, ID());
    project->RemoveVariables(kWindowScope, ID());
  }
  history_.ClearAll();
  history_index_ = -1;
}

// ---- History ----

void TxWindow::HistoryReset() {
  history_.ClearAll();
  history_index_ = -1;
  TxPage* page = form_ ? form_->ShownPage() : nullptr;
  if (page != nullptr && page->GetHistory()) {
    // Only a page with history turned on seeds the list; otherwise the index stays -1 and there is
    // no going back or forward.
    history_.Add(RxRecord{std::string(), page->ID()});
    history_index_ = 0;
  }
}

void TxWindow::HistoryAdd(std::int32_t page_id) {
  // With TrackHistory off nothing is recorded and the index does not move.
  if (!GetTrackHistory()) return;
  // Inserts right after the current entry and makes it current; entries already past it are kept
  // and follow the new one. From -1 the new entry goes to 0.
  history_.Insert(history_index_ + 1, RxRecord{std::string(), page_id});
  ++history_index_;
}

bool TxWindow::CanGoForward() const {
  // Example: with 3 entries, index 1 can go forward to 2, but index 2 cannot go further.
  return history_index_ >= 0 && history_index_ < history_.Count() - 1;
}

bool TxWindow::CanGoBack() const { return history_index_ > 0; }

std::int32_t TxWindow::HistoryCurrent() const {
  if (history_index_ < 0 || history_index_ >= history_.Count()) return 0;
  return history_.Get(history_index_).ID;
}

std::int32_t TxWindow::HistoryForward() {
  if (CanGoForward()) ++history_index_;
  // When the move is not allowed, the current page is returned unchanged.
  return HistoryCurrent();
}

std::int32_t TxWindow::HistoryBack() {
  if (CanGoBack()) --history_index_;
  return HistoryCurrent();
}

}  // namespace kv
