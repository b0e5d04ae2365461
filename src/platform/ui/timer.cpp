/*
 * Timers take a slot in a TimerQueue and, when they have an owner, a place in that owner's list.
 * Arming a timer pushes a heap entry stamped with the slot's current arm generation, which is odd
 * while the slot is armed. Disarming only bumps that generation, so stale entries are skipped when
 * they reach the top, or dropped when the heap compacts. Teardown works from either side: an
 * owner's destructor detaches its timers from the queue, and a queue's destructor clears the queue
 * pointer of every timer still attached.
 */
#include "platform/ui/timer.h"

#include <algorithm>

#include "platform/ui/application.h"

namespace kv::ui {

// ---- TimerOwner

TimerOwner::~TimerOwner() {
  // Taking the list first means timers_ is already empty during the loop. Clearing owner_ makes
  // the timer's own later leaveOwner a no-op. With queue_ cleared, later calls to setEnabled can
  // no longer arm the timer.
  std::vector<Timer*> timers;
  timers.swap(timers_);
  for (Timer* t : timers) {
    t->owner_ = nullptr;
    t->enabled_ = false;
    t->disarm();
    // queue_ is cleared after detaching, so the timer's destructor cannot detach a slot that may
    // already belong to another timer.
    if (t->queue_) {
      t->queue_->detach(t->slot_);
      t->queue_ = nullptr;
    }
  }
}

Timer* TimerOwner::findTimer(const std::string& name) const {
  for (Timer* t : timers_)
    if (t->name() == name) return t;
  return nullptr;
}

// ---- Timer

namespace {
TimerQueue* currentQueue() {
  Application* app = Application::instance();
  return app ? &app->timers() : nullptr;
}
}  // namespace

Timer::Timer(TimerOwner* owner, std::string name, int intervalMs)
    : queue_(currentQueue()), owner_(owner), name_(std::move(name)), interval_(intervalMs) {
  // Without a queue, slot_ stays 0 and is never used, because every queue call first checks
  // queue_.
  if (queue_) slot_ = queue_->attach(this);
  if (owner_) owner_->timers_.push_back(this);
}

Timer::Timer(TimerQueue& queue, TimerOwner* owner, std::string name, int intervalMs)
    : queue_(&queue), owner_(owner), name_(std::move(name)), interval_(intervalMs) {
  slot_ = queue_->attach(this);
  if (owner_) owner_->timers_.push_back(this);
}

Timer::~Timer() {
  leaveOwner();
  if (queue_) queue_->detach(slot_);
}

void Timer::leaveOwner() {
  if (!owner_) return;
  auto& list = owner_->timers_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  owner_ = nullptr;
}

void Timer::setInterval(int ms) {
  // Setting the same interval again does not restart the timer.
  if (ms == interval_) return;
  interval_ = ms;
  if (enabled_) arm();
}

void Timer::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on)
    arm();
  else
    disarm();
}

void Timer::setOnTick(TickHandler handler) {
  // An empty handler is stored as null, so fireDue skips the call.
  onTick_ = handler ? std::make_shared<TickHandler>(std::move(handler)) : nullptr;
}

void Timer::arm() {
  if (!queue_) return;
  // An interval of 0 or less disarms the timer, so it can stay enabled without ever firing.
  if (interval_ > 0)
    queue_->arm(slot_, queue_->now() + interval_);
  else
    queue_->disarm(slot_);
}

void Timer::disarm() {
  if (queue_) queue_->disarm(slot_);
}

// ---- TimerQueue

TimerQueue::TimerQueue(std::function<int64_t()> clock) : clock_(std::move(clock)) {}

TimerQueue::~TimerQueue() {
  for (Slot& s : slots_)
    if (s.timer) s.timer->queue_ = nullptr;
}

// A reused slot still gets a fresh seq, so ties break by creation order. Adding 2 keeps armGen
// even (unarmed) and different from any stale heap entry for the slot.
uint32_t TimerQueue::attach(Timer* timer) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[slot];
  s.timer = timer;
  s.seq = nextSeq_++;
  s.armGen += 2;  // stays even: not armed
  return slot;
}

void TimerQueue::detach(uint32_t slot) {
  disarm(slot);
  slots_[slot].timer = nullptr;
  slots_[slot].armGen += 2;
  freeSlots_.push_back(slot);
}

// For example, armGen 4 becomes 5, and the entry carries 5. A later disarm makes it 6, so that
// entry is no longer live.
void TimerQueue::arm(uint32_t slot, int64_t deadline) {
  // An odd armGen marks an armed slot; its heap entry carries the same value.
  disarm(slot);
  Slot& s = slots_[slot];
  s.armGen++;
  s.deadline = deadline;
  heap_.push_back({deadline, s.seq, slot, s.armGen});
  std::push_heap(heap_.begin(), heap_.end(), later);
  armed_++;
  // With more than 64 entries and over four per armed slot (say 100 entries, 20 armed), the dead
  // entries are swept out.
  if (heap_.size() > 64 && heap_.size() > 4 * armed_) compact();
}

void TimerQueue::disarm(uint32_t slot) {
  Slot& s = slots_[slot];
  // Only an odd armGen is counted down, so a repeated disarm does not lower armed_ twice.
  if (s.armGen % 2 == 1) {
    s.armGen++;
    armed_--;
  }
}

bool TimerQueue::live(const Entry& e) const {
  const Slot& s = slots_[e.slot];
  return s.timer && s.armGen == e.armGen;
}

void TimerQueue::compact() {
  heap_.erase(
      std::remove_if(heap_.begin(), heap_.end(), [this](const Entry& e) { return !live(e); }),
      heap_.end());
  std::make_heap(heap_.begin(), heap_.end(), later);
}

int64_t TimerQueue::nextDeadline() {
  // Stale entries are popped off the top until the front is live, or the heap is empty.
  while (!heap_.empty() && !live(heap_.front())) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    heap_.pop_back();
  }
  return heap_.empty() ? -1 : heap_.front().deadline;
}

int TimerQueue::fireDue() {
  int fired = 0;
  // now is read once. Each re-arm lands at now plus a positive interval, so the loop cannot pick
  // up a timer again and ends.
  const int64_t now = clock_();
  for (;;) {
    const int64_t next = nextDeadline();
    if (next < 0 || next > now) break;
    Entry e = heap_.front();
    std::pop_heap(heap_.begin(), heap_.end(), later);
    heap_.pop_back();
    // A live entry guarantees a non-null timer. After the handler runs, t may be gone, which is
    // why the loop touches only the queue afterwards.
    Timer* t = slots_[e.slot].timer;
    // Re-arm from now before the tick: a late tick fires once, and the
    // handler may disable, re-enable or destroy the timer freely.
    arm(e.slot, now + t->interval_);
    std::shared_ptr<Timer::TickHandler> handler = t->onTick_;
    fired++;
    if (handler) (*handler)(*t);
  }
  return fired;
}

}  // namespace kv::ui
