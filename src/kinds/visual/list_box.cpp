/*
 * Builds the list box's native control on the host's current form and fills it with the names of
 * the history pages of the list box's own window. The control sorts the names, and pages_ is
 * rebuilt so that its entry i is the page shown at list index i. GetClick turns the selected index
 * into a "go to page" action through pages_. With TexStyle, RenderTexItems typesets each page name
 * into a bitmap in entries_, at the same index as its page, and EntryPicture hands those bitmaps
 * to the owner-drawn list. TxListHelper declares the table columns that the field constants in the
 * header index.
 */
#include "kinds/visual/list_box.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/action_codes.h"
#include "core/page.h"
#include "core/row_query.h"
#include "core/standard_window.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "store/text.h"
#include "store/utils.h"
#include "tex/typeset.h"

namespace kv {

TxList::TxList(std::int32_t id) : TxWindowedObject(id) {}

TxList::~TxList() = default;

std::unique_ptr<TxEntity> TxList::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxList>(owner, id);
}

std::unique_ptr<TxEntity> TxList::CreateNew(TxEntityOwner* owner, const std::string& name,
                                            std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxList> list(new TxList(0));
  list->SetUpKind();
  list->AttachOwner(owner);
  list->CreateRecordOnPage(name, page_id, list->LoaderFields(), parent_id);
  list->Reload();
  return list;
}

void TxList::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxList::AllocBuffers() {
  font_ = RxTextProperties{};
  click_ = RxActionRef{};
  TxWindowedObject::AllocBuffers();
}

const RxTextProperties& TxList::GetFont() {
  ReadFontColumns(*this, TxListHelper::kFontNameField, font_);
  return font_;
}

bool TxList::GetTexStyle() const { return GetValue(TxListHelper::kTexStyleField).AsBool(); }

ui::ListBox* TxList::List() const { return dynamic_cast<ui::ListBox*>(Control()); }

const RxActionRef& TxList::GetClick() {
  click_ = RxActionRef{};
  const ui::ListBox* list = List();
  const int selected = list != nullptr ? list->selectedIndex() : -1;
  // The index is checked against pages_ and not against the control, so an index past the stored
  // pages leaves the action at 0.
  if (selected >= 0 && selected < pages_.Count()) {
    click_.Action = static_cast<std::int32_t>(ActionCode::kGoToPage);
    click_.ID = pages_.Get(selected).ID;
  }
  return click_;
}

const gfx::Bitmap* TxList::EntryPicture(int index) const {
  // Out-of-range indexes give null, so the drawing side can ask for any row.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(index)]->Picture;
}

void TxList::CreateControl(TStandardWindow&) {
  // The old control and its entries go first, so SetupControl always starts from an empty list.
  DestroyControl();
  SetupControl();
}

void TxList::DestroyControl() {
  ClearItems();
  TxWindowedObject::DestroyControl();
}

void TxList::ClearItems() {
  // Pictures, control entries and page records are all emptied together, which keeps the three
  // index-aligned.
  entries_.clear();
  if (ui::ListBox* list = List()) list->clear();
  pages_.ClearAll();
}

