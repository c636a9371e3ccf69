// SPDX-License-Identifier: Apache-2.0
// Reading standard input or a file whole, but never more than a stated
// number of bytes: endless or huge input ends with a clear error instead of
// exhausting memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The documented caps of qr2d's reads.
inline constexpr std::size_t kEncodeInputLimit = std::size_t{1} << 20;  // 1 MiB: far beyond any symbol
inline constexpr std::size_t kMatrixInputLimit = std::size_t{64} << 10;  // 64 KB: 177 rows of 177 digits and more

struct BoundedRead {
  enum class Outcome { Whole, TooLong, Failed };
  Outcome outcome = Outcome::Whole;
  std::string bytes;  // what was read; at most the limit
  int error = 0;      // errno of a failed read
};

// Reads f to its end; stops with TooLong once more than limit bytes came.
BoundedRead ReadBounded(std::FILE* f, std::size_t limit);

// The same for a path, "-" being standard input. An open failure is Failed.
BoundedRead ReadBoundedPath(const std::string& path, std::size_t limit);

// "1 MiB", "64 KiB", "300 bytes".
std::string ByteSizeText(std::size_t bytes);
