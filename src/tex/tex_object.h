// TeX objects (kind 21, table "data70", images in "data70b"): a layered
// page object whose text is typeset into a picture as wide as the object,
// painted by its window, or shown in a scroll box (its Target). The text may
// place images by name (\image); an image after \link is a link, with a
// transparent label over the link's text and image that highlights it on
// hover, can fix its highlight, and runs the image's click action.
//
// Every render rebuilds the picture, the render records with their tints
// and the labels; the object's height becomes the picture's. Highlights are
// kept in the render records and drawn over the picture whenever it is
// painted, so the window's repaints keep them.
//
// Labels: the object owns its "TeX" label (its control, Target 0) and its
// link labels "Tic<ID>_<ordinal>". The labels a render replaces go to the
// loop to be freed after the handler that asked for the render (a click on
// one of them) has returned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/assignment_rule.h"
#include "core/helper.h"
#include "core/layered_object.h"
#include "core/tex_links.h"
#include "core/visible_helper.h"
#include "platform/gfx/bitmap.h"
#include "tex/tex_items.h"

namespace kv {

class TxResource;

class TxTex : public TxLayeredObject, public TxTextTarget, public TxTexLinks {
 public:
  static constexpr KindCode kKind = kKindTex;
  static constexpr const char* kTable = "data70";
  static constexpr const char* kImageTable = "data70b";
  static constexpr const char* kControlTag = "TeX";
  static constexpr const char* kLinkTag = "Tic";
  static constexpr const char* kPictureErrorCaption = "Problem opening file";

  explicit TxTex(std::int32_t id);
  ~TxTex() override;

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; without a parent the object
  // owns its images and assignments. While packed it loads the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxTex::CreateByID, &TxTex::CreateNew}; }

  // The row, then its images.
  void Reload() override;
  // Table store only: the image rows, the row, then the images again.
  void Save() override;
  // Table store only: the assignments that set the text, the object's own
  // image rows, then the row.
  void Delete() override;
  void AllocBuffers() override;
  // The first call (the page build) takes the Text column and renders it,
  // or registers the object with its hidden scroll box; later calls set
  // the rendered object up again.
  void SetupControl() override;
  void CreateControl(TStandardWindow& window) override;
  void DestroyControl() override;
  void Paint(gfx::Canvas& canvas) override;
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;

  // ---- Typesetting ----
  // Typesets the current text into the picture and sets the object up.
  // A failure leaves "TeX error" in the error list and what was drawn.
  void Render() override;
  void SetTextAndRender(const std::string& text);
  // "Set TeX object text": the text, typeset again.
  void SetAssignedText(const std::string& text) override { SetTextAndRender(text); }
  const std::string& CurrentText() const { return current_text_; }
  bool Rendered() const { return rendered_; }
  const gfx::Bitmap& Picture() const { return picture_; }
  // The render records of the last render; when the object was never
  // rendered, those of a parse of its Text without layout.
  const LxTexRenderRecord& ParseLinks();
  const LxTexRenderRecord& RenderRecords() const { return records_; }

  // ---- Links ----
  bool HighlightLink(std::int32_t ordinal, bool fixed, bool scroll_into_view) override;
  void UnhighlightLink(bool forced) override;
  // The window's hover highlight going off: the hovered link's, unless fixed.
  void HighlightOff(bool immediate) override;
  bool IsLinkFixed(std::int32_t ordinal) override;
  RxActionRef LinkAction(std::int32_t image_id) override;
  bool FixOnClick() override { return GetLinkStyle().FixOnClick; }
  bool LinksShown() override;
  void ForgetLinkLabel(std::int32_t ordinal) override;
  // Puts out every highlight but the hovered link's, fixed ones included.
  void ResetLinks();
  // Highlights and fixes link n (0-based, in render order); nothing for none.
  void HighlightLinkByIndex(std::int32_t n);
  // The index of the hovered render record, -1 for none.
  int HoveredLink() const { return hovered_; }
  // The active image with that ID; none when there is none.
  const RxTexImage* FindImageByID(std::int32_t id) const;
  const RxLinkStyle& GetLinkStyle();

