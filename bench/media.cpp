// Sound and video:
// - decoding and drawing a 640 by 480 video of 15 frames a second, of each
//   codec old projects hold (target: at most 10 % of one core, the counter
//   core_share);
// - from "Play multimedia" (the clip opened and played) to the first sample
//   handed to the audio device (target: at most 50 ms, the counter
//   first_sample_ms);
// - how late sync points run against the audio clock over a 60 s clip played
//   in real time by the whole player: window, play timer, open multimedia
//   object, real player (target: within one 40 ms pulse, the counters
//   late_max_ms and late_mean_ms).
// - opening files of millions of small chunks, which the check of their
//   chunks walks before the demuxer sees them: a WAV and an AVI of 4 Mi
//   empty chunks (32 MiB each), both walked to the chunk bound and refused
//   (target: well under a second; a read for every field took minutes).
// The sound goes to SDL's dummy audio driver, which takes it in real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/live_page.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "kinds/interactive/multimedia.h"
#include "platform/gfx/bitmap.h"
#include "platform/media/media_source.h"
#include "platform/media/media_writer.h"
#include "platform/media/riff_check.h"
#include "platform/media/sdl_player.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/timer.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/wav_maker.h"

namespace {

namespace fs = std::filesystem;

std::string Folder() {
  static const std::string folder = [] {
    const fs::path dir = fs::temp_directory_path() / "kvbench-media";
    fs::create_directories(dir);
    return dir.string() + "/";
  }();
  return folder;
}

// Frames with something to code: a gradient with a block moving across it.
kv::gfx::Bitmap MovingFrame(int i, int width, int height) {
  kv::gfx::Bitmap frame(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = frame.row(y);
    for (int x = 0; x < width; ++x) {
      const auto r = static_cast<std::uint32_t>((x + i * 4) & 0xFF);
      const auto g = static_cast<std::uint32_t>((y * 255) / height);
      const bool block = x / 64 == (i % 10) && y > height / 3 && y < height * 2 / 3;
      row[x] = block ? 0x00F0F0F0 : (r << 16) | (g << 8) | 0x60;
    }
  }
  return frame;
}

std::string VideoFile(kv::media::VideoCodec codec) {
  const std::string path = Folder() + "video" + std::to_string(static_cast<int>(codec)) + ".avi";
  if (fs::exists(path)) return path;
  kv::media::VideoTrack video;
  video.width = 640;
  video.height = 480;
  video.framesPerSecond = 15;
  video.frameCount = 30;
  video.codec = codec;
  video.frame = [](int i) { return MovingFrame(i, 640, 480); };
  kv::test::WavSound hum;
  hum.rate = 22050;
  kv::test::appendTone(hum, 220.0, 2000, 3000);
  kv::media::SoundTrack sound;
  sound.rate = hum.rate;
  sound.samples = hum.samples;
  if (!kv::media::writeAvi(path, video, &sound).empty()) return {};
  return path;
}

// Decodes every frame of a 2 s video into a 640 by 480 panel and paints the
// panel as the form composes it: the work of playing it, sound decoding
// included. core_share: CPU time per second of video.
void BM_DecodeAndDrawVideo(benchmark::State& state, kv::media::VideoCodec codec) {
  const std::string path = VideoFile(codec);
  kv::ui::Application app{std::make_unique<kv::ui::HeadlessBackend>()};
  kv::ui::Form form;
  form.setClientSize(640, 480);
  kv::ui::Panel panel(form);
  panel.setBounds({0, 0, 640, 480});
  kv::gfx::Bitmap composed(640, 480);
  double video_seconds = 0;
  for (auto _ : state) {
    kv::media::MediaSource source;
    if (!source.openFile(path)) {
      state.SkipWithError(source.error().c_str());
      return;
    }
    source.setAudioOutput(22050, 1);
    source.setVideoOutput(640, 480);
    kv::media::DecodedUnit unit;
    int frames = 0;
    while (source.next(unit)) {
      if (unit.kind != kv::media::DecodedUnit::Kind::Video) continue;
      panel.setPicture(std::move(unit.frame));
      panel.paint(composed, panel.bounds());
      ++frames;
    }
    benchmark::DoNotOptimize(composed.data());
    video_seconds += frames / 15.0;
  }
  state.counters["core_share"] =
      benchmark::Counter(video_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_DecodeAndDrawVideo, Uncompressed, kv::media::VideoCodec::Raw);
BENCHMARK_CAPTURE(BM_DecodeAndDrawVideo, Cinepak, kv::media::VideoCodec::Cinepak);
BENCHMARK_CAPTURE(BM_DecodeAndDrawVideo, MsVideo1, kv::media::VideoCodec::MsVideo1);
BENCHMARK_CAPTURE(BM_DecodeAndDrawVideo, Mjpeg, kv::media::VideoCodec::Mjpeg);

std::string SoundFile(int ms) {
  const std::string path = Folder() + "tone" + std::to_string(ms) + ".wav";
  if (!fs::exists(path)) kv::test::writeWavFile(path, kv::test::toneSound(22050, 2, ms, 330.0));
  return path;
}

// The time the first samples reach the audio device after the clip is
// opened and played (what "Play multimedia" does to a clip that is not open).
void BM_PlayToFirstSample(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string path = SoundFile(2000);
  std::mutex m;
  std::condition_variable cv;
  std::atomic<bool> got{false};
  kv::media::SdlMediaEngine::Options options;
  options.audioTap = [&](const std::int16_t*, int, int) {
    if (!got.exchange(true)) {
      std::lock_guard<std::mutex> lock(m);
      cv.notify_all();
    }
  };
  kv::media::SdlMediaEngine engine(options);
  if (!engine.audioAvailable()) {
    state.SkipWithError("no audio driver");
    return;
  }
  double total_ms = 0;
  double worst_ms = 0;
  for (auto _ : state) {
    std::unique_ptr<kv::media::Player> player = engine.createPlayer();
    got = false;
    const auto start = std::chrono::steady_clock::now();
    if (!player->open(path) || !player->play()) {
      state.SkipWithError(player->errorText().c_str());
      return;
    }
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait_for(lock, std::chrono::seconds(2), [&] { return got.load(); });
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total_ms += ms;
    worst_ms = std::max(worst_ms, ms);
    player->close();
  }
  state.counters["first_sample_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["first_sample_worst_ms"] = worst_ms;
}
BENCHMARK(BM_PlayToFirstSample)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A RIFF file of form whose head chunks are followed by count copies of
// unit, the sizes of the file and of its last list (when listType is
// given) made to fit.
std::string RepeatedChunkFile(const std::string& name, const char* form, const char* listType,
                              const std::vector<std::uint8_t>& head,
                              const std::vector<std::uint8_t>& unit, std::uint64_t count) {
  const std::string path = Folder() + name;
  if (fs::exists(path)) return path;
  auto put32 = [](std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const std::uint64_t body = unit.size() * count;
  std::vector<std::uint8_t> start = {'R', 'I', 'F', 'F'};
  put32(start, 4 + head.size() + (listType != nullptr ? 12 : 0) + body);
  start.insert(start.end(), form, form + 4);
  start.insert(start.end(), head.begin(), head.end());
  if (listType != nullptr) {
    start.insert(start.end(), {'L', 'I', 'S', 'T'});
    put32(start, 4 + body);
    start.insert(start.end(), listType, listType + 4);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(start.data()),
            static_cast<std::streamsize>(start.size()));
  std::vector<std::uint8_t> block;
  for (int i = 0; i < 4096; ++i) block.insert(block.end(), unit.begin(), unit.end());
  for (std::uint64_t done = 0; done < count; done += 4096) {
    const std::uint64_t n = std::min<std::uint64_t>(4096, count - done);
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(n * unit.size()));
  }
  return out ? path : std::string();
}

// Opens a file of millions of chunks, which the check refuses once it has
// walked them.
void BM_OpenMillionsOfChunks(benchmark::State& state, bool wav) {
  const std::vector<std::uint8_t> fmt = {'f',  'm',  't', ' ', 16,   0,    0, 0, 1, 0, 1,  0,
                                         0x40, 0x1F, 0,   0,   0x80, 0x3E, 0, 0, 2, 0, 16, 0};
  const std::string path =
      wav ? RepeatedChunkFile("empty_chunks.wav", "WAVE", nullptr, fmt,
                              {'J', 'U', 'N', 'K', 0, 0, 0, 0}, kv::media::kMaxRiffChunks)
          : RepeatedChunkFile("empty_chunks.avi", "AVI ", "movi", {},
                              {'J', 'U', 'N', 'K', 0, 0, 0, 0}, kv::media::kMaxRiffChunks);
  if (path.empty()) {
    state.SkipWithError("cannot write the file");
    return;
  }
  for (auto _ : state) {
    kv::media::MediaSource source;
    if (source.openFile(path)) {
      state.SkipWithError("the file opened");
      return;
    }
    benchmark::DoNotOptimize(source.error().data());
  }
}
BENCHMARK_CAPTURE(BM_OpenMillionsOfChunks, EmptyChunksWav, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenMillionsOfChunks, EmptyChunksAvi, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A loop that runs in real time without a display: the monotonic clock,
// waits that end at the deadline or when work is posted.
class RealTimeBackend : public kv::ui::Backend {
 public:
  class Window : public kv::ui::NativeWindow {
   public:
    void setCaption(const std::string&) override {}
    void setGeometry(kv::ui::Point, kv::ui::Size) override {}
    void setVisible(bool) override {}
    void setFramed(bool) override {}
    void raise() override {}
    void present(const kv::gfx::Bitmap&) override {}
  };
  void attach(kv::ui::Application&) override {}
  int64_t nowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }
  void poll() override {}
  bool wait(int64_t deadline) override {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = start_ + std::chrono::milliseconds(deadline >= 0 ? deadline : nowMs() + 50);
    cv_.wait_until(lock, until, [this] { return woken_; });
    woken_ = false;
    return true;
  }
  void wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    cv_.notify_all();
  }
  std::unique_ptr<kv::ui::NativeWindow> createWindow(kv::ui::Form&) override {
    return std::make_unique<Window>();
  }
  kv::ui::Size screenSize() override { return {1024, 768}; }
  void setCursor(int, const kv::ui::CursorImage*) override {}
  void beep() override {}
  bool takeMessageBox(const std::string&, const std::string&, kv::ui::BoxIcon) override {
    return true;
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

// Each trace line of a sync action, with the audio clock when it ran.
class SyncLateness : public std::streambuf {
 public:
  std::vector<std::int64_t> late;
  kv::media::Player* player = nullptr;
  static constexpr std::int32_t kSpacingMs = 500;

 protected:
  int overflow(int c) override {
    if (c != '\n') {
      if (c != EOF) line_ += static_cast<char>(c);
      return c;
    }
    // "action 38 "Clear page history" <n>": sync point n is due at n * spacing.
    const std::string mark = "action 38 \"Clear page history\" ";
    if (player != nullptr && line_.rfind(mark, 0) == 0) {
      const std::int64_t n = std::stoll(line_.substr(mark.size()));
      late.push_back(player->position() - n * kSpacingMs);
    }
    line_.clear();
    return c;
  }

 private:
  std::string line_;
};

void BM_SyncPointsAgainstTheAudioClock(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  constexpr int kClipMs = 60000;
  constexpr std::int32_t kClip = 40;
  const std::string folder = Folder() + "sync/";
  fs::create_directories(folder + "wav");
  kv::test::writeWavFile(folder + "wav/7.wav", kv::test::toneSound(22050, 1, kClipMs, 440.0));

  kv::ui::Application app{std::make_unique<RealTimeBackend>()};
  kv::media::SdlMediaEngine engine;
  if (!engine.audioAvailable()) {
    state.SkipWithError("no audio driver");
    return;
  }
  kv::TUtils utils;
  kv::TxDb db;
  kv::test::WindowAndPageKinds kinds;
  std::unique_ptr<kv::MultimediaKind> multimedia = kv::RegisterMultimediaKind();
  kv::TStandardWindowFactory forms;
  kv::test::RecordingShell shell;
  kv::TxProject project{&shell, true, false};
  project.SetWindowFormFactory(&forms);

  kv::test::ProjectRows rows;
  rows.Window(1, 11).Page(11, 1, "A");
  kv::test::ProjectBuilder b = rows.Builder();
  std::vector<kv::test::NamedRow> syncs;
  for (std::int32_t n = 1; n * SyncLateness::kSpacingMs < kClipMs; ++n)
    syncs.push_back({{"ID", n},
                     {"OwnerID", kClip},
                     {"Name", "Sync"},
                     {"Time", n * SyncLateness::kSpacingMs},
                     {"ActionType", std::int32_t{38}},
                     {"ActionID", n}});
  kv::test::AddKindRows(b, multimedia->Helper(),
                        {{{"ID", kClip},
                          {"Name", "Clip"},
                          {"PageID", std::int32_t{11}},
                          {"FileID", std::int32_t{7}},
                          {"SyncOwnerID", kClip}}});
  kv::test::AddRows(b, kv::TxMultimedia::kSyncTable, multimedia->Helper().SyncFields(), syncs);
  kv::TxResourceHelper resources;
  kv::test::AddRows(b, kv::TxResourceHelper::kTable, resources.Fields(),
                    {{{"ID", std::int32_t{7}},
                      {"Name", "Tone"},
                      {"FileType", std::int32_t{3}},
                      {"Path", ""},
                      {"InUse", true}}});
  kv::test::PackBuilder().WriteTo(folder, "11.kvp");
  if (!kv::test::OpenBuilt(db, b)) {
    state.SkipWithError("the project cannot be opened");
    return;
  }
  project.ReadProjectRow();
  kv::ResourceContext context = project.Resources()->Context();
  context.local_folder = context.project_path = context.project_path_hd = folder;
  project.Resources()->SetContext(context);

  SyncLateness lateness;
  std::ostream trace(&lateness);
  for (auto _ : state) {
    project.OpenStartWindow();
    auto* window = dynamic_cast<kv::TStandardWindow*>(project.CurrentWindow()->Form());
    if (window == nullptr) {
      state.SkipWithError("no window");
      return;
    }
    app.processPendingEvents();
    auto* item =
        dynamic_cast<kv::TxMultimedia*>(window->Active()->FindItem(kv::kKindMultimedia, kClip));
    lateness.player = item != nullptr ? item->Player() : nullptr;
    app.trace().setOutput(&trace);
    window->Event()->RunAction({16, kClip, 0, 0});
    kv::ui::Timer end(nullptr, "End", kClipMs + 500);
    end.setOnTick([&app](kv::ui::Timer&) { app.quit(); });
    end.setEnabled(true);
    app.run();
    app.trace().setOutput(nullptr);
  }
  project.CloseMultimedia();
  if (lateness.late.size() != syncs.size()) {
    state.SkipWithError("not every sync point ran");
    return;
  }
  double sum = 0;
  for (std::int64_t l : lateness.late) sum += static_cast<double>(l);
  state.counters["sync_points"] = static_cast<double>(lateness.late.size());
  state.counters["late_max_ms"] =
      static_cast<double>(*std::max_element(lateness.late.begin(), lateness.late.end()));
  state.counters["late_min_ms"] =
      static_cast<double>(*std::min_element(lateness.late.begin(), lateness.late.end()));
  state.counters["late_mean_ms"] = sum / static_cast<double>(lateness.late.size());
}
BENCHMARK(BM_SyncPointsAgainstTheAudioClock)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
