// SPDX-License-Identifier: Apache-2.0
// Zeroed work storage whose size is known only at run time: held in place up
// to N elements, so the bounded uses of the locator and the block decoder
// allocate nothing per frame; on the heap beyond that, for callers with
// unusually large inputs.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace qr2d::engine {

template <typename T, std::size_t N>
class QrScratch {
 public:
  // Throws std::bad_alloc (or std::length_error) when the heap is needed and
  // cannot be had.
  explicit QrScratch(std::size_t size) : size_(size) {
    if (size > N)
      heap_.resize(size);
    else
      std::fill_n(local_.data(), size, T{});
  }
  QrScratch(const QrScratch&) = delete;
  QrScratch& operator=(const QrScratch&) = delete;

  std::span<T> Span() { return {size_ > N ? heap_.data() : local_.data(), size_}; }

 private:
  std::size_t size_;
  std::array<T, N> local_;
  std::vector<T> heap_;
};

}  // namespace qr2d::engine
