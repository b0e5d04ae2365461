// The assembled player in a real SDL window, for the SdlVisual tests (run
// under a virtual X server by CTest): the player shell plays a project,
// and a tick every 100 ms drives the first window through the backend's
// real SDL input once that window shows the page the test waits for (or a
// message box that is up, when the test has a tick for boxes). A run
// whose ticks never finish closes its project after 10 s, so that nothing
// hangs. The run's trace is kept, and readable while the run goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "core/project.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "host/player_shell.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "platform/ui/timer.h"

namespace kv::test {

class RealWindowRun {
 public:
  // One tick on the window showing the page; true when the test's part is
  // done (no more ticks then; the run goes on until the project closes).
  using Tick = std::function<bool(TStandardWindow& window, ui::SdlBackend& sdl)>;

  // Plays the project at path (its files in folder) until it closes.
  void Play(const std::string& path, const std::string& folder, std::int32_t page_id, Tick tick) {
    ShellLaunch launch;
    launch.Location = path;
    launch.FolderURL = folder;
    launch.LocalFolder = folder;
    auto backend = std::make_unique<ui::SdlBackend>();
    ui::SdlBackend* sdl = backend.get();
    ui::Application app(std::move(backend));
    app.trace().setOutput(&trace_);
    ShellReturnRecord record;
    TStandardWindowFactory forms;
    {
      TSplash shell(app, launch, record);
      shell.SetWindowFormFactory(&forms);
      shell_ = &shell;
      ui::Timer step(nullptr, "real input", 100);
      step.setOnTick([&](ui::Timer& t) {
        if (ui::Form* box = app.modalForm();
            box_tick_ && box != nullptr && box->visible() && box->name() == "MessageBox") {
          box_tick_(*box, *sdl);
          return;
        }
        TxProject* p = Project();
        if (p == nullptr || p->Windows().Count() == 0) return;
        auto* w = dynamic_cast<TStandardWindow*>(p->Windows().Get(0).Window->Form());
        if (w == nullptr || w->PageID() != page_id) return;
        if (tick(*w, *sdl)) t.setEnabled(false);
      });
      step.setEnabled(true);
      ui::Timer give_up(nullptr, "give up", 10000);
      give_up.setOnTick([&](ui::Timer& t) {
        t.setEnabled(false);
        if (TxProject* p = Project()) p->CloseProject();
      });
      give_up.setEnabled(true);
      shell.ShowModal();
      shell_ = nullptr;
    }
    app.trace().setOutput(nullptr);
  }

  // Sees every tick while a message box is up (instead of the page's tick),
  // from the project's open on.
  using BoxTick = std::function<void(ui::Form& box, ui::SdlBackend& sdl)>;
  void SetBoxTick(BoxTick tick) { box_tick_ = std::move(tick); }

  std::string Trace() const { return trace_.str(); }
  // The shell while Play runs.
  TSplash* Shell() const { return shell_; }

 private:
  std::ostringstream trace_;
  TSplash* shell_ = nullptr;
  BoxTick box_tick_;
};

}  // namespace kv::test
