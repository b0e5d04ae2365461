/*
 * A TeX text object. It keeps the images it may place: its own rows, and those of the object its
 * ImageOwnerID names. It renders its text through the current typesetter into one bitmap. That
 * bitmap is shown either by the object itself, with a mouse catcher on the host's form as its
 * control, or inside the scroll box its Target names. Render rebuilds everything in order: it
 * retires the old link labels and render records, loads the image pictures, parses, lays out and
 * draws. SetupRendered then places the picture, and CreateLinkLabels makes one label per placed
 * image. Highlighting works on the render records: hovered_ indexes the hovered one, and Fixed
 * marks links that stay lit. TxTexHelper declares the object's columns and image table and runs
 * the two highlight actions.
 */
#include "tex/tex_object.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "core/action_codes.h"
#include "core/assignment_rule.h"
#include "core/event.h"
#include "core/live_page.h"
#include "core/project.h"
#include "core/row_query.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/colour.h"
#include "platform/os/native_path.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"
#include "tex/typeset.h"

namespace kv {
namespace {

using VH = TxVisibleObjectHelper;

// The runtime form of the current window, none without one.
TStandardWindow* CurrentWindowForm() {
  TxProject* project = Project();
  TxWindow* window = project != nullptr ? project->CurrentWindow() : nullptr;
  return window != nullptr ? dynamic_cast<TStandardWindow*>(window->Form()) : nullptr;
}

}  // namespace

TxTex::TxTex(std::int32_t id) : TxLayeredObject(id) {}

TxTex::~TxTex() = default;

std::unique_ptr<TxEntity> TxTex::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxTex>(owner, id);
}

std::unique_ptr<TxEntity> TxTex::CreateNew(TxEntityOwner* owner, const std::string& name,
                                           std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxTex> tex(new TxTex(0));
  tex->SetUpKind();
  tex->AttachOwner(owner);
  tex->CreateRecordOnPage(name, page_id, tex->LoaderFields(), parent_id);
  tex->Reload();
  // A top-level object that got an ID becomes the owner of its own images and assignments, and is
  // saved again with those two fields; a child object leaves them as created.
  if (parent_id == 0 && tex->GetID() > 0) {
    tex->SetValue(TxTexHelper::kImageOwnerIDField, Variant(tex->GetID()));
    tex->SetValue(TxTexHelper::kAssignmentOwnerIDField, Variant(tex->GetID()));
    tex->Save();
  }
  return tex;
}

void TxTex::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

// Everything cached from an earlier load or render is reset; a hovered_ of -1 means no link is
// hovered.
void TxTex::AllocBuffers() {
  link_style_ = RxLinkStyle{};
  own_images_.ClearAll();
  prototype_images_.ClearAll();
  TUtils::FreeListOfLists(image_rows_);
  records_.ClearAll();
  hovered_ = -1;
  standard_ = RxTexImage{};
  picture_ = gfx::Bitmap();
  TxLayeredObject::AllocBuffers();
}

void TxTex::Save() {
  // On a packed store Save writes nothing, image rows included; Delete below does the same.
  if (StoreIsPacked()) return;
  // Image rows go out before the main row, then LoadImages rereads both lists so they match what
  // was stored.
  if (const auto* helper = dynamic_cast<const TxTexHelper*>(TxHelper::HelperOfKind(kKind)))
    SaveChildRows(helper->ImageFields(), image_rows_, nullptr, kImageTable);
  TxLayeredObject::Save();
  LoadImages();
}

void TxTex::Delete() {
  if (StoreIsPacked()) return;
  // Assignments and image rows owned by this ID are removed before the row itself.
  DeleteAssignmentsOf(RxAssignTarget{kTargetTex, ID()});
  DeleteOwnedRows(kImageTable, ID());
  TxLayeredObject::Delete();
}

void TxTex::Reload() {
  TxLayeredObject::Reload();
  LoadImages();
}

std::int32_t TxTex::Target() const { return GetInt(TxTexHelper::kTargetField); }

