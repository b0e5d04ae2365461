/*
 * Tests timers against the headless backend's virtual clock. TimerTest::logged builds timers whose
 * ticks append "name@time" to a shared log, and headless->advance moves the clock so that any due
 * timers fire within the loop. The tests then compare the log with the order and times expected.
 * They cover deadline order and how ties break, late ticks, the rules for when enabling or
 * changing the interval restarts a timer, a zero interval, timers disabled or destroyed during
 * ticks, timers outliving their owner, and ordering after freed slots are reused.
 */
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace kv::ui {
namespace {

using testing::UiTest;

class TimerTest : public UiTest {
 protected:
  // A timer that appends "<name>@<time>" to the log at each tick.
  std::unique_ptr<Timer> logged(const std::string& name, int interval,
                                TimerOwner* owner = nullptr) {
    // A null owner leaves the timer unowned. Such a timer still fires, as the tests that pass no
    // owner show.
    auto t = std::make_unique<Timer>(owner, name, interval);
    t->setOnTick(
        [this](Timer& self) { log.push_back(self.name() + "@" + std::to_string(app->now())); });
    return t;
  }
  std::vector<std::string> log;
};

TEST_F(TimerTest, TicksComeInDeadlineOrderWithTiesInCreationOrder) {
  auto a = logged("a", 30);
  auto b = logged("b", 20);
  auto c = logged("c", 30);
  c->setEnabled(true);  // enabled first, created last: still fires after a
  a->setEnabled(true);
  b->setEnabled(true);
  headless->advance(60);
  EXPECT_EQ(log,
            (std::vector<std::string>{"b@20", "a@30", "c@30", "b@40", "a@60", "b@60", "c@60"}));
}

TEST_F(TimerTest, NoTickOutsideTheLoop) {
  auto a = logged("a", 10);
  a->setEnabled(true);
  EXPECT_TRUE(log.empty());
  headless->advance(9);
  EXPECT_TRUE(log.empty());
  headless->advance(1);
  EXPECT_EQ(log, std::vector<std::string>{"a@10"});
}

TEST_F(TimerTest, LateTickFiresOnceAndCountsOnFromItself) {
  auto a = logged("a", 10);
  a->setEnabled(true);
  // Another tick keeps the loop busy for 35 ms, past three deadlines of a.
  Timer slow(nullptr, "slow", 5);
  slow.setOnTick([&](Timer& t) {
    t.setEnabled(false);
    // The stall moves the clock from 5 to 40 inside this tick, past a's deadlines at 10, 20 and
    // 30.
    headless->stall(35);
  });
  slow.setEnabled(true);
  headless->advance(5);
  EXPECT_EQ(log, std::vector<std::string>{"a@40"});
  headless->advance(10);
  // The late tick fired once, at 40, and the next deadline counts from it, at 50, not from the
  // missed ones.
  EXPECT_EQ(log, (std::vector<std::string>{"a@40", "a@50"}));
}

TEST_F(TimerTest, EnablingAnEnabledTimerDoesNotRestartIt) {
  auto a = logged("a", 10);
  a->setEnabled(true);
  headless->advance(6);
  // a is already enabled, so its deadline stays at 10.
  a->setEnabled(true);
  headless->advance(4);
  EXPECT_EQ(log, std::vector<std::string>{"a@10"});
}

TEST_F(TimerTest, DisableThenEnableRestartsTheInterval) {
  auto a = logged("a", 10);
  a->setEnabled(true);
  headless->advance(6);
  a->setEnabled(false);
  a->setEnabled(true);
  headless->advance(9);
  EXPECT_TRUE(log.empty());
  headless->advance(1);
  // The restart at 6 makes the next deadline 6 + 10 = 16.
  EXPECT_EQ(log, std::vector<std::string>{"a@16"});
}

TEST_F(TimerTest, ChangingTheIntervalRestartsAnEnabledTimer) {
  auto a = logged("a", 10);
  a->setEnabled(true);
  headless->advance(5);
  a->setInterval(20);
  headless->advance(19);
  EXPECT_TRUE(log.empty());
  headless->advance(1);
  // Changing the interval at 5 restarts the count, so the tick is due at 5 + 20 = 25.
  EXPECT_EQ(log, std::vector<std::string>{"a@25"});
}

TEST_F(TimerTest, IntervalZeroNeverFires) {
  auto a = logged("a", 0);
  a->setEnabled(true);
  headless->advance(1000);
  EXPECT_TRUE(log.empty());
}

TEST_F(TimerTest, TickMayDisableOrDestroyItselfOrOthers) {
  std::unique_ptr<Timer> self = logged("self", 10);
  std::unique_ptr<Timer> other = logged("other", 10);  // due at the same time, after self
  std::unique_ptr<Timer> later = logged("later", 15);
  // This replaces the logging tick. Self is due before other because it was created first.
  self->setOnTick([&](Timer&) {
    log.push_back("self");
    self.reset();   // destroyed inside its own tick
    other.reset();  // and another one that is due now
    // The tick destroys itself and the other timer that is due now, and disables later. Nothing
    // else may fire afterwards.
    later->setEnabled(false);
  });
  self->setEnabled(true);
  other->setEnabled(true);
  later->setEnabled(true);
  headless->advance(100);
  EXPECT_EQ(log, std::vector<std::string>{"self"});
}

TEST_F(TimerTest, TickMayReEnableItselfWithAFreshInterval) {
  auto a = logged("a", 10);
  a->setOnTick([&](Timer& t) {
    log.push_back("a@" + std::to_string(app->now()));
    t.setEnabled(false);  // the usual pattern: a tick disables its timer...
    t.setInterval(t.interval() * 2);
    t.setEnabled(true);  // ...and enables it again
  });
  a->setEnabled(true);
  headless->advance(70);
  // The interval doubles on each tick: 10, then 10 + 20 = 30, then 30 + 40 = 70.
  EXPECT_EQ(log, (std::vector<std::string>{"a@10", "a@30", "a@70"}));
}

TEST_F(TimerTest, TimersDieWithTheirOwner) {
  auto owner = std::make_unique<TimerOwner>();
  auto a = logged("Shh12", 10, owner.get());
  a->setEnabled(true);
  EXPECT_EQ(owner->findTimer("Shh12"), a.get());
  EXPECT_EQ(owner->findTimer("Shh13"), nullptr);
  owner.reset();
  // Destroying the owner disables the timer and clears its owner, but does not destroy the timer.
  EXPECT_FALSE(a->enabled());
  EXPECT_EQ(a->owner(), nullptr);
  a->setEnabled(true);  // a timer whose owner is gone stays silent
  headless->advance(100);
  EXPECT_TRUE(log.empty());
}

TEST_F(TimerTest, TagNameAndIntervalAreKept) {
  Timer t(nullptr, "Mov7", 20);
  t.setTag(3);
  EXPECT_EQ(t.name(), "Mov7");
  EXPECT_EQ(t.tag(), 3);
  EXPECT_EQ(t.interval(), 20);
  EXPECT_FALSE(t.enabled());
}

TEST_F(TimerTest, ManyTimersKeepOrderAcrossReuseOfSlots) {
  std::vector<std::unique_ptr<Timer>> timers;
  for (int i = 0; i < 50; ++i) timers.push_back(logged("t" + std::to_string(i), 10 + i % 5));
  // This frees every even-numbered timer, leaving only odd ones.
  for (int i = 0; i < 50; i += 2) timers[static_cast<size_t>(i)].reset();
  auto fresh = logged("fresh", 10);  // reuses a freed slot but is the newest
  for (auto& t : timers)
    if (t) t->setEnabled(true);
  fresh->setEnabled(true);
  headless->advance(10);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "fresh@10");
  // Only intervals of 10 are due at 10, which means odd i with i % 5 == 0: t5, t15, t25, t35 and
  // t45. After them comes fresh, the newest timer, even though it reuses a freed slot.
  EXPECT_EQ(log.front(), "t5@10");
}

}  // namespace
}  // namespace kv::ui
