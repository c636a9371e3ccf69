// SPDX-License-Identifier: Apache-2.0
// CDibFile: a bitmap held as a header and a separate pixel block in BMP file
// order (bottom-up, blue-green-red, rows padded to 4 bytes); the JPEG road.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "image/bitmap_header.h"
#include "image/dib_image.h"
#include "image/picture_limits.h"
#include "image/picture_messages.h"

namespace qr2d::engine {

class CDibBase {
 public:
  virtual ~CDibBase() = default;
};

class CDibFile : public CDibBase {
 public:
  // Replaces the bitmap with the picture of a JPEG file. False, keeping the
  // previous bitmap, when ReadJpegFile fails.
  bool LoadJpeg(const std::filesystem::path& path, const PictureMessageCallback& messages = {},
                const PictureLimits& limits = {});
  bool LoadJpegBytes(std::span<const std::uint8_t> bytes, const PictureMessageCallback& messages = {},
                     const PictureLimits& limits = {});

  // Writes the bitmap as a BMP file, creating or truncating it. False when
  // there is no bitmap or the file cannot be created or written.
  bool WriteBmp(const std::filesystem::path& path) const;

  // Copies the bitmap into image with the row padding dropped. False (image
  // unchanged) when there is no bitmap or memory cannot be had.
  bool CopyToDibImage(DibImage& image) const;

  bool Empty() const { return m_pixels.empty(); }
  const BITMAPINFOHEADER& Header() const { return m_header; }
  std::span<const std::uint8_t> Pixels() const { return m_pixels; }

 private:
  bool TakeJpeg(std::vector<std::uint8_t> rgb, int width, int height);

  std::vector<std::uint8_t> m_pixels;  // empty when there is no bitmap
  BITMAPINFOHEADER m_header{};         // all zero when there is no bitmap
};

}  // namespace qr2d::engine
