// SPDX-License-Identifier: Apache-2.0
#include "support/hostile_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "engine/encoder.h"
#include "image/symbol_bitmap.h"

using namespace qr2d::engine;

namespace {

// Writes the low byte first, as BMP wants: 0x4D42 over 2 bytes becomes 42 4D, the letters BM. The
// vector is not grown, so at + n must lie within it.
void Put(Bytes& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// PNG stores its numbers high byte first, the reverse of Put: 16 becomes 00 00 00 10.
void PutBigEndian32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// IHDR follows the 8-byte signature: length (4), type (4), 13 data bytes, CRC.
constexpr std::size_t kIhdrType = 12;
constexpr std::size_t kIhdrData = 16;
// 16 + 13 puts the CRC at offset 29, directly after the last data byte.
constexpr std::size_t kIhdrCrc = kIhdrData + 13;

}  // namespace

Bytes HostileBmp(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset, std::size_t pixelBytes) {
  // 54 is the 14-byte file header plus the 40-byte info header. Fields not written below stay
  // zero, which for the compression field means plain pixels.
  Bytes b(54 + pixelBytes, 0);
  Put(b, 0, 0x4D42, 2);
  // The file size field tells the truth; only the sides and the pixel offset may claim something
  // else.
  Put(b, 2, static_cast<std::uint32_t>(b.size()), 4);
  Put(b, 10, pixelOffset == 0 ? 54 : pixelOffset, 4);
  Put(b, 14, 40, 4);
  Put(b, 18, static_cast<std::uint32_t>(width), 4);
  // A negative height passes through as two's complement, which is how a BMP says that its rows
  // run from the top down.
  Put(b, 22, static_cast<std::uint32_t>(height), 4);
  Put(b, 26, 1, 2);
  Put(b, 28, 24, 2);
  return b;
}

Bytes NoiseBmp(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
  const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  Bytes b = HostileBmp(width, height, 0, row * height);
  std::mt19937 random(20261219);
  std::generate(b.begin() + 54, b.end(), [&random] { return static_cast<std::uint8_t>(random()); });
  return b;
}

Bytes SymbolPng() {
  QrSymbolInfo info{};
  info.ecLevel = 1;
  info.mask = kQrMaskAuto;
  info.codingType = 4;
  const std::string text = "hostile";
  // The buffer is made for the largest symbol before encoding; size then receives the side
  // actually used.
  Bytes matrix(kQrMaxModules);
  int size = 0;
  if (QrEncoding(info, Bytes(text.begin(), text.end()), matrix, size) != QR_OK) throw std::runtime_error("encode");
  Bytes png;
  if (BuildSymbolPng(matrix, size, 4, png) != SymbolImageStatus::Ok) throw std::runtime_error("png");
  return png;
}

Bytes PngWithWrongCrc() {
  Bytes png = SymbolPng();
  // XOR with a nonzero value always changes the byte, so the CRC is wrong whatever the encoder
  // wrote there.
  png[kIhdrCrc] ^= 0x5A;
  return png;
}

Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
  Bytes png = SymbolPng();
  PutBigEndian32(png, kIhdrData, width);
  PutBigEndian32(png, kIhdrData + 4, height);
  // The CRC covers the chunk's type and data but not its length, so it runs over 17 bytes from
  // offset 12, and only after both sides are in place.
  PutBigEndian32(png, kIhdrCrc, Crc32(png.data() + kIhdrType, 4 + 13));
  return png;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qr-hostile-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the path may be copied only after the call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  m_dir = pattern;
  // mkdtemp creates the folder with mode 0700, which would keep another user out.
  chmod(m_dir.c_str(), 0755);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_dir, ignored);
}

std::filesystem::path ScratchDir::Write(const std::string& name, const Bytes& bytes) const {
  const std::filesystem::path path = m_dir / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path;
}

std::vector<std::string> ScratchDir::Listing() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(m_dir)) {
    std::error_code ec;
    // Anything but a regular file, such as a folder or a dangling link, is listed with size 0.
    const auto size = e.is_regular_file(ec) ? e.file_size(ec) : 0;
    names.push_back(std::filesystem::relative(e.path(), m_dir).string() + " " + std::to_string(size));
  }
  // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}