  // ---- Images ----
  // The rows owned by ImageOwnerID when that value is inherited (the
  // prototype's images), else the object's own rows.
  const LxTexImage& ActiveImages() const;
  bool ImageOwnerInherited() const;
  const RxTexImage& StandardImage() const { return standard_; }
  std::int32_t Target() const;
  // Resources for pictures; with none set, the current project's.
  void SetResources(TxResource* resources) { resources_ = resources; }

 protected:
  void SetUpKind() override;

 private:
  void LoadImages();
  void ReadImageRows(const LxListRecord& rows, LxTexImage& images) const;
  void LoadImagePictures();
  std::shared_ptr<const gfx::Picture> LoadPicture(std::int32_t file_id) const;
  TxResource* Resources() const;
  // The scroll box that hosts the object, as the live page container holds it.
  TxTexHost* FindTargetScroll() const;
  // The steps after a render: the label, the picture and the link labels.
  void SetupRendered();
  void CreateLinkLabels(ui::Container& parent);
  // The labels and records of the last render go; the labels are freed by
  // the loop (one of them may be running a handler).
  void RetireLabels();
  void DrawHighlights(gfx::Canvas& canvas, std::int32_t left, std::int32_t top) const;
  // Shows a changed highlight: the link's area repainted, or the hosted
  // picture handed to the scroll box again.
  void ShowHighlight(const RxTexRenderRecord& record);
  RxTexRenderRecord* RecordOf(std::int32_t ordinal);

  RxLinkStyle link_style_;
  LxTexImage own_images_;
  LxTexImage prototype_images_;
  LxListRecord image_rows_;
  LxTexRenderRecord records_;
  int hovered_ = -1;
  RxTexImage standard_;
  gfx::Bitmap picture_;
  std::string current_text_;
  bool rendered_ = false;
  bool set_up_ = false;
  std::vector<std::unique_ptr<ui::Control>> link_labels_;
  TxResource* resources_ = nullptr;
};

class TxTexHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kTextField = 23;
  static constexpr int kTargetField = 24;
  static constexpr int kLinkColourField = 25;
  static constexpr int kHighlightColourField = 26;
  static constexpr int kImageOwnerIDField = 27;
  static constexpr int kStandardImageTypeField = 28;
  static constexpr int kStandardImageIDField = 29;
  static constexpr int kStandardHighlightField = 30;
  static constexpr int kStandardHighlightIDField = 31;
  static constexpr int kBackgroundColourField = 32;
  static constexpr int kFixOnClickField = 33;
  static constexpr int kAssignmentOwnerIDField = 34;

  // Columns of "data70b".
  static constexpr int kImageIDColumn = 0;
  static constexpr int kImageOwnerIDColumn = 1;
  static constexpr int kImageNameColumn = 2;
  static constexpr int kImageTypeColumn = 3;
  static constexpr int kMainFileIDColumn = 4;
  static constexpr int kHighlightColumn = 5;
  static constexpr int kHighlightFileIDColumn = 6;
  static constexpr int kClickActionColumn = 7;
  static constexpr int kClickIDColumn = 8;
  static constexpr int kClickModifierColumn = 9;
  static constexpr int kClickDetailColumn = 10;
  static constexpr int kUseStandardImageColumn = 11;

  TxTexHelper();

  const LxFieldRecord& ImageFields() const { return image_fields_; }
  void ListTables(NameList& control, LxList& pairs) override;
  // The kind's own table and its sub-tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;
  // "Clear TeX highlights" (52) and "Set TeX highlight" (54, the link's
  // index in Modifier) on the TeX object of the current page; both succeed.
  // With the open clip's status list, the object's prior state goes into
  // it first.
  ActionOutcome RunKindAction(const RxActionRef& action, const RxActionContext& context) override;
  // The name of link n's image of the object (live, or loaded for the
  // occasion); empty when it has no link n.
  std::string LinkImageName(std::int32_t object_id, std::int32_t n) const;

 protected:
  void AddFields();

 private:
  LxFieldRecord image_fields_;
};

// The kind's loader and data class, registered for as long as the object lives.
class TexObjectKind {
 public:
  TexObjectKind() : registration_(helper_, TxTex::Class()) {}
  TxTexHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxTexHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<TexObjectKind> RegisterTexObjectKind();

}  // namespace kv
