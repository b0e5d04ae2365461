/*
 * Turns a system font's table row into a font record and, for the TeX typesetter, a metrics
 * record, and draws single glyphs on the anti-aliased road. GetFontRecord rereads the columns on
 * every call, while GetMetrics measures the glyphs once and keeps the result in metrics_ until
 * SetUpKind clears it. ApplyFont maps a record to a FontSpec at twice the stored size. DrawGlyph
 * fetches the glyph from the shared font library, shrinks it with ReduceGlyph and blends each cell
 * onto the canvas. The helper's static lookups go through the open project's registry, so they
 * answer null without a project or a matching font.
 */
#include "kinds/visual/system_font.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/project.h"
#include "platform/gfx/colour.h"
#include "platform/text/font_library.h"
#include "store/text.h"

namespace kv {
namespace {

// Clamps rather than wraps: 40000 becomes 32767 and -40000 becomes -32768.
std::int16_t ToSmallInt(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(
      value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The four glyphs of the symbol face that are drawn at the nominal size.
bool IsNominalSymbolGlyph(const text::FontSpec& font, std::uint8_t character) {
  // Trailing blanks of the stored face are ignored, so a padded "Symbol" still matches.
  if (TrimTrailingBlanks(font.face) != "Symbol") return false;
  return character == '+' || character == '-' || character == '=' || character == 177;
}

// Division rounding toward minus infinity (the vertical phase of a glyph
// whose box lies below the baseline).
int FloorDiv(int a, int b) {
  // C++ division truncates toward zero, so one is subtracted when there is a remainder and the
  // signs differ: FloorDiv(-3, 2) gives q = -1, remainder -1, result -2, while FloorDiv(3, 2)
  // stays 1.
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// ---- Reduced glyphs ----

int ReducedGlyph::InkWidth() const {
  // Scans columns right to left and stops at the first one holding any positive alpha; with five
  // columns and ink only in columns 0 to 2 the answer is 3.
  for (int c = Columns - 1; c >= 0; --c)
    for (int k = 0; k < Rows; ++k)
      if (At(c, k) > 0) return c + 1;
  return 0;
}

ReducedGlyph ReduceGlyph(const text::GlyphBitmap& glyph, int factor) {
  ReducedGlyph out;
  // A factor below 1 is treated as 1, so the divisions below never divide by zero.
  const int d = factor < 1 ? 1 : factor;
  const std::int64_t s = static_cast<std::int64_t>(glyph.bufferSize());
  const std::int64_t h = glyph.blackBoxHeight;
  if (s <= 0 || h <= 0) return out;
  // Bytes per row come from the buffer size over the box height; a 40-byte buffer with height 10
  // gives 4.
  const std::int64_t p = s / h;  // bytes per row: rows are padded to four bytes
  if (p <= 0) return out;

  // Vertical phase: origin y = q * d + r with r in 0 .. d - 1. The grid has
  // as many rows as the box reduced; a source row the phase pushes below its
  // last row (the last one when r is 1 and the height even) adds nothing.
  const int q = FloorDiv(glyph.originY, d);
  // Worked phase: origin y 7 with d 2 gives q 3, r 1 and Top -4; origin y -3 gives q -2, r 1 and
  // Top 1.
  const int r = glyph.originY - q * d;
  // Both are ceiling divisions: p 5 with d 2 gives 3 columns, and h 9 gives 5 rows.
  out.Columns = static_cast<int>((p - 1) / d + 1);
  out.Rows = static_cast<int>((h - 1) / d + 1);
  out.Top = -q - r;
  std::vector<int> cells(static_cast<std::size_t>(out.Columns) * static_cast<std::size_t>(out.Rows),
                         0);
  for (std::int64_t j = 0; j < h; ++j) {
    // Row numbers only grow with j, so the first source row that lands past the grid ends the
    // loop; with r 1, h 4 and d 2, j 3 maps to row 2 of 2 and stops.
    const std::int64_t row = (r + j) / d;
    if (row >= out.Rows) break;
    const std::uint8_t* src = glyph.levels.data() + j * p;
    int* cell_row = cells.data() + row * out.Columns;
    for (std::int64_t i = 0; i < p; ++i) {
      int& cell = cell_row[i / d];
      // The cap is applied while summing, so a cell never holds more than 255.
      cell = std::min(cell + src[i], 255);
    }
  }
  out.Alpha.resize(cells.size());
  for (std::size_t n = 0; n < cells.size(); ++n)
    out.Alpha[n] = static_cast<std::uint8_t>(std::min(cells[n] * 2 / d, 255));
  return out;
}

// ---- TxSystemFont ----

TxSystemFont::~TxSystemFont() = default;

std::unique_ptr<TxEntity> TxSystemFont::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxSystemFont>(owner, id);
}

std::unique_ptr<TxEntity> TxSystemFont::CreateNamed(const std::string& name) {
  std::unique_ptr<TxSystemFont> font(new TxSystemFont(0));
  // SetUpKind runs first so the kind and table are set before the row is created and reloaded.
  font->SetUpKind();
  font->CreateRecord(name, font->LoaderFields());
  font->Reload();
  return font;
}

void TxSystemFont::SetUpKind() {
  SetKind(kKind, kTable);
  // Dropping the cached metrics makes the next GetMetrics measure the glyphs again.
  font_ = RxSysFont{};
  metrics_.reset();
}

const RxSysFont& TxSystemFont::GetFontRecord() {
  using H = TxSystemFontHelper;
  // Stored names are padded with blanks; leading blanks are the name's own.
  font_.FontName = std::string(TrimTrailingBlanks(GetValue(H::kFontNameField).AsString()));
  font_.FontSize = ToSmallInt(GetValue(H::kFontSizeField).AsInt());
  font_.Bold = GetValue(H::kFontBoldField).AsBool() ? 1 : 0;
  font_.Italic = GetValue(H::kFontItalicField).AsBool() ? 1 : 0;
  font_.Underline = GetValue(H::kFontUnderlineField).AsBool() ? 1 : 0;
  font_.Strikeout = GetValue(H::kFontStrikeoutField).AsBool() ? 1 : 0;
  font_.Kerning = ToSmallInt(GetValue(H::kKerningField).AsInt());
  return font_;
}

const RxFontRecord& TxSystemFont::GetMetrics() {
  // Later column changes do not reach the cached metrics until SetUpKind clears them.
  if (metrics_) return *metrics_;
  const RxSysFont& record = GetFontRecord();
  // Measured at the working size; underline and strikeout change no glyph.
  text::FontSpec spec;
  TxSystemFontHelper::ApplyFont(spec, record);
  spec.underline = false;
  spec.strikeout = false;
  text::Font& font = text::FontLibrary::shared().font(spec);

  auto metrics = std::make_unique<RxFontRecord>();
  for (int k = 0; k < RxFontRecord::kGlyphCount; ++k) {
    const text::GlyphBitmap& glyph =
        font.glyph(static_cast<std::uint8_t>(RxFontRecord::kFirstCode + k));
    // A glyph with no box height counts as one row, so Depth stays defined.
    const int rows = std::max(glyph.blackBoxHeight, 1);
    RxGlyphMetric m;
    // Glyphs were measured at twice the working size, so values are halved: box width 21 with
    // Kerning 1 gives Advance 11; origin y 15 and box height 20 give Height 7 and Depth 9 + 1 - 7
    // = 3.
    m.Advance = glyph.blackBoxWidth / 2 + record.Kerning;
    m.Height = glyph.originY / 2;  // truncated toward zero
    m.Depth = (rows - 1) / 2 + 1 - m.Height;
    metrics->MaxHeight = std::max(metrics->MaxHeight, m.Height);
    metrics->MaxDepth = std::max(metrics->MaxDepth, m.Depth);
    metrics->Glyphs.Add(m);
  }
  metrics->Spare = record.Kerning;
  metrics->StripHeight = metrics->MaxHeight + metrics->MaxDepth;
  // BaselineRow is back in double-size units: twice the halved height of 'I', so Height 7 gives
  // 14.
  metrics->BaselineRow = 2 * metrics->Glyphs.Get('I' - RxFontRecord::kFirstCode).Height;
  metrics->IsSystemFont = true;
  metrics->SysFontID = ID();
  metrics_ = std::move(metrics);
  return *metrics_;
}

int TxSystemFont::DrawTexGlyph(std::uint8_t code, gfx::Canvas& canvas, int x, int y,
                               std::optional<RxBlendColour> colour) {
  text::FontSpec spec;
  // The record is refilled on each glyph, so column changes show here at once, unlike the metrics.
  TxSystemFontHelper::ApplyFont(spec, GetFontRecord());
  return TxSystemFontHelper::DrawGlyph(code, canvas, spec, x, y, colour);
}

// ---- TxSystemFontHelper ----

TxSystemFontHelper::TxSystemFontHelper() : TxHelper(TxSystemFont::kKind, TxSystemFont::kTable) {
  AddFields();
}

void TxSystemFontHelper::AddFields() {
  // The order of these calls fixes the column indices, which must match the header's constants
  // from ParentID (2) to Kerning (9).
  TxHelper::AddFields();
  AddField(MakeFieldDef("ParentID", kFieldInteger, 0, false, Variant(std::int32_t{0}), false));
  // The default name's leading blank survives GetFontRecord, which trims only trailing blanks; the
  // size default 12 gives the working size 24.
  AddField(MakeFieldDef("FontName", kFieldString, 50, false, Variant(" <default font>"), true));
  AddField(MakeFieldDef("FontSize", kFieldSmallInt, 0, false, Variant(std::int32_t{12}), true));
  AddField(MakeFieldDef("FontBold", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("FontItalic", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("FontUnderline", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("FontStrikeout", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("Kerning", kFieldSmallInt, 0, false, Variant(std::int32_t{1}), true));
}

void TxSystemFontHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("System fonts");
  // A position outside 0 to Count appends the pair instead.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{TxSystemFont::kTable, 0});
}

void TxSystemFontHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "System fonts");
}

std::unique_ptr<TxEntity> TxSystemFontHelper::CreateGraphicItem(const std::string& name) {
  return TxSystemFont::CreateNamed(name);
}

TxSystemFont* TxSystemFontHelper::FontOf(std::int32_t id) {
  TxProject* project = Project();
  if (project == nullptr) return nullptr;
  // Answers null when the entity under that id is not a system font.
  return dynamic_cast<TxSystemFont*>(project->GetEntity(TxSystemFont::kKind, id));
}

const RxSysFont* TxSystemFontHelper::FontRecordOf(std::int32_t id) {
  TxSystemFont* font = FontOf(id);
  // Points into the font object, whose record changes on its next GetFontRecord.
  return font != nullptr ? &font->GetFontRecord() : nullptr;
}

const RxFontRecord* TxSystemFontHelper::MetricsOf(std::int32_t id) {
  TxSystemFont* font = FontOf(id);
  return font != nullptr ? &font->GetMetrics() : nullptr;
}

void TxSystemFontHelper::ApplyFont(text::FontSpec& font, const RxSysFont& record) {
  font.face = record.FontName;
  font.size = 2 * record.FontSize;
  font.bold = record.Bold != 0;
  font.italic = record.Italic != 0;
  font.underline = record.Underline != 0;
  font.strikeout = record.Strikeout != 0;
}

int TxSystemFontHelper::SelectFont(text::FontSpec& font, std::int32_t id) {
  // Style flags are cleared first so the default path keeps none of the caller's earlier style.
  font.bold = font.italic = font.underline = font.strikeout = false;
  const RxSysFont* record = id > 0 ? FontRecordOf(id) : nullptr;
  if (record == nullptr) {
    font.face = kDefaultFace;
    font.size = kDefaultWorkingSize;
    return kDefaultSpacing;
  }
  ApplyFont(font, *record);
  return record->Kerning;
}

int TxSystemFontHelper::DrawGlyph(std::uint8_t character, gfx::Canvas& canvas, text::FontSpec& font,
                                  int x, int y, std::optional<RxBlendColour> colour) {
  // Factor of reduction: 2 on the anti-aliased road; the four nominal symbol
  // glyphs are rendered at half the working size and not reduced. The font
  // keeps the halved size, so what the caller draws next with it is smaller.
  int factor = 2;
  if (IsNominalSymbolGlyph(font, character)) {
    // Integer halving: a working size of 24 becomes 12, and 25 also becomes 12.
    font.size /= 2;
    factor = 1;
  }
  const ReducedGlyph reduced =
      ReduceGlyph(text::FontLibrary::shared().font(font).glyph(character), factor);

  // An absent colour falls back to a default-constructed RxBlendColour.
  const RxBlendColour rgb = colour.value_or(RxBlendColour{});
  const gfx::Colour draw_colour = gfx::rgbColour(rgb.Red, rgb.Green, rgb.Blue);
  for (int c = reduced.Columns - 1; c >= 0; --c)
    for (int k = 0; k < reduced.Rows; ++k)
      if (const int alpha = reduced.At(c, k); alpha > 0)
        canvas.blendPixel(x + c, y + reduced.Top + k, alpha, draw_colour);
  // The ink width, not the column count, so empty columns on the right do not widen the advance.
  return reduced.InkWidth();
}

std::unique_ptr<SystemFontKind> RegisterSystemFontKind() {
  return std::make_unique<SystemFontKind>();
}

}  // namespace kv
