// SPDX-License-Identifier: Apache-2.0
// What a picture file may cost to read. Each limit is checked from the
// file's header, before memory is allocated or pixels are decoded.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qr2d::engine {

inline constexpr std::int64_t kMaxPictureSide = 65535;

// 40 megapixels, a large phone photo: far more than a QR Code symbol needs,
// and small enough that a tiny file claiming a huge picture costs little.
inline constexpr std::int64_t kDefaultMaxPicturePixels = 40'000'000;
// The most a caller may raise it to: what the locator's buffers allow.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 30;

// Limits of one read; front ends let the user raise maxPixels.
struct PictureLimits {
  std::int64_t maxPixels = kDefaultMaxPicturePixels;  // clamped to 1..kMaxPicturePixels
};

constexpr std::int64_t MaxPixelsOf(const PictureLimits& limits) {
  return std::clamp<std::int64_t>(limits.maxPixels, 1, kMaxPicturePixels);
}

// True when a picture of width x height pixels may be loaded.
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height, const PictureLimits& limits = {}) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= MaxPixelsOf(limits);
}

// The most bytes read from a stream that cannot be measured first (a pipe,
// a FIFO): an uncompressed 32-bit picture at the limit, and some room for
// its headers.
constexpr std::int64_t PictureStreamByteLimit(const PictureLimits& limits = {}) {
  return 4 * MaxPixelsOf(limits) + (std::int64_t{1} << 20);
}

// Progressive JPEG scans. Encoders write about ten; none writes more than a
// few dozen. Each scan is one more pass over the picture's blocks, so a
// small file of repeated scans can cost minutes. At most 1000 scans, and for
// a large picture fewer: scans times pixels stays within 2e9 (about a
// second and a half of decoding), but 50 scans are always allowed.
inline constexpr int kMaxJpegScans = 1000;
inline constexpr int kMinJpegScanLimit = 50;
inline constexpr std::int64_t kMaxJpegScanPixels = 2'000'000'000;

constexpr int JpegScanLimit(std::int64_t pixels) {
  const std::int64_t byCost = pixels > 0 ? kMaxJpegScanPixels / pixels : kMaxJpegScans;
  return static_cast<int>(std::clamp<std::int64_t>(byCost, kMinJpegScanLimit, kMaxJpegScans));
}

// A progressive JPEG, or one whose components come in scans of their own,
// is held whole as coefficients while it is read: 2 bytes a sample. A
// colour photo has 1.5 samples a pixel (its chroma at half resolution both
// ways), 3 bytes of coefficients; a file may take what such a photo would at
// the pixel limit, or at its own size in whole 16 x 16 blocks if that is
// more. Full-resolution chroma (6 bytes a pixel) thus reads up to half the
// limit, four full-resolution components (8 bytes) up to three eighths.
constexpr std::int64_t JpegCoefficientBudget(std::int64_t width, std::int64_t height,
                                             const PictureLimits& limits = {}) {
  const std::int64_t blocks = (width + 15) / 16 * 16 * ((height + 15) / 16 * 16);
  return 3 * std::max(MaxPixelsOf(limits), blocks);
}

}  // namespace qr2d::engine
