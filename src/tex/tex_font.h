// TeX fonts (kind 10, table "data70a"): the bitmap fonts the typesetter
// draws text and formulae with. Each row names a style, the resource of a
// glyph strip (file type "kfb") whose metrics entry (".kfm") lies beside it
// in pack 0, and a system font that can stand in for it. The font loader
// keeps twelve slots, one font per style, filled when the project opens and
// emptied when it is released.
//
// Metrics entries and strips are outside input: a short metrics entry reads
// its missing bytes as 0 (with an error-list line), and every glyph read is
// checked against the strip when drawn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/entity.h"
#include "core/helper.h"
#include "core/project.h"
#include "tex/font_record.h"

namespace kv {

class TxFont : public TxEntity {
 public:
  static constexpr KindCode kKind = kKindTexFont;
  static constexpr const char* kTable = "data70a";

  explicit TxFont(std::int32_t id) : TxEntity(id) {}
  ~TxFont() override;

  // The row id, loaded without a parent column, then its font record.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static KindClass Class() { return KindClass{&TxFont::CreateByID, nullptr}; }
  // A font made in memory from a record, without a row (fonts that tools,
  // tests and benchmarks build themselves).
  static std::unique_ptr<TxFont> FromRecord(std::int32_t font_type,
                                            std::unique_ptr<RxFontRecord> record);

  std::int32_t FontType() const;
  std::int32_t FileID() const;
  std::int32_t SysFontID() const;
  // The font record; null when the font has none.
  const RxFontRecord* Record() const { return record_.get(); }

 protected:
  void SetUpKind() override;

 private:
  void LoadFontRecord();

  std::unique_ptr<RxFontRecord> record_;
  std::int32_t own_type_ = 0;  // the style of a font made in memory
};

class TxFontHelper : public TxHelper, public TxProjectFonts {
 public:
  static constexpr int kFontTypeField = 2;
  static constexpr int kFileIDField = 3;
  static constexpr int kSysFontIDField = 4;
  static constexpr int kSlotCount = 12;
  // Bytes read from the start of a metrics entry.
  static constexpr int kMetricsSize = 676;
  static constexpr const char* kMissingFontCaption = "Missing font";
  static constexpr const char* kFileErrorCaption = "Problem opening file";

  TxFontHelper();
  ~TxFontHelper() override;

  // The loader registered for kind 10; null when none is.
  static TxFontHelper* Registered();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

  // The index of column n: 0 FontType, 1 FileID, 2 SysFontID.
  static int ColumnIndex(int n) { return kFontTypeField + n; }

  // TxProjectFonts: the project's open and release.
  void Load() override { LoadFonts(); }
  void Free() override { FreeFonts(); }

  // Makes pack 0 available (under the player shell) and puts the font of
  // every row into the slot of its style; a later row of a style replaces
  // an earlier one, and a style of 12 or more is not kept.
  void LoadFonts();
  void FreeFonts();
  // Puts a font into slot (FontType and 0x7F), freeing the one there;
  // a style of 12 or more frees the font.
  void PutFont(std::unique_ptr<TxFont> font);

  // The record of the font in slot font_type and 0x7F (none for 12 or more
  // or an empty slot); with use_system the metrics of the system font that
  // the record's SysFontID names (none when that is 0 or less).
  const RxFontRecord* FontRecord(std::int32_t font_type, bool use_system) const;
  // The font record of the strip named strip_name and its metrics entry
  // (the same name ending in "kfm"); null without metrics.
  static std::unique_ptr<RxFontRecord> LoadMetrics(const std::string& strip_name);
  // Fills the record's glyph metrics and cell fields from a metrics entry;
  // bytes beyond 676 are not read, missing ones read as 0 with an
  // error-list line naming the entry.
  static void ReadMetrics(std::span<const std::uint8_t> bytes, std::string_view name,
                          RxFontRecord& record);
  // "regular", "italic", ... for 0 to 11 (of font_type and 0x7F),
  // "<unknown font type>" otherwise.
  static std::string StyleName(std::int32_t font_type);

 protected:
  void AddFields();

 private:
  std::array<std::unique_ptr<TxFont>, kSlotCount> slots_;
};

// The kind's loader and data class, registered for as long as the object
// lives; the player shell also hands the loader to the project as its fonts.
class TexFontKind {
 public:
  TexFontKind() : registration_(helper_, TxFont::Class()) {}
  TxFontHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxFontHelper helper_;
  KindRegistration registration_;
};

std::unique_ptr<TexFontKind> RegisterTexFontKind();

}  // namespace kv
