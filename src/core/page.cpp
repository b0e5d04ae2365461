/*
 * Loads, edits and queries page rows. Each getter refills a cached record from the row's columns
 * on every call, and each setter writes the columns and the cache together. Loading turns a row
 * whose ParentPageID is set into the ParentID form, and the class queries read the page table
 * directly. TxPageHelper declares the columns in the order that the kXxxField indices rely on.
 */
#include "core/page.h"

#include <algorithm>
#include <cctype>

#include "core/page_object.h"
#include "core/row_query.h"
#include "core/stored_row.h"
#include "store/text.h"

namespace kv {

std::unique_ptr<TxEntity> TxPage::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxPage>(owner, id);
}

// Making a page row is the table store's; a packed project has none to add.
std::unique_ptr<TxPage> TxPage::CreateRecordInWindow(TxEntityOwner* owner, const std::string& name,
                                                     std::int32_t window_id,
                                                     std::int32_t parent_id) {
  if (StoreIsPacked()) return nullptr;
  // The page starts with ID 0 and creating the row gives it one; an ID still 0 or below means no
  // row was made.
  std::unique_ptr<TxPage> page(new TxPage(0));
  page->SetUpKind();
  page->AttachOwner(owner);
  page->CreateRecordWithParent(name, parent_id, page->LoaderFields());
  if (page->ID() <= 0) return nullptr;
  // Reloaded so the object holds the new row before WindowID goes into it; after saving, the
  // second reload reads back what was stored.
  page->Reload();
  page->SetValue(TxPageHelper::kWindowIDField, Variant(window_id));
  page->Save();
  page->Reload();
  return page;
}

void TxPage::SetUpKind() { SetKind(kKindPage, kPageTable); }

bool TxPage::InOldParentForm(std::int32_t parent_page_id) {
  return parent_page_id > 0 && !StoreIsPacked();
}

bool TxPage::LoadsAsStored(const StoredRow& row) const {
  // A row in the old form is rewritten by LoadRecord, so it does not load as it is stored.
  return TxItem::LoadsAsStored(row) &&
         !InOldParentForm(row.Value(TxPageHelper::kParentPageIDField).AsInt());
}

void TxPage::LoadRecord(const LxFieldRecord& fields, int parent_index) {
  TxItem::LoadRecord(fields, parent_index);
  const std::int32_t old_parent = GetValue(TxPageHelper::kParentPageIDField).AsInt();
  // The old form: the parent page in ParentPageID. Move it into ParentID,
  // save and load again: the table store then holds the new form and the
  // inherited columns come from the parent. A packed file is not written,
  // so there the row stays as it is stored and loaded.
  if (!InOldParentForm(old_parent)) return;
  // Clearing ParentPageID first makes the second load see 0 and return: ParentPageID 7 becomes
  // ParentPageID 0 and ParentID 7, the row is saved, and loading it again stops there.
  SetValue(TxPageHelper::kParentPageIDField, Variant(std::int32_t{0}));
  SetValue(ParentIDField(), Variant(old_parent));
  Save();
  TxItem::LoadRecord(fields, parent_index);
}

std::int32_t TxPage::GetWindowID() const { return GetValue(TxPageHelper::kWindowIDField).AsInt(); }

std::int32_t TxPage::GetPageSeqID() const {
  return GetValue(TxPageHelper::kPageSeqIDField).AsInt();
}

const RxBackground& TxPage::GetBackground() {
  // Read from the columns on each call into background_, so the reference returned is overwritten
  // by the next call.
  background_.Colour = GetValue(TxPageHelper::kColourField).AsInt();
  background_.PictureID = GetValue(TxPageHelper::kPictureIDField).AsInt();
  return background_;
}

const RxLayerLinks& TxPage::GetFirstLayer() {
  first_layer_.NextLayerType =
      static_cast<std::uint8_t>(GetValue(TxPageHelper::kFirstLayerTypeField).AsInt());
  first_layer_.NextLayerID = GetValue(TxPageHelper::kFirstLayerIDField).AsInt();
  return first_layer_;
}

void TxPage::SetFirstLayer(const RxLayerLinks& links) {
  // Only the Next pair is stored; the cache takes the whole argument, and GetFirstLayer later
  // refreshes just its Next pair.
  SetValue(TxPageHelper::kFirstLayerTypeField, Variant(std::int32_t{links.NextLayerType}));
  SetValue(TxPageHelper::kFirstLayerIDField, Variant(links.NextLayerID));
  first_layer_ = links;
}

const RxActionRef& TxPage::GetStartAction() {
  // Each action is filled from the column group that starts at its index (10, 14 or 18), into a
  // member record that the next call refills.
  return FillActionGroup(start_, TxPageHelper::kStartActionField);
}
const RxActionRef& TxPage::GetClickAction() {
  return FillActionGroup(click_, TxPageHelper::kClickActionField);
}
const RxActionRef& TxPage::GetReturnAction() {
  return FillActionGroup(return_, TxPageHelper::kReturnActionField);
}

