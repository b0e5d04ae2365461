// The SDL2 backend for real. It needs a display, so it runs only when
// KVPLAY_SDL_SMOKE is set (CTest runs it under xvfb-run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "platform/ui/timer.h"

namespace kv::ui {
namespace {

class SdlSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("KVPLAY_SDL_SMOKE")) GTEST_SKIP() << "needs a display: set KVPLAY_SDL_SMOKE";
    auto backend = std::make_unique<SdlBackend>();
    sdl = backend.get();
    app = std::make_unique<Application>(std::move(backend));
  }
  // Pumps the loop until done() or 30 s of real time have passed (a busy
  // machine answers late).
  template <class F>
  bool pumpUntil(F done) {
    const int64_t end = app->now() + 30000;
    while (!done() && app->now() < end) {
      app->processPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  SdlBackend* sdl = nullptr;
  std::unique_ptr<Application> app;
};

TEST_F(SdlSmoke, WindowReceivesClickAndKeyAndPresentsItsPixels) {
  Form form;
  form.setCaption("smoke");
  form.setClientSize(64, 48);
  form.onPaint = [](Form& f) {
    for (int y = 0; y < f.clientHeight(); ++y)
      for (int x = 0; x < f.clientWidth(); ++x) f.surface().setPixel(x, y, 0x00204080);
  };
  Panel panel(form);
  panel.setBounds({0, 0, 8, 8});
  panel.setColor(0x00FF0000);
  MouseCatcher target(form);
  target.setName("Cap1");
  target.setBounds({10, 10, 20, 20});
  int clicks = 0, lastKey = 0;
  target.onClick = [&](Control&) { clicks++; };
  form.onKeyDown = [&](Form&, int& k, ShiftState) { lastKey = k; };
  form.show();
  app->processPendingEvents();

  sdl->injectClick(form, 15, 15);
  sdl->injectKey(form, key::kEnter);
  EXPECT_TRUE(pumpUntil([&] { return clicks == 1 && lastKey == key::kEnter; }));

  form.repaint();
  const gfx::Bitmap shown = sdl->readBack(form);
  ASSERT_EQ(shown.width(), 64);
  ASSERT_EQ(shown.height(), 48);
  EXPECT_EQ(shown.pixel(40, 40), 0x00204080u);
  EXPECT_EQ(shown.pixel(2, 2), 0x00FF0000u);
}

// Without a window manager nobody hands the keyboard on when the window
// that has it goes: the window that becomes active takes it, whatever
// closed, and keys typed on the keyboard reach it. Modal ones are closed
// by keys typed too, so they had the keyboard while they were up.
TEST_F(SdlSmoke, TheWindowThatBecomesActiveWhenAnotherClosesTakesTheKeyboard) {
  Form main;
  main.setCaption("main");
  main.setClientSize(200, 150);
  int enters = 0;
  main.onKeyDown = [&](Form&, int& k, ShiftState) {
    if (k == key::kEnter) enters++;
  };
  main.show();
  ASSERT_TRUE(pumpUntil([&] { return sdl->hasKeyboard(main); }));

  // Runs modally whatever open() shows, typing key into the modal form
  // once the display gives it the keyboard.
  auto typedIntoModal = [&](int key, const std::function<void()>& open) {
    Timer typist(nullptr, "typist", 50);
    bool typed = false;
    typist.setOnTick([&](Timer&) {
      Form* modal = app->modalForm();
      if (typed || modal == nullptr || !sdl->hasKeyboard(*modal)) return;
      sdl->typeKey(key);
      typed = true;
    });
    Timer giveUp(nullptr, "give up", 30000);
    giveUp.setOnTick([&](Timer&) {
      if (Form* modal = app->modalForm()) modal->close();
    });
    typist.setEnabled(true);
    giveUp.setEnabled(true);
    open();
    EXPECT_TRUE(typed);
  };
  const struct {
    const char* what;
    std::function<void()> openAndClose;
  } cases[] = {
      {"a second window closes",
       [&] {
         Form second;
         second.setCaption("second");
         second.show();
         EXPECT_TRUE(pumpUntil([&] { return sdl->hasKeyboard(second); }));
         second.close();
       }},
      {"a dialog closes with Escape",
       [&] {
         Form dialog;
         dialog.setCaption("dialog");
         dialog.onKeyDown = [](Form& f, int& k, ShiftState) {
           if (k == key::kEscape) f.close();
         };
         typedIntoModal(key::kEscape, [&] { dialog.showModal(); });
       }},
      {"a message box closes with Enter",
       [&] { typedIntoModal(key::kEnter, [] { showMessageBox("box", "text"); }); }},
      {"another program's window takes the keyboard and goes, and main is clicked",
       [&] {
         sdl->takeKeyboardAway();
         EXPECT_TRUE(pumpUntil([&] { return !sdl->hasKeyboard(main); }));
         sdl->injectClick(main, 10, 10);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.openAndClose();
    EXPECT_TRUE(pumpUntil([&] { return sdl->hasKeyboard(main); }));
    const int before = enters;
    sdl->typeKey(key::kEnter);
    EXPECT_TRUE(pumpUntil([&] { return enters == before + 1; }));
  }
}

TEST_F(SdlSmoke, WorkPostedFromAWorkerEndsAWaitingRun) {
  Form form;
  form.show();
  std::thread worker([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    app->post([this] { app->quit(); });
  });
  app->run();  // waits in SDL until the worker's post wakes it
  worker.join();
  EXPECT_TRUE(app->quitting());
}

}  // namespace
}  // namespace kv::ui
