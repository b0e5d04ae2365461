#pragma once
// Timers of the application loop. A timer has an interval, an enabled flag,
// an integer tag, a name, an owner and a tick handler. Ticks come only from
// the loop, in deadline order, ties in creation order; a late tick fires
// once (no backlog) and the next deadline counts from the tick. Enabling an
// enabled timer does not restart it; disabling and enabling again does. A
// disabled or destroyed timer never fires. When its owner goes away the
// timer stops for good and forgets the owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::ui {

class Timer;
class TimerQueue;

// Something timers belong to (a form, a dialog). Destroying the owner stops
// all of its timers.
class TimerOwner {
 public:
  TimerOwner() = default;
  TimerOwner(const TimerOwner&) = delete;
  TimerOwner& operator=(const TimerOwner&) = delete;
  virtual ~TimerOwner();

  // The first timer of this owner with that name, or nullptr.
  Timer* findTimer(const std::string& name) const;
  const std::vector<Timer*>& timers() const { return timers_; }

 private:
  friend class Timer;
  std::vector<Timer*> timers_;
};

class Timer {
 public:
  using TickHandler = std::function<void(Timer&)>;

  // Joins the loop of the current application (Application::instance());
  // without one the timer never fires.
  explicit Timer(TimerOwner* owner = nullptr, std::string name = {}, int intervalMs = 1000);
  Timer(TimerQueue& queue, TimerOwner* owner, std::string name, int intervalMs);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  int interval() const { return interval_; }
  // Changing the interval of an enabled timer restarts it. An interval of
  // 0 or less never fires.
  void setInterval(int ms);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  TimerOwner* owner() const { return owner_; }

  void setOnTick(TickHandler handler);

 private:
  friend class TimerQueue;
  friend class TimerOwner;
  void arm();
  void disarm();
  void leaveOwner();

  TimerQueue* queue_ = nullptr;
  TimerOwner* owner_ = nullptr;
  std::string name_;
  int interval_ = 1000;
  int tag_ = 0;
  bool enabled_ = false;
  uint32_t slot_ = 0;
  // Shared so that a handler keeps living while it runs, even when its
  // timer is destroyed or given a new handler from inside the tick.
  std::shared_ptr<TickHandler> onTick_;
};

// The loop's timer bookkeeping: a heap of armed deadlines with lazy removal.
class TimerQueue {
 public:
  explicit TimerQueue(std::function<int64_t()> clock);
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;
  ~TimerQueue();  // detaches every timer still registered

  int64_t now() const { return clock_(); }
  // Deadline of the earliest armed timer, or -1 when none is armed.
  int64_t nextDeadline();
  // Fires every timer due at the current time, in order; timers armed by
  // the ticks are due later, so this ends. Returns the number fired.
  int fireDue();
  size_t armedCount() const { return armed_; }

 private:
  friend class Timer;
  friend class TimerOwner;
  struct Slot {
    Timer* timer = nullptr;
    uint64_t seq = 0;     // creation order
    uint64_t armGen = 0;  // bumped by every arm and disarm
    int64_t deadline = 0;
  };
  struct Entry {
    int64_t deadline;
    uint64_t seq;
    uint32_t slot;
    uint64_t armGen;
  };
  static bool later(const Entry& a, const Entry& b) {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.seq > b.seq;
  }

  uint32_t attach(Timer* timer);
  void detach(uint32_t slot);
  void arm(uint32_t slot, int64_t deadline);
  void disarm(uint32_t slot);
  bool live(const Entry& e) const;
  void compact();

  std::function<int64_t()> clock_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<Entry> heap_;
  uint64_t nextSeq_ = 0;
  size_t armed_ = 0;
};

}  // namespace kv::ui
