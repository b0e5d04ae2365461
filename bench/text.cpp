// Text drawing speed: a wrapped paragraph and a single glyph, both with the
// glyphs already cached.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx/canvas.h"
#include "platform/text/font_library.h"
#include "platform/text/glyph_painter.h"
#include "platform/text/text_draw.h"

namespace {

// Joins the given number of words with single spaces, none before the first, and a count of zero
// or less gives an empty string. The index (i * 7 + 3) % 20 steps through all 20 words before
// repeating, since 7 and 20 share no factor: i = 0, 1, 2 give "fox", "seven", "judge".
std::string paragraphOf(int words) {
  static const char* const kWords[] = {
      "the",   "quick",   "brown", "fox",    "jumps", "over",   "a",   "lazy",  "dog",    "while",
      "seven", "wizards", "box",   "liquor", "jugs",  "quartz", "vow", "judge", "sphinx", "daft"};
  std::string text;
  for (int i = 0; i < words; ++i) {
    if (i) text += ' ';
    text += kWords[(i * 7 + 3) % 20];
  }
  return text;
}

void BM_DrawWrappedParagraph(benchmark::State& state) {
  const kv::text::FontSpec spec{"Arial", 12};
  const std::string text = paragraphOf(200);
  kv::gfx::Bitmap bitmap(640, 480, 0x00FFFFFF);
  kv::gfx::Canvas canvas(bitmap);
  const kv::gfx::Rect box{10, 10, 630, 470};
  const unsigned flags = kv::text::format::kWordBreak | kv::text::format::kNoPrefix;
  kv::text::drawText(canvas, spec, 0, box, text, flags);  // fills the glyph cache
  // Only these timed calls run against a warm cache, and DoNotOptimize keeps each result so the
  // call cannot be dropped.
  for (auto _ : state)
    benchmark::DoNotOptimize(kv::text::drawText(canvas, spec, 0, box, text, flags));
}
BENCHMARK(BM_DrawWrappedParagraph)->Unit(benchmark::kMicrosecond);

void BM_DrawCachedGlyph(benchmark::State& state) {
  kv::text::Font& font = kv::text::FontLibrary::shared().font({"Arial", 12});  // 16 pixels per em
  const kv::text::GlyphBitmap& glyph = font.glyph('W');
  kv::gfx::Bitmap bitmap(64, 64, 0x00FFFFFF);
  kv::gfx::Canvas canvas(bitmap);
  const kv::gfx::Rect all{0, 0, 64, 64};
  for (auto _ : state) {
    // The glyph is fetched again on each pass rather than through the reference above, so the
    // cache lookup is timed along with the blend. ClobberMemory stops the canvas writes from being
    // folded away.
    kv::text::blendGlyph(canvas, font.glyph('W'), 20, 20, 0x00000000, all);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = glyph.blackBoxWidth * glyph.blackBoxHeight;
}
BENCHMARK(BM_DrawCachedGlyph);

}  // namespace

BENCHMARK_MAIN();
