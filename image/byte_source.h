// SPDX-License-Identifier: Apache-2.0
// Random-access reads of a picture's bytes, from an open file or from memory,
// so each reader has one parser for both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

namespace qr2d::engine {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to dst.size() bytes starting at offset; returns how many.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) = 0;
  // All the bytes there are, when that is known before reading them.
  virtual std::optional<std::uint64_t> Size() const = 0;
};

class FileByteSource final : public ByteSource {
 public:
  // file must be freshly opened, standing at its start.
  explicit FileByteSource(std::FILE* file) : m_file(file) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) override;
  std::optional<std::uint64_t> Size() const override;  // a regular file's

 private:
  std::FILE* m_file;
  std::uint64_t m_position = 0;  // where the stream stands (a new one at 0), to skip needless seeks
  bool m_positionKnown = true;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) override;
  std::optional<std::uint64_t> Size() const override { return m_bytes.size(); }

 private:
  std::span<const std::uint8_t> m_bytes;
};

}  // namespace qr2d::engine
