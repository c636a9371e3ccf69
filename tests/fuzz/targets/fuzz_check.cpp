// SPDX-License-Identifier: Apache-2.0
#include "targets/fuzz_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Gives the fuzz targets their abort, their input fields, a file without a disk and a walk over
// decoded segment streams. Fields past the end of the input read as zero, so even an empty input
// yields parameters.
void FuzzFail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
  std::abort();
}

std::uint32_t FuzzField(std::span<const std::uint8_t> input, std::size_t at, std::size_t bytes) {
  std::uint32_t v = 0;
  // The low byte comes first: 0x34 0x12 gives 0x1234, and 0x34 alone gives 0x34. More than 4 bytes
  // would shift past the width of the result.
  for (std::size_t i = 0; i < bytes; ++i)
    if (at + i < input.size()) v |= static_cast<std::uint32_t>(input[at + i]) << (8 * i);
  return v;
}

FuzzMemoryFile::FuzzMemoryFile(std::span<const std::uint8_t> bytes) {
  m_fd = memfd_create("fuzz-input", MFD_CLOEXEC);
  FuzzCheck(m_fd >= 0);
  std::size_t done = 0;
  // write may take fewer bytes than asked, so each round resumes at done; empty input leaves an
  // empty file.
  while (done < bytes.size()) {
    const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
    FuzzCheck(n > 0);
    done += static_cast<std::size_t>(n);
  }
  // Opening this path starts at offset 0, so no rewind is needed after the writes. It works only
  // while m_fd is open, so the object must outlive its readers.
  m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

FuzzMemoryFile::~FuzzMemoryFile() { close(m_fd); }

bool FuzzStreamWellFormed(std::span<const std::uint8_t> stream, std::size_t length) {
  constexpr std::string_view kAlnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  if (length >= stream.size() || stream[length] != 0) return false;
  std::size_t at = 0;
  while (at < length) {
    const std::uint8_t mode = stream[at];
    // Header segments have no count: FNC1 first is its mode byte, FNC1
    // second adds the application indicator, structured append its sequence
    // and parity bytes, ECI its designator of 1 to 3 bytes.
    std::size_t fixed = mode == 5 ? 1 : mode == 9 ? 2 : mode == 3 ? 3 : 0;
    if (mode == 7) {
      if (at + 1 >= length) return false;
      // The leading bits give the designator's length: 0x85 starts with binary 10, so two bytes
      // follow the mode and fixed is 3.
      const std::uint8_t first = stream[at + 1];
      if ((first & 0xE0) == 0xE0) return false;
      fixed = 1 + ((first & 0x80) == 0 ? 1 : (first & 0x40) == 0 ? 2 : 3);
    }
    if (fixed != 0) {
      if (at + fixed > length) return false;
      at += fixed;
      continue;
    }
    std::size_t head = 3;
    std::size_t unit = 1;
    if (mode == 13) {
      if (at + 1 >= length || stream[at + 1] != 1) return false;
      head = 4;
      unit = 2;
    } else if (mode == 8) {
      unit = 2;
    } else if (mode != 1 && mode != 2 && mode != 4) {
      return false;
    }
    if (at + head > length) return false;
    // The count ends the header, high byte first: 0x01 0x02 is 258, which in mode 13 means 516
    // data bytes after a 4-byte header.
    const std::size_t count = static_cast<std::size_t>(stream[at + head - 2]) << 8 | stream[at + head - 1];
    const std::size_t end = at + head + unit * count;
    if (end > length) return false;
    for (std::size_t i = at + head; i < end; ++i) {
      const std::uint8_t c = stream[i];
      // Numeric digits are formed arithmetically from at most 4 bits each.
      if (mode == 1 && (c < '0' || c > '0' + 15)) return false;
      if (mode == 2 && kAlnum.find(static_cast<char>(c)) == std::string_view::npos) return false;
    }
    at = end;
  }
  return at == length;
}
