// A project whose window 1 shows page 11 with a multimedia item and shapes,
// played through the runtime window on the virtual clock with the headless
// player. The clip's file is a real WAV or AVI beside the project
// ("wav\<ID>.wav", "avi\<ID>.avi"), so its length is the file's. The trace
// is kept with the time of every line, so that tests can say at which pulse
// an action ran.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/live_page.h"
#include "core/project.h"
#include "core/standard_window.h"
#include "kinds/interactive/multimedia.h"
#include "kinds/interactive/multimedia_object.h"
#include "kinds/interactive/video_screen.h"
#include "kinds/logic/multiple_action.h"
#include "kinds/visual/shape.h"
#include "platform/media/media_writer.h"
#include "platform/ui/application.h"
#include "platform/ui/headless/headless_backend.h"
#include "store/packed_file.h"
#include "store/resource.h"
#include "store/utils.h"
#include "support/box_recorder.h"
#include "support/loader_fixture.h"
#include "support/pack_builder.h"
#include "support/project_fixture.h"
#include "support/wav_maker.h"

namespace kv::test {

// "Clear page history" changes nothing on the page: its trace line names
// the ID it was given, so it marks which action ran.
constexpr std::int32_t kMark = 38;
inline RxActionRef MarkAction(std::int32_t id) { return RxActionRef{kMark, id, 0, 0}; }

// A stream that keeps each line with the clock's time when it was written.
class TimedLines : public std::streambuf {
 public:
  explicit TimedLines(ui::Application& app) : app_(app) {}
  std::vector<std::string> lines;

 protected:
  int overflow(int c) override {
    if (c == '\n') {
      lines.push_back(std::to_string(app_.now()) + " " + line_);
      line_.clear();
    } else if (c != EOF) {
      line_ += static_cast<char>(c);
    }
    return c;
  }

 private:
  ui::Application& app_;
  std::string line_;
};

class ClipTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t kPage = 11;
  static constexpr std::int32_t kClip = 40;

  ClipTest() {
    project.SetWindowFormFactory(&forms);
    app.trace().setOutput(&trace_stream);
  }
  ~ClipTest() override {
    project.CloseMultimedia();
    app.trace().setOutput(nullptr);
  }