void TxList::SetupControl() {
  // A control is made only when there is none and the host has a form; otherwise the list stays
  // null and setup stops below.
  if (Control() == nullptr && Host() != nullptr) {
    if (ui::Form* form = Host()->CurrentForm()) SetControl(std::make_unique<ui::ListBox>(*form));
  }
  ui::ListBox* list = List();
  if (list == nullptr) return;
  ApplyToControl();
  // Owner drawing stays off unless the TeX pictures are rendered further down.
  list->setOwnerDraw(false);
  list->setName(kControlTag + std::to_string(ID()));
  // Sorting means the indexes that addAll answers are sorted positions, not insertion order; the
  // mapping below relies on this.
  list->setSorted(true);
  const RxTextProperties& font = GetFont();
  list->setFont(FontSpecOf(font, false), static_cast<gfx::Colour>(font.FontColour));
  if (TStandardWindow* window = TStandardWindow::OfForm(list->form()))
    if (WindowInput* input = window->Input()) input->AttachListBox(*list);
  ClearItems();

  // The pages of the list box's own window that take part in the history.
  const std::int32_t window_id =
      ReadStoredInt(kind::EntityTableTag(kKindPage), GetPageID(), "WindowID", -1);
  LxList rows;
  TxPage::FillByWindowHistory(window_id, rows, nullptr);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(rows.Count()));
  // Names come padded from their fixed-width column.
  for (const std::unique_ptr<RxRecord>& row : rows)
    names.emplace_back(TrimTrailingBlanks(row->Name));
  // The pages in the list's order: the list was emptied above, so the
  // indexes it answers are those of the pages to come.
  const std::vector<int> at = list->addAll(names);
  // row_at inverts at: row_at[i] is the name placed at list index i. Example: names {"b","a"} give
  // at {1,0}, so row_at is {1,0} and pages_ receives "a" and then "b".
  std::vector<int> row_at(names.size(), -1);
  for (std::size_t k = 0; k < at.size(); ++k)
    if (at[k] >= 0 && static_cast<std::size_t>(at[k]) < row_at.size())
      row_at[static_cast<std::size_t>(at[k])] = static_cast<int>(k);
  // Indexes that no name landed on stay -1 and are skipped.
  for (const int k : row_at)
    if (k >= 0) pages_.Add(RxRecord{names[static_cast<std::size_t>(k)], rows.Get(k).ID});
  // Rendering comes after pages_ is filled, because it walks pages_ to make one picture per entry.
  if (GetTexStyle()) {
    RenderTexItems();
    list->setItemHeight(kTexItemHeight);
    list->setOwnerDraw(true);
  }
  // Selecting the first entry gives GetClick a page without any user action.
  if (list->count() > 0) list->setSelectedIndex(0);
  GetState().ContainerVisible = true;
}

void TxList::RenderTexItems() {
  entries_.clear();
  const gfx::Colour background = WindowedBackground(GetBackColours());
  // The width is at least 1 so the bitmap always has a side.
  const std::int32_t width = std::max(GetState().Width, 1);
  TxTexTypeset* typeset = TxTexTypeset::Current();
  for (const std::unique_ptr<RxRecord>& page : pages_) {
    auto entry = std::make_unique<TxListObject>();
    try {
      if (typeset == nullptr) throw std::runtime_error("no typesetter");
      LxWord items;
      typeset->Parse(page->Name, TxTexTypeset::kBitmapFonts, nullptr, nullptr, nullptr, items, 0);
      std::int32_t laid = width;
      // A typeset height of 30 or less would leave no picture: 1 at least.
      const std::int32_t height =
          std::max(typeset->LayoutLines(laid, items, nullptr) - kTexHeightTrim, 1);
      // An oversized picture goes to the fallback below, like any typesetting failure.
      if (!gfx::Bitmap::sizeAllowed(width, height)) throw std::runtime_error("picture too large");
      entry->Picture = gfx::Bitmap(width, height, gfx::resolveColour(background));
      gfx::Canvas canvas(entry->Picture);
      typeset->DrawWords(canvas, items, nullptr, nullptr);
    } catch (const std::exception&) {
      // A blank entry of the lowest height.
      LogError("TeX error");
      // Every page still gets a picture, so entries_ stays index-aligned with pages_. The width is
      // capped so the fallback bitmap can be made.
      entry->Picture =
          gfx::Bitmap(std::min(width, gfx::kMaxBitmapSide), 1, gfx::resolveColour(background));
    }
    entries_.push_back(std::move(entry));
  }
}

// ---- Loader ----

TxListHelper::TxListHelper() : TxWindowedObjectHelper(TxList::kKind, TxList::kTable) {
  AddFields();
}

void TxListHelper::AddFields() {
  TxWindowedObjectHelper::AddFields();
  // The order of these columns after the base fields fixes the indexes that the header's field
  // constants name, so inserting a column shifts them.
  AddField(SmallColumn("SourceType", 0));
  AddField(IntColumn("SourceID", 0));
  AddFontColumns(*this, 10);
  AddField(BoolColumn("TexStyle", false));
}

void TxListHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "List boxes", TxList::kTable);
}

void TxListHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "list boxes"); }

std::unique_ptr<ListBoxKind> RegisterListBoxKind() { return std::make_unique<ListBoxKind>(); }

}  // namespace kv
