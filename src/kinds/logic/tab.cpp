/*
 * Loads tab-stop rows and removes the stop that names a deleted page object. The stops form a
 * singly linked chain: the page's FirstTab names the first stop and each stop's NextTab names the
 * next. RemoveItemTab finds a matching stop, points whichever link led to it at its successor,
 * deletes it, and then has the current window rebuild its tab list. TabKind installs RemoveItemTab
 * as the object helper's remover when it is built and clears it when destroyed. The two creation
 * entry points only log an error and return null.
 */
#include "kinds/logic/tab.h"

#include <utility>

#include "core/page.h"
#include "core/page_object.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "store/utils.h"

namespace kv {
namespace {

// Narrows the loaded entity to TxTab. The static_cast relies on CreateByID building it through
// CreateEntityByID<TxTab>.
std::unique_ptr<TxTab> LoadTab(std::int32_t id) {
  std::unique_ptr<TxEntity> made = TxTab::CreateByID(nullptr, id);
  return std::unique_ptr<TxTab>(static_cast<TxTab*>(made.release()));
}

}  // namespace

// ---- TxTab ----

std::unique_ptr<TxEntity> TxTab::CreateByID(TxEntityOwner* /*owner*/, std::int32_t id) {
  // The owner argument is dropped, so a stop is always loaded without an owner.
  return CreateEntityByID<TxTab>(nullptr, id);
}

std::unique_ptr<TxEntity> TxTab::CreateNew(TxEntityOwner* /*owner*/, const std::string& name,
                                           std::int32_t /*parent_id*/, std::int32_t /*page_id*/) {
  LogError("Trying to make new tab, name " + name + ", with Scope and ParentID rather than Item");
  return nullptr;
}

std::unique_ptr<TxEntity> TxTab::CreateNewScoped(const std::string& name) {
  LogError("Trying to make new tab, name " + name +
           ", with Scope, ParentID and Name rather than Item");
  return nullptr;
}

std::int32_t TxTab::GetPageID() const { return GetInt(TxTabHelper::kPageIDField); }
std::int32_t TxTab::GetItemType() const { return GetInt(TxTabHelper::kItemTypeField); }
std::int32_t TxTab::GetItemID() const { return GetInt(TxTabHelper::kItemIDField); }
std::int32_t TxTab::GetNextTab() const { return GetInt(TxTabHelper::kNextTabField); }
void TxTab::SetNextTab(std::int32_t id) { SetValue(TxTabHelper::kNextTabField, Variant(id)); }

// ---- TxTabHelper ----

TxTabHelper::TxTabHelper() : TxItemHelper(TxTab::kKind, TxTab::kTable) {
  // The item fields come first. The four columns below must keep this order, because kPageIDField
  // to kNextTabField (4 to 7) reach them by position.
  TxItemHelper::AddFields();
  const Variant zero(std::int32_t{0});
  AddField(MakeFieldDef("PageID", kFieldInteger, 0, false, zero, false));
  AddField(MakeFieldDef("ItemType", kFieldSmallInt, 0, false, zero, false));
  AddField(MakeFieldDef("ItemID", kFieldInteger, 0, false, zero, false));
  AddField(MakeFieldDef("NextTab", kFieldInteger, 0, false, zero, false));
}

void TxTabHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Tab stops", TxTab::kTable);
}

void TxTabHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "tab stops"); }

void TxTabHelper::RemoveItemTab(KindCode kind, std::int32_t item_id) {
  LxList stops;
  // Matches on both ItemType and ItemID. Only the first match is unlinked, so a second stop for
  // the same object stays in its chain.
  TxEntity::FillWhere2(TxTab::kKind, "ItemType", kind, "ItemID", item_id, stops, nullptr);
  TxProject* project = Project();
  if (!stops.Empty()) {
    const std::unique_ptr<TxTab> tab = LoadTab(stops.Get(0).ID);
    // The successor is read before deletion so the gap can be closed. For example, in the chain
    // 10→11→12, removing 11 makes the page's FirstTab or stop 10's NextTab become 12.
    const std::int32_t next = tab->GetNextTab();
    TxPageHandle handle;
    // A page acquired from the project must be released again below. With a project but no page,
    // the predecessor search runs instead.
    if (project != nullptr) handle = project->AcquirePage(tab->GetPageID());
    // Without a project the page is loaded for the edit.
    std::unique_ptr<TxEntity> loaded;
    TxPage* page = handle.get();
    if (page == nullptr && project == nullptr) {
      loaded = TxPage::CreateByID(nullptr, tab->GetPageID());
      page = static_cast<TxPage*>(loaded.get());
    }
    // Only when the page names this stop as FirstTab is the page's link moved. In every other case
    // the predecessor's NextTab is moved.
    if (page != nullptr && page->GetTabs().FirstTab == tab->ID()) {
      RxPageTabs tabs = page->GetTabs();
      tabs.FirstTab = next;
      page->SetTabs(tabs);
      page->Save();
    } else {
      LxList before;
      // The predecessor is the stop whose NextTab equals this stop's ID. When there is none, no
      // link changes before deletion.
      TxEntity::FillWhere(TxTab::kKind, "NextTab", tab->ID(), before, nullptr);
      if (!before.Empty()) {
        const std::unique_ptr<TxTab> previous = LoadTab(before.Get(0).ID);
        previous->SetNextTab(next);
        previous->Save();
      }
    }
    if (project != nullptr) project->ReleasePage(handle);
    tab->Delete();
  }
  // The rebuild runs even when no stop matched. It needs a project, a current window with a form,
  // its standard window and that window's input.
  TxWindow* window = project != nullptr ? project->CurrentWindow() : nullptr;
  TStandardWindow* form = window != nullptr && window->Form() != nullptr
                              ? TStandardWindow::OfForm(&window->Form()->PlatformForm())
                              : nullptr;
  if (form != nullptr && form->Input() != nullptr) form->Input()->BuildTabList();
}

// helper_ is declared before registration_, so it is fully built when the registration receives
// it.
TabKind::TabKind() : registration_(helper_, TxTab::Class()) {
  TxObjectHelper::SetItemTabRemover(&TxTabHelper::RemoveItemTab);
}

// Passing an empty callable uninstalls the remover, so deletions no longer reach this kind once it
// is gone.
TabKind::~TabKind() { TxObjectHelper::SetItemTabRemover({}); }

std::unique_ptr<TabKind> RegisterTabKind() { return std::make_unique<TabKind>(); }

}  // namespace kv
