// SPDX-License-Identifier: Apache-2.0
// Hostile picture files, made byte by byte by the tests, and a scratch folder
// that another user can enter (for the unreadable-file case).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A 24-bit BMP file of the given header fields; pixelBytes zero bytes follow
// the headers. pixelOffset 0 means right after them.
Bytes HostileBmp(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset = 0, std::size_t pixelBytes = 0);

// A whole 24-bit BMP of width x height pixels of noise (fixed seed).
Bytes NoiseBmp(int width, int height);

// A valid PNG of a QR Code symbol.
Bytes SymbolPng();
// The same with the IHDR CRC wrong.
Bytes PngWithWrongCrc();
// The same with IHDR claiming width x height (CRC made right).
Bytes PngClaiming(std::uint32_t width, std::uint32_t height);

class ScratchDir {
 public:
  ScratchDir();  // mode 0755, so an unprivileged child can look inside
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return m_dir; }
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) const;
  // Names and sizes of everything inside, to show that nothing was written.
  std::vector<std::string> Listing() const;

 private:
  std::filesystem::path m_dir;
};

// The user id an unprivileged child runs as when the tests run as root.
inline constexpr unsigned kNobody = 65534;
