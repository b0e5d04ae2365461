// Captions (kind 1, table "data10"): a block of text on a page, painted by
// the window onto its back buffer in layer order and wrapped inside the
// object's rectangle, left, centred or right aligned; alignment 3 hands the
// text to the TeX typesetter. The font comes from the caption's own columns
// (FontID -1), from a system font (FontID above 0) or is Arial 12. A
// transparent mouse catcher covers the rectangle only to catch the mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/assignment_rule.h"
#include "core/helper.h"
#include "kinds/visual/click_drag.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/colour.h"
#include "platform/text/font.h"

namespace kv {

// The caption's font and layout columns, refilled on every read.
struct RxCaptionOptions {
  std::string FontName;
  std::int32_t FontSize = 0;
  std::uint8_t FontBold = 0;
  std::uint8_t FontItalic = 0;
  std::int32_t FontColour = 0;
  std::int32_t Alignment = 0;
  std::int32_t FontID = 0;
  std::int32_t ColourID = 0;
};

// What the font rules give for painting: the font and its colour (the
// canvas keeps neither, so painting hands both to the text layer).
struct RxCaptionFont {
  text::FontSpec Spec;
  gfx::Colour Colour = 0;
};

// The typesetter's side of a caption with alignment 3: typesets text and
// draws it onto bitmap, which holds the background under the caption and is
// as large as the caption. The selectors are the caption's FontID and
// ColourID, below 0 taken as 0. Throws on a typesetting error.
class TxCaptionTypesetter {
 public:
  virtual ~TxCaptionTypesetter() = default;
  virtual void Typeset(const std::string& text, std::int32_t font_selector,
                       std::int32_t colour_selector, gfx::Bitmap& bitmap) = 0;
};

// Installs the typesetter for TeX captions (borrowed; null removes it).
// Without one a TeX caption draws nothing.
void SetCaptionTypesetter(TxCaptionTypesetter* typesetter);

class TxCaption : public TxClickDragObject, public TxTextTarget {
 public:
  static constexpr KindCode kKind = kKindCaption;
  static constexpr const char* kTable = "data10";
  // The control's name is this followed by the ID.
  static constexpr const char* kControlTag = "Cap";

  static constexpr std::int32_t kAlignLeft = 0;
  static constexpr std::int32_t kAlignCentre = 1;
  static constexpr std::int32_t kAlignRight = 2;
  static constexpr std::int32_t kAlignTex = 3;

  // FontID -1: the caption's own font columns.
  static constexpr std::int32_t kOwnFont = -1;
  static constexpr const char* kDefaultFace = "Arial";
  static constexpr int kDefaultSize = 12;

  explicit TxCaption(std::int32_t id);
  ~TxCaption() override;

  // The object of row id for a live page: no control, empty display text.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; without a parent the caption
  // shares its own assignments. While packed the object loads the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxCaption::CreateByID, &TxCaption::CreateNew}; }
  // Table store only: the assignments that set the caption's text, then the row.
  void Delete() override;

  // Frees any old control and sets up a new one on the current form.
  void CreateControl(TStandardWindow& window) override;
  // Creates the mouse catcher on the host's current form when the caption
  // has no control (nothing without a form), then: placed by the stored
  // columns, named "Cap" + ID, no cursor of its own; ContainerVisible set;
  // the display text becomes the Text column.
  void SetupControl() override;
  void AllocBuffers() override;
  void Paint(gfx::Canvas& canvas) override;
  void PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) override;

  // The Text column.
  std::string GetText() const;
  // What is painted; empty until the control is set up.
  const std::string& DisplayText() const { return display_text_; }
  // Replaces the painted text for as long as the object lives; the row
  // keeps its Text. The window repaints after the action that calls it.
  void SetDisplayText(std::string text);
  // An assignment's text ("Set caption text"): the display text, and the
  // caption's area repainted.
  void SetAssignedText(const std::string& text) override;
  const RxCaptionOptions& GetOptions();
  // The font and colour by the font rules; the highlight colour while
  // highlighted.
  void ApplyFont(RxCaptionFont& font);
  // The TeX road: typesets the display text onto a copy of the background
  // under rect and copies it back; on an error the error list gets
  // "TeX error" and the canvas is left as it was.
  void PaintTex(gfx::Canvas& canvas, const gfx::Rect& rect);

 protected:
  void SetUpKind() override;

 private:
  RxCaptionOptions options_;
  std::string display_text_;
};

class TxCaptionHelper : public TxClickDragObjectHelper {
 public:
  static constexpr int kTextField = 27;
  static constexpr int kFontNameField = 28;
  static constexpr int kFontSizeField = 29;
  static constexpr int kFontBoldField = 30;
  static constexpr int kFontItalicField = 31;
  static constexpr int kFontColourField = 32;
  static constexpr int kAlignmentField = 33;
  static constexpr int kAssignmentOwnerIDField = 34;
  static constexpr int kFontIDField = 35;
  static constexpr int kColourIDField = 36;

  TxCaptionHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

 protected:
  void AddFields();
};

// The kind's loader and data class, registered for as long as the object lives.
class CaptionKind {
 public:
  CaptionKind() : registration_(helper_, TxCaption::Class()) {}
  TxCaptionHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxCaptionHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the caption kind; the caller keeps it for the run.
std::unique_ptr<CaptionKind> RegisterCaptionKind();

}  // namespace kv