  // ---- Building the project ----
  // The item's row (kClip unless given), with its actions marking 900 to 903.
  NamedRow Clip(std::int32_t file_id, NamedRow more = {}) {
    NamedRow row{{"ID", kClip},       {"Name", "Clip"},        {"PageID", kPage},
                 {"FileID", file_id}, {"SyncOwnerID", kClip},  {"FinishType", kMark},
                 {"FinishID", 900},   {"UnFinishType", kMark}, {"UnFinishID", 901},
                 {"PlayType", kMark}, {"PlayID", 902},         {"PauseType", kMark},
                 {"PauseID", 903}};
    for (auto& [k, v] : more) row[k] = v;
    return row;
  }
  void Sync(std::int32_t time, RxActionRef action, std::int32_t owner = kClip) {
    const std::int32_t id = static_cast<std::int32_t>(syncs.size()) + 1;
    syncs.push_back({{"ID", id},
                     {"OwnerID", owner},
                     {"Name", "Sync " + std::to_string(id)},
                     {"Time", time},
                     {"ActionType", action.Action},
                     {"ActionID", action.ID},
                     {"ActionModifier", action.Modifier},
                     {"ActionDetail", action.Detail}});
  }
  // A shape of the page, shown or hidden at first.
  void Shape(std::int32_t id, bool visible, std::int32_t page = kPage) {
    shapes.push_back({{"ID", id},
                      {"Name", "Shape " + std::to_string(id)},
                      {"PageID", page},
                      {"Left", 10 * id},
                      {"Top", 10},
                      {"Width", 8},
                      {"Height", 8},
                      {"Visible", visible}});
  }
  // A resource row of a sound (3) or video (4) whose file is written at
  // <folder>/<wav|avi>/<id>.<ext>.
  std::string Media(std::int32_t id, std::int32_t type) {
    const char* ext = type == 3 ? "wav" : "avi";
    resources.push_back({{"ID", id},
                         {"Name", "Media " + std::to_string(id)},
                         {"FileType", type},
                         {"Path", ""},
                         {"InUse", true}});
    std::filesystem::create_directories(folder.Path() + ext);
    return folder.Path() + ext + "/" + std::to_string(id) + "." + ext;
  }
  // A sound of ms milliseconds as resource id.
  void Sound(std::int32_t id, int ms) {
    ASSERT_TRUE(writeWavFile(Media(id, 3), toneSound(8000, 1, ms)));
  }
  // A video of frames frames at 10 a second as resource id, 32 by 24: red
  // for its first half second, blue after.
  void Video(std::int32_t id, int frames) {
    media::VideoTrack video;
    video.width = 32;
    video.height = 24;
    video.framesPerSecond = 10;
    video.frameCount = frames;
    video.frame = [](int i) { return gfx::Bitmap(32, 24, i < 5 ? 0x00FF0000 : 0x000000FF); };
    ASSERT_EQ(media::writeAvi(Media(id, 4), video), "");
  }
  // A multiple action of the page that runs actions in order.
  void Chain(std::int32_t id, const std::vector<RxActionRef>& actions) {
    const std::int32_t first = static_cast<std::int32_t>(chain_items.size()) + 1;
    chains.push_back({{"ID", id}, {"Name", "Chain"}, {"PageID", kPage}, {"FirstItemID", first}});
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const std::int32_t item = first + static_cast<std::int32_t>(i);
      chain_items.push_back({{"ID", item},
                             {"OwnerID", id},
                             {"Name", "Step"},
                             {"NextID", i + 1 < actions.size() ? item + 1 : 0},
                             {"ActionType", actions[i].Action},
                             {"ActionID", actions[i].ID},
                             {"ActionModifier", actions[i].Modifier},
                             {"ActionDetail", actions[i].Detail}});
    }
  }
  // A shown video screen of 64 by 48 at (20, 30).
  static NamedRow Screen(std::int32_t id, std::int32_t page, std::int32_t parent = 0) {
    return NamedRow{{"ID", id},           {"Name", "Screen"}, {"PageID", page},
                    {"ParentID", parent}, {"Left", 20},       {"Top", 30},
                    {"Width", 64},        {"Height", 48},     {"Visible", true}};
  }

  // Writes the project, opens it and lets page 11 show.
  void Open(std::vector<NamedRow> clips, std::vector<NamedRow> screens = {},
            std::vector<NamedRow> more_pages = {}) {
    ProjectRows rows;
    rows.Window(1, kPage).Page(kPage, 1, "A", {{"Colour", std::int32_t{0x00FFFFFF}}});
    for (NamedRow& p : more_pages) rows.pages.push_back(p);
    rows.Window(2, 21).Page(21, 2, "Other", {{"Colour", std::int32_t{0x00FFFFFF}}});
    for (std::int32_t page : {kPage, 21, 12})
      PackBuilder().WriteTo(folder.Path(), std::to_string(page) + ".kvp");
    ProjectBuilder b = rows.Builder();
    AddKindRows(b, multimedia->Helper(), clips);
    AddRows(b, TxMultimedia::kSyncTable, multimedia->Helper().SyncFields(), syncs);
    AddKindRows(b, shape_kind->Helper(), shapes);
    AddKindRows(b, screen_kind->Helper(), screens);
    AddKindRows(b, chain_kind->Helper(), chains);
    AddRows(b, TxMultipleAction::kItemTable, chain_kind->Helper().ItemFields(), chain_items);
    TxResourceHelper resource_loader;
    AddRows(b, TxResourceHelper::kTable, resource_loader.Fields(), resources);
    ASSERT_TRUE(OpenPackedProject(db, project, b, folder.Path()));
    project.OpenStartWindow();
    ASSERT_GT(project.Windows().Count(), 0);
    window = TStandardWindow::OfForm(&project.Windows().Get(0).Window->Form()->PlatformForm());
    ASSERT_NE(window, nullptr);
    Advance(5);
    trace_buffer.lines.clear();
  }

  // ---- Running ----
  void Advance(std::int64_t ms) { backend().advance(ms); }
  // Advances to the time t since the clip was started.
  void At(std::int64_t t) { Advance(start + t - app.now()); }
  ui::HeadlessBackend& backend() { return static_cast<ui::HeadlessBackend&>(app.backend()); }
  // Runs an action through the window's dispatcher, as a click would.
  void Run(std::int32_t code, std::int32_t id) { window->Event()->RunAction({code, id, 0, 0}); }
  void Play(std::int32_t id = kClip) {
    start = app.now();
    Run(16, id);
  }
  void Key(int key) {
    backend().keyDown(window->PlatformForm(), key);
    Advance(0);
  }
  TxMultimediaObject* Clip() { return dynamic_cast<TxMultimediaObject*>(project.Multimedia()); }
  TxShape* ShapeOf(std::int32_t id) {
    return dynamic_cast<TxShape*>(window->Active()->FindItem(kKindShape, id));
  }
  bool Visible(std::int32_t id) { return ShapeOf(id)->GetState().Visible; }

  // Trace lines starting with prefix, each as "<time since the play> <line>".
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& timed : trace_buffer.lines) {
      const std::size_t blank = timed.find(' ');
      const std::string line = timed.substr(blank + 1);
      if (line.rfind(prefix, 0) != 0) continue;
      out.push_back(std::to_string(std::stoll(timed.substr(0, blank)) - start) + " " + line);
    }
    return out;
  }
  std::vector<std::string> Marks() const { return Lines("action 38 "); }
  static std::string Marked(std::int64_t t, std::int32_t id) {
    return std::to_string(t) + " action 38 \"Clear page history\" " + std::to_string(id);
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (int i = 0; i < utils.ErrorList().Count(); ++i)
      out.push_back(utils.ErrorList().Get(i).Name);
    return out;
  }

  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  TimedLines trace_buffer{app};
  std::ostream trace_stream{&trace_buffer};
  TUtils utils;
  BoxRecorder boxes{utils};
  TxDb db;
  ScratchFolder folder;
  WindowAndPageKinds kinds;
  std::unique_ptr<MultimediaKind> multimedia = RegisterMultimediaKind();
  std::unique_ptr<ShapeKind> shape_kind = RegisterShapeKind();
  std::unique_ptr<VideoScreenKind> screen_kind = RegisterVideoScreenKind();
  std::unique_ptr<MultipleActionKind> chain_kind = RegisterMultipleActionKind();
  std::vector<NamedRow> syncs;
  std::vector<NamedRow> shapes;
  std::vector<NamedRow> resources;
  std::vector<NamedRow> chains;
  std::vector<NamedRow> chain_items;
  TStandardWindowFactory forms;
  RecordingShell shell;
  TxProject project{&shell, true, false};
  TStandardWindow* window = nullptr;
  std::int64_t start = 0;
};

}  // namespace kv::test
