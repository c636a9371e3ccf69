// SPDX-License-Identifier: Apache-2.0
// Invariant checks of the fuzz targets and helpers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

// Prints what broke and aborts, so that a fuzzer run or a replay fails.
[[noreturn]] void FuzzFail(const char* what, const char* file, int line);
#define FuzzCheck(cond) ((cond) ? (void)0 : FuzzFail(#cond, __FILE__, __LINE__))

// Little-endian field of the input, 0 past its end.
std::uint32_t FuzzField(std::span<const std::uint8_t> input, std::size_t at, std::size_t bytes);

// A file in memory holding bytes (memfd), so the path readers see the same
// input as the memory readers without touching the disk.
class FuzzMemoryFile {
 public:
  explicit FuzzMemoryFile(std::span<const std::uint8_t> bytes);
  ~FuzzMemoryFile();
  FuzzMemoryFile(const FuzzMemoryFile&) = delete;
  FuzzMemoryFile& operator=(const FuzzMemoryFile&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

 private:
  int m_fd = -1;
  std::filesystem::path m_path;
};

// Walks a segment stream of the parser: every segment has a known mode and
// its whole count of characters (or its header bytes), and the zero byte
// follows at length.
// Returns false when the stream is malformed.
bool FuzzStreamWellFormed(std::span<const std::uint8_t> stream, std::size_t length);
