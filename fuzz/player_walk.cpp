// Plays a mutated project end to end: the input is a packed project file,
// played by the real player shell, runtime windows and kinds on the headless
// backend, with a fixed short walk over it (the pointer over every showing
// control and a click on each, then Tab, Enter, Escape and a keyboard
// nudge), on a virtual clock that stops after two seconds. The demo's packs
// lie beside the project; every other page the project lists gets an empty
// pack, and the stored file size is set to the input's, so that mutations
// reach the pages instead of stopping at the first check. Nothing leaves the
// scratch folder: the desktop opener does nothing and the settings live
// inside the folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/standard_window.h"
#include "demo_project.h"
#include "host/player_shell.h"
#include "platform/text/metafile_text.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/ui/input.h"
#include "store/packed_file.h"
#include "store/utils.h"
#include "support/pack_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRunMs = 2000;
constexpr std::size_t kMostControls = 24;
constexpr std::size_t kMostPages = 64;

struct Scratch {
  Scratch() {
    folder = (fs::temp_directory_path() / ("kvplay-walk-" + std::to_string(getpid()))).string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    folder += "/";
    setenv("XDG_CONFIG_HOME", (folder + "config").c_str(), 1);
    kv::demo::WriteDemoProject(folder);
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".kvp") demo_packs.push_back(entry.path().string());
    kv::TxEvent::SetOpener([](std::string_view) { return true; });
    kv::text::installMetafileTextPainter();
  }
  std::string folder;
  std::vector<std::string> demo_packs;
};

Scratch& World() {
  static Scratch scratch;
  return scratch;
}

// Empty packs for the pages the project lists that have none; answers the
// files made, to be removed after the run.
std::vector<std::string> PacksFor(const std::string& project) {
  std::vector<std::string> made;
  kv::TUtils utils;
  kv::TxDb db;
  if (!db.LoadPackedFile(project).empty()) return made;
  db.SetPacked(true);
  kv::LxList pages;
  db.ListAll("data02", pages);
  std::vector<std::int32_t> ids{0};
  for (const auto& page : pages)
    if (ids.size() < kMostPages) ids.push_back(page->ID);
  for (const std::int32_t id : ids) {
    const std::string name = std::to_string(id) + ".kvp";
    if (fs::exists(World().folder + name)) continue;
    kv::test::PackBuilder().WriteTo(World().folder, name);
    made.push_back(World().folder + name);
  }
  return made;
}

// The walk, one step at each idle turn of the loop.
class Walk {
 public:
  explicit Walk(kv::ui::Application& app) : app_(app) {}

  bool Step(kv::ui::HeadlessBackend& backend) {
    kv::ui::Form* form = app_.activeForm();
    switch (phase_) {
      case 0:  // the project opens
        ++phase_;
        backend.waitFor(5);
        return true;
      case 1:  // the controls of the first page shown
        ++phase_;
        if (form != nullptr)
          form->forEachShowingControl([this](const kv::ui::Control& control) {
            if (points_.size() >= kMostControls) return;
            const kv::ui::Rect r = control.rectInForm();
            points_.push_back({r.left + r.width / 2, r.top + r.height / 2});
          });
        [[fallthrough]];
      case 2:  // over each control, then a click on it
        if (next_ < 2 * points_.size()) {
          const kv::ui::Point p = points_[next_ / 2];
          if (form != nullptr) {
            if (next_ % 2 == 0)
              backend.move(*form, p.x, p.y);
            else
              backend.click(*form, p.x, p.y);
          }
          ++next_;
          backend.waitFor(20);
          return true;
        }
        phase_ = 3;
        [[fallthrough]];
      default: {
        struct Key {
          int key;
          kv::ui::ShiftState shift;
        };
        static constexpr Key keys[] = {{kv::ui::key::kTab, 0},
                                       {kv::ui::key::kEnter, 0},
                                       {kv::ui::key::kEscape, 0},
                                       {kv::ui::key::kRight, kv::ui::kCtrl}};
        const std::size_t k = phase_ - 3;
        if (k >= std::size(keys)) return false;
        ++phase_;
        if (form != nullptr) backend.pressKey(*form, keys[k].key, keys[k].shift);
        backend.waitFor(50);
        return true;
      }
    }
  }

 private:
  kv::ui::Application& app_;
  std::size_t phase_ = 0;
  std::size_t next_ = 0;
  std::vector<kv::ui::Point> points_;
};

}  // namespace

// The demo is written once, before the first input: its time is not an
// input's (libFuzzer gives each input a time limit).
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  World();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Scratch& world = World();
  const std::string project = world.folder + "project.kvq";
  {
    // The stored size is made to match, so that mutations reach the tables
    // instead of stopping at the size check.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() >= 11 && bytes.size() <= 0x7FFFFFFF) {
      const auto n = static_cast<std::uint32_t>(bytes.size());
      for (int i = 0; i < 4; ++i) bytes[7 + i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
    }
    std::ofstream out(project, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
  }
  const std::vector<std::string> made = PacksFor(project);
  {
    auto backend = std::make_unique<kv::ui::HeadlessBackend>();
    kv::ui::HeadlessBackend* headless = backend.get();
    kv::ui::Application app(std::move(backend));
    headless->setTimeLimit(kRunMs);
    Walk walk(app);
    headless->setDriver([&walk](kv::ui::HeadlessBackend& b) { return walk.Step(b); });
    kv::TStandardWindowFactory forms;
    kv::ShellLaunch launch;
    launch.Location = project;
    launch.FolderURL = world.folder;
    launch.LocalFolder = world.folder;
    kv::ShellReturnRecord record;
    kv::TSplash shell(app, launch, record);
    shell.SetWindowFormFactory(&forms);
    shell.ShowModal();
    headless->setDriver(nullptr);
  }
  for (const std::string& file : made) fs::remove(file);
  return 0;
}
