// Random-access reads of a picture's bytes, from an open file or from memory,
// so each reader has one parser for both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to dst.size() bytes starting at offset; returns how many.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) = 0;
};

class FileByteSource final : public ByteSource {
 public:
  // file must be freshly opened, standing at its start.
  explicit FileByteSource(std::FILE* file) : m_file(file) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) override;

 private:
  std::FILE* m_file;
  std::uint64_t m_position = 0;  // where the stream stands (a new one at 0), to skip needless seeks
  bool m_positionKnown = true;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) override;

 private:
  std::span<const std::uint8_t> m_bytes;
};