bool TxTex::ImageOwnerInherited() const { return IsInherited(TxTexHelper::kImageOwnerIDField); }

// With ImageOwnerID inherited, the owning object's images are used, otherwise this object's own
// rows.
const LxTexImage& TxTex::ActiveImages() const {
  return ImageOwnerInherited() ? prototype_images_ : own_images_;
}

// Refreshes the cached style from the current fields on each call and returns the member, so a
// later call overwrites what an earlier caller holds by reference; Render takes a copy.
const RxLinkStyle& TxTex::GetLinkStyle() {
  link_style_.LinkColour = static_cast<gfx::Colour>(GetInt(TxTexHelper::kLinkColourField));
  link_style_.HighlightColour =
      static_cast<gfx::Colour>(GetInt(TxTexHelper::kHighlightColourField));
  link_style_.StandardImageType =
      static_cast<std::uint8_t>(GetInt(TxTexHelper::kStandardImageTypeField));
  link_style_.StandardImageID = GetInt(TxTexHelper::kStandardImageIDField);
  link_style_.StandardHighlight = GetValue(TxTexHelper::kStandardHighlightField).AsBool();
  link_style_.StandardHighlightID = GetInt(TxTexHelper::kStandardHighlightIDField);
  link_style_.BackgroundColour =
      static_cast<gfx::Colour>(GetInt(TxTexHelper::kBackgroundColourField));
  link_style_.FixOnClick = GetValue(TxTexHelper::kFixOnClickField).AsBool();
  return link_style_;
}

// ---- Images ----

void TxTex::LoadImages() {
  own_images_.ClearAll();
  prototype_images_.ClearAll();
  const auto* helper = dynamic_cast<const TxTexHelper*>(TxHelper::HelperOfKind(kKind));
  if (helper != nullptr) {
    // The owner's rows go into prototype_images_ and this object's into own_images_, e.g. object
    // 30 with ImageOwnerID 12 reads owner 12's rows, then owner 30's. Both loads share
    // image_rows_, which ends holding this object's rows, the ones Save writes back.
    const std::int32_t owner = GetUsedInt(TxTexHelper::kImageOwnerIDField);
    LoadChildRows(helper->ImageFields(), image_rows_, owner, kImageTable);
    ReadImageRows(image_rows_, prototype_images_);
    LoadChildRows(helper->ImageFields(), image_rows_, ID(), kImageTable);
    ReadImageRows(image_rows_, own_images_);
  }
  const RxLinkStyle& style = GetLinkStyle();
  // The standard image is rebuilt from the style fields without pictures; LoadImagePictures fills
  // those.
  standard_ = RxTexImage{};
  standard_.ImageType = style.StandardImageType;
  standard_.MainFileID = style.StandardImageID;
  standard_.Highlight = style.StandardHighlight;
  standard_.HighlightFileID = style.StandardHighlightID;
}

void TxTex::ReadImageRows(const LxListRecord& rows, LxTexImage& images) const {
  for (const std::unique_ptr<RxListRecord>& row : rows) {
    const LxItemData& v = row->Values;
    RxTexImage image;
    image.ID = GetRowValue(v, TxTexHelper::kImageIDColumn).AsInt();
    // Without the blanks that fill the stored width.
    image.Name =
        std::string(TrimTrailingBlanks(GetRowValue(v, TxTexHelper::kImageNameColumn).AsString()));
    image.UseStandardImage = GetRowValue(v, TxTexHelper::kUseStandardImageColumn).AsBool();
    // An image that uses the standard image keeps type, file IDs and highlight at 0 and false, so
    // LoadPicture gives it no pictures.
    if (!image.UseStandardImage) {
      image.ImageType =
          static_cast<std::uint8_t>(GetRowValue(v, TxTexHelper::kImageTypeColumn).AsInt());
      image.MainFileID = GetRowValue(v, TxTexHelper::kMainFileIDColumn).AsInt();
      image.Highlight = GetRowValue(v, TxTexHelper::kHighlightColumn).AsBool();
      image.HighlightFileID = GetRowValue(v, TxTexHelper::kHighlightFileIDColumn).AsInt();
    }
    image.Click.Action = GetRowValue(v, TxTexHelper::kClickActionColumn).AsInt();
    image.Click.ID = GetRowValue(v, TxTexHelper::kClickIDColumn).AsInt();
    image.Click.Detail = GetRowValue(v, TxTexHelper::kClickDetailColumn).AsInt();
    image.Click.Modifier = GetRowValue(v, TxTexHelper::kClickModifierColumn).AsInt();
    images.Add(std::move(image));
  }
}

