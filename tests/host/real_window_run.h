// The assembled player in a real SDL window, for the SdlVisual tests (run
// under a virtual X server by CTest): the player shell plays a project,
// and a tick every 100 ms drives the first window through the backend's
// real SDL input once that window shows the page the test waits for, and
// a message box that is up, whenever the test has a tick for boxes. A run
// that has not ended after 30 s fails the test with what it saw (the boxes
// up, the trace) and is ended by a stop request, or, should that not end
// it, by quitting the loop, so that nothing hangs. The run's trace is
// kept, and readable while the run goes on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

  // Plays the project at path (its files in folder) until it closes; the
  // tick sees the window once it shows page_id (0: the newest window,
  // whatever page it shows).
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
      // The page's tick stops once it says its part is done; boxes are
      // ticked for as long as the run goes on.
      bool page_done = false;
      ui::Timer step(nullptr, "real input", 100);
      step.setOnTick([&](ui::Timer&) {
        if (ui::Form* box = app.modalForm();
            box_tick_ && box != nullptr && box->visible() && box->name() == "MessageBox") {
          box_tick_(*box, *sdl);
          return;
        }
        if (page_done) return;
        TxProject* p = Project();
        if (p == nullptr || p->Windows().Count() == 0) return;
        auto* w = dynamic_cast<TStandardWindow*>(p->Windows().Get(0).Window->Form());
        if (w == nullptr || (page_id != 0 && w->PageID() != page_id)) return;
        page_done = tick(*w, *sdl);
      });
      step.setEnabled(true);
      ui::Timer give_up(nullptr, "give up", kGiveUpMs);
      give_up.setOnTick([&](ui::Timer& t) {
        if (!gave_up_) {
          gave_up_ = true;
          std::string up;
          for (const ui::Form* form : app.modalForms()) up += " \"" + form->caption() + "\"";
          ADD_FAILURE() << "the run did not end within " << kGiveUpMs / 1000
                        << " s; modal forms up:" << up << "\ntrace:\n"
                        << trace_.str();
          shell.Interrupt();
          return;
        }
        // The stop request did not end the run either.
        t.setEnabled(false);
        ADD_FAILURE() << "a stop request did not end the run";
        app.quit();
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
  static constexpr int kGiveUpMs = 30000;
  std::ostringstream trace_;
  TSplash* shell_ = nullptr;
  bool gave_up_ = false;
  BoxTick box_tick_;
};

// Whether the window manager gives every window the screen's size
// (matchbox, tests/under_window_manager.sh), stacking them one over the
// other.
inline bool StacksEveryWindow() {
  const char* wm = std::getenv("KVPLAY_WINDOW_MANAGER");
  return wm != nullptr && std::string(wm) == "matchbox";
}

}  // namespace kv::test
