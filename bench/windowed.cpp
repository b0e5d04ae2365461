// The windowed widgets: loading a rich text of about 100 KB (paragraphs of
// words in four styles, with font and colour tables) into a 400 by 300 rich
// edit and laying it out; and one key typed into an input box's edit on a
// 632 by 453 form that holds 300 other controls (mouse catchers over the
// page's painted objects), through the loop's key dispatch to the presented
// picture.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/rich_edit.h"

namespace {

std::string HundredKilobytesOfRtf() {
  std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
      "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\n";
  static const char* const kStyles[] = {"\\plain\\f0\\fs20 ", "\\plain\\f0\\fs20\\b ",
                                        "\\plain\\f1\\fs24\\i\\cf1 ",
                                        "\\plain\\f0\\fs18\\ul\\cf2 "};
  unsigned seed = 7;
  int word = 0;
  while (rtf.size() < 100 * 1024) {
    if (word % 9 == 0) rtf += kStyles[(word / 9) % 4];
    seed = seed * 1103515245u + 12345u;
    const int length = 2 + static_cast<int>((seed >> 16) % 10);
    for (int i = 0; i < length; ++i) rtf += static_cast<char>('a' + (seed >> (i % 16)) % 26);
    rtf += word % 120 == 119 ? "\\par\n" : " ";
    ++word;
  }
  return rtf + "}";
}

void BM_LoadAndLayOut100KbRtf(benchmark::State& state) {
  kv::ui::Application app(std::make_unique<kv::ui::HeadlessBackend>());
  kv::ui::Form form;
  form.setClientSize(632, 453);
  kv::ui::RichEdit edit(form);
  edit.setBounds({10, 10, 400, 300});
  const std::string rtf = HundredKilobytesOfRtf();
  edit.load(rtf);
  benchmark::DoNotOptimize(edit.lineCount());  // fonts and glyphs made once
  for (auto _ : state) {
    edit.load(rtf);
    benchmark::DoNotOptimize(edit.lineCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_LoadAndLayOut100KbRtf)->Unit(benchmark::kMillisecond);

void BM_KeyIntoAnInputBoxOnAPageOf300Objects(benchmark::State& state) {
  auto owned = std::make_unique<kv::ui::HeadlessBackend>();
  kv::ui::HeadlessBackend* headless = owned.get();
  kv::ui::Application app(std::move(owned));
  kv::ui::Form form;
  form.setClientSize(632, 453);
  form.show();
  std::vector<std::unique_ptr<kv::ui::MouseCatcher>> objects;
  for (int i = 0; i < 300; ++i) {
    objects.push_back(std::make_unique<kv::ui::MouseCatcher>(form));
    objects.back()->setBounds({(i * 37) % 560, (i * 53) % 400, 60, 30});
  }
  kv::ui::EditBox edit(form);
  edit.setBounds({20, 20, 200, 23});
  edit.setFont({"Arial", 12}, 0);
  edit.setFocus();
  form.present();
  int n = 0;
  for (auto _ : state) {
    headless->typeText(form, std::string(1, static_cast<char>('a' + n % 26)));
    if (++n % 200 == 0) edit.setText({});
    app.processPendingEvents();
    form.paintNow();
  }
}
BENCHMARK(BM_KeyIntoAnInputBoxOnAPageOf300Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