TxResource* TxTex::Resources() const {
  // A resources_ set on the object is used before the project's.
  if (resources_ != nullptr) return resources_;
  TxProject* project = Project();
  return project != nullptr ? project->Resources() : nullptr;
}

std::shared_ptr<const gfx::Picture> TxTex::LoadPicture(std::int32_t file_id) const {
  TxResource* resources = Resources();
  // A file ID below 1, no resources or an unresolvable path gives null; labels then get zero size
  // and highlight drawing skips it.
  if (file_id < 1 || resources == nullptr) return nullptr;
  const std::string path(TrimBlanks(resources->ResolvePath(file_id, false)));
  if (path.empty()) return nullptr;
  auto picture = std::make_shared<gfx::Picture>();
  try {
    // A load that fails keeps the empty picture; one that raises gives none.
    if (!resources->LoadBitmap(*picture, path))
      ShowErrorBox(kPictureErrorCaption, os::NativePath(path));
  } catch (const std::exception&) {
    ShowErrorBox(kPictureErrorCaption, os::NativePath(path));
    return nullptr;
  }
  return picture;
}

void TxTex::LoadImagePictures() {
  // Only the active list gets pictures, replaced on every call.
  const LxTexImage& images = ActiveImages();
  for (const std::unique_ptr<RxTexImage>& image : images) {
    image->MainPicture = LoadPicture(image->MainFileID);
    image->HighlightPicture = LoadPicture(image->HighlightFileID);
  }
  standard_.MainPicture = LoadPicture(standard_.MainFileID);
  standard_.HighlightPicture = LoadPicture(standard_.HighlightFileID);
}

const RxTexImage* TxTex::FindImageByID(std::int32_t id) const {
  for (const std::unique_ptr<RxTexImage>& image : ActiveImages())
    if (image->ID == id) return image.get();
  return nullptr;
}

// ---- Controls ----

TxTexHost* TxTex::FindTargetScroll() const {
  const std::int32_t target = Target();
  TxActive* active = Owner();
  // A target of 0 or less, or no owner, gives null.
  if (target <= 0 || active == nullptr) return nullptr;
  const auto* loader = dynamic_cast<const TxItemHelper*>(TxHelper::HelperOfKind(kKindScrollBox));
  // Without a scroll-box loader the stored target is taken as the box's ID unchanged; with one,
  // the loader maps it on this object's page.
  const std::int32_t box =
      loader != nullptr ? loader->ResolveOnPage(kKindScrollBox, target, GetPageID()) : target;
  return box > 0 ? dynamic_cast<TxTexHost*>(active->FindItem(kKindScrollBox, box)) : nullptr;
}

void TxTex::SetupControl() {
  // Once set up, a repeat call only re-places an existing render; an object still waiting for its
  // scroll box does nothing.
  if (set_up_) {
    if (rendered_) SetupRendered();
    return;
  }
  // set_up_ is set before the hidden-host check, so the registration with the scroll box happens
  // only once.
  set_up_ = true;
  // The stored text becomes the working text; SetTextAndRender later replaces it without storing
  // it.
  current_text_ = GetValue(TxTexHelper::kTextField).AsString();
  // A hidden scroll box renders the object when it is first shown.
  if (TxTexHost* host = FindTargetScroll(); host != nullptr && !host->HostVisible()) {
    host->RegisterTex(ID());
    return;
  }
  Render();
}

void TxTex::CreateControl(TStandardWindow&) {
  // Clearing set_up_ makes the new window's control go through the whole set-up again.
  set_up_ = false;
  SetupControl();
}

