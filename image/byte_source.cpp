// SPDX-License-Identifier: Apache-2.0
#include "image/byte_source.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <sys/types.h>

namespace qr2d::engine {

// Serves reads at any offset from a stdio stream or from memory, giving a short count where the
// bytes run out. The file source remembers where its stream stands, so consecutive reads need no
// seek.
std::size_t FileByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) {
  if (dst.empty()) return 0;
  if (!m_positionKnown || m_position != offset) {
    // A larger offset would not survive the cast to off_t.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) {
      m_positionKnown = false;
      return 0;
    }
  }
  const std::size_t got = std::fread(dst.data(), 1, dst.size(), m_file);
  m_position = offset + got;
  m_positionKnown = true;
  return got;
}

std::optional<std::uint64_t> FileByteSource::Size() const {
  struct stat info;
  if (fstat(fileno(m_file), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t MemoryByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) {
  if (offset >= m_bytes.size()) return 0;
  // Here offset is below the size, so the subtraction cannot wrap.
  const std::size_t n = std::min<std::uint64_t>(dst.size(), m_bytes.size() - offset);
  if (n > 0) std::memcpy(dst.data(), m_bytes.data() + offset, n);
  return n;
}

}  // namespace qr2d::engine
