#include "platform/gfx/pixel_budget.h"

namespace kv::gfx {
namespace {

// Bytes of 32-bit pixels in MiB, or in KiB below one MiB; rounded up, so
// that pixels held never show as 0.
std::string inBytes(int64_t pixels) {
  const int64_t bytes = pixels * 4;
  const int shift = bytes >= (int64_t{1} << 20) ? 20 : 10;
  return std::to_string((bytes + (int64_t{1} << shift) - 1) >> shift) +
         (shift == 20 ? " MiB" : " KiB");
}

}  // namespace

PixelBudget::PixelBudget(int64_t limitPixels) : state_(std::make_shared<State>()) {
  setLimit(limitPixels);
}

std::optional<PixelCharge> PixelBudget::reserve(int64_t pixels) {
  if (pixels < 0) pixels = 0;
  int64_t used = state_->used.load();
  do {
    if (pixels > state_->limit.load() - used) return std::nullopt;
  } while (!state_->used.compare_exchange_weak(used, used + pixels));
  return PixelCharge(state_, pixels);
}

std::string PixelBudget::refusal(int64_t width, int64_t height) const {
  return std::to_string(width) + " x " + std::to_string(height) +
         " pixels would take the pictures in memory past " + inBytes(limit()) + " (" +
         inBytes(used()) + " held)";
}

}  // namespace kv::gfx