void TxTex::DestroyControl() {
  // Records point at labels that link_labels_ owns, so those pointers are cleared before the
  // labels go.
  for (const std::unique_ptr<RxTexRenderRecord>& record : records_) record->Label = nullptr;
  link_labels_.clear();
  TxLayeredObject::DestroyControl();
}

void TxTex::RetireLabels() {
  // The window forgets the hovered link first: its labels go.
  if (TStandardWindow* window = Window()) window->ForgetHotObject(*this);
  // Each label is hidden, unnamed and unhooked before its disposal is handed to the application,
  // so a queued event reaches no handler; without an application the labels are destroyed by the
  // clear below.
  ui::Application* app = ui::Application::instance();
  for (std::unique_ptr<ui::Control>& label : link_labels_) {
    label->setVisible(false);
    label->setName(std::string());
    label->onClick = nullptr;
    label->onMouseDown = nullptr;
    label->onMouseMove = nullptr;
    label->onMouseUp = nullptr;
    if (app != nullptr) app->disposeLater(std::move(label));
  }
  link_labels_.clear();
  // The render records hold the label pointers and hovered_ indexes them, so both go with the
  // labels.
  records_.ClearAll();
  hovered_ = -1;
  SetControl(nullptr);
}

void TxTex::SetTextAndRender(const std::string& text) {
  current_text_ = text;
  Render();
}

void TxTex::Render() {
  rendered_ = true;
  set_up_ = true;
  // The old paint area is taken before anything changes, so the invalidation at the end covers
  // where the old picture was.
  const gfx::Rect before = PaintRect();
  RetireLabels();
  LoadImagePictures();
  // With no target, a mouse catcher on the host's form becomes the object's control, which makes
  // SetupRendered take its first path.
  if (Target() == 0 && Host() != nullptr) {
    if (ui::Form* form = Host()->CurrentForm())
      SetControl(std::make_unique<ui::MouseCatcher>(*form));
  }
  // A negative width becomes 0.
  const std::int32_t width = std::max(gfx::clampCoordinate(GetInt(VH::kWidthField)), 0);
  GetState().Width = width;
  picture_ = gfx::Bitmap();
  const RxLinkStyle style = GetLinkStyle();
  if (TxTexTypeset* typeset = TxTexTypeset::Current()) {
    try {
      LxWord items;
      typeset->Parse(current_text_, TxTexTypeset::kBitmapFonts, &standard_, &records_,
                     &ActiveImages(), items, 0);
      // laid is passed in place of width, so whatever LayoutLines does with it, the picture is
      // made at the field width.
      std::int32_t laid = width;
      const std::int32_t height = typeset->LayoutLines(laid, items, &records_);
      // A picture larger than any bitmap the drawing layer makes is a TeX
      // error, not an allocation.
      if (!gfx::Bitmap::sizeAllowed(width, height)) throw TexError("picture too large");
      // The background colour's top byte is dropped before it is resolved.
      picture_ =
          gfx::Bitmap(width, height, gfx::resolveColour(style.BackgroundColour & 0x00FFFFFF));
      gfx::Canvas canvas(picture_);
      typeset->DrawWords(canvas, items, &style, &records_);
    } catch (const std::exception&) {
      LogError("TeX error");
    }
  }
  // The height field and state follow the picture, so a failed render gives the object the empty
  // bitmap's height.
  SetValue(VH::kHeightField, Variant(picture_.height()));
  GetState().Height = picture_.height();
  SetupRendered();
  // SetupRendered has already invalidated the new area; this covers the old one.
  if (Host() != nullptr && Target() == 0) Host()->Invalidate(before);
}

