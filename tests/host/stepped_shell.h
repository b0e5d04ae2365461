// The assembled player run step by step: the player shell opens a packed
// project, every window is a real runtime form, and a step runs at each
// idle turn of the headless loop (it queues input, lets the virtual clock
// run, or looks at what the forms show). The run ends after the last step.
// Each run has an application of its own, its clock starting at 0; the
// trace of every run is kept for the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/project.h"
#include "core/standard_window.h"
#include "core/window.h"
#include "host/player_shell.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/headless/headless_backend.h"

namespace kv::test {

class SteppedShell {
 public:
  using Step = std::function<void()>;

  ~SteppedShell() {
    if (app) app->trace().setOutput(nullptr);
  }

  // Plays the project at path (its packs in folder). The project opens 1 ms
  // after the shell shows: the first page is built and painted before the
  // first step.
  void Play(const std::string& path, const std::string& folder, std::vector<Step> steps) {
    if (app) app->trace().setOutput(nullptr);
    app.reset();
    auto backend = std::make_unique<ui::HeadlessBackend>();
    headless = backend.get();
    app = std::make_unique<ui::Application>(std::move(backend));
    app->trace().setOutput(&trace);
    ShellLaunch launch;
    launch.Location = path;
    ASSERT_FALSE(launch.Location.empty());
    launch.FolderURL = folder;
    launch.LocalFolder = folder;
    launch.DamagedBody = damaged_body;
    ShellReturnRecord record;
    TSplash splash(*app, launch, record);
    splash.SetWindowFormFactory(&forms);
    headless->setHoldBoxes(hold_boxes);
    shell = &splash;
    steps.insert(steps.begin(), [this] { Wait(5); });
    std::size_t& next = steps_run;
    next = 0;
    headless->setDriver([&](ui::HeadlessBackend&) {
      if (next >= steps.size() || ::testing::Test::HasFatalFailure()) return false;
      try {
        steps[next++]();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "step " << next - 1 << ": " << e.what();
        return false;
      }
      return true;
    });
    splash.ShowModal();
    shell = nullptr;
    headless->setDriver(nullptr);
    if (all_steps) {
      EXPECT_EQ(next, steps.size()) << "the run ended before its last step";
    }
  }

  void Wait(std::int64_t ms) { headless->waitFor(ms); }
  // The runtime form of the window with that ID (0: the first open one).
  TStandardWindow& Window(std::int32_t id = 0) {
    TxProject* p = Project();
    for (int i = 0; p != nullptr && i < p->Windows().Count(); ++i) {
      const RxWindowRecord& r = p->Windows().Get(i);
      if ((id == 0 || r.ID == id) && r.Window != nullptr) {
        if (auto* w = dynamic_cast<TStandardWindow*>(r.Window->Form())) return *w;
      }
    }
    throw std::runtime_error("no such runtime window is open");
  }
  ui::Form& Form(std::int32_t window = 0) { return Window(window).PlatformForm(); }
  // What the form presents at (x, y), 0x00RRGGBB.
  std::uint32_t Pixel(int x, int y, std::int32_t window = 0) {
    return Form(window).surface().pixel(x, y);
  }
  // Trace lines that begin with prefix.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  // The action lines since the last call, without the "(do nothing)" the
  // window runs by itself (the run's whole trace stays).
  std::vector<std::string> Actions() {
    std::vector<std::string> lines = Lines("action ");
    std::erase(lines, "action 0 \"(do nothing)\" 0");
    const std::size_t seen = std::min(seen_actions_, lines.size());
    seen_actions_ = lines.size();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end());
  }
  bool HasError(const std::string& part) const {
    for (const std::string& line : Lines("error "))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // Clicks a control of the first window by name, then lets wait_ms pass.
  void Click(const std::string& control, std::int64_t wait_ms = 1) {
    EXPECT_TRUE(headless->clickControl(Form(), control)) << control;
    Wait(wait_ms);
  }

  // The innermost modal form when it is a message box (held boxes), else none.
  ui::Form* Box() const {
    ui::Form* modal = app ? app->modalForm() : nullptr;
    return modal != nullptr && modal->visible() && modal->name() == "MessageBox" ? modal : nullptr;
  }

  // Set before Play: boxes stay up as dialogs that the steps answer (their
  // nested runs ask the steps for input); a run may end before its last step.
  bool hold_boxes = false;
  bool all_steps = true;
  // Set before Play: the launch's damaged body (a fetched file that does not open).
  std::string damaged_body;
  // The shell while Play runs; the steps that ran (the first wait included).
  TSplash* shell = nullptr;
  std::size_t steps_run = 0;
  ui::HeadlessBackend* headless = nullptr;
  std::unique_ptr<ui::Application> app;
  std::ostringstream trace;
  TStandardWindowFactory forms;

 private:
  std::size_t seen_actions_ = 0;
};

}  // namespace kv::test
