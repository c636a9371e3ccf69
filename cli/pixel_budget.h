// SPDX-License-Identifier: Apache-2.0
// How many pixels of pictures the threads of a batch may hold at once: a
// thread reserves a picture's pixels before it reads it and gives them back
// once the picture and its decoding's buffers are gone, so that memory
// follows the budget and not the number of cores.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class PixelBudget {
 public:
  // What is held from Reserve until it is destroyed.
  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

   private:
    friend class PixelBudget;
    Hold(PixelBudget* budget, std::int64_t pixels) : budget_(budget), pixels_(pixels) {}
    void Release();
    PixelBudget* budget_ = nullptr;
    std::int64_t pixels_ = 0;
  };

  explicit PixelBudget(std::int64_t total) : total_(total < 1 ? 1 : total) {}

  // Waits until the pixels fit beside what others hold; a picture larger
  // than the whole budget waits until it is the only one. Requests are
  // served in the order they came, so a large picture is not passed over
  // for ever by small ones (and none waits holding anything: no deadlock).
  // Zero pixels (a file that holds no picture here) never waits.
  Hold Reserve(std::int64_t pixels);

  // The pixels held now.
  std::int64_t Held();

 private:
  void Give(std::int64_t pixels);

  const std::int64_t total_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t used_ = 0;
  std::uint64_t nextTicket_ = 0, serving_ = 0;
};
