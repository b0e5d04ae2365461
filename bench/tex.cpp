// The typesetter with the TeX fonts the font maker makes from Latin Modern
// (text at 17 pixels): parsing and laying out a text of 1,000 words, the
// same with 50 inline formulae among them, one paint of a TeX caption of 20
// lines onto a 632 by 453 back buffer (the caption's whole road: background
// copy, parse, layout, drawing, copy back), and one render of a TeX object
// of 20 lines into its picture (parse, layout, the picture, drawing, its
// label).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baseline.h"
#include "core/project.h"
#include "font_maker.h"
#include "form_host.h"
#include "kinds/visual/caption.h"
#include "kinds/visual/caption_tex.h"
#include "kinds/visual/system_font.h"
#include "platform/gfx/bmp_decoder.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "tex/tex_font.h"
#include "tex/tex_object.h"
#include "tex/typeset.h"

namespace {

using kv::test::NamedRow;

// Words of two to eleven letters, some ending a sentence, none repeating
// a pattern a cache could learn; with a formula (scripts, a symbol, a
// relation, a radical and delimiters) after every twentieth when asked.
std::string Words(int count, bool formulae = false) {
  static const char* kWords[] = {"typeset", "office", "the",    "bitmap", "fonts",  "of",
                                 "pack",    "zero",   "flows",  "into",   "lines",  "with",
                                 "quotes",  "--",     "dashes", "and",    "fitted", "glyphs.",
                                 "Words",   "break",  "at",     "width",  "staff",  "totally"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += (i % 97 == 0) ? "\r\r" : " ";
    text += kWords[(i * 7 + i / 5) % (sizeof(kWords) / sizeof(kWords[0]))];
    if (formulae && (i + 1) % 20 == 0)
      text += " $x_i^2 + \\alpha_{j} \\leq \\sqrt{y} \\left(a-b\\right)$";
  }
  return text;
}

constexpr int kCaptionWords = 215;

struct Fixture {
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::ui::Form form;
  kv::bench::FormHost host{form};
  kv::TUtils utils;
  kv::TxDb db;
  std::unique_ptr<kv::SystemFontKind> system_kind = kv::RegisterSystemFontKind();
  std::unique_ptr<kv::CaptionKind> caption_kind = kv::RegisterCaptionKind();
  std::unique_ptr<kv::TexFontKind> tex_kind = kv::RegisterTexFontKind();
  std::unique_ptr<kv::TexObjectKind> tex_object_kind = kv::RegisterTexObjectKind();
  kv::TxProject project{nullptr, false, false};
  kv::TxTexTypeset typeset;
  kv::TexCaptions captions{typeset};
  std::unique_ptr<kv::TxEntity> caption;
  std::unique_ptr<kv::TxEntity> tex_object;
  kv::gfx::Bitmap back{632, 453};
  bool ok = false;

