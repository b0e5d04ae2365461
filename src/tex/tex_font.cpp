/*
 * Loads and keeps the TeX bitmap fonts. Each TxFont row names a style, a strip resource and a
 * system font, and on creation reads its font record from the strip's metrics entry. TxFontHelper
 * declares the three columns and fills its twelve style slots from every row in LoadFonts. It
 * answers FontRecord lookups by style, optionally passing on to the system font's metrics.
 * LoadMetrics turns a strip name into its metrics name, loads both through the project's resources
 * and hands the bytes to ReadMetrics, which decodes 224 three-byte glyph entries and then four
 * cell bytes.
 */
#include "tex/tex_font.h"

#include <algorithm>

#include "platform/gfx/picture.h"
#include "platform/os/native_path.h"
#include "store/resource.h"
#include "store/stream.h"
#include "store/text.h"
#include "store/utils.h"
#include "tex/project_kinds.h"

namespace kv {
namespace {

// Offsets of the cell fields in a metrics entry, after the 224 glyphs.
constexpr int kSpareOffset = 672;
// 672 is 224 glyphs times 3 bytes, so the four cell bytes end at 676, which is kMetricsSize.
constexpr int kCellWidthOffset = 673;
constexpr int kStripHeightOffset = 674;
constexpr int kBaselineRowOffset = 675;

// A depth or height byte: 0 to 128 as they are, 129 to 255 as -127 to -1.
std::int32_t SignedRows(std::uint8_t b) { return b <= 128 ? b : b - 256; }

// The folder of path with its trailing separator: "fonts\a.kfb" gives "fonts\", and a path with no
// backslash or slash gives an empty string.
std::string FolderPart(const std::string& path) {
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// Only the low seven bits pick a slot, so 0x85 and 5 both give slot 5; results run from 0 to 127,
// and callers drop 12 or more.
int SlotOf(std::int32_t font_type) { return font_type & 0x7F; }

RxFieldRecord Column(const char* name, std::uint8_t type) {
  return MakeFieldDef(name, type, 0, false, Variant(std::int32_t{0}), true);
}

}  // namespace

// ---- TxFont ----

TxFont::~TxFont() = default;

// The entity's values must be loaded before LoadFontRecord reads FileID and SysFontID from them.
std::unique_ptr<TxEntity> TxFont::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  std::unique_ptr<TxEntity> entity = CreateEntityByID<TxFont>(owner, id);
  static_cast<TxFont&>(*entity).LoadFontRecord();
  return entity;
}

std::unique_ptr<TxFont> TxFont::FromRecord(std::int32_t font_type,
                                           std::unique_ptr<RxFontRecord> record) {
  std::unique_ptr<TxFont> font(new TxFont(0));
  font->SetUpKind();
  const std::int32_t sys_font = record ? record->SysFontID : 0;
  // The values go in column order, so index 2 holds font_type, 3 a FileID of 0 and 4 the record's
  // SysFontID, matching the helper's field constants; a null record gives SysFontID 0.
  for (const Variant& v : {Variant(std::int32_t{0}), Variant(std::string()), Variant(font_type),
                           Variant(std::int32_t{0}), Variant(sys_font)})
    AddRowValue(font->MutableValues(), v);
  font->record_ = std::move(record);
  return font;
}

void TxFont::SetUpKind() {
  SetKind(kKind, kTable);
  record_.reset();
}

std::int32_t TxFont::FontType() const { return GetValue(TxFontHelper::kFontTypeField).AsInt(); }
std::int32_t TxFont::FileID() const { return GetValue(TxFontHelper::kFileIDField).AsInt(); }
std::int32_t TxFont::SysFontID() const { return GetValue(TxFontHelper::kSysFontIDField).AsInt(); }

// The record is cleared first, so every early return (FileID below 1, no project or resources, or
// an ID that resolves to no path) leaves the font without one.
void TxFont::LoadFontRecord() {
  record_.reset();
  const std::int32_t file_id = FileID();
  if (file_id < 1) return;
  TxProject* project = Project();
  TxResource* resources = project != nullptr ? project->Resources() : nullptr;
  if (resources == nullptr) return;
  const std::string path = resources->ResolvePath(file_id, false);
  if (path.empty()) return;
  record_ = TxFontHelper::LoadMetrics(path);
  // LoadMetrics knows only the file, so the row's system font ID is copied in afterwards;
  // FontRecord with use_system depends on it.
  if (record_) record_->SysFontID = SysFontID();
}

// ---- TxFontHelper ----

TxFontHelper::TxFontHelper() : TxHelper(TxFont::kKind, TxFont::kTable) { AddFields(); }

TxFontHelper::~TxFontHelper() { FreeFonts(); }

TxFontHelper* TxFontHelper::Registered() {
  return dynamic_cast<TxFontHelper*>(HelperOfKind(TxFont::kKind));
}

void TxFontHelper::AddFields() {
  TxHelper::AddFields();
  AddField(Column("FontType", kFieldSmallInt));
  AddField(Column("FileID", kFieldInteger));
  AddField(Column("SysFontID", kFieldInteger));
}

void TxFontHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("TeX fonts");
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{TxFont::kTable, 0});
}

void TxFontHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "Font"); }

void TxFontHelper::LoadFonts() {
  TxProject* project = Project();
  if (project == nullptr) return;
  // Every metrics entry and strip lies in pack 0.
  if (project->Mode() == 1) {
    TxResource* resources = project->Resources();
    // A failed pack load returns before FreeFonts, so the fonts already in the slots stay.
    if (resources == nullptr || !resources->LoadPagePack(0)) return;
  }
  // Every slot is emptied first, so a style with no row ends up empty rather than keeping an old
  // font.
  FreeFonts();
  LxList rows;
  TxEntity::FillAll(TxFont::kKind, rows, nullptr);
  for (const std::unique_ptr<RxRecord>& row : rows) {
    std::unique_ptr<TxEntity> entity = TxFont::CreateByID(nullptr, row->ID);
    // Each row's font is made with no owner; PutFont applies the slot rule, so the last row of a
    // style wins.
    PutFont(std::unique_ptr<TxFont>(static_cast<TxFont*>(entity.release())));
  }
}