void TxTex::SetupRendered() {
  const std::int32_t height = picture_.height();
  ObjectHost* host = Host();
  // A control exists only for an object with no target on a host form; otherwise the picture goes
  // to the scroll box.
  if (ui::Control* label = Control()) {
    ApplyToControl();
    label->setName(kControlTag + std::to_string(ID()));
    if (TStandardWindow* window =
            host != nullptr ? TStandardWindow::OfForm(host->CurrentForm()) : nullptr)
      window->AttachInput(*label);
    GetState().ContainerVisible = true;
    GetState().Height = height;
    if (host == nullptr) return;
    host->Invalidate(PaintRect());
    // Labels are placed on the host's form, offset by the object's Left and Top.
    if (ui::Form* form = host->CurrentForm()) CreateLinkLabels(*form);
    return;
  }
  TxTexHost* scroll = FindTargetScroll();
  if (scroll == nullptr) return;
  ApplyToControl();
  GetState().Height = height;
  // Highlights go onto a copy, so picture_ stays unhighlighted and later highlight changes can
  // start from it.
  gfx::Bitmap shown = picture_;
  gfx::Canvas canvas(shown);
  DrawHighlights(canvas, 0, 0);
  // The scroll box gets the whole picture at the object's position; ShowHighlight resends it the
  // same way.
  scroll->ShowTexPicture(GetState().Left, GetState().Top, shown);
  if (ui::Container* parent = scroll->LabelParent()) CreateLinkLabels(*parent);
}

void TxTex::CreateLinkLabels(ui::Container& parent) {
  const RxObjectState& state = GetState();
  TStandardWindow* window =
      Host() != nullptr ? TStandardWindow::OfForm(Host()->CurrentForm()) : nullptr;
  for (const std::unique_ptr<RxTexRenderRecord>& record : records_) {
    // A record keeps its label across calls, so a repeat set-up reuses it; only records without
    // one get a new label, owned by link_labels_.
    ui::Control* label = record->Label;
    if (label == nullptr) {
      auto made = std::make_unique<ui::MouseCatcher>(parent);
      label = made.get();
      link_labels_.push_back(std::move(made));
      record->Label = label;
    }
    const gfx::Picture* main = record->Image.MainPicture.get();
    // Without a main picture the label has zero size.
    const int w = main != nullptr ? std::max(main->width(), 0) : 0;
    const int h = main != nullptr ? std::max(main->height(), 0) : 0;
    // The sums are taken in 64 bits before clamping, so a large offset cannot overflow int.
    const int top = gfx::clampCoordinate(std::int64_t{state.Top} + record->Y);
    const int left = gfx::clampCoordinate(std::int64_t{state.Left} + record->X);
    label->setBounds(ui::Rect{left, top, w, h});
    label->setName(kLinkTag + std::to_string(ID()) + "_" + std::to_string(record->Ordinal));
    // The tag carries the image ID, the key LinkAction looks up.
    label->setTag(record->Image.ID);
    if (window != nullptr) window->AttachInput(*label);
    // LabelLeft keeps the image's left edge even when the bounds below widen; e.g. Left 10,
    // RegionX 4, image width 20 and tint width 30 give a label starting at x 14 and 50 wide.
    record->LabelLeft = left;
    // Over the link's text and its image.
    if (record->LinkTint)
      label->setBounds(
          ui::Rect{gfx::clampCoordinate(std::int64_t{state.Left} + record->RegionX), top,
                   gfx::clampCoordinate(std::int64_t{w} + record->LinkTint->width()), h});
  }
}

// ---- Painting ----

void TxTex::Paint(gfx::Canvas& canvas) {
  const RxObjectState& state = GetState();
  // Only an object without a target paints itself; a scroll-box target shows its picture through
  // ShowTexPicture instead.
  if (!state.Shown() || Target() != 0 || picture_.empty()) return;
  canvas.draw(state.Left, state.Top, picture_);
  DrawHighlights(canvas, state.Left, state.Top);
}

void TxTex::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  gfx::Rect common = rect;
  // ClipToRect narrows common and reports whether anything remains; when it does, the whole object
  // is painted.
  if (ClipToRect(common)) Paint(canvas);
}

