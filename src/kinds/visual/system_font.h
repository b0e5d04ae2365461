// System fonts (kind 36, table "data07"): named installed outline fonts,
// chosen by face name. Captions draw with them through the platform's text
// drawing; the TeX typesetter and system text draw with them on the
// anti-aliased road: every glyph is rendered at twice the working size as a
// grey bitmap, reduced 2:1 and blended onto the canvas in the text colour.
//
// The canvas keeps no font of its own, so the operations of that road take
// the caller's font (a text::FontSpec) beside the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/helper.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/text/font.h"
#include "store/pixel_blend.h"
#include "store/record_list.h"
#include "tex/font_record.h"
#include "tex/project_kinds.h"

namespace kv {

// The font values of one system font, refilled from its columns on request.
struct RxSysFont {
  std::string FontName;
  std::int16_t FontSize = 0;
  std::uint8_t Bold = 0;
  std::uint8_t Italic = 0;
  std::uint8_t Underline = 0;
  std::uint8_t Strikeout = 0;
  std::int16_t Kerning = 0;
};

// A glyph bitmap reduced to canvas pixels: a grid of alphas 0 to 255 (rows
// top first) whose top row lies Top rows below the baseline (negative: above).
struct ReducedGlyph {
  int Columns = 0;
  int Rows = 0;
  int Top = 0;
  std::vector<std::uint8_t> Alpha;

  std::uint8_t At(int column, int row) const {
    return Alpha[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                 static_cast<std::size_t>(column)];
  }
  // Columns up to the rightmost one with ink; 0 without ink.
  int InkWidth() const;
};

// Sums the levels of each factor by factor block of source pixels into one
// cell, capped at 255, and takes cell * 2 / factor as its alpha. Block rows
// are aligned on the baseline (origin y = q * factor + r, r from 0 to
// factor - 1, the first source row in block row 0 at phase r), so glyphs
// above and below the baseline land on the same pixel grid. The grid has
// (height - 1) / factor + 1 rows; a source row the phase pushes beyond them
// adds nothing. Factor 2 reduces a double-size glyph; factor 1 keeps the
// size. Empty for a glyph without a bitmap.
ReducedGlyph ReduceGlyph(const text::GlyphBitmap& glyph, int factor);

class TxSystemFont : public TxEntity, public TxTexSystemFont {
 public:
  static constexpr KindCode kKind = kKindSystemFont;
  static constexpr const char* kTable = "data07";

  explicit TxSystemFont(std::int32_t id) : TxEntity(id) {}
  ~TxSystemFont() override;

  // The row id, loaded without a parent column (the owner is not used).
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: appends a row with the defaults and name, then loads
  // it. While packed the object loads the column defaults.
  static std::unique_ptr<TxEntity> CreateNamed(const std::string& name);
  static KindClass Class() { return KindClass{&TxSystemFont::CreateByID, nullptr}; }

  // The font record filled from the current column values.
  const RxSysFont& GetFontRecord();
  // The metrics record, built from the glyph outlines on the first call and
  // kept unchanged afterwards.
  const RxFontRecord& GetMetrics() override;
  // The TeX drawer's road: applies the font (ApplyFont of its record), then
  // DrawGlyph.
  int DrawTexGlyph(std::uint8_t code, gfx::Canvas& canvas, int x, int y,
                   std::optional<RxBlendColour> colour) override;

 protected:
  void SetUpKind() override;

 private:
  RxSysFont font_;
  std::unique_ptr<RxFontRecord> metrics_;
};

class TxSystemFontHelper : public TxHelper {
 public:
  static constexpr int kParentIDField = 2;
  static constexpr int kFontNameField = 3;
  static constexpr int kFontSizeField = 4;
  static constexpr int kFontBoldField = 5;
  static constexpr int kFontItalicField = 6;
  static constexpr int kFontUnderlineField = 7;
  static constexpr int kFontStrikeoutField = 8;
  static constexpr int kKerningField = 9;

  // The face and spacing used where no system font is named.
  static constexpr const char* kDefaultFace = "Arial";
  static constexpr int kDefaultWorkingSize = 24;
  static constexpr int kDefaultSpacing = 1;

  TxSystemFontHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
  std::unique_ptr<TxEntity> CreateGraphicItem(const std::string& name) override;

  // The system font id of the project's registry; null when it holds none
  // (also when no project is open).
  static TxSystemFont* FontOf(std::int32_t id);
  // The font record of font id; null when the registry holds no such font.
  static const RxSysFont* FontRecordOf(std::int32_t id);
  // The metrics record of font id; null when the registry holds no such font.
  static const RxFontRecord* MetricsOf(std::int32_t id);

  // Sets font to the record's face at twice its size (the working size of
  // the anti-aliased road) with the record's style flags.
  static void ApplyFont(text::FontSpec& font, const RxSysFont& record);
  // Sets font for system font id and answers the spacing in pixels to add
  // after each glyph: Arial at 24 with spacing 1 for an ID of 0 or less or
  // an ID that names no font, else the font's record and its Kerning.
  static int SelectFont(text::FontSpec& font, std::int32_t id);
  // Draws one character of font with its black box's left edge at x and the
  // baseline at y, blending colour (black when absent) into the canvas;
  // answers the width drawn in pixels (0 for a glyph without ink). The four
  // nominal glyphs of the face "Symbol" halve font's size, and it stays so.
  static int DrawGlyph(std::uint8_t character, gfx::Canvas& canvas, text::FontSpec& font, int x,
                       int y, std::optional<RxBlendColour> colour);

 protected:
  void AddFields();
};

// The kind's loader and data class, registered for as long as the object lives.
class SystemFontKind {
 public:
  SystemFontKind() : registration_(helper_, TxSystemFont::Class()) {}
  TxSystemFontHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxSystemFontHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the system-font kind; the caller keeps it for the run.
std::unique_ptr<SystemFontKind> RegisterSystemFontKind();

}  // namespace kv
