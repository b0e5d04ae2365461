// Box fonts in a registered TeX font loader, a typesetter and a utilities
// object whose boxes are recorded: what the typesetter's tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/tex_font_builder.h"
#include "tex/tex_font.h"
#include "tex/typeset.h"

namespace kv::test {

// The record the font loader builds from a box font's metrics and strip.
inline std::unique_ptr<RxFontRecord> RecordOf(const BoxFont& font) {
  auto record = std::make_unique<RxFontRecord>();
  TxFontHelper::ReadMetrics(font.Metrics(), "box.kfm", *record);
  record->Strip = std::make_unique<gfx::Bitmap>(font.Strip());
  return record;
}

inline bool HasErrorLine(const TUtils& utils, std::string_view start) {
  const LxList& errors = utils.ErrorList();
  return std::any_of(errors.begin(), errors.end(),
                     [&](const auto& r) { return r->Name.rfind(start, 0) == 0; });
}

class TexTest : public ::testing::Test {
 protected:
  // Puts a box font into the slot of a font type.
  const RxFontRecord* Install(std::int32_t font_type, const BoxFont& font,
                              std::int32_t sys_font_id = 0) {
    std::unique_ptr<RxFontRecord> record = RecordOf(font);
    record->SysFontID = sys_font_id;
    fonts->Helper().PutFont(TxFont::FromRecord(font_type, std::move(record)));
    return fonts->Helper().FontRecord(font_type, false);
  }
  // The text styles (regular, italic, bold, calligraphic, bold sans serif)
  // as box fonts that differ in their advance: 6, 7, 8, 9, 10.
  void InstallTextStyles() {
    int advance = 6;
    for (std::int32_t type : {0, 1, 2, 7, 8}) {
      BoxFont font;
      font.glyph.advance = advance++;
      Install(type, font);
    }
  }
  LxWord Parse(std::string_view text, std::int32_t selection = TxTexTypeset::kBitmapFonts,
               std::int32_t colour = 0) {
    LxWord items;
    typeset.Parse(text, selection, nullptr, nullptr, nullptr, items, colour);
    return items;
  }
  static std::vector<int> Codes(const RxWord& item) {
    std::vector<int> codes;
    for (const RxChar& g : item.Glyphs) codes.push_back(g.Code);
    return codes;
  }

  TUtils utils;
  BoxRecorder boxes{utils};
  std::unique_ptr<TexFontKind> fonts = RegisterTexFontKind();
  TxTexTypeset typeset;
};

}  // namespace kv::test
