/*
 * Exercises the UI event loop on the headless backend, whose clock is virtual and moves only when
 * the test or the driver makes it move. Each test gets a fresh Application from UiTest. The
 * callback passed to setDriver is called whenever a run has nothing to do, and stands in for user
 * input and time passing. Timers and form callbacks write what happened into local logs and
 * counters, which the test compares against the expected order. Covered are modal and nested runs,
 * input blocking, reentrant pumping, quitting, posts from other threads, outside work, deferred
 * disposal, key hooks, activation, closing, frame geometry, edges and painting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "ui_fixture.h"

namespace kv::ui {
namespace {

using testing::UiTest;

using LoopTest = UiTest;

TEST_F(LoopTest, ModalRunKeepsOtherFormsTimersRunningAndEndsWhenItsFormCloses) {
  Form main;
  main.show();
  std::vector<std::string> log;
  Timer mainTimer(&main, "tick", 10);
  mainTimer.setOnTick([&](Timer&) { log.push_back("main@" + std::to_string(app->now())); });
  mainTimer.setEnabled(true);

  Form dialog;
  Timer closer(&dialog, "close", 35);
  // The closer belongs to the dialog, so it counts as the modal form's timer, while mainTimer
  // shows that timers of other forms keep firing during the run.
  closer.setOnTick([&](Timer& t) {
    // Disabling first makes the closer fire exactly once, even if the run keeps going after this
    // tick.
    t.setEnabled(false);
    log.push_back("close");
    // Setting a modal result is what ends the run; showModal returns this value, which is checked
    // as 7 below.
    dialog.setModalResult(7);
  });
  closer.setEnabled(true);

  // The driver lets time pass whenever the modal run idles.
  headless->setDriver([](HeadlessBackend& h) {
    // Each idle round moves the clock on 5 ms. The main timer fires at 10, 20 and 30 and the
    // closer at 35, which ends the run before main's tick at 40.
    h.waitFor(5);
    return true;
  });
  const int result = dialog.showModal();
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(dialog.visible());
  EXPECT_EQ(log, (std::vector<std::string>{"main@10", "main@20", "main@30", "close"}));
  EXPECT_TRUE(main.active());  // the modal form closing gives the activation back
}

TEST_F(LoopTest, NestedModalRunsEndInnermostFirst) {
  Form outer, inner;
  std::vector<std::string> log;
  Timer openInner(&outer, "open", 1);
  openInner.setOnTick([&](Timer& t) {
    t.setEnabled(false);
    // showModal blocks inside this tick. The nested run keeps calling the driver until closeInner
    // fires at 5 and ends it with 1. Only then does the outer run get its result of 2, so the
    // inner run ends first.
    log.push_back("inner=" + std::to_string(inner.showModal()));
    outer.setModalResult(2);
  });
  Timer closeInner(&inner, "close", 5);
  closeInner.setOnTick([&](Timer& t) {
    t.setEnabled(false);
    EXPECT_EQ(app->modalForm(), &inner);
    inner.setModalResult(1);
  });
  openInner.setEnabled(true);
  closeInner.setEnabled(true);
  headless->setDriver([](HeadlessBackend& h) {
    h.waitFor(1);
    return true;
  });
  log.push_back("outer=" + std::to_string(outer.showModal()));
  EXPECT_EQ(log, (std::vector<std::string>{"inner=1", "outer=2"}));
  // Once both runs have ended, no modal form remains.
  EXPECT_EQ(app->modalForm(), nullptr);
}

TEST_F(LoopTest, ModalRunBlocksInputToFormsThatExistedButNotToNewOnes) {
  Form back;
  back.show();
  int backClicks = 0, newClicks = 0;
  back.onClick = [&](Form&) { backClicks++; };
  Form dialog;
  std::unique_ptr<Form> opened;
  int step = 0;
  headless->setDriver([&](HeadlessBackend& h) {
    // Each idle round takes the next step: round 0 clicks the old form, round 1 opens a new form
    // and clicks it, and every later round closes the dialog, which ends the run.
    switch (step++) {
      case 0:
        h.click(back, 5, 5);
        return true;
      case 1:
        opened = std::make_unique<Form>();  // a window opened above the modal one
        opened->onClick = [&](Form&) { newClicks++; };
        opened->show();
        h.click(*opened, 5, 5);
        return true;
      default:
        dialog.close();
        return true;
    }
  });
  dialog.showModal();
  EXPECT_EQ(backClicks, 0);
  EXPECT_EQ(newClicks, 1);
  // The blocked click on the old form is expected to beep at least once.
  EXPECT_GE(headless->beeps(), 1);
  // After the run the old form takes input again.
  headless->click(back, 5, 5);
  app->processPendingEvents();
  EXPECT_EQ(backClicks, 1);
}

TEST_F(LoopTest, ProcessPendingEventsIsReentrant) {
  Form form;
  form.show();
  std::vector<std::string> log;
  form.onKeyDown = [&](Form&, int& key, ShiftState) {
    log.push_back("key" + std::to_string(key));
    // Only 'A' pumps, so the nested 'B' handler cannot start a further nested pump.
    if (key == 'A') {
      headless->pressKey(form, 'B');
      app->processPendingEvents();  // pumps B while A is being handled
      log.push_back("after pump");
    }
  };
  headless->pressKey(form, 'A');
  app->processPendingEvents();
  // 65 and 66 are 'A' and 'B'. B's handler runs inside the nested pump, before A's handler
  // resumes.
  EXPECT_EQ(log, (std::vector<std::string>{"key65", "key66", "after pump"}));
}

TEST_F(LoopTest, RunEndsOnQuitAndWhenTheDriverRunsDry) {
  Form form;
  form.show();
  Timer t(&form, "quit", 50);
  t.setOnTick([&](Timer&) { app->quit(); });
  t.setEnabled(true);
  headless->setDriver([](HeadlessBackend& h) {
    // The driver asks for 1000 ms, yet the clock must read 50 afterwards. The wait is expected to
    // stop at the timer's deadline, and the quit from that tick ends the run.
    h.waitFor(1000);
    return true;
  });
  app->run();
  EXPECT_EQ(app->now(), 50);
}

TEST_F(LoopTest, WorkPostedFromAnotherThreadRunsOnTheLoop) {
  const auto loopThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::thread worker([&] { app->post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  // A default thread id means the posted work has not run yet. Posting only queues it, and the
  // loop runs it at its next pump.
  EXPECT_EQ(ranOn, std::thread::id());
  app->processPendingEvents();
  EXPECT_EQ(ranOn, loopThread);
}

TEST_F(LoopTest, OutsideWorkHoldsTheVirtualClockAndTheDriverUntilItEnds) {
  Form form;
  form.show();
  Timer t(&form, "late", 10);
  int ticks = 0;
  t.setOnTick([&](Timer&) { ++ticks; });
  t.setEnabled(true);
  int driven = 0;
  headless->setDriver([&](HeadlessBackend& h) {
    ++driven;
    h.waitFor(100);
    return true;
  });
  // While this object is alive, the run is expected to wait in real time for posts instead of
  // advancing the virtual clock or calling the driver, as the checks below show.
  auto work = std::make_unique<OutsideWork>();
  bool arrived = false;
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    app->post([&] {
      arrived = true;
      work.reset();  // the work ends with what it posts
    });
  });
  app->runUntil([&] { return arrived; });
  worker.join();
  // The run waited in real time for the post: no virtual time passed and
  // nobody asked the driver for input meanwhile.
  EXPECT_EQ(app->now(), 0);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(driven, 0);
  // Resetting the work inside the post leaves nothing outstanding.
  EXPECT_FALSE(app->outsideWorkPending());
}

TEST_F(LoopTest, ASelfDrivenModalFormRunsTheClockToItsTimersWithoutTheDriver) {
  Form main;
  main.show();
  Form dialog;
  // Self-driven: the modal run moves the clock straight to the dialog's own timer instead of
  // asking the driver for input.
  dialog.setSelfDriven(true);
  Timer t(&dialog, "Start", 100);
  t.setOnTick([&](Timer&) { dialog.close(); });
  t.setEnabled(true);
  int driven = 0;
  headless->setDriver([&](HeadlessBackend&) {
    ++driven;
    // The driver returns false, but the test only requires that it is never called at all.
    return false;
  });
  dialog.showModal();
  EXPECT_EQ(app->now(), 100);
  EXPECT_EQ(driven, 0);
}

TEST_F(LoopTest, FormClosingFromItsOwnTimerIsFreedByTheLoopAfterTheTick) {
  auto form = std::make_unique<Form>();
  form->show();
  Form* raw = form.get();
  bool alive = true;
  Timer closer(raw, "close", 1);
  closer.setOnTick([&](Timer& t) {
    t.setEnabled(false);
    raw->close();
    // Ownership moves to the application, which is expected to free the form only after this tick
    // returns. That keeps raw valid for the lookup on the next line.
    app->disposeLater(std::move(form));
    alive = app->findForm(raw->serial()) != nullptr;  // still whole inside its own tick
  });
  closer.setEnabled(true);
  headless->advance(1);
  EXPECT_TRUE(alive);
  EXPECT_TRUE(app->forms().empty());
  // Freeing the form detaches its timer instead of destroying it, so the timer object here stays
  // usable.
  EXPECT_EQ(closer.owner(), nullptr);  // the timer outlived its owner, silent
}

TEST_F(LoopTest, KeyHooksSeeKeyDownsNewestFirstAndCanBeRemovedInAnyOrder) {
  Form form;
  form.show();
  std::vector<std::string> log;
  int formKeys = 0;
  form.onKeyDown = [&](Form&, int&, ShiftState) { formKeys++; };
  auto hook = [&](const std::string& name, bool takes) {
    return app->addKeyHook([&log, name, takes](int key, ShiftState) {
      log.push_back(name + ":" + std::to_string(key));
      // A hook consumes the key only when it returns true, and only for Tab. A consumed key goes
      // to no older hook and not to the form.
      return takes && key == key::kTab;
    });
  };
  const int first = hook("first", true);
  const int second = hook("second", true);
  const int third = hook("third", false);

  headless->keyDown(form, key::kTab);
  app->processPendingEvents();
  // Hooks run newest first. Third declines and passes the key on; second takes it, so first and
  // the form never see it. Tab shows as 9 in the log.
  EXPECT_EQ(log, (std::vector<std::string>{"third:9", "second:9"}));
  EXPECT_EQ(formKeys, 0);

  log.clear();
  app->removeKeyHook(second);  // out of order: the middle one goes first
  headless->keyDown(form, key::kTab);
  app->processPendingEvents();
  // With second removed, third passes the key straight to first, which then consumes it.
  EXPECT_EQ(log, (std::vector<std::string>{"third:9", "first:9"}));

  log.clear();
  app->removeKeyHook(first);
  app->removeKeyHook(third);
  headless->keyDown(form, key::kTab);
  headless->keyUp(form, key::kTab);  // key-ups never reach hooks
  app->processPendingEvents();
  EXPECT_TRUE(log.empty());
  // The one key-down left reaches the form, because no hook remains to take it. The key-up is
  // never counted here.
  EXPECT_EQ(formKeys, 1);
}

TEST_F(LoopTest, ActivationFollowsShowFocusAndClosing) {
  std::vector<std::string> log;
  Form a, b;
  for (auto [f, n] : {std::pair{&a, "a"}, std::pair{&b, "b"}}) {
    // n is copied into each lambda as a std::string, so every handler keeps its own name after the
    // loop ends.
    f->onActivate = [&log, n = std::string(n)](Form&) { log.push_back("+" + n); };
    f->onDeactivate = [&log, n = std::string(n)](Form&) { log.push_back("-" + n); };
  }
  a.show();
  b.show();
  headless->activateWindow(a);
  app->processPendingEvents();
  b.close();  // not the active one: nothing changes
  a.close();  // nothing left to activate
  // Trace: showing a gives +a. Showing b gives -a and +b. Activating a gives -b and +a. Closing a
  // gives only -a, because closing the inactive b changed nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"+a", "-a", "+b", "-b", "+a", "-a"}));
  EXPECT_EQ(app->activeForm(), nullptr);
}

TEST_F(LoopTest, CloseQueryMayRefuse) {
  Form form;
  form.show();
  bool allow = false;
  int closes = 0;
  form.onCloseQuery = [&](Form&, bool& can) { can = allow; };
  form.onClose = [&](Form&) { closes++; };
  // The close query refuses, since allow is false, so the form stays visible and onClose does not
  // run.
  headless->requestClose(form);
  app->processPendingEvents();
  EXPECT_TRUE(form.visible());
  allow = true;
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.visible());
  // onClose ran once, for the allowed close only.
  EXPECT_EQ(closes, 1);
}

TEST_F(LoopTest, FramedAndFramelessOuterSizes) {
  Form form;
  form.setClientSize(632, 453);
  EXPECT_EQ(form.outerSize(),
            (Size{632 + 2 * kFrameBorder, 453 + kFrameCaption + 2 * kFrameBorder}));
  form.setBorder(BorderStyle::None);
  EXPECT_EQ(form.outerSize(), (Size{632, 453}));
  form.setBorder(BorderStyle::Single);
  // An outer size of 106 by 125 gives a 100 by 100 client area only if twice kFrameBorder is 6 and
  // kFrameCaption plus that is 25.
  form.setOuterSize(106, 125);
  EXPECT_EQ(form.clientWidth(), 100);
  EXPECT_EQ(form.clientHeight(), 100);
  // The headless backend reports a 1024 by 768 screen.
  EXPECT_EQ(form.screenSize(), (Size{1024, 768}));
}

// A form's edge is its own: its controls sit inside it (positions from its
// inner corner, clipped to what it leaves, hit where they show) and auto
// size leaves room for it on every side.
TEST_F(LoopTest, AFormsEdgeIsNeverCoveredByItsControls) {
  Form form;
  form.setClientSize(100, 60);
  Panel& wide = form.own(std::make_unique<Panel>(form));
  wide.setBounds({0, 40, 200, 20});  // wider than the form
  wide.setColor(0x00FF0000);
  form.setEdge(3);
  // The panel's position is measured from the inner corner, so (0, 40) moves by the 3-pixel edge
  // to (3, 43).
  EXPECT_EQ(wide.rectInForm(), (Rect{3, 43, 200, 20}));
  EXPECT_EQ(form.controlAt({3, 43}), &wide);
  EXPECT_EQ(form.controlAt({2, 50}), nullptr);   // the edge: the form's own
  // The client area is 100 wide, so x from 97 to 99 is the right edge. The panel is clipped there,
  // although it is 200 wide.
  EXPECT_EQ(form.controlAt({97, 50}), nullptr);  // the right edge too
  form.show();
  form.repaint();
  // The edge shows the form's own picture, the panel only inside it.
  EXPECT_EQ(form.presented().pixel(2, 50), form.surface().pixel(2, 50));
  EXPECT_EQ(form.presented().pixel(3, 50), 0x00FF0000u);
  // Column 96 is the last one inside the edge.
  EXPECT_EQ(form.presented().pixel(96, 50), 0x00FF0000u);
  EXPECT_EQ(form.presented().pixel(97, 50), form.surface().pixel(97, 50));
  EXPECT_NE(form.surface().pixel(97, 50), 0x00FF0000u);

  wide.setBounds({0, 40, 50, 20});
  form.setAutoSize(true);
  EXPECT_EQ(form.clientWidth(), 50 + 2 * 3);
  // Auto size fits the panel's far corner, (50, 60), and adds the 3-pixel edge on both sides.
  EXPECT_EQ(form.clientHeight(), 60 + 2 * 3);
  form.setEdge(0);  // the fit follows the edge
  EXPECT_EQ(form.clientWidth(), 50);
  EXPECT_EQ(form.controlAt({0, 40}), &wide);
}

TEST_F(LoopTest, InvalidatedFormsPaintOnceAtTheNextRound) {
  Form form;
  form.setClientSize(4, 4);
  int paints = 0;
  form.onPaint = [&](Form& f) {
    paints++;
    f.surface().setPixel(1, 1, 0x00FF0000);
  };
  form.show();
  app->processPendingEvents();
  form.invalidate();
  form.invalidate();
  app->processPendingEvents();
  // One paint comes from show. The two invalidations merge into a single paint at the next pump,
  // giving two in total.
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(form.presented().pixel(1, 1), 0x00FF0000u);
}

}  // namespace
}  // namespace kv::ui
