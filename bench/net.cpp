// Downloads from a real HTTP server on the loopback address.
//
// BM_ProjectDownloadAgainstDiskCopy: the control downloads a 64 MiB project
// into its cache (worker thread, progress posted to the headless loop and
// shown on the control's form), and the same 64 MiB file is copied on disk
// into a new file, both timed in each round; the counter `ratio` is the
// download's speed over the copy's (the target: at least 0.5). The copy is
// std::filesystem::copy_file: the kernel copies file to file (sendfile, as
// cp does with copy_file_range), the bytes never pass through the program,
// so it is the fastest honest copy of the file. For scale, `buffered_ratio`
// compares the download with a copy through the program (read and write in
// 1 MiB pieces), which moves the bytes as a download must.
//
// BM_DialogProgressRate: the download dialog fetches 8 MiB that the server
// paces at 4 MiB a second; `per_second` counts how often the dialog showed
// new progress per second of the download (the target: at least 10).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "host/control.h"
#include "host/download_dialog.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "support/loopback_server.h"
#include "support/pack_builder.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kProjectBytes = std::size_t{64} << 20;

std::vector<std::uint8_t> Bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
  return bytes;
}

// Runs the shell of nothing: the benchmark measures the download alone.
class NoShells : public kv::PlayerShellFactory {
 public:
  struct Shell : kv::PlayerShell {
    void ShowModal() override {}
  };
  std::unique_ptr<kv::PlayerShell> CreateShell(kv::TKvlDnld&, const kv::ShellLaunch&,
                                               kv::ShellReturnRecord&) override {
    return std::make_unique<Shell>();
  }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ProjectDownloadAgainstDiskCopy(benchmark::State& state) {
  kv::test::ScratchFolder folder;
  kv::test::ScopedEnv temp("TEMP", folder.Path() + "temp");
  kv::ui::Application app(std::make_unique<kv::ui::HeadlessBackend>());
  kv::test::LoopbackServer server;
  const std::vector<std::uint8_t> project = Bytes(kProjectBytes);
  server.Serve("/big/project.kvq", project);
  const std::string source = folder.Path() + "source.kvq";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(project.data()),
             static_cast<std::streamsize>(project.size()));

  NoShells shells;
  kv::TKvlDnld control;
  control.SetShellFactory(&shells);
  control.SetErrorBox([](const std::string&, const std::string&) {});
  control.SetKvqFileName(server.Url("/big/project.kvq"));
  std::vector<char> buffer(1 << 20);
  struct Seconds3 {
    double download = 0;
    double copy = 0;
    double buffered = 0;
  };
  // One round of each: the download, the copy, and the copy through the program.
  const auto round = [&](Seconds3& total) {
    fs::remove_all(folder.Path() + "temp");
    fs::remove(folder.Path() + "copy.kvq");
    fs::remove(folder.Path() + "buffered.kvq");
    const Clock::time_point began = Clock::now();
    const kv::StartOutcome outcome = control.Start();
    const Clock::time_point downloaded = Clock::now();
    fs::copy_file(source, folder.Path() + "copy.kvq");
    const Clock::time_point copied = Clock::now();
    {
      std::ifstream in(source, std::ios::binary);
      std::ofstream out(folder.Path() + "buffered.kvq", std::ios::binary | std::ios::trunc);
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        out.write(buffer.data(), in.gcount());
    }
    const Clock::time_point buffered = Clock::now();
    total.download += Seconds(downloaded - began);
    total.copy += Seconds(copied - downloaded);
    total.buffered += Seconds(buffered - copied);
    return outcome == kv::StartOutcome::kRan;
  };
  // The first 64 MiB written into memory the process has not used yet cost
  // several times what later ones do, for the copy as much as the download:
  // an untimed round first, so that every timed round is alike.
  Seconds3 warm_up;
  if (!round(warm_up)) {
    state.SkipWithError("the download failed");
    return;
  }
  Seconds3 total;
  for (auto _ : state)
    if (!round(total)) state.SkipWithError("the download failed");
  const double mib =
      static_cast<double>(kProjectBytes) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["download_MiB_per_s"] = mib / total.download;
  state.counters["copy_MiB_per_s"] = mib / total.copy;
  state.counters["ratio"] = total.copy / total.download;
  state.counters["buffered_ratio"] = total.buffered / total.download;
}
BENCHMARK(BM_ProjectDownloadAgainstDiskCopy)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DialogProgressRate(benchmark::State& state) {
  kv::test::ScratchFolder folder;
  auto backend = std::make_unique<kv::ui::HeadlessBackend>();
  kv::ui::HeadlessBackend* headless = backend.get();
  kv::ui::Application app(std::move(backend));
  kv::test::LoopbackServer server;
  constexpr std::size_t kBytes = std::size_t{8} << 20;
  server.ServePaced("/site/1.kvp", kBytes, kBytes / 2);
  double shown = 0;
  double seconds = 0;
  for (auto _ : state) {
    fs::remove(folder.Path() + "1.kvp");
    kv::RxRecord result{"", 0};
    kv::TDownload dialog(server.Url("/site/"), folder.Path(), result);
    dialog.FileName = "1.kvp";
    const int before = headless->presents(dialog.Form());
    const Clock::time_point began = Clock::now();
    dialog.ShowModal();
    seconds += Seconds(Clock::now() - began);
    shown += headless->presents(dialog.Form()) - before;
    if (result.ID != kv::TDownload::kDownloaded) state.SkipWithError("the download failed");
  }
  state.counters["per_second"] = shown / seconds;
}
BENCHMARK(BM_DialogProgressRate)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