void TxTex::DrawHighlights(gfx::Canvas& canvas, std::int32_t left, std::int32_t top) const {
  for (const std::unique_ptr<RxTexRenderRecord>& record : records_) {
    // The highlight picture goes at the image's position and the highlight tint at the link
    // region's.
    if (!record->Highlighted) continue;
    if (record->Image.HighlightPicture)
      record->Image.HighlightPicture->draw(canvas,
                                           gfx::clampCoordinate(std::int64_t{left} + record->X),
                                           gfx::clampCoordinate(std::int64_t{top} + record->Y));
    if (record->HighlightTint)
      record->HighlightTint->draw(canvas,
                                  gfx::clampCoordinate(std::int64_t{left} + record->RegionX),
                                  gfx::clampCoordinate(std::int64_t{top} + record->RegionY));
  }
}

void TxTex::ShowHighlight(const RxTexRenderRecord& record) {
  // For a scroll-box target the whole picture is redrawn with the current highlights and sent
  // again.
  if (Target() != 0) {
    if (TxTexHost* scroll = FindTargetScroll()) {
      gfx::Bitmap shown = picture_;
      gfx::Canvas canvas(shown);
      DrawHighlights(canvas, 0, 0);
      scroll->ShowTexPicture(GetState().Left, GetState().Top, shown);
    }
    return;
  }
  if (Host() == nullptr) return;
  // The link's area: its image (or highlight picture, which may be larger)
  // and its tinted text.
  const RxObjectState& state = GetState();
  // A missing picture gives an empty rectangle, which the union skips.
  const auto area = [&](const gfx::Picture* picture, std::int32_t x, std::int32_t y) {
    if (picture == nullptr) return gfx::Rect{};
    return gfx::Rect::ofSize(gfx::clampCoordinate(std::int64_t{state.Left} + x),
                             gfx::clampCoordinate(std::int64_t{state.Top} + y), picture->width(),
                             picture->height());
  };
  const gfx::Rect parts[] = {area(record.Image.MainPicture.get(), record.X, record.Y),
                             area(record.Image.HighlightPicture.get(), record.X, record.Y),
                             area(record.HighlightTint.get(), record.RegionX, record.RegionY)};
  gfx::Rect rect{};
  // The union of the non-empty parts: an image from 10,10 to 30,30 and a tint from 25,12 to 60,20
  // give 10,10 to 60,30; nothing is invalidated when all three are empty.
  for (const gfx::Rect& part : parts) {
    if (part.empty()) continue;
    rect = rect.empty()
               ? part
               : gfx::Rect{std::min(rect.left, part.left), std::min(rect.top, part.top),
                           std::max(rect.right, part.right), std::max(rect.bottom, part.bottom)};
  }
  if (!rect.empty()) Host()->Invalidate(rect);
}

// ---- Links ----

RxTexRenderRecord* TxTex::RecordOf(std::int32_t ordinal) {
  return FindRenderRecord(records_, ordinal);
}

bool TxTex::HighlightLink(std::int32_t ordinal, bool fixed, bool scroll_into_view) {
  RxTexRenderRecord* record = RecordOf(ordinal);
  if (record == nullptr) return false;
  // The answer is taken before Fixed is set: true only when the link has a highlight picture and
  // was not fixed already.
  const bool result = record->Image.HighlightPicture != nullptr && !record->Fixed;
  record->Highlighted = true;
  if (fixed) {
    record->Fixed = true;
  } else {
    // A hovered link becomes hovered_ by its index; a fixed one leaves hovered_ as it is.
    for (int i = 0; i < records_.Count(); ++i)
      if (&records_.Get(i) == record) hovered_ = i;
  }
  if (scroll_into_view && Target() != 0 && record->Label != nullptr) {
    if (TxTexHost* scroll = FindTargetScroll()) scroll->ScrollIntoView(*record->Label);
  }
  ShowHighlight(*record);
  return result;
}

