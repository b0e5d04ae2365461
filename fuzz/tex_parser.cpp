// Fuzzes the TeX typesetter with the text as outside input (project data):
// parse, lay out and draw, with box fonts for some styles and none for the
// others, and two images to place. The first byte picks the width, the
// second the font selection; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/canvas.h"
#include "store/utils.h"
#include "support/tex_font_builder.h"
#include "tex/control_words.h"
#include "tex/tex_font.h"
#include "tex/typeset.h"

namespace {

class SilentBoxes : public kv::BoxPresenter {
 public:
  void Show(const std::string&, const std::string&) override {}
};

std::unique_ptr<kv::RxFontRecord> Record(const kv::test::BoxFont& font) {
  auto record = std::make_unique<kv::RxFontRecord>();
  kv::TxFontHelper::ReadMetrics(font.Metrics(), "fuzz.kfm", *record);
  record->Strip = std::make_unique<kv::gfx::Bitmap>(font.Strip());
  return record;
}

// What every input shares: the fonts (regular, italic, bold, a symbol font
// whose pieces have no height, script fonts with tall delimiter pieces and
// a scriptscript italic; calligraphic and the rest missing) and the images.
struct Fixture {
  std::unique_ptr<kv::TexFontKind> fonts = kv::RegisterTexFontKind();
  kv::LxTexImage images;
  kv::RxTexImage standard;

  Fixture() {
    kv::test::BoxFont regular;
    regular.glyph.ink_width = 6;  // glyphs touch
    kv::test::BoxFont tall;
    tall.glyph = kv::test::BoxGlyph{9, 40, 20, 4};
    kv::test::BoxFont flat;
    flat.glyph = kv::test::BoxGlyph{3, 0, 0, 1};
    fonts->Helper().PutFont(kv::TxFont::FromRecord(0, Record(regular)));
    fonts->Helper().PutFont(kv::TxFont::FromRecord(1, Record(tall)));
    fonts->Helper().PutFont(kv::TxFont::FromRecord(2, Record(regular)));
    fonts->Helper().PutFont(kv::TxFont::FromRecord(3, Record(flat)));
    kv::test::BoxFont pieces;
    pieces.glyph = kv::test::BoxGlyph{4, 6, 1, 3};
    for (int code : {189, 230, 231, 232, 246, 247, 248})
      pieces.overrides[code] = kv::test::BoxGlyph{5, 7, 3, 2};
    fonts->Helper().PutFont(kv::TxFont::FromRecord(5, Record(pieces)));
    fonts->Helper().PutFont(kv::TxFont::FromRecord(6, Record(pieces)));
    fonts->Helper().PutFont(kv::TxFont::FromRecord(10, Record(regular)));
    kv::RxTexImage pic;
    pic.ID = 1;
    pic.Name = "pic";
    pic.MainPicture = std::make_shared<kv::gfx::Picture>(kv::gfx::Bitmap(12, 9, 0x00FF0000));
    images.Add(pic);
    kv::RxTexImage shared;
    shared.ID = 2;
    shared.Name = " std ";
    shared.UseStandardImage = true;
    images.Add(shared);
    standard.MainPicture = std::make_shared<kv::gfx::Picture>(kv::gfx::Bitmap(30, 5));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size < 2) return 0;
  kv::TUtils utils;
  SilentBoxes boxes;
  utils.SetBoxPresenter(&boxes);
  kv::TxTexTypeset typeset;
  const std::int32_t width = 1 + data[0] * 4;
  const std::int32_t selection = data[1] % 2 == 0 ? kv::TxTexTypeset::kBitmapFonts : 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  (void)kv::UnknownControlWordLength(text, text.size() / 2);
  (void)kv::ScanArgument(text, text.size() / 3);

  kv::LxWord items;
  kv::LxTexRenderRecord records;
  try {
    typeset.Parse(text, selection, &fixture.standard, &records, &fixture.images, items, 0);
    std::int32_t laid = width;
    const std::int32_t height = typeset.LayoutLines(laid, items, &records);
    kv::gfx::Bitmap page(width, height < 300 ? height : 300);
    kv::gfx::Canvas canvas(page);
    typeset.DrawWords(canvas, items, nullptr, &records);
    if (!items.Empty()) __builtin_trap();
  } catch (const kv::TexError&) {
    // A text too large to render: the callers log "TeX error".
  }
  return 0;
}
