// SPDX-License-Identifier: Apache-2.0
#include "cli/pixel_budget.h"

#include <utility>

// Admits threads by ticket: Reserve draws the next number and sleeps until serving_ reaches it and
// its pixels fit. The Hold it returns gives them back through Give when destroyed or assigned
// over, while a moved-from Hold gives back nothing. The PixelBudget must outlive its Holds, which
// keep a bare pointer to it.
PixelBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), pixels_(std::exchange(other.pixels_, 0)) {}

PixelBudget::Hold& PixelBudget::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = std::exchange(other.budget_, nullptr);
    pixels_ = std::exchange(other.pixels_, 0);
  }
  return *this;
}

PixelBudget::Hold::~Hold() { Release(); }

void PixelBudget::Hold::Release() {
  if (budget_ != nullptr) budget_->Give(pixels_);
  budget_ = nullptr;
  pixels_ = 0;
}

PixelBudget::Hold PixelBudget::Reserve(std::int64_t pixels) {
  if (pixels <= 0) return {};
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t ticket = nextTicket_++;
  // With total_ 100, a request for 250 enters once used_ is 0; total_ - used_ is then -150, so
  // even a request for 10 waits.
  changed_.wait(lock, [&] { return ticket == serving_ && (used_ == 0 || pixels <= total_ - used_); });
  used_ += pixels;
  ++serving_;
  changed_.notify_all();  // the next in line may fit too
  return Hold(this, pixels);
}

void PixelBudget::Give(std::int64_t pixels) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    used_ -= pixels;
  }
  // Waking just one waiter could pick a thread whose ticket is not being served.
  changed_.notify_all();
}

std::int64_t PixelBudget::Held() {
  std::lock_guard<std::mutex> lock(mutex_);
  return used_;
}