void TxTex::UnhighlightLink(bool forced) {
  // Nothing happens when no link is hovered.
  if (hovered_ < 0 || hovered_ >= records_.Count()) return;
  RxTexRenderRecord& record = records_.Get(hovered_);
  // A fixed link keeps its highlight and stays the hovered one (which
  // ResetLinks spares) until the pointer enters another link.
  if (!forced && record.Fixed) return;
  record.Highlighted = false;
  // A forced call clears Fixed but leaves hovered_; an unforced one ends the hover.
  if (forced) {
    record.Fixed = false;
  } else {
    hovered_ = -1;
  }
  ShowHighlight(record);
}

void TxTex::HighlightOff(bool /*immediate*/) { UnhighlightLink(false); }

void TxTex::ResetLinks() {
  // Each link but the hovered one is unhighlighted and unfixed by pointing hovered_ at it in turn.
  // The hovered one keeps its highlight and Fixed, and hovered_ is restored afterwards.
  const int hovered = hovered_;
  for (int i = 0; i < records_.Count(); ++i) {
    if (i == hovered) continue;
    hovered_ = i;
    UnhighlightLink(true);
  }
  hovered_ = hovered;
}

void TxTex::HighlightLinkByIndex(std::int32_t n) {
  // n is a position in records_, not an ordinal; the link is fixed and scrolled into view.
  if (n < 0 || n >= records_.Count()) return;
  HighlightLink(records_.Get(n).Ordinal, true, true);
}

bool TxTex::IsLinkFixed(std::int32_t ordinal) {
  const RxTexRenderRecord* record = RecordOf(ordinal);
  return record != nullptr && record->Fixed;
}

RxActionRef TxTex::LinkAction(std::int32_t image_id) {
  const RxTexImage* image = FindImageByID(image_id);
  return image != nullptr ? image->Click : RxActionRef{};
}

// A scroll-box target counts as shown, whatever the object's own state.
bool TxTex::LinksShown() { return Target() != 0 || GetState().Shown(); }

void TxTex::ForgetLinkLabel(std::int32_t ordinal) {
  RxTexRenderRecord* record = RecordOf(ordinal);
  if (record == nullptr || record->Label == nullptr) return;
  const ui::Control* label = record->Label;
  // The pointer is cleared first; erasing the owning entry then destroys the label.
  record->Label = nullptr;
  std::erase_if(link_labels_,
                [&](const std::unique_ptr<ui::Control>& c) { return c.get() == label; });
}

const LxTexRenderRecord& TxTex::ParseLinks() {
  // After a render its records are answered. Otherwise the stored text, not current_text_, is
  // parsed only for its records, and the items are thrown away.
  if (rendered_) return records_;
  LoadImagePictures();
  records_.ClearAll();
  if (TxTexTypeset* typeset = TxTexTypeset::Current()) {
    try {
      LxWord scratch;
      typeset->Parse(GetValue(TxTexHelper::kTextField).AsString(), TxTexTypeset::kBitmapFonts,
                     &standard_, &records_, &ActiveImages(), scratch, 0);
    } catch (const std::exception&) {
      LogError("TeX error");
    }
  }
  // The pictures were needed only to size the images.
  for (const std::unique_ptr<RxTexImage>& image : ActiveImages()) {
    image->MainPicture.reset();
    image->HighlightPicture.reset();
  }
  standard_.MainPicture.reset();
  standard_.HighlightPicture.reset();
  return records_;
}

// ---- Loader ----

TxTexHelper::TxTexHelper() : TxLayeredObjectHelper(TxTex::kKind, TxTex::kTable) { AddFields(); }

