// SPDX-License-Identifier: Apache-2.0
// qr2d's entry for pictures: the readers of picture_file.h for BMP, JPEG and
// PNG (and whatever is none of the known formats), GIF and WebP through
// their libraries, and the known formats that nothing here reads named as such.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "image/dib_image.h"
#include "image/picture_file.h"
#include "image/picture_kind.h"
#include "image/picture_limits.h"
#include "image/picture_messages.h"

namespace qr2d::engine {

// The most bytes read of a picture held in memory: the largest 32-bit BMP of
// the largest picture the limits accept, with room for its headers.
inline std::size_t MaxPictureInputBytes(const PictureLimits& limits = {}) {
  return static_cast<std::size_t>(PictureStreamByteLimit(limits));
}

struct AnyPictureRead {
  PictureKind kind = PictureKind::Unknown;  // by the first bytes
  PictureReadResult picture;                // BMP, JPEG, PNG and unknown files: their reader's result
  bool unsupported = false;                 // a known format that nothing here reads
  std::string error;                        // GIF and WebP: the reader's words on failure

  bool Ok() const { return !unsupported && error.empty() && picture.Ok(); }
};

AnyPictureRead ReadAnyPictureBytes(std::span<const std::uint8_t> bytes, DibImage& image,
                                   const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

// A regular file: its first bytes decide, then the file is read by the
// reader of its kind.
AnyPictureRead ReadAnyPictureFile(const std::filesystem::path& path, DibImage& image,
                                  const PictureMessageCallback& messages = {}, const PictureLimits& limits = {});

}  // namespace qr2d::engine
