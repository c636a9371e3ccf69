// SPDX-License-Identifier: Apache-2.0
// Pictures and folders the capture tests make for themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "image/dib_image.h"

using namespace qr2d::engine;

struct Bgr {
  std::uint8_t b, g, r;
};

// A 24-bit DibImage whose pixel (x, y), y counted from the top, is colour(x, y).
DibImage MakePicture(int width, int height, const std::function<Bgr(int x, int y)>& colour);

// A baseline JPEG of the picture (quality 95).
std::vector<std::uint8_t> EncodeJpeg(const DibImage& picture);

// The pixel (x, y), y from the top, of a 24-bit frame or DibImage pixel block
// with rows of stride bytes stored bottom-up.
Bgr PixelOfBottomUp(std::span<const std::uint8_t> pixels, int height, std::size_t stride, int x, int y);

// True when the colours differ by at most tolerance in every channel.
bool Near(Bgr a, Bgr b, int tolerance);

// A fresh empty folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }
  void WriteFile(const std::string& name, std::span<const std::uint8_t> bytes) const;

 private:
  std::filesystem::path m_path;
};
