// The SDL2 backend for real. It needs a display, so it runs only when
// KVPLAY_SDL_SMOKE is set (CTest runs it under xvfb-run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sdl/sdl_backend.h"
#include "platform/ui/timer.h"

namespace kv::ui {
namespace {

// Whether the window manager gives every window the screen's size
// (matchbox), stacking them one over the other.
bool stacksEveryWindow() {
  const char* wm = std::getenv("KVPLAY_WINDOW_MANAGER");
  return wm != nullptr && std::string(wm) == "matchbox";
}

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

  // The window has the size asked for, or the one a window manager that
  // sizes its windows gave it, which the form takes and paints.
  gfx::Bitmap shown;
  EXPECT_TRUE(pumpUntil([&] {
    form.paintNow();
    shown = sdl->readBack(form);
    return shown.width() == form.clientWidth() && shown.height() == form.clientHeight();
  }));
  if (!stacksEveryWindow()) {
    ASSERT_EQ(shown.width(), 64);
    ASSERT_EQ(shown.height(), 48);
  }
  ASSERT_GT(shown.width(), 40);
  ASSERT_GT(shown.height(), 40);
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

// A click and a key through the display's own input (xdotool's XTest), as
// a user's: a window manager sees them too and moves the focus for them.
bool realClick(SdlBackend& sdl, const Form& form, int x, int y) {
  sdl.movePointer(form, x, y);
  return std::system("xdotool click 1") == 0;
}

bool realKey(const char* name) {
  return std::system((std::string("xdotool key ") + name).c_str()) == 0;
}

// A second window opened by a click on the first takes the keyboard and
// keeps it while nothing happens: no activation comes or goes, and the
// loop waits without an event to dispatch. A click on the first window
// makes it active; a click on the second's button closes it and the first
// takes the keyboard back. A box over the first, and a dialog opened by a
// click on it, keep the keyboard the same way, also when the first window
// is clicked. With a window manager that gives the focus
// (tests/under_window_manager.sh) as without one.
TEST_F(SdlSmoke, ASecondWindowKeepsTheKeyboardUntilAClickOnItsButtonClosesIt) {
  if (stacksEveryWindow()) GTEST_SKIP() << "the windows are clicked side by side";
  ASSERT_EQ(std::system("xdotool version >/dev/null 2>&1"), 0) << "needs xdotool";
  Form main;
  main.setCaption("main");
  main.setClientSize(200, 150);
  main.setPosition(40, 40);
  MouseCatcher opener(main);
  opener.setBounds({10, 10, 40, 40});
  Form second;
  second.setCaption("second");
  second.setClientSize(160, 120);
  second.setPosition(600, 300);
  MouseCatcher closer(second);
  closer.setBounds({10, 10, 40, 40});
  int activations = 0, mainActivations = 0, mainPresses = 0, enters = 0;
  for (Form* f : {&main, &second}) {
    f->onActivate = [&](Form& form) {
      activations++;
      if (&form == &main) mainActivations++;
    };
    f->onDeactivate = [&](Form&) { activations++; };
  }
  opener.onClick = [&](Control&) { second.show(); };
  closer.onClick = [&](Control&) { second.close(); };
  main.onMouseDown = [&](Form&, MouseButton, ShiftState, int, int) { mainPresses++; };
  main.onKeyDown = [&](Form&, int& k, ShiftState) {
    if (k == key::kEnter) enters++;
  };
  main.show();
  ASSERT_TRUE(pumpUntil([&] { return sdl->hasKeyboard(main); }));

  // Whether nothing happens over a span of the loop with nothing to do (it
  // waits for a timer): no activation comes or goes and no input comes. A
  // first span lets what the desktop still had to say come in.
  auto nothingHappens = [&] {
    bool still = true;
    for (int span = 0; span < 2; ++span) {
      const int activationsBefore = activations;
      const uint64_t dispatched = app->dispatchedEvents();
      bool over = false;
      Timer wait(nullptr, "nothing happens", 400);
      wait.setOnTick([&](Timer& t) {
        over = true;
        t.setEnabled(false);
      });
      wait.setEnabled(true);
      app->runUntil([&] { return over; });
      if (span == 1)
        still = activations == activationsBefore && app->dispatchedEvents() == dispatched;
    }
    return still;
  };

  ASSERT_TRUE(realClick(*sdl, main, 20, 20));
  ASSERT_TRUE(pumpUntil([&] { return second.visible() && sdl->hasKeyboard(second); }));
  EXPECT_TRUE(nothingHappens());
  EXPECT_TRUE(sdl->hasKeyboard(second));
  EXPECT_EQ(app->activeForm(), &second);

  const int mainBefore = mainActivations;
  ASSERT_TRUE(realClick(*sdl, main, 150, 100));
  EXPECT_TRUE(pumpUntil([&] { return app->activeForm() == &main && sdl->hasKeyboard(main); }));
  EXPECT_EQ(mainActivations, mainBefore + 1);
  ASSERT_TRUE(realClick(*sdl, second, 20, 20));
  EXPECT_TRUE(pumpUntil([&] { return !second.visible() && sdl->hasKeyboard(main); }));
  EXPECT_EQ(app->activeForm(), &main);
  ASSERT_TRUE(realKey("Return"));
  EXPECT_TRUE(pumpUntil([&] { return enters == 1; }));

  // A box over main, and a dialog opened by a click on main (as the setup
  // dialog is): nothing happens while it is up, a click on main reaches
  // nothing and leaves it the keyboard, so a key typed then closes it, and
  // main takes the keyboard back.
  Form dialog;
  dialog.setCaption("dialog");
  dialog.setClientSize(150, 80);
  dialog.setPosition(600, 600);
  dialog.onKeyDown = [](Form& f, int& k, ShiftState) {
    if (k == key::kEscape) f.close();
  };
  MouseCatcher dialogOpener(main);
  dialogOpener.setBounds({60, 10, 40, 40});
  dialogOpener.onClick = [&](Control&) { dialog.showModal(); };
  int stage = 0;
  uint64_t dispatched = 0;
  const char* closingKey = "";
  Timer modalDriver(nullptr, "modal driver", 50);
  modalDriver.setOnTick([&](Timer&) {
    Form* modal = app->modalForm();
    if (modal == nullptr || !sdl->hasKeyboard(*modal)) return;
    if (stage == 0) {
      stage = -1;  // the loop runs on while nothing happens
      EXPECT_TRUE(nothingHappens());
      EXPECT_TRUE(sdl->hasKeyboard(*modal));
      dispatched = app->dispatchedEvents();
      EXPECT_TRUE(realClick(*sdl, main, 150, 100));
      stage = 1;
    } else if (stage == 1 && app->dispatchedEvents() >= dispatched + 2) {
      EXPECT_TRUE(realKey(closingKey));
      stage = 2;
    }
  });
  Timer giveUp(nullptr, "give up", 30000);
  giveUp.setOnTick([&](Timer&) {
    if (Form* modal = app->modalForm()) modal->close();
  });
  const struct {
    const char* what;
    const char* key;
    std::function<void()> open;
  } modals[] = {
      {"a message box", "Return", [] { showMessageBox("box", "over main"); }},
      {"a dialog opened by a click", "Escape",
       [&] {
         EXPECT_TRUE(realClick(*sdl, main, 80, 30));
         EXPECT_TRUE(pumpUntil([&] { return stage == 2 && !dialog.visible(); }));
       }},
  };
  for (const auto& m : modals) {
    SCOPED_TRACE(m.what);
    stage = 0;
    closingKey = m.key;
    const int presses = mainPresses, entersBefore = enters, beeps = sdl->beeps();
    modalDriver.setEnabled(true);
    giveUp.setEnabled(true);
    m.open();
    modalDriver.setEnabled(false);
    giveUp.setEnabled(false);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(mainPresses, presses);  // the click under it reached nothing
    EXPECT_EQ(sdl->beeps(), beeps + 1);
    EXPECT_EQ(enters, entersBefore);
    EXPECT_TRUE(pumpUntil([&] { return sdl->hasKeyboard(main); }));
    ASSERT_TRUE(realKey("Return"));
    EXPECT_TRUE(pumpUntil([&] { return enters == entersBefore + 1; }));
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