  Fixture() {
    for (const kv::texfont::StyleSource& style :
         kv::texfont::LatinModernStyles(kv::texfont::kDefaultFontFolder, 17)) {
      // Text, bold, and the italic, symbol and script fonts of formulae.
      if (style.font_type > 6 || style.font_type == 4) continue;
      kv::texfont::MadeFont made;
      std::string error;
      if (!kv::texfont::MakeFont(style, made, error)) return;
      auto record = std::make_unique<kv::RxFontRecord>();
      kv::TxFontHelper::ReadMetrics(made.metrics, "bench.kfm", *record);
      kv::gfx::Bitmap strip;
      if (!kv::gfx::decodeBmp(made.strip, strip, error)) return;
      record->Strip = std::make_unique<kv::gfx::Bitmap>(std::move(strip));
      record->SysFontID = 1;
      tex_kind->Helper().PutFont(kv::TxFont::FromRecord(style.font_type, std::move(record)));
    }
    kv::test::ProjectBuilder b;
    kv::test::AddKindRows(
        b, system_kind->Helper(),
        {NamedRow{{"ID", 1}, {"Name", "Serif"}, {"FontName", "Times New Roman"}}});
    // 20 lines in 560 pixels (checked below).
    kv::test::AddKindRows(b, caption_kind->Helper(),
                          {NamedRow{{"ID", 1},
                                    {"PageID", 1},
                                    {"Visible", true},
                                    {"Left", 36},
                                    {"Top", 20},
                                    {"Width", 560},
                                    {"Height", 430},
                                    {"Alignment", 3},
                                    {"Text", Words(kCaptionWords)}}});
    kv::test::AddKindRows(b, tex_object_kind->Helper(),
                          {NamedRow{{"ID", 1},
                                    {"PageID", 1},
                                    {"Visible", true},
                                    {"Left", 36},
                                    {"Top", 20},
                                    {"Width", 560},
                                    {"Text", Words(kCaptionWords)}}});
    if (!kv::test::OpenBuilt(db, b)) return;
    db.SetPacked(true);
    kv::LxList fonts;
    db.ListAll(kv::TxSystemFont::kTable, fonts);
    project.AddSystemFonts(fonts);
    caption = kv::TxEntity::CreateByKind(nullptr, kv::TxCaption::kKind, 1);
    auto* c = dynamic_cast<kv::TxCaption*>(caption.get());
    if (c == nullptr) return;
    c->SetHost(&host);
    c->SetupControl();
    // Drawn once: the strips' ink and white replace the grey.
    back.fill(0x00808080);
    kv::gfx::Canvas canvas(back);
    c->Paint(canvas);
    int drawn = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x) drawn += back.pixel(x, y) != 0x00808080 ? 1 : 0;
    kv::LxWord items;
    typeset.Parse(Words(kCaptionWords), 0, nullptr, nullptr, nullptr, items, 0);
    std::int32_t width = 560;
    typeset.LayoutLines(width, items, nullptr);
    std::set<std::int32_t> lines;
    for (const auto& item : items)
      if (!item->IsBreak) lines.insert(item->Top + item->Ascent);  // the baselines
    tex_object = kv::TxEntity::CreateByKind(nullptr, kv::TxTex::kKind, 1);
    auto* tex = dynamic_cast<kv::TxTex*>(tex_object.get());
    if (tex == nullptr) return;
    tex->SetHost(&host);
    tex->SetupControl();
    // The formulae are set, each one item, and nothing is missing.
    kv::LxWord with_formulae;
    typeset.Parse(Words(1000, true), kv::TxTexTypeset::kBitmapFonts, nullptr, nullptr, nullptr,
                  with_formulae, 0);
    int formulae = 0;
    for (const auto& item : with_formulae) formulae += item->Glued && item->Glyphs.size() > 5;
    ok = drawn > 20 * 1000 && lines.size() == 20 && formulae == 50 && tex->Picture().height() > 0 &&
         utils.ErrorList().Empty();
  }
};

// Parses and lays out text at the caption's width, once per iteration.
void ParseAndLayout(benchmark::State& state, const std::string& text) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  for (auto _ : state) {
    kv::LxWord items;
    f.typeset.Parse(text, kv::TxTexTypeset::kBitmapFonts, nullptr, nullptr, nullptr, items, 0);
    std::int32_t width = 560;
    benchmark::DoNotOptimize(f.typeset.LayoutLines(width, items, nullptr));
  }
}

void BM_ParseAndLayout1000Words(benchmark::State& state) { ParseAndLayout(state, Words(1000)); }
BENCHMARK(BM_ParseAndLayout1000Words)->Unit(benchmark::kMicrosecond);

void BM_ParseAndLayout1000WordsWith50Formulae(benchmark::State& state) {
  ParseAndLayout(state, Words(1000, true));
}
BENCHMARK(BM_ParseAndLayout1000WordsWith50Formulae)->Unit(benchmark::kMicrosecond);

void BM_RenderTwentyLineTexObject(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  auto& tex = static_cast<kv::TxTex&>(*f.tex_object);
  const kv::bench::LoopCpu cpu;
  for (auto _ : state) {
    tex.Render();
    benchmark::DoNotOptimize(tex.Picture().data());
  }
  cpu.Report(state, [&] {
    return kv::bench::MemsetSeconds(tex.Picture().width(), tex.Picture().height());
  });
  state.counters["rows"] = tex.Picture().height();
}
BENCHMARK(BM_RenderTwentyLineTexObject)->Unit(benchmark::kMicrosecond);

void BM_PaintTwentyLineTexCaption(benchmark::State& state) {
  Fixture f;
  if (!f.ok) {
    state.SkipWithError("fixture not built");
    return;
  }
  auto& caption = static_cast<kv::TxCaption&>(*f.caption);
  kv::gfx::Canvas canvas(f.back);
  for (auto _ : state) {
    caption.Paint(canvas);
    benchmark::DoNotOptimize(f.back.data());
  }
}
BENCHMARK(BM_PaintTwentyLineTexCaption)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