bool TxPage::GetHistory() const { return GetValue(TxPageHelper::kHistoryField).AsBool(); }

const RxPageTabs& TxPage::GetTabs() {
  tabs_.FirstTab = GetValue(TxPageHelper::kFirstTabField).AsInt();
  tabs_.UseParentTabs = GetValue(TxPageHelper::kUseParentTabsField).AsBool();
  return tabs_;
}

void TxPage::SetTabs(const RxPageTabs& tabs) {
  SetValue(TxPageHelper::kFirstTabField, Variant(tabs.FirstTab));
  SetValue(TxPageHelper::kUseParentTabsField, Variant(tabs.UseParentTabs));
  tabs_ = tabs;
}

void TxPage::SetParentID(std::int32_t parent_id) {
  // For example 5 to 0 detaches; 0 to 0 and 5 to 9 do not.
  if (parent_id == 0 && parent_id != GetParentID()) {
    TxItemHelper items;
    items.DetachPageInheritors(GetID());
  }
  TxItem::SetParentID(parent_id);
}

void TxPage::Delete() {
  if (StoreIsPacked()) return;
  TxObjectHelper objects;
  objects.DeletePageObjects(GetID());
  TxItem::Delete();
}

std::int32_t TxPage::FindByName(const std::string& name, std::int32_t window_id) {
  LxList pages;
  // Only this window's pages are read, and the first match in table order wins, so of two pages
  // named alike the earlier is returned.
  FillWhere(kKindPage, "WindowID", window_id, pages, nullptr);
  // Names are compared without case and without the blanks at their ends
  // (the padding of the stored column); a tab or a line break is part of
  // the name.
  const std::string key = ToLower(TrimBlanks(name));
  for (const std::unique_ptr<RxRecord>& page : pages)
    if (ToLower(TrimBlanks(page->Name)) == key) return page->ID;
  return 0;
}

std::int32_t TxPage::FindWindowID(std::int32_t page_id) {
  return ReadStoredInt(kPageTable, page_id, "WindowID", -1);
}

std::int32_t TxPage::FindParentPageID(std::int32_t page_id) {
  // Reads the raw column, so it gives the old-form value; a row already converted reads 0.
  return ReadStoredInt(kPageTable, page_id, "ParentPageID", -1);
}

std::int32_t TxPage::FindFirstTab(std::int32_t page_id) {
  return ReadStoredInt(kPageTable, page_id, "FirstTab", -1);
}

void TxPage::FillByWindowHistory(std::int32_t window_id, LxList& result, NameList* names) {
  FillWhere2(kKindPage, "WindowID", window_id, "History", 1, result, names);
}

TxPageHelper::TxPageHelper() : TxItemHelper(kKindPage, kPageTable) { AddFields(); }

void TxPageHelper::AddFields() {
  TxItemHelper::AddFields();
  // The order of these calls sets the field indices: the loop below adds four columns per action,
  // so Start, Click and Return begin at 10, 14 and 18 and DefaultTitle falls at 22.
  AddField(IntColumn("WindowID", 0, false));
  AddField(IntColumn("PageSeqID", 0, false));
  AddField(IntColumn("Colour", 0xC0C0C0, true));
  AddField(IntColumn("PictureID", 0, true));
  AddField(SmallColumn("FirstLayerType", 0, false));
  AddField(IntColumn("FirstLayerID", 0, false));
  for (const char* prefix : {"Start", "Click", "Return"}) {
    const std::string p(prefix);
    AddField(SmallColumn((p + "Action").c_str(), 0, true));
    AddField(IntColumn((p + "ID").c_str(), 0, true));
    AddField(SmallColumn((p + "Modifier").c_str(), 0, true));
    AddField(IntColumn((p + "Detail").c_str(), 0, true));
  }
  AddField(BoolColumn("DefaultTitle", true, true));
  AddField(
      MakeFieldDef("Title", kFieldString, 50, false, Variant(std::string("Default page")), true));
  AddField(BoolColumn("History", true, true));
  AddField(IntColumn("FirstTab", 0, false));
  AddField(BoolColumn("UseParentTabs", true, false));
  AddField(IntColumn("ParentPageID", 0, false));
}

void TxPageHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("Pages");
  // A position the control cannot give (negative or past the end) appends, keeping pairs in step
  // with the control: with 4 pairs, -1 or 9 inserts at 4.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{kPageTable, 0});
}

void TxPageHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "pages"); }

std::unique_ptr<TxPage> TxPageHelper::CreateDefaultPage(std::int32_t window_id) {
  return TxPage::CreateRecordInWindow(nullptr, "default page", window_id, 0);
}

}  // namespace kv