void TxFontHelper::FreeFonts() {
  for (std::unique_ptr<TxFont>& slot : slots_) slot.reset();
}

void TxFontHelper::PutFont(std::unique_ptr<TxFont> font) {
  if (!font) return;
  const int slot = SlotOf(font->FontType());
  // Move assignment frees the font already in the slot; a font with slot 12 or more is destroyed
  // when the parameter goes out of scope.
  if (slot < kSlotCount) slots_[static_cast<std::size_t>(slot)] = std::move(font);
}

const RxFontRecord* TxFontHelper::FontRecord(std::int32_t font_type, bool use_system) const {
  const int slot = SlotOf(font_type);
  if (slot >= kSlotCount) return nullptr;
  const TxFont* font = slots_[static_cast<std::size_t>(slot)].get();
  const RxFontRecord* record = font != nullptr ? font->Record() : nullptr;
  // Without use_system the slot's own record is answered, null included; with it the record only
  // names the system font, e.g. SysFontID 7 gives SystemFontMetrics(7).
  if (!use_system || record == nullptr) return record;
  return record->SysFontID > 0 ? SystemFontMetrics(record->SysFontID) : nullptr;
}

std::unique_ptr<RxFontRecord> TxFontHelper::LoadMetrics(const std::string& strip_name) {
  // The last three characters are replaced, so "a.kfb" becomes "a.kfm"; a name shorter than three
  // characters becomes just "kfm".
  const std::string metrics_name =
      strip_name.substr(0, strip_name.size() >= 3 ? strip_name.size() - 3 : 0) + "kfm";
  TxProject* project = Project();
  const TxResource* resources = project != nullptr ? project->Resources() : nullptr;
  MemoryStream stream;
  if (resources == nullptr || !resources->LoadStream(metrics_name, stream)) {
    ShowErrorBox(kFileErrorCaption, os::NativePath(TrimBlanks(metrics_name)));
    return nullptr;
  }
  auto record = std::make_unique<RxFontRecord>();
  gfx::Picture picture;
  const std::string strip = std::string(TrimBlanks(strip_name));
  // A strip left out by the picture budget is said by its error line.
  if (!resources->LoadBitmap(picture, strip))
    ShowErrorBox(kFileErrorCaption, os::NativePath(strip));
  else if (picture.bitmap() != nullptr)
    record->Strip = std::make_unique<gfx::Bitmap>(std::move(*picture.bitmap()));
  // A strip that fails to load still leaves a record with metrics and no Strip, after its error
  // box; only missing metrics gives null.
  ReadMetrics(stream.Bytes(), metrics_name, *record);
  record->Path = FolderPart(strip_name);
  record->IsSystemFont = false;
  return record;
}

void TxFontHelper::ReadMetrics(std::span<const std::uint8_t> bytes, std::string_view name,
                               RxFontRecord& record) {
  if (bytes.size() < static_cast<std::size_t>(kMetricsSize))
    LogError("Font metrics " + std::string(TrimBlanks(name)) + ": " + std::to_string(bytes.size()) +
             " of " + std::to_string(kMetricsSize) + " bytes, the rest read as 0");
  // Offsets past the end of bytes read as 0, which gives a short entry its zero fill.
  const auto at = [&](int offset) -> std::uint8_t {
    return static_cast<std::size_t>(offset) < bytes.size() ? bytes[static_cast<std::size_t>(offset)]
                                                           : 0;
  };
  record.Glyphs.ClearAll();
  // Both maxima start at 0, so a font whose glyphs all lie on one side of the baseline keeps 0
  // rather than a negative extreme.
  record.MaxHeight = 0;
  record.MaxDepth = 0;
  for (int k = 0; k < RxFontRecord::kGlyphCount; ++k) {
    RxGlyphMetric m;
    m.Advance = at(3 * k);
    // Glyph k takes bytes 3k to 3k+2; a stored depth of 200 becomes -56 through SignedRows.
    m.Depth = SignedRows(at(3 * k + 1));
    m.Height = SignedRows(at(3 * k + 2));
    record.MaxHeight = std::max(record.MaxHeight, m.Height);
    record.MaxDepth = std::max(record.MaxDepth, m.Depth);
    record.Glyphs.Add(m);
  }
  record.Spare = at(kSpareOffset);
  record.CellWidth = at(kCellWidthOffset);
  record.StripHeight = at(kStripHeightOffset);
  record.BaselineRow = at(kBaselineRowOffset);
}

std::string TxFontHelper::StyleName(std::int32_t font_type) {
  static constexpr const char* kNames[kSlotCount] = {"regular",
                                                     "italic",
                                                     "bold",
                                                     "symbol",
                                                     "scriptsize",
                                                     "scriptsize italic",
                                                     "scriptsize symbol",
                                                     "calligraphic",
                                                     "bold sans serif",
                                                     "scriptscriptsize",
                                                     "scriptscriptsize italic",
                                                     "scriptscriptsize symbol"};
  // The names are indexed by the masked slot, so font type 0x81 gives "italic".
  const int slot = SlotOf(font_type);
  return slot < kSlotCount ? kNames[slot] : "<unknown font type>";
}

std::unique_ptr<TexFontKind> RegisterTexFontKind() { return std::make_unique<TexFontKind>(); }

}  // namespace kv
