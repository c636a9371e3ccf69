// SPDX-License-Identifier: Apache-2.0
// The binary picture one bit per pixel, as the finder search reads it: bit
// y * rowStride + x of the plane (bit i % 64 of word i / 64) is set for each
// dark pixel. Written row by row as the rows become final.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qr2d::engine {

// Appends bits to a plane, each word written once; Finish clears the words
// after the last bit. Bits past the plane's end are dropped.
class QrDarkPlaneWriter {
 public:
  QrDarkPlaneWriter(std::span<std::uint64_t> plane, std::int64_t rowStride) : plane_(plane), rowStride_(rowStride) {}

  // The low `count` bits of bits (1 to 64; the others clear), in order.
  void Append(std::uint64_t bits, int count) {
    pending_ |= bits << filled_;
    if (filled_ + count < 64) {
      filled_ += count;
      return;
    }
    if (next_ < plane_.size()) plane_[next_++] = pending_;
    pending_ = filled_ == 0 ? 0 : bits >> (64 - filled_);
    filled_ = filled_ + count - 64;
  }

  // The complement of a row's width bits, 64 a word (bits past width
  // ignored); whole words go straight in when the row starts on a word.
  void AppendComplement(const std::uint64_t* light, std::int64_t width) {
    const std::int64_t whole = width / 64;
    if (filled_ == 0) {
      for (std::int64_t k = 0; k < whole && next_ < plane_.size(); ++k) plane_[next_++] = ~light[k];
    } else {
      for (std::int64_t k = 0; k < whole; ++k) Append(~light[k], 64);
    }
    const int rest = static_cast<int>(width % 64);
    if (rest > 0) Append(~light[whole] & ((std::uint64_t{1} << rest) - 1), rest);
  }

  // AppendComplement then EndRow; a word at a time, without the shifts,
  // where every row starts on a word.
  void AppendRow(const std::uint64_t* light, std::int64_t width) {
    const std::int64_t words = rowStride_ / 64;
    if (filled_ != 0 || rowStride_ % 64 != 0 || next_ + static_cast<std::size_t>(words) > plane_.size()) {
      AppendComplement(light, width);
      EndRow(width);
      return;
    }
    std::uint64_t* const out = plane_.data() + next_;
    const std::int64_t whole = width / 64;
    for (std::int64_t k = 0; k < whole; ++k) out[k] = ~light[k];
    std::int64_t k = whole;
    if (width % 64 != 0) out[k] = ~light[k] & ((std::uint64_t{1} << (width % 64)) - 1), ++k;
    for (; k < words; ++k) out[k] = 0;
    next_ += static_cast<std::size_t>(words);
  }

  // Clear bits up to the next row's start, after a row of width pixels.
  void EndRow(std::int64_t width) {
    for (std::int64_t gap = rowStride_ - width; gap > 0; gap -= 64) Append(0, gap < 64 ? static_cast<int>(gap) : 64);
  }

  void Finish() {
    if (filled_ > 0 && next_ < plane_.size()) plane_[next_++] = pending_;
    for (std::size_t k = next_; k < plane_.size(); ++k) plane_[k] = 0;
  }

 private:
  std::span<std::uint64_t> plane_;
  std::int64_t rowStride_;
  std::size_t next_ = 0;        // word to write
  std::uint64_t pending_ = 0;   // its bits so far
  int filled_ = 0;              // how many
};

// Appends a row of 0/255 bytes, dark as 1, and ends the row.
void QrAppendDarkRow(const std::uint8_t* row, std::int64_t width, QrDarkPlaneWriter& plane);

}  // namespace qr2d::engine
