// SPDX-License-Identifier: Apache-2.0
// The size a picture file claims in its header, read without decoding
// anything: what a reader would allocate for it, known before it runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/byte_source.h"

namespace qr2d::engine {

struct PictureDimensions {
  std::int64_t width = 0;
  std::int64_t height = 0;

  std::int64_t Pixels() const { return width * height; }
  bool operator==(const PictureDimensions&) const = default;
};

// The width and height a BMP, JPEG, PNG, GIF (its first image) or WebP (its
// canvas) header gives, both above zero; nullopt for other kinds and for a
// header cut short or not understood, which the reader then judges. Only
// the header is read: a JPEG's segments before its frame header are
// skipped, not read.
std::optional<PictureDimensions> PeekPictureDimensions(ByteSource& source);
std::optional<PictureDimensions> PeekPictureDimensions(std::span<const std::uint8_t> bytes);

}  // namespace qr2d::engine
