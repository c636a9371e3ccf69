// SPDX-License-Identifier: Apache-2.0
// What a picture file is, told by its first bytes: the formats qr2d reads,
// and the common ones it does not, so that it can name them.
#pragma once

#include <cstdint>
#include <span>

namespace qr2d::engine {

enum class PictureKind { Unknown, Bmp, Jpeg, Png, Gif, Webp, Tiff, Heif, Avif, Jpeg2000, Pdf, Psd, Ico };

// Bytes enough to tell any of the kinds.
inline constexpr std::size_t kPictureKindHeadBytes = 16;

// The kind whose signature head starts with; Unknown when none matches.
PictureKind SniffPictureKind(std::span<const std::uint8_t> head);

// "BMP", "JPEG", "GIF", "WebP", "TIFF", ...; "unknown" for Unknown.
const char* PictureKindName(PictureKind kind);

}  // namespace qr2d::engine
