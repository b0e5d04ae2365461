#pragma once
// What decoded pictures may take together. One budget serves the pictures of
// one project: a picture decoded within it holds a charge of its pixels for as
// long as its bitmap lives (a copy holds a charge of its own), and a picture
// whose pixels would take the charges past the limit is not decoded at all.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kv::gfx {

class PixelCharge;

class PixelBudget {
 public:
  // 512 MiB of 32-bit pixels.
  static constexpr int64_t kDefaultPixels = int64_t{1} << 27;

  explicit PixelBudget(int64_t limitPixels = kDefaultPixels);

  int64_t limit() const { return state_->limit.load(); }
  // Pixels charged by the pictures alive now.
  int64_t used() const { return state_->used.load(); }
  // A smaller limit leaves the charges as they are; it refuses the next
  // pictures until enough of them are freed.
  void setLimit(int64_t pixels) { state_->limit.store(pixels < 0 ? 0 : pixels); }

  // A charge of pixels, or none when they would pass the limit.
  std::optional<PixelCharge> reserve(int64_t pixels);

  // Why a picture of width x height does not fit now, in one phrase.
  std::string refusal(int64_t width, int64_t height) const;

  struct State {
    std::atomic<int64_t> limit{0};
    std::atomic<int64_t> used{0};
  };

 private:
  std::shared_ptr<State> state_;
};

// Pixels charged to a budget until the charge is freed or reset. The budget's
// counters live as long as any charge, so a picture may outlive its budget.
class PixelCharge {
 public:
  PixelCharge() = default;
  ~PixelCharge() { reset(); }
  PixelCharge(const PixelCharge& other) : state_(other.state_), pixels_(other.pixels_) {
    if (state_) state_->used += pixels_;
  }
  PixelCharge& operator=(const PixelCharge& other) {
    if (this != &other) {
      PixelCharge copy(other);
      swap(copy);
    }
    return *this;
  }
  PixelCharge(PixelCharge&& other) noexcept
      : state_(std::move(other.state_)), pixels_(std::exchange(other.pixels_, 0)) {}
  PixelCharge& operator=(PixelCharge&& other) noexcept {
    if (this != &other) {
      reset();
      swap(other);
    }
    return *this;
  }

  int64_t pixels() const { return pixels_; }
  void reset() {
    if (state_) state_->used -= pixels_;
    state_.reset();
    pixels_ = 0;
  }

 private:
  friend class PixelBudget;
  PixelCharge(std::shared_ptr<PixelBudget::State> state, int64_t pixels)
      : state_(std::move(state)), pixels_(pixels) {}
  void swap(PixelCharge& other) noexcept {
    std::swap(state_, other.state_);
    std::swap(pixels_, other.pixels_);
  }

  std::shared_ptr<PixelBudget::State> state_;
  int64_t pixels_ = 0;
};

}  // namespace kv::gfx