void TxTexHelper::AddFields() {
  TxLayeredObjectHelper::AddFields();
  AddField(MakeFieldDef("Text", kFieldMemo, 0, false, Variant("Hello world"), true));
  AddField(IntColumn("Target", 0));
  // These two defaults match RxLinkStyle's kDefaultLinkColour and kDefaultHighlightColour.
  AddField(IntColumn("LinkColour", 0xFF0000));
  AddField(IntColumn("HighlightColour", 0x0000FF));
  AddField(IntColumn("ImageOwnerID", 0));
  AddField(SmallColumn("StandardImageType", 0));
  AddField(IntColumn("StandardImageID", 0));
  AddField(BoolColumn("StandardHighlight", false));
  AddField(IntColumn("StandardHighlightID", 0));
  AddField(IntColumn("BackgroundColour", 0xFFFFFF));
  AddField(BoolColumn("FixOnClick", false));
  AddField(IntColumn("AssignmentOwnerID", 0));

  const Variant zero(std::int32_t{0});
  image_fields_.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  image_fields_.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  // Name is a 50-character string whose padding ReadImageRows trims.
  image_fields_.Add(
      MakeFieldDef("Name", kFieldString, 50, true, Variant("Default TeX image"), false));
  image_fields_.Add(MakeFieldDef("ImageType", kFieldSmallInt, 0, false, zero, true));
  image_fields_.Add(MakeFieldDef("MainFileID", kFieldInteger, 0, false, zero, true));
  image_fields_.Add(MakeFieldDef("Highlight", kFieldBoolean, 0, false, Variant(false), true));
  image_fields_.Add(MakeFieldDef("HighlightFileID", kFieldInteger, 0, false, zero, true));
  image_fields_.Add(MakeFieldDef("ClickAction", kFieldSmallInt, 0, false, zero, true));
  image_fields_.Add(MakeFieldDef("ClickID", kFieldInteger, 0, false, zero, true));
  image_fields_.Add(MakeFieldDef("ClickModifier", kFieldSmallInt, 0, false, zero, true));
  image_fields_.Add(MakeFieldDef("ClickDetail", kFieldInteger, 0, false, zero, true));
  // New image rows use the standard image by default.
  image_fields_.Add(MakeFieldDef("UseStandardImage", kFieldBoolean, 0, false, Variant(true), true));
}

void TxTexHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "TeX", TxTex::kTable);
  AddTableEntry(control, pairs, "TeX Images", TxTex::kImageTable);
}

void TxTexHelper::EnsureTable() {
  TxHelper::EnsureTable();
  EnsureTableNamed(TxTex::kImageTable, ImageFields());
}

void TxTexHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "TeX");
  CompileSubTable(progress, TxTex::kImageTable, ImageFields());
}

ActionOutcome TxTexHelper::RunKindAction(const RxActionRef& action,
                                         const RxActionContext& context) {
  // Only the low byte of the action selects the code; any other code answers kNotHandled.
  const auto code = static_cast<ActionCode>(action.Action & 0xFF);
  if (code != ActionCode::kClearTexHighlights && code != ActionCode::kSetTexHighlight)
    return ActionOutcome::kNotHandled;
  BorrowedItem object = GetItemOnCurrentPage(kKindTex, action.ID);
  // A seek being caught up keeps the object's state from before the action.
  AddStatusRecord(object.get(), context.list, context.time);
  // The status record is added even when no TeX object is found, and the action answers kTrue
  // either way; the set action takes its link position from Modifier.
  if (auto* tex = dynamic_cast<TxTex*>(object.get())) {
    if (code == ActionCode::kClearTexHighlights) {
      tex->ResetLinks();
    } else {
      tex->HighlightLinkByIndex(action.Modifier);
    }
  }
  return ActionOutcome::kTrue;
}

std::string TxTexHelper::LinkImageName(std::int32_t object_id, std::int32_t n) const {
  TStandardWindow* window = CurrentWindowForm();
  TxActive* active = window != nullptr ? window->Active() : nullptr;
  // Without the current window's active items the object is lent temporarily, and its links then
  // come from its stored text through ParseLinks.
  BorrowedItem object =
      active != nullptr ? active->GetItem(kKindTex, object_id) : LendTemporary(kKindTex, object_id);
  auto* tex = dynamic_cast<TxTex*>(object.get());
  if (tex == nullptr) return {};
  const LxTexRenderRecord& records = tex->ParseLinks();
  // n is a position in the records; one out of range, or no object, gives an empty name.
  return n >= 0 && n < records.Count() ? records.Get(n).Image.Name : std::string();
}

std::unique_ptr<TexObjectKind> RegisterTexObjectKind() { return std::make_unique<TexObjectKind>(); }

}  // namespace kv
